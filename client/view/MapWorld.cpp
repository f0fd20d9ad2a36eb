/*
 * Forwards each question or walk order to the client map that exists at the moment of the call,
 * keeping no pointer between calls.
 */
#include "client/view/MapWorld.h"

#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"

// Each answer asks the map there is; none is made for a question.

bool MapWorld::isNearClosedLink(int x, int y) const {
    ClientMap* map = existingClientMap();
    return map && map->isNearClosedLink(x, y);
}

void MapWorld::moveHeroTo(int x, int y) {
    if (ClientMap* map = existingClientMap()) map->moveHeroTo(x, y);
}

bool MapWorld::hasHero() const {
    ClientMap* map = existingClientMap();
    return map && map->getHeroSprite() != nullptr;
}

bool MapWorld::isHeroDead() const {
    ClientMap* map = existingClientMap();
    return map && map->isHeroDead();
}

// Returns 0 without a map or hero sprite; hasHero tells the two cases apart from a real id.
int MapWorld::heroId() const {
    ClientMap* map = existingClientMap();
    ClientSprite* hero = map ? map->getHeroSprite() : nullptr;
    return hero ? hero->getSpriteId() : 0;
}
