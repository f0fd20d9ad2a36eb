/*
 * Gives item tests a region and a guard that record what items do to them, and a fixture that
 * fills the Items and Spells tables. The unique-item list outlives a single test, so it is reset
 * both before and after each one.
 */
#include "tests/server/heroes/ItemFixture.h"

#include <algorithm>

#include "server/heroes/items/ItemGraphics.h"
#include "server/heroes/items/Treasure.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/world/GameServer.h"

void FakeRegion::removeTreasure(Treasure* item) {
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

FakeGuard::~FakeGuard() {
    // The item was handed this pointer in guard(), so it is told before the guard is gone.
    if (guarded) guarded->dropGuard(this);
}

void FakeGuard::guard(Treasure* item) {
    guarded = item;
    item->addGuard(this);
}

void FakeGuard::guardedTreasureGone(Treasure* item) {
    ++goneCalls;
    if (guarded == item) guarded = nullptr;
}

ItemFixture::ItemFixture() {
    resetItemGraphicCounters();
    resetUniqueItems();
    world.server();
}

ItemFixture::~ItemFixture() {
    resetUniqueItems();
}

GameServer& ItemFixture::server() {
    return world.server();
}

void ItemFixture::addItemRows(const std::vector<std::vector<int>>& rows) {
    DataTable& t = server().dataTables;
    for (const auto& r : rows)
        t.setRow(t.rowCount(ITEM_TABLE), ITEM_TABLE, r.data(), static_cast<int>(r.size()));
}

void ItemFixture::addWeightedItemRows(int n, int w) {
    DataTable& t = server().dataTables;
    for (int i = 0; i < n; ++i) {
        const int row[1] = {w};
        t.setRow(t.rowCount(ITEM_TABLE), ITEM_TABLE, row, 1);
    }
}

void ItemFixture::setSpell(int spell, int school, int level) {
    DataTable& t = server().dataTables;
    // Zero rows are appended until the spell's own row exists: spell 3 in an empty table makes
    // rows 0 to 3.
    while (t.rowCount(SPELL_TABLE) <= spell) {
        const int zero[1] = {0};
        t.setRow(t.rowCount(SPELL_TABLE), SPELL_TABLE, zero, 1);
    }
    t.setCell(SPELL_TABLE, spell, 0, school);
    t.setCell(SPELL_TABLE, spell, 2, level);
}
