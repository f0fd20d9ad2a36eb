// The sample world: every table and map the server reads is there, loads without complaint and
// holds what the world's rules say.
#include <gtest/gtest.h>

#include <string>

#include "qel/foundation/MapNpc.h"
#include "qel/foundation/Skill.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "server/world/WorldTables.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

TEST(SampleWorld, LoadsEveryTableAndBothMapsWithoutComplaint) {
    WorldFixture world;
    std::string error;
    ASSERT_TRUE(writeSampleWorld(world.baseDir(), &error)) << error;
    DiagCapture diag;
    GameServer& server = world.buildServer();

    EXPECT_EQ(server.dataTables.rowCount(MONSTER_TABLE), 110);
    EXPECT_EQ(server.dataTables.rowCount(CHARACTER_TABLE), 10);
    EXPECT_EQ(server.dataTables.rowCount(SPELL_TABLE), 324);
    EXPECT_GT(server.dataTables.rowCount(ITEM_TABLE), 0);
    for (int t = 1; t < 110; t++) {
        // Stronger as the type rises; spells, where cast, are rows of the Spells table.
        EXPECT_GT(DataTableVal(MONSTER_TABLE, t, 4), DataTableVal(MONSTER_TABLE, t - 1, 4));
        EXPECT_GE(DataTableVal(MONSTER_TABLE, t, 6), DataTableVal(MONSTER_TABLE, t - 1, 6));
        const int spell = DataTableVal(MONSTER_TABLE, t, 11);
        EXPECT_TRUE(spell >= 0 && spell < 324);
        if (spell > 0) EXPECT_EQ(DataTableVal(SPELL_TABLE, spell, 0), DataTableVal(MONSTER_TABLE, t, 3));
    }
    for (int r = 0; r < server.dataTables.rowCount(ITEM_TABLE); r++) {
        const int rarity = DataTableVal(ITEM_TABLE, r, 0);
        EXPECT_TRUE(rarity >= 1 && rarity <= 8);
    }

    loadWorldTextTables(server);
    EXPECT_GT(CSkill::count(0), 0);
    clearMonsterTypes();
    loadMonsterTypes("table/monsters.txt");
    EXPECT_EQ(monsterTypeCount(), 110);
    EXPECT_NE(findMonsterType("Ancient Dragon"), nullptr);

    ShapeMap* start = ShapeMaps::get().loadShapeMap(nullptr, server.startMap);
    ShapeMap* wood = ShapeMaps::get().loadShapeMap(nullptr, "DarkWood");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(wood, nullptr);
    EXPECT_FALSE(diag.contains("Failed to open")) << diag.out();
    EXPECT_FALSE(diag.contains("Bad ")) << diag.out();
    EXPECT_FALSE(diag.contains("rror")) << diag.out();
    EXPECT_EQ(start->getWidth(), 100);
    EXPECT_EQ(start->getHeight(), 100);
    EXPECT_TRUE(start->hasPeacefulNpc());

    // The merchant, and the giver and the taker of the quest file: a pointer on the giver asks
    // for quest 0 (role 5000), one on the taker hands the item in (a role below 5000).
    bool merchant = false, giver = false, taker = false;
    for (PtrListItem* n = start->npcs().first(); n; n = n->next()) {
        auto* npc = static_cast<MapNpc*>(n->getPointer());
        merchant |= npc->getRole() >= 17 && npc->getRole() <= 21;
        giver |= npc->getName() == "Mira" && npc->getRole() == 5000;
        taker |= npc->getName() == "Mira" && npc->getRole() >= 0 && npc->getRole() <= 16;
    }
    EXPECT_TRUE(merchant);
    EXPECT_TRUE(giver);
    EXPECT_TRUE(taker);

    // The links lead to each other, onto walkable cells.
    RegionMapLink* out = start->findLinkByName("ToDarkWood");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getDestMap(), "DarkWood");
    // The lantern quest's link: without the flag the lantern is never laid out in the wood.
    EXPECT_GT(out->getQuestFlag(), 0);
    EXPECT_EQ(out->getQuestDestMap(), "DarkWood");
    EXPECT_EQ(out->getQuestDestLink(), "ToTown");
    RegionMapLink* back = wood->findLinkByName(out->getDestLink());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDestMap(), "StartMap");
    EXPECT_EQ(back->getDestLink(), "ToDarkWood");
    EXPECT_EQ(start->getWalkValue(start->halfGridToCell(out->getCell())), 1);
    EXPECT_EQ(wood->getWalkValue(wood->halfGridToCell(back->getCell())), 1);

    Region* town = Region::findByName("StartMap");
    ASSERT_NE(town, nullptr);
    EXPECT_TRUE(town->isFreeCell(server.startX, server.startY));
    EXPECT_FALSE(town->cellAt(0, 50).isWalkable());
    EXPECT_EQ(wood->monsterSources().getCount(), 3);
    EXPECT_GE(wood->getQuestItemCell(), 0);
    clearMonsterTypes();
}

// The world of a load run: a ring of wilds behind StartMap. Following "On" from StartMap's new
// link visits every wild once and comes home; every link lands on a link of its destination, on a
// walkable cell; every wild has its three monster sources.
TEST(SampleWorld, RingOfWildsLeadsRoundAndBack) {
    WorldFixture world;
    std::string error;
    EXPECT_FALSE(writeSampleWorld(world.baseDir(), &error, 1));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(writeSampleWorld(world.baseDir(), &error, 20)) << error;
    DiagCapture diag;
    world.buildServer();
    ShapeMaps& maps = ShapeMaps::get();
    auto landing = [&](const RegionMapLink& link) -> RegionMapLink* {
        ShapeMap* dest = maps.loadShapeMap(nullptr, link.getDestMap());
        if (!dest) return nullptr;
        RegionMapLink* arrival = dest->findLinkByName(link.getDestLink());
        if (arrival) {
            EXPECT_EQ(dest->getWalkValue(dest->halfGridToCell(arrival->getCell())), 1)
                << link.getDestMap().getText();
        }
        return arrival;
    };
    ShapeMap* start = maps.loadShapeMap(nullptr, "StartMap");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->findLinkByName("ToDarkWood"), nullptr);
    RegionMapLink* link = start->findLinkByName("ToWild01");
    ASSERT_NE(link, nullptr);
    std::string on = "StartMap";
    for (int i = 1; i <= 18; ++i) {
        ASSERT_EQ(link->getDestMap(), wildName(i).c_str());
        RegionMapLink* back = landing(*link);
        ASSERT_NE(back, nullptr) << i;
        EXPECT_EQ(back->getDestMap(), on.c_str()) << i;
        ASSERT_NE(landing(*back), nullptr) << i;
        ShapeMap* wild = maps.loadShapeMap(nullptr, link->getDestMap());
        EXPECT_EQ(wild->monsterSources().getCount(), 3) << i;
        on = wildName(i);
        link = wild->findLinkByName("On");
        ASSERT_NE(link, nullptr) << i;
    }
    EXPECT_EQ(link->getDestMap(), "StartMap");
    EXPECT_NE(landing(*link), nullptr);
    EXPECT_FALSE(diag.contains("rror")) << diag.out();
    EXPECT_FALSE(diag.contains("Failed to open")) << diag.out();
}

}  // namespace
