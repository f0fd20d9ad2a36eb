/*
 * Compares squared distances in map cells to decide whether a hero is near an NPC.
 */
#include "server/net/NpcReach.h"

#include "qel/foundation/MapNpc.h"
#include "server/heroes/Hero.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

bool withinNpcReach(const Hero& hero, int x, int y) {
    int hx = 0, hy = 0;
    hero.getXY(hx, hy);
    // Odd rows are shifted by one cell: NPC (3, 5) stands on cell (7, 10), so for a hero at (4, 6)
    // the sum is 9 + 16 = 25, just out of reach.
    const int64_t dx = 2 * int64_t{x} + (y & 1) - hx;
    const int64_t dy = 2 * int64_t{y} - hy;
    return dx * dx + dy * dy < NPC_REACH * NPC_REACH;
}

bool npcInReach(const Hero& hero, const std::function<bool(const MapNpc&)>& matches) {
    const Region* region = hero.getRegion();
    const ShapeMap* map = region ? region->getShapeMap() : nullptr;
    if (!map) return false;
    for (PtrListItem* n = map->npcs().first(); n; n = n->next()) {
        const auto* npc = static_cast<const MapNpc*>(n->getPointer());
        if (matches(*npc) && withinNpcReach(hero, npc->getX(), npc->getY())) return true;
    }
    return false;
}
