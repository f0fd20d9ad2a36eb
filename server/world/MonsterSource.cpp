/*
 * Spawns waves of monsters at one place of a map and counts the living. The constructor arms a
 * timer; each callback picks a level entry, spawns its kinds if no live count is above zero, then
 * arms the timer again. Counts rise in spawn and fall in monsterGone, so the timer's next wave
 * waits until every monster has reported its end. One group serves all waves and must outlive
 * their monsters.
 */
#include "server/world/MonsterSource.h"

#include <cstdlib>

#include "qel/foundation/Random.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/items/Treasure.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"

namespace {

// The respawn times a source honours; others (the table's 1000 "never" among them) keep it silent.
bool respawns(int minutes) {
    return minutes > 0 && minutes < 1000;
}

}  // namespace

MonsterSource::MonsterSource(MonsterSourceType* type, const Location& location)
    : location_(location), type_(type) {
    const int minutes = type ? type->getRespawnMinutes() : 0;
    if (respawns(minutes)) {
        // At most 999 minutes, or 59,940,000 ms, so the product fits an int.
        respawnPeriodMs_ = minutes * 60 * 1000;
        respawn_.schedule(QEL_Time::delay(0), this, 0);
    }
    Region* region = location_.getRegion();
    group_ = new AI_Group(region);
    if (!region) return;
    PtrListItem* cursor = nullptr;
    for (Treasure* item = region->firstTreasure(cursor); item; item = region->nextTreasure(cursor)) {
        int x, y;
        region->indexToXY(item->getCell(), x, y);
        // For a source at (10, 20) an item at (12, 24) counts and one at (13, 20) does not; the
        // first match in list order wins, not the nearest.
        if (std::abs(x - location_.getX()) <= 2 && std::abs(y - location_.getY()) <= 4) {
            guarded_ = item;
            item->addGuard(this);
            group_->setGuardedTreasure(item);
            break;
        }
    }
}

MonsterSource::~MonsterSource() {
    // A pending check, or the guarded item, would otherwise keep a pointer to the deleted source.
    respawn_.cancel();
    if (guarded_) guarded_->dropGuard(this);
    delete group_;
}

void MonsterSource::guardedTreasureGone(Treasure* item) {
    if (item == guarded_) guarded_ = nullptr;
}

void MonsterSource::callback(int) {
    if (!type_) return;
    const int level = type_->getLevel();
    const int entry = level < MonsterSourceType::RANDOM_LEVEL ? level : QEL_Random::range(0, 29);
    currentEntry_ = entry;
    MonsterType* types[MonsterSourceType::KINDS];
    int counts[MonsterSourceType::KINDS];
    for (int k = 0; k < MonsterSourceType::KINDS; k++) types[k] = type_->getEntry(entry, k, counts[k]);
    bool anyAlive = false;
    for (int k = 0; k < MonsterSourceType::KINDS; k++) anyAlive = anyAlive || live_[k] > 0;
    if (!anyAlive) {
        for (int k = 0; k < MonsterSourceType::KINDS; k++)
            if (counts[k] > 0) spawn(types[k], k, counts[k]);
    }
    // Armed even while monsters live, so the period runs from check to check, not from the last
    // death: with 5 minutes, a wave that dies 2 minutes after a check is replaced 3 minutes later.
    respawn_.schedule(QEL_Time::delay(respawnPeriodMs_), this, 0);
}

void MonsterSource::spawn(MonsterType* type, int kind, int count) {
    if (count <= 0 || kind < 0 || kind >= MonsterSourceType::KINDS) return;
    Region* region = location_.getRegion();
    if (!region) return;
    if (guarded_) guarded_->setGuardGroup(group_);
    int maxBody = 1;
    Monster* last = nullptr;
    for (int i = 0; i < count; i++) {
        Location cell = location_;
        // Finding no free cell ends the wave short; live_ counts just the monsters placed.
        if (!location_.findFreeCellNear(cell, FREE_CELL_TRIES)) break;
        auto* monster = new Monster(cell, type, this, kind);
        last = monster;
        group_->addMember(monster);
        if (monster->getMaxBodyPoints() > maxBody) maxBody = monster->getMaxBodyPoints();
        AI_Monster* brain = createBrain(monster, monster->getMonsterType(), group_);
        monster->setBrain(brain);
        brain->setGuardTarget(guarded_);
        brain->onSpawned();
        live_[kind]++;
    }
    if (kind != 0) return;
    Location dropCell = location_;
    // Comes even when no monster was placed, then with maxBody 1 and type -1.
    if (location_.findFreeCellNear(dropCell, FREE_CELL_TRIES))
        Treasure::createDrop(1, region, region->cellIndex(dropCell.getX(), dropCell.getY()), maxBody,
                             last ? last->getMonsterType() : -1);
}

void MonsterSource::monsterGone(Monster* monster, int kind) {
    if (kind >= 0 && kind < MonsterSourceType::KINDS && live_[kind] > 0) live_[kind]--;
    if (group_) group_->removeMember(monster);
}
