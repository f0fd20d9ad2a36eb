// A world for item tests: a live server with its own (empty) numeric tables, the item graphic
// counters and the unique-item list reset, and fakes for the region and for a monster source
// that items talk to.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "server/heroes/items/ItemTypes.h"
#include "server/world/GameServer.h"
#include "tests/support/WorldFixture.h"

class FakeRegion : public TreasureRegion {
public:
    struct Tile {
        int cell, layer, shapeTable, shape, walkable;
    };
    void addTreasure(Treasure* item) override { items.push_back(item); }
    void removeTreasure(Treasure* item) override;
    void updateTile(int cell, int layer, int shapeTable, int shape, int walkable) override {
        tiles.push_back({cell, layer, shapeTable, shape, walkable});
    }
    std::vector<Treasure*> items;
    std::vector<Tile> tiles;
};

// A monster source: keeps the item it guards and lets go of it from both ends.
class FakeGuard : public TreasureGuard {
public:
    ~FakeGuard() override;
    void guard(Treasure* item);
    void guardedTreasureGone(Treasure* item) override;
    Treasure* guarded = nullptr;
    int goneCalls = 0;
};

class ItemFixture : public ::testing::Test {
protected:
    ItemFixture();
    ~ItemFixture() override;

    GameServer& server();
    // Appends Items table rows (missing columns are 0).
    void addItemRows(const std::vector<std::vector<int>>& rows);
    // n Items rows, each with weight (column 0) w.
    void addWeightedItemRows(int n, int w);
    // Spells table rows 0..spell, the given one with that school (column 0) and level (column 2).
    void setSpell(int spell, int school, int level);

    WorldFixture world;
};
