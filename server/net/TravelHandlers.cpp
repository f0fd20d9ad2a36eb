// The messages that take a hero from one map to another: map requests, map links, the arrival
// after a download, teleports and the return to the start.
//
// A hero leaves through a link only from the link's cell or a step beside it (see linkInReach).
// A client only completes journeys the server started: the arrival sub-commands of GAME_COMMAND
// need the journey the server expects for this client (its TravelState), and a TELEPORT needs a
// place the server sent the client to. The operator's debug setting lifts both rules.
#include "server/net/TravelHandlers.h"

#include <cstdio>
#include <string>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Random.h"
#include "server/heroes/Hero.h"
#include "server/heroes/HeroQuests.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/heroes/items/Treasure.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int FREE_CELL_SEARCH = 50;
constexpr int OUTSIDE_MAP_CELL = 10;

// Refusals of what a client asked for.
DiagGate mapNameLines;
DiagGate journeyLines;
DiagGate farLinkLines;

bool debugCommands() {
    GameServer* server = GameServer::instance();
    return server && server->debugCommands != 0;
}

// A map name a client sent: only a plain file name is ever looked up.
bool acceptableMapName(const QEL_String& name, const char* what) {
    // The empty name opens nothing and is answered like a missing map.
    if (name.length() == 0 || isPlainFileName(name.getText())) return true;
    mapNameLines.out("%s - not a map name - %s\n", what, clientText(name.getText()).c_str());
    return false;
}

// The link's arrival cell in region coordinates, moved to a free cell near it. False when the
// region is too narrow to hold links or has no free cell left.
bool linkArrival(Region* region, const RegionMapLink& link, Location& arrival) {
    int x, y;
    if (!linkCentre(region, link, x, y)) return false;
    return Location(region, x, y).findArrivalCell(arrival, FREE_CELL_SEARCH) != 0;
}

// The hero leaves its old cell for the arrival cell, already in the arrival's region list.
void takeArrivalCell(Hero* hero, const Location& arrival) {
    Region* from = hero->getRegion();
    int x, y;
    hero->getXY(x, y);
    hero->removeTileRef(Location(from, x, y));
    hero->addTileRef(arrival);
    hero->setLocationNoRefs(arrival);
}

// What a hero sees and shows on arriving in a region. A link arrival (flag 0) shows the
// treasures before the monsters, the other arrivals the monsters first.
void announceArrival(Hero* hero, int placedFlag) {
    Region* region = hero->getRegion();
    hero->sendLocation(placedFlag);
    hero->sendRegionEntities();
    hero->broadcastAppearance();
    if (!region) return;
    if (placedFlag == 0) {
        resendTreasures(region);
        region->sendMonstersTo(hero);
    } else {
        region->sendMonstersTo(hero);
        resendTreasures(region);
    }
}

// The link leads the hero on its quest: a quest link whose quest map is the map of the hero's
// current special quest.
bool questRoute(const RegionMapLink& link, const Hero* hero) {
    const auto* quest = dynamic_cast<const SpecialQuest*>(hero->getCurrentQuest());
    return link.getQuestFlag() > 0 && quest &&
           link.getString(RegionMapLink::QUEST_DEST_MAP) == quest->mapName;
}

// The client follows a link when its figure stops on the link's centre cell, after the PATH_STEP
// to that cell. The server may have refused that last step (another figure stood on the centre
// for a moment) while the client's figure walked on, so a hero one step short may leave too.
bool linkInReach(Region* region, const RegionMapLink& link, const Hero& hero) {
    int x, y, hx, hy;
    if (!linkCentre(region, link, x, y)) return false;
    hero.getXY(hx, hy);
    return (hx == x && hy == y) || Location::isAdjacentXY(hx, hy, x, y);
}

int shapeMapId(ShapeMap* map) {
    return map ? map->getId() : -1;
}

}  // namespace

int startOffset(int start, int up, int upMax, int down, int downMax) {
    return QEL_Random::arrivalRange(0, 1) == 0 ? start + QEL_Random::arrivalRange(up, upMax)
                                               : start - QEL_Random::arrivalRange(down, downMax);
}

bool linkCentre(const Region* region, const RegionMapLink& link, int& x, int& y) {
    const int half = region->getWidth() / 2;
    if (half <= 0) return false;
    const int c = link.getCell();
    const int r = c / half;
    x = 2 * (c % half) + (r % 2);
    y = 2 * r;
    return true;
}

void resendTreasures(Region* region) {
    ShapeMap* map = region ? region->getShapeMap() : nullptr;
    if (!map) return;
    PtrListItem* c;
    for (Treasure* t = region->firstTreasure(c); t; t = region->nextTreasure(c)) {
        const int table = t->getType() == T_QUEST_ITEM ? QUEST_ITEM_SHAPE_TABLE : ITEM_SHAPE_TABLE;
        map->updateTile(region, t->getCell(), ITEM_OBJECT_LAYER, table, t->getGraphic(), 1);
    }
}

void sendReturnPosition(ServedClient* client, int x, int y, const std::string& map) {
    if (!client) return;
    MsgBuffer* b = client->msgBuffer();
    b->putByte(MsgType::RETURN_POSITION);
    b->pushInt(x);
    b->pushInt(y);
    b->pushString(map.c_str());
    b->send();
    client->travel.grant({x, y, map});
}

void ClientMsgHandler::sendMapError(bool afterLink) {
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || !msgBuffer_) return;
    client_->toMap = client_->fromMap;
    client_->toLink = client_->fromLink;
    int x, y;
    hero->getXY(x, y);
    Region* region = hero->getRegion();
    const std::string here = region ? region->getName().getText() : "";
    char position[48];
    snprintf(position, sizeof position, "X = %d Y = %d", x, y);
    // After a link the box names the map left in a line of its own, and the way back leads there.
    std::string line = position;
    std::string second;
    std::string back = here;
    if (afterLink) {
        second = "Map Name = " + client_->fromMap;
        back = client_->fromMap;
    } else {
        line += "Map Name = " + here;
    }
    msgBuffer_->putByte(MsgType::MESSAGE_BOX);
    for (const char* s :
         {"Please Report a bad map link at", line.c_str(), second.c_str(), "", "", "Map Link Error"})
        msgBuffer_->pushString(s);
    msgBuffer_->send();
    sendReturnPosition(client_, x, y, back);
}

int ClientMsgHandler::onRequestMap(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String name;
    if (!c.readString(name)) return c.result();
    // REQUEST_NAMED_MAP ignores an empty name; REQUEST_MAP answers it like a missing map.
    if (type == ClientMsgType::REQUEST_NAMED_MAP && name.length() == 0) return c.result();
    if (!acceptableMapName(name, type == ClientMsgType::REQUEST_MAP ? "REQUEST_MAP" : "REQUEST_NAMED_MAP"))
        return c.result();
    if (!openMap(name)) sendMapError(false);
    return c.result();
}

int ClientMsgHandler::onFollowMapLink(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    QEL_String linkName;
    if (!c.readString(linkName)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    Region* region = hero ? hero->getRegion() : nullptr;
    ShapeMap* current = region ? region->getShapeMap() : nullptr;
    // A hero already on its way (out of every hero list) has no link to follow.
    if (!current || client_->travel.pending() == TravelState::LINK) return c.result();
    const RegionMapLink* link = current->findLinkByName(linkName);
    if (!link) return c.result();
    if (!debugCommands() && !linkInReach(region, *link, *hero)) {
        int hx, hy;
        hero->getXY(hx, hy);
        farLinkLines.out("FOLLOW_MAP_LINK - client %d at cell (%d, %d) is not at link %s; refused\n",
                         client_->getId(), hx, hy, clientText(linkName.getText()).c_str());
        // The box and the way back to where the hero stands bring the client out of its journey.
        sendMapError(false);
        return c.result();
    }
    const bool onQuest = questRoute(*link, hero);
    const QEL_String& destination =
        link->getString(onQuest ? RegionMapLink::QUEST_DEST_MAP : RegionMapLink::DEST_MAP);
    const QEL_String& arrivalLink =
        link->getString(onQuest ? RegionMapLink::QUEST_DEST_LINK : RegionMapLink::DEST_LINK);
    GameServer& server = gameServer();
    client_->toMap = destination.getText();
    client_->toLink = arrivalLink.getText();
    client_->fromMap = current->getName().getText();
    client_->fromLink = linkName.getText();
    client_->travel.holdMovingFrom(server.mapsMovingFrom, current->getId());
    hero->broadcastRemoval(1);
    region->removeHero(hero);
    // Nobody sees the hero on its way any more, so nobody may find its cell taken either: the
    // cell is free for the next hero at once, not only once the download has ended. The
    // arrival's release of the old cell then finds it gone (or someone else's) and leaves it.
    {
        int hx, hy;
        hero->getXY(hx, hy);
        hero->removeTileRef(Location(region, hx, hy));
    }
    if (openMap(destination)) {
        client_->travel.expect(TravelState::LINK);
    } else {
        // The hero stays out of the region until the client teleports it back.
        client_->travel.expect(TravelState::NONE);
        sendMapError(true);
    }
    return c.result();
}

namespace {

// Sub-command 9: the hero arrives through the link of the journey, or, when the destination has
// no such link, is sent back where it came from.
void arriveThroughLink(ClientMsgHandler& handler, ServedClient* client, Hero* hero) {
    GameServer& server = gameServer();
    ShapeMaps& maps = ShapeMaps::get();
    ShapeMap* destMap = maps.findShapeMap(client->toMap.c_str());
    ShapeMap* originMap = maps.findShapeMap(client->fromMap.c_str());
    const RegionMapLink* arrivalLink = destMap ? destMap->findLinkByName(client->toLink.c_str()) : nullptr;
    Region* destRegion = Region::findByName(client->toMap.c_str());
    if (originMap) client->travel.releaseMovingFrom(server.mapsMovingFrom, originMap->getId());
    if (destMap) client->travel.releaseMovingTo(server.mapsMovingTo, destMap->getId());
    client->travel.arrived();
    Location arrival;
    if (!destMap || !arrivalLink || !destRegion || !linkArrival(destRegion, *arrivalLink, arrival)) {
        // x is drawn before y, so that a seed gives the same cell whatever the compiler's order.
        const int x = startOffset(server.startX, 4, 8, 1, 8);
        const int y = startOffset(server.startY, 2, 9, 2, 7);
        hero->setArrival(x, y);
        // Out of every region, the hero needs the way back to its map, which must stay loaded
        // until then.
        if (originMap) client->travel.holdMovingFrom(server.mapsMovingFrom, originMap->getId());
        handler.sendMapError(true);
        return;
    }
    // Never in two hero lists, whatever happened since the link was followed.
    if (Region* present = hero->getRegion()) present->removeHero(hero);
    destRegion->addHero(hero);
    takeArrivalCell(hero, arrival);
    announceArrival(hero, 0);
    const RegionMapLink* originLink =
        originMap ? originMap->findLinkByName(client->fromLink.c_str()) : nullptr;
    if (originLink && questRoute(*originLink, hero) && !carriesQuestItem(*hero) && !hasFoundQuestItem(*hero))
        placeQuestItem(*hero, destRegion);
    hero->notifyMonsters(0);
}

// Sub-commands 48, 96 and 153: the hero arrives on the named map at (x, y).
void arriveAt(ServedClient* client, Hero* hero, int x, int y, const QEL_String& mapName) {
    GameServer& server = gameServer();
    ShapeMap* destMap = ShapeMaps::get().findShapeMap(mapName);
    if (!destMap) return;
    if (x < 0 || x >= destMap->getWidth()) x = OUTSIDE_MAP_CELL;
    if (y < 0 || y >= destMap->getHeight()) y = OUTSIDE_MAP_CELL;
    Region* destRegion = Region::findByName(mapName);
    Region* origin = hero->getRegion();
    if (origin) client->travel.releaseMovingFrom(server.mapsMovingFrom, shapeMapId(origin->getShapeMap()));
    client->travel.releaseMovingTo(server.mapsMovingTo, destMap->getId());
    if (!destRegion) {
        journeyLines.out("ERROR - Failed to lookup toRegion... %s.%d\n", "TravelHandlers.cpp", __LINE__);
        return;
    }
    hero->broadcastRemoval(1);
    if (origin) origin->removeHero(hero);
    destRegion->addHero(hero);
    // With no free cell at all the hero shares the named one (reported by the claim).
    Location arrival;
    Location(destRegion, x, y).findArrivalCell(arrival, FREE_CELL_SEARCH);
    takeArrivalCell(hero, arrival);
    announceArrival(hero, 1);
    hero->notifyMonsters(0);
    hero->setMapChange(0);
}

void healForRespawn(Hero* hero) {
    hero->setBodyPoints(hero->getMaxBodyPoints());
    hero->setManaPoints(hero->effective().mana);
    if (MsgBuffer* b = hero->getClient() ? hero->getClient()->msgBuffer() : nullptr) {
        b->putByte(MsgType::HIT_POINTS);
        b->pushInt(hero->getBodyPoints());
        b->send();
        b->putByte(MsgType::MANA);
        b->pushInt(hero->getManaPoints());
        b->send();
    }
    hero->broadcastBodyPoints();
    hero->recalcStats(1);
    hero->sendStats();
}

}  // namespace

int ClientMsgHandler::onGameCommand(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int sub = 0;
    if (!c.readInt(sub)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    GameServer* server = GameServer::instance();
    switch (sub) {
        case ClientMsgType::GAME_COMMAND_MAP_LINK: {
            QEL_String mapName, linkName;
            c.readString(mapName);
            if (!c.readString(linkName) || !hero || !server) return c.result();
            if (client_->travel.pending() == TravelState::LINK) {
                arriveThroughLink(*this, client_, hero);
            } else {
                journeyLines.out("GAME_COMMAND 9 - no link journey of client %d\n", client_->getId());
            }
            return c.result();
        }
        case ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH:
        case ClientMsgType::GAME_COMMAND_RETURN_TO_START:
        case ClientMsgType::GAME_COMMAND_TELEPORT: {
            int x = 0, y = 0;
            QEL_String mapName;
            c.readInt(x);
            c.readInt(y);
            if (!c.readString(mapName) || !hero || !server) return c.result();
            const TravelState::Pending pending = client_->travel.pending();
            if (sub == ClientMsgType::GAME_COMMAND_TELEPORT) {
                if (pending == TravelState::LINK) {
                    arriveThroughLink(*this, client_, hero);
                    return c.result();
                }
                if (pending == TravelState::TELEPORT) {
                    // The destination the server accepted, whatever the client repeats.
                    x = client_->travel.arrival().x;
                    y = client_->travel.arrival().y;
                    mapName = client_->travel.arrival().map.c_str();
                } else if (!debugCommands() || !acceptableMapName(mapName, "GAME_COMMAND 153")) {
                    journeyLines.out("GAME_COMMAND 153 - no teleport of client %d\n", client_->getId());
                    return c.result();
                }
            } else {
                const TravelState::Pending wanted = sub == ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH
                                                        ? TravelState::RESPAWN
                                                        : TravelState::RETURN_TO_START;
                if (pending != wanted) {
                    journeyLines.out("GAME_COMMAND %d - no such journey of client %d\n", sub,
                                     client_->getId());
                    return c.result();
                }
                x = hero->getArrivalX();
                y = hero->getArrivalY();
                mapName = server->startMap;
                if (sub == ClientMsgType::GAME_COMMAND_RETURN_AFTER_DEATH) healForRespawn(hero);
            }
            client_->travel.arrived();
            arriveAt(client_, hero, x, y, mapName);
            return c.result();
        }
        case ClientMsgType::GAME_COMMAND_ENTER_WORLD: {
            QEL_String user, password;
            int slot = 0;
            c.readString(user);
            c.readString(password);
            if (c.readInt(slot)) enterWorld(user, password, slot);
            return c.result();
        }
        default:
            return c.result();
    }
}

int ClientMsgHandler::onSetHeroLocation(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int mapId = 0, x = 0, y = 0;
    c.readInt(mapId);
    c.readInt(x);
    if (!c.readInt(y)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || !debugCommands()) return c.result();
    Region* region = Region::findByShapeMapId(mapId);
    if (!region) {
        journeyLines.out("DID NOT FIND REGION - CANNOT SET HERO LOCATION...\n");
        return c.result();
    }
    if (!region->contains(x, y)) return c.result();
    Region* old = hero->getRegion();
    if (old != region) {
        if (old) old->removeHero(hero);
        region->addHero(hero);
    }
    hero->setLocation(Location(region, x, y));
    return c.result();
}

int ClientMsgHandler::onTeleport(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int x = 0, y = 0;
    QEL_String mapName;
    c.readInt(x);
    c.readInt(y);
    if (!c.readString(mapName)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || !acceptableMapName(mapName, "TELEPORT")) return c.result();
    if (!client_->travel.takeGrant(x, y, mapName.getText()) && !debugCommands()) {
        journeyLines.out("TELEPORT - not a destination of client %d - %s\n", client_->getId(),
                         clientText(mapName.getText()).c_str());
        return c.result();
    }
    hero->moveToMap(mapName, x, y);
    return c.result();
}

int ClientMsgHandler::onReturnToStart(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int unused = 0;
    c.readInt(unused);
    if (!c.readInt(unused)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    GameServer* server = GameServer::instance();
    if (!hero || hero->isDead() || !server) return c.result();
    hero->stopAndClearPath();
    const int x = startOffset(server->startX, 4, 6, 1, 7);
    const int y = startOffset(server->startY, 2, 4, 6, 10);
    hero->setArrival(x, y);
    hero->broadcastRemoval(1);
    hero->respawnOnMap(server->startMap, x, y);
    return c.result();
}
