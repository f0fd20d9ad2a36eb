// A hero entering the world (GAME_COMMAND 142, after the start map's download) and the saving of
// its character (SAVE_CHARACTER, coalesced per session by SaveCoalescer).
//
// Entering needs a passed version check and the account proved by the account store (the same
// session rule the character list uses), and the level limits are tested on the character as
// read from its file, not on the level the client named when it chose the character, before
// anything of it is attached to a hero. A character is in the world once at most: a second
// session's entry is refused while another one plays it. Entries that build a hero (the first,
// and each one that replaces the hero in play) are bounded per session.
#include <cstdio>

#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ServedClient.h"
#include "server/net/TravelHandlers.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ServerGuiBridge.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int FREE_CELL_SEARCH = 50;

DiagGate enterLines;
DiagGate saveLines;

// 0 inside the limits, 1 too high, 2 too low; a minimum of 1 means no limits at all.
int levelRefusal(const GameServer& server, int level) {
    int refused = 0;
    if (server.minLevel != 1) {
        if (level > server.maxLevel) refused = 1;
        if (level < server.minLevel) refused = 2;
    }
    return refused;
}

void sendEnterGame(MsgBuffer* b, const GameServer& server, int result) {
    if (!b) return;
    b->putByte(MsgType::ENTER_GAME);
    b->pushInt(result);
    b->pushInt(server.leaveFamilyCost);
    b->pushInt(server.joinFamilyReward);
    b->send();
}

// An entry that cannot be: the player reads why, then the server disconnects the client (the
// client logs out on that). ENTER_GAME has no result for it: any but 1 and 2 enters.
void refuseEntry(MsgBuffer* b, const char* line1, const char* line2) {
    if (!b) return;
    b->putByte(MsgType::MESSAGE_BOX);
    for (const char* s : {line1, line2, "", "", "", "Character Not Entered"}) b->pushString(s);
    b->send();
    b->putByte(MsgType::DISCONNECT);
    b->pushInt(0);
    b->send();
}

// The entry refusals one client can cause, each kind through its own gate.
DiagGate inUseLines, rateLines;

void gatedDiag(DiagGate& gate, const char* what, int slot, int clientId) {
    gate.out("GAME_COMMAND 142 - %s, slot %d, client %d\n", what, slot, clientId);
}

// The character of the slot as a hero at the arrival, with refused set to the level refusal
// (nothing is attached then). Null when refused or when the file holds a piece with no place.
Hero* loadEnteringHero(ServedClient* client, const AccountSession& account, int slot, const Location& arrival,
                       int& refused) {
    CharacterRecord record;
    const bool stored = loadCharacterRecord(account, slot, record);
    refused = levelRefusal(*GameServer::instance(), stored ? record.level : 1);
    if (refused) return nullptr;
    auto* hero = new Hero(client, arrival);
    hero->setCharacterSlot(slot);
    const bool attached = !stored || attachCharacterRecord(*hero, record);
    refreshLoadedValues(*hero);
    if (attached) return hero;
    // Nobody saw this hero: it goes without a word, and a present hero stays.
    hero->setOffline(1);
    delete hero;
    return nullptr;
}

}  // namespace

bool ClientMsgHandler::entryAllowed(int slot) {
    const int id = client_->getId();
    if (!entries_.take(tickCount())) {
        gatedDiag(rateLines, "entries come too fast; nothing changes", slot, id);
        return false;
    }
    ServedClient* playing = ServedClient::playing(account, slot);
    if (playing && playing != client_) {
        gatedDiag(inUseLines, "the character is in the world in another session", slot, id);
        refuseEntry(msgBuffer_, "This character is in the world already.",
                    " Please try again once it has left.");
        return false;
    }
    return true;
}

void ClientMsgHandler::enterWorld(const QEL_String& user, const QEL_String& password, int slot) {
    GameServer* server = GameServer::instance();
    if (!server || !client_) return;
    if (!versionPassed) {
        enterLines.out("GAME_COMMAND 142 - no version check passed, client %d\n", client_->getId());
        return;
    }
    if (!accountReadyToEnter(user, password, slot)) return;
    // The password is proved and stays in the session's digest only.
    client_->user = user.getText();
    if (!entryAllowed(slot)) return;
    Region* region = Region::findByName(server->startMap);
    if (!region) {
        notifyOperator("DID NOT FIND REGION - CANNOT CREATE HERO...", "Error");
        return;
    }
    if (ShapeMap* map = region->getShapeMap()) {
        client_->travel.releaseMovingFrom(server->mapsMovingFrom, map->getId());
        client_->travel.releaseMovingTo(server->mapsMovingTo, map->getId());
    }
    const int x = startOffset(server->startX, 1, 7, 2, 8);
    const int y = startOffset(server->startY, 5, 9, 3, 9);
    // With no free cell at all the hero shares the drawn one (reported by the claim).
    Location arrival;
    Location(region, x, y).findArrivalCell(arrival, FREE_CELL_SEARCH);

    // A save of the hero in play that still waits is on disk before its file is read again.
    client_->saves.flush();
    int refused = 0;
    Hero* hero = loadEnteringHero(client_, account, slot, arrival, refused);
    if (refused) {
        sendEnterGame(msgBuffer_, *server, refused);
        return;
    }
    if (!hero) {
        refuseEntry(msgBuffer_, "This character could not be loaded.", " Please tell the game master.");
        return;
    }
    client_->setHero(hero);
    // A journey of the hero replaced is no journey of this one.
    client_->travel.expect(TravelState::NONE);
    hero->updateSprite();
    hero->setSprite(hero->getGraphic(), 0);
    hero->sendHeroRecord();
    hero->recalcStats(1);
    hero->sendStats();
    region->addHero(hero);
    hero->broadcastRemoval(0);
    hero->broadcastAppearance();
    hero->sendRegionEntities();
    region->sendMonstersTo(hero);
    resendTreasures(region);
    sendEnterGame(msgBuffer_, *server, 0);
    hero->broadcastPlayerList(0);
}

int ClientMsgHandler::onSaveCharacter(MsgCursor& c) {
    int type = 0;
    c.readByte(type);
    int slot = 0, confirm = 0;
    int values[HERO_CLIENT_VALUES] = {};
    c.readInt(slot);
    c.readInt(confirm);
    for (int& v : values) c.readInt(v);
    if (!c.ok()) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero) return c.result();
    // A hero is saved into its own slot only, never over another character of the account.
    if (slot != hero->getCharacterSlot()) {
        saveLines.out("SAVE_CHARACTER - slot %d is not the hero's slot %d\n", slot, hero->getCharacterSlot());
        return c.result();
    }
    for (int k = 0; k < HERO_CLIENT_VALUES; ++k) hero->clientValues()[k] = values[k];
    client_->saves.request(confirm == 1);
    fflush(stdout);
    return c.result();
}
