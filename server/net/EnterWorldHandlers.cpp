// A hero entering the world (GAME_COMMAND 142, after the start map's download) and the saving of
// its character (SAVE_CHARACTER, coalesced per session by SaveCoalescer).
//
// Entering needs a passed version check and the account proved by the account store (the same
// session rule the character list uses), and the level limits are tested on the character as
// loaded from its file, not on the level the client named when it chose the character.
#include <cstdio>

#include "platform/log/DiagGate.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Random.h"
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

}  // namespace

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
    Region* region = Region::findByName(server->startMap);
    if (!region) {
        notifyOperator("DID NOT FIND REGION - CANNOT CREATE HERO...", "Error");
        return;
    }
    if (ShapeMap* map = region->getShapeMap()) {
        client_->travel.releaseMovingFrom(server->mapsMovingFrom, map->getId());
        client_->travel.releaseMovingTo(server->mapsMovingTo, map->getId());
    }
    const int dx = QEL_Random::range(0, 1) == 0 ? QEL_Random::range(1, 7) : -QEL_Random::range(2, 8);
    const int dy = QEL_Random::range(0, 1) == 0 ? QEL_Random::range(5, 9) : -QEL_Random::range(3, 9);
    const Location wanted(region, server->startX + dx, server->startY + dy);
    Location arrival = wanted;
    wanted.findFreeCellNear(arrival, FREE_CELL_SEARCH);

    // A save of the hero in play that still waits is on disk before its file is read again.
    client_->saves.flush();
    auto* hero = new Hero(client_, arrival);
    hero->setCharacterSlot(slot);
    loadHero(*hero, account, slot);
    if (const int refused = levelRefusal(*server, hero->getLevel())) {
        // Nobody saw this hero: it goes without a word, and a present hero stays.
        hero->setOffline(1);
        delete hero;
        sendEnterGame(msgBuffer_, *server, refused);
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
