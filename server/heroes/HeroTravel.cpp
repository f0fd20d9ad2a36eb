// How a hero leaves its region for another map, and what its death does.
#include <cstdio>
#include <string>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int RESPAWN_DELAY_MS = 10000;

// The equipment slots the death rules look at, in the order of the drop settings.
constexpr int DEATH_DROP_SLOTS[EQUIPMENT_DROP_SLOTS] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14};
// The order in which the panic penalty counts the worn items.
constexpr int PANIC_PENALTY_SLOTS[] = {1, 2, 3, 9, 12, 7, 4, 5, 6, 11, 10, 8, 14};

// Map names a client sent that lead nowhere.
DiagGate mapNameLines;

// Tries the file by opening and closing it, looking in "maps" when there is no server instance.
// Both travel methods ask this before they change anything, so a missing map file leaves the hero
// as it was.
bool mapFileOpens(const QEL_String& mapName) {
    GameServer* server = GameServer::instance();
    const std::string name =
        std::string(server ? server->mapsDir.getText() : "maps") + "\\" + mapName.getText();
    FILE* f = openFile(name.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

}  // namespace

// The regions are compared before the base call, while getRegion() still gives the region being
// left. A move inside one region keeps the unlocked cells.
void Hero::setLocation(const Location& location) {
    if (location.getRegion() != getRegion()) clearUnlockedCells();
    Entity::setLocation(location);
}

void Hero::setLocationNoRefs(const Location& location) {
    if (location.getRegion() != getRegion()) clearUnlockedCells();
    Entity::setLocationNoRefs(location);
}

// Opens the map and records where the hero is to arrive, but does not place the hero on it. With a
// client the arrival cell goes into its travel state; without one x and y are not used and the
// caller has just the returned map to work with. Null means that the name, the file or the loading
// failed.
ShapeMap* Hero::moveToMap(const QEL_String& mapName, int x, int y) {
    // A name from a client is looked at before any file is touched or any state changes.
    if (!isPlainFileName(mapName.getText())) {
        mapNameLines.out("Hero::moveToMap - not a map name - %s\n", clientText(mapName.getText()).c_str());
        return nullptr;
    }
    if (!mapFileOpens(mapName)) return nullptr;
    sendCombatRelease();
    GameServer& server = gameServer();
    ServedClient* client = getClient();
    Region* region = getRegion();
    if (region && region->getShapeMap()) {
        const int from = region->getShapeMap()->getId();
        if (client) {
            client->travel.holdMovingFrom(server.mapsMovingFrom, from);
        } else {
            server.mapsMovingFrom.push_back(from);
        }
    }
    mapChange_ = 1;
    ShapeMap* map = nullptr;
    if (client) {
        map = client->handler.openMap(mapName);
    } else {
        // A hero without a client takes a map that is already loaded before it loads one.
        map = ShapeMaps::get().findShapeMap(mapName);
        if (!map) map = ShapeMaps::get().loadShapeMap(nullptr, mapName);
    }
    if (!map) {
        mapNameLines.out("Shape map not loaded. %s.%d\n", "hero2", __LINE__);
        return nullptr;
    }
    if (client) client->travel.expect(TravelState::TELEPORT, {x, y, mapName.getText()});
    return map;
}

// The name and file checks of moveToMap are made here first, so that a bad name does not cost the
// hero an item.
ShapeMap* Hero::respawnOnMap(const QEL_String& mapName, int x, int y) {
    if (!isPlainFileName(mapName.getText())) {
        mapNameLines.out("Hero::respawnOnMap - not a map name - %s\n", clientText(mapName.getText()).c_str());
        return nullptr;
    }
    if (!mapFileOpens(mapName)) return nullptr;
    // One worn item, drawn evenly, is dropped. With slots 2, 9 and 4 worn, count is 3; a draw of r
    // = 2 falls to 1 at slot 2 and to 0 at slot 9, so slot 9 goes. Empty slots do not lower r.
    if (level_ >= gameServer().panicPenaltyLevel) {
        int count = 0;
        for (int slot : PANIC_PENALTY_SLOTS) count += getEquipment(slot) ? 1 : 0;
        if (count > 0) {
            int r = QEL_Random::range(1, count);
            for (int slot : PANIC_PENALTY_SLOTS) {
                if (getEquipment(slot) && --r == 0) {
                    dropEquipmentAndRefresh(slot);
                    break;
                }
            }
        }
    }
    // The dead come back through the respawn arrival, the living through the return to the start.
    const bool dead = isDead();
    ShapeMap* map = moveToMap(mapName, x, y);
    // moveToMap has already set the expected arrival to TELEPORT, so the kind that belongs to this
    // journey has to be set after it.
    if (map) {
        if (ServedClient* client = getClient())
            client->travel.expect(dead ? TravelState::RESPAWN : TravelState::RETURN_TO_START,
                                  {x, y, mapName.getText()});
    }
    return map;
}

// Carries out a death but leaves the body points alone; SpellCast::killHero sets them to 0 before
// it calls this. Saving, drops, the notice to heroes, the respawn timer and the notice to monster
// brains follow in that order.
void Hero::die() {
    GameServer& server = gameServer();
    // Before the drops, so that the file still holds the items.
    if (server.saveWhenKilled == 1) {
        if (ServedClient* client = getClient()) saveHero(*this, client->handler.account, characterSlot_);
    }
    // The level or dropAllWhenKilled opens the drops; each slot is then decided by an even draw or
    // by its own flag. slotDropFlags[k] belongs to DEATH_DROP_SLOTS[k], so flag 5 governs slot 7
    // and the two orders must stay the same.
    if (level_ >= server.killedDropSetting || server.dropAllWhenKilled == 1) {
        for (int k = 0; k < EQUIPMENT_DROP_SLOTS; ++k) {
            const int slot = DEATH_DROP_SLOTS[k];
            const bool drop =
                server.dropRandomWhenKilled == 1 ? QEL_Random::range(0, 1) == 1 : server.slotDropFlags[k] == 1;
            if (drop) dropEquipment(slot, 0);
        }
    }
    Region* region = getRegion();
    if (region) {
        PtrListItem* c;
        for (Hero* h = region->firstHero(c); h; h = region->nextHero(c)) h->sendEntityKilled(this);
    }
    stopAndClearPath();
    schedule(ACTION_RESPAWN, RESPAWN_DELAY_MS, ACTION_RESPAWN);
    if (region) {
        PtrListItem* c;
        for (Monster* m = region->firstMonster(c); m; m = region->nextMonster(c)) {
            if (!m->isDead() && m->getBrain()) m->getBrain()->onEntityDied(this);
        }
    }
}
