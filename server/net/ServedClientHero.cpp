// The served client's hero: replacing it, giving it up and letting it go with the client.
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"

void ServedClient::setHero(Hero* hero) {
    if (hero_ == hero) return;
    Hero* old = hero_;
    hero_ = hero;
    delete old;
}

void ServedClient::releaseHero() {
    if (hero_) {
        hero_->broadcastPlayerList(1);
        setHero(nullptr);
    }
    if (GameServer* server = GameServer::instance())
        travel.releaseAll(server->mapsMovingTo, server->mapsMovingFrom);
}
