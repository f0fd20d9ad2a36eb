/*
 * Sets up a small region in which tests can watch monsters' brains act on heroes, walls and gold.
 * The constructor fills the data tables with zero rows, the add methods place the actors, and
 * after() moves the clock and runs the timers that fall due. Monsters and heroes are listed until
 * the destructor frees them, so a test that wants one gone earlier must use the remove methods.
 */
#include "tests/support/BrainWorld.h"

#include <algorithm>

#include "qel/foundation/TimeReq.h"
#include "server/heroes/TreasureGround.h"
#include "server/heroes/items/Gold.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

// The group needs the region and the reference needs the group. Members are initialised in the
// order of their declaration, so the class must declare them in this order.
BrainWorld::BrainWorld()
    : region(std::make_unique<Region>(&map, "Den")),
      group_(std::make_unique<AI_Group>(region.get())),
      group(*group_) {
    DataTable& t = server().dataTables;
    const int zero[1] = {0};
    for (int r = 0; r < TYPE_ROWS; r++) t.setRow(r, MONSTER_TABLE, zero, 1);
    for (int r = 0; r < 10; r++) t.setRow(r, CHARACTER_TABLE, zero, 1);
    // The end is included, so this makes 331 rows, 0 to 330.
    for (int r = 0; r <= 330; r++) t.setRow(r, SPELL_TABLE, zero, 1);
}

BrainWorld::~BrainWorld() {
    // The monsters leave the group as their source would have them, then go with the region's
    // contents (the items on the ground too).
    for (Monster* m : monsters) group.removeMember(m);
    int m = 0, s = 0, t = 0;
    region->deleteContents(m, s, t);
    for (Hero* h : heroes) delete h;
    heroes.clear();
    // The group was built on the region's pointer, so it goes first; the timers are reset once
    // their users are gone.
    group_.reset();
    region.reset();
    QEL_TimeReq::resetForTests();
}

void BrainWorld::setMonster(int type, int column, int value) {
    server().dataTables.setCell(MONSTER_TABLE, type, column, value);
}

void BrainWorld::wall(int x, int y) {
    // The map and the region each hold a walkable flag for the cell, and both are set so that they
    // agree.
    map.cell(region->cellIndex(x, y)).setWalkable(0);
    region->cellAt(x, y).setWalkable(false);
}

Monster* BrainWorld::addMonster(int type, int x, int y, const BrainMaker& makeBrain) {
    types_.emplace_back();
    types_.back().type = type;
    types_.back().name = "beast";
    // The monster gets the address of its type record, so records must stay where they are when
    // more are added.
    auto* m = new Monster(Location(region.get(), x, y), &types_.back(), nullptr, 0);
    monsters.push_back(m);
    group.addMember(m);
    AI_Monster* brain = makeBrain ? makeBrain(m, &group) : createBrain(m, type, &group);
    m->setBrain(brain);
    // Takes the treasure guarded at this moment. The brain is attached and has its target before
    // it is told of the spawn.
    brain->setGuardTarget(group.getGuardedTreasure());
    brain->onSpawned();
    return m;
}

void BrainWorld::removeMonster(Monster* monster) {
    // Leaves the list first, or the destructor would use the deleted monster.
    monsters.erase(std::remove(monsters.begin(), monsters.end(), monster), monsters.end());
    group.removeMember(monster);
    delete monster;
}

Hero* BrainWorld::addHero(int x, int y, int characterClass, int bodyPoints, int gold) {
    auto* h = new Hero(nullptr, Location(region.get(), x, y));
    region->addHero(h);
    h->setCharacterClass(characterClass);
    h->base().body = bodyPoints;
    h->recalcStats(0);  // its maximum is the body points given
    // Set after the recalculation, which has to establish the maximum first.
    h->setBodyPoints(bodyPoints);
    if (gold > 0) h->addGold(Gold::pile(gold));
    heroes.push_back(h);
    return h;
}

void BrainWorld::removeHero(Hero* hero) {
    heroes.erase(std::remove(heroes.begin(), heroes.end(), hero), heroes.end());
    delete hero;
}

Treasure* BrainWorld::addTreasure(int x, int y, int amount) {
    Gold* g = Gold::pile(amount);
    // From here the pile lies on the ground and is deleted with the region's contents; the caller
    // must not delete it.
    dropTreasureAt(g, nullptr, region.get(), region->cellIndex(x, y), false);
    return g;
}

void BrainWorld::after(uint32_t ms, uint32_t slice) {
    for (uint32_t passed = 0; passed < ms;) {
        // The last step is shortened to end exactly at ms: 25 with a slice of 10 gives 10, 10 and
        // 5. Timers run after each step, so one that schedules itself again can fire several
        // times. The slice must be above 0, or the loop never ends.
        const uint32_t step = std::min(slice, ms - passed);
        clock.advance(step);
        QEL_TimeReq::runDue();
        passed += step;
    }
}

void BrainWorld::stepAlong(int& x, int& y, int stepX, int stepY, int n) {
    for (int i = 0; i < n; i++) {
        int dx, dy;
        // The offsets depend on the current row, so they are asked for anew at each step and
        // cannot be multiplied by n.
        Region::isoStep(y, stepX, stepY, dx, dy);
        x += dx;
        y += dy;
    }
}
