// The world start builds the periodic events and reads the monster-source types, and maps loaded
// afterwards spawn their sources' monsters: the sample world's forest fills with its creatures.
#include <gtest/gtest.h>

#include "server/world/CRegen.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/MonsterSourceTypes.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

TEST(WorldSpawningThreaded, SampleForestSpawnsFromItsThreeSources) {
    DiagCapture diag;
    WorldFixture world;
    std::string error;
    ASSERT_TRUE(writeSampleWorld(world.baseDir(), &error)) << error;
    world.settings.startMap = "StartMap";
    world.settings.monsterMultiplier = 150;
    world.buildServer();
    world.startWorld();
    int sources = 0, monsters = 0;
    bool named = true;
    ASSERT_TRUE(world.runOnWorld([&] {
        GameServer& s = world.server();
        ASSERT_NE(s.regen, nullptr);
        EXPECT_EQ(s.regen->period(REGEN_MANA), s.manaRegenSeconds);
        EXPECT_EQ(s.regen->period(REGEN_MAP_CLEANUP), s.cleanupPeriod * CLEANUP_PERIOD_UNIT_SECONDS);
        ASSERT_NE(s.monsterSourceTypes, nullptr);
        EXPECT_EQ(s.monsterSourceTypes->getMultiplier(), 150);
        ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, "DarkWood"), nullptr);
    }));
    // The sources' first checks are due at once: the next pass spawns.
    ASSERT_TRUE(world.runOnWorld([&] {
        Region* wood = Region::findByName("DarkWood");
        ASSERT_NE(wood, nullptr);
        sources = wood->monsterSourceCount();
        PtrListItem* c = nullptr;
        for (Monster* m = wood->firstMonster(c); m; m = wood->nextMonster(c)) {
            monsters++;
            named = named && m->getMonsterTypeRecord() && m->getMonsterTypeRecord()->getName().getText()[0];
        }
    }));
    world.stopWorld();
    EXPECT_EQ(sources, 3);
    EXPECT_GE(monsters, 3);
    EXPECT_TRUE(named);
    EXPECT_FALSE(diag.contains("Monster Level Error"));
    EXPECT_FALSE(diag.contains("mon95"));
}

}  // namespace
