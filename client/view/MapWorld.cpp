#include "client/view/MapWorld.h"

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"

bool MapWorld::isNearClosedLink(int x, int y) const {
    return clientMap().isNearClosedLink(x, y);
}

void MapWorld::moveHeroTo(int x, int y) {
    clientMap().moveHeroTo(x, y);
}

bool MapWorld::hasHero() const {
    return clientMap().getHeroSprite() != nullptr;
}

bool MapWorld::isHeroDead() const {
    return clientMap().isHeroDead();
}

int MapWorld::heroId() const {
    ClientSprite* hero = clientMap().getHeroSprite();
    return hero ? hero->getSpriteId() : 0;
}

void MapWorld::selectActiveView() {
    clientMap().selectActiveView();
}
