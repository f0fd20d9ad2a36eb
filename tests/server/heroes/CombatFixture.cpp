/*
 * Supplies the monsters of the combat tests. Each starts from a Monsters row of a single 0 until a
 * test sets its columns, and its brain writes into the fixture's shared notes.
 */
#include "tests/server/heroes/CombatFixture.h"

#include "server/world/DataTable.h"

CombatFixture::CombatFixture() {
    const int zero[1] = {0};
    for (int r = 0; r < TYPE_ROWS; r++) server().dataTables.setRow(r, MONSTER_TABLE, zero, 1);
}

MonsterType* CombatFixture::type(int number, const char* name) {
    // Growing a deque at its end leaves earlier records in place, so pointers returned before stay
    // valid.
    types.emplace_back();
    types.back().type = number;
    types.back().name = name;
    return &types.back();
}

Monster& CombatFixture::spawn(int typeNumber, int x, int y) {
    auto* m = new Monster(Location(region.get(), x, y), type(typeNumber), nullptr, 0);
    m->setBrain(new NoteBrain(m, &notes));
    return *m;
}

std::vector<HeroMsg> CombatFixture::only(const std::vector<HeroMsg>& msgs, int type) {
    std::vector<HeroMsg> out;
    for (const HeroMsg& m : msgs)
        if (m.type == type) out.push_back(m);
    return out;
}
