// The served client's hero: replacing it, and letting it go with the client (saved first when
// the operator says so). A hero that still names the client afterwards (one that took control
// of it) is left without a client, never with a dangling one.
#include <algorithm>

#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

void ServedClient::setHero(Hero* hero) {
    if (hero_ == hero) return;
    saves.flush();
    Hero* old = hero_;
    hero_ = hero;
    delete old;
}

void ServedClient::releaseHero() {
    GameServer* server = GameServer::instance();
    if (hero_) {
        // A save the client asked for that still waits is written either way (by setHero below).
        if (server && server->saveOnDisconnect == 1 && !saves.waiting())
            saveHero(*hero_, handler.account, hero_->getCharacterSlot());
        hero_->broadcastPlayerList(1);
        // The hero this client was handed to keeps no pointer to it.
        if (Hero* other = hero_->isHandedOver() ? hero_->getControllingHero() : nullptr) {
            if (other->getClient() == this) other->setClient(nullptr);
        }
        setHero(nullptr);
    }
    while (!attached_.empty()) attached_.back()->setClient(nullptr);
    if (server) travel.releaseAll(server->mapsMovingTo, server->mapsMovingFrom);
}

void ServedClient::attachHero(Hero* hero) {
    if (hero && std::find(attached_.begin(), attached_.end(), hero) == attached_.end())
        attached_.push_back(hero);
}

void ServedClient::detachHero(Hero* hero) {
    attached_.erase(std::remove(attached_.begin(), attached_.end(), hero), attached_.end());
}

ServedClient* ServedClient::playing(const AccountSession& account, int slot) {
    if (!account.loggedIn()) return nullptr;
    for (ServedClient* c : servedClients()) {
        const AccountSession& theirs = c->handler.account;
        if (c->hero_ && c->hero_->getCharacterSlot() == slot && theirs.loggedIn() &&
            theirs.account() == account.account())
            return c;
    }
    return nullptr;
}
