// A player on the sample world follows the link into the forest over TCP and sees the monsters its
// three sources spawned when the forest loaded: each figure with its monster's name and body
// points.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/net/ClientMsgTypes.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WAIT_MS = 10000;

// SPRITE_APPEAR: id, x, y, graphic, variant, walk period, kind (1: monster), name, level, body.
struct Figure {
    int id = 0, kind = 0, body = 0;
    std::string name;
};

Figure readFigure(const ScriptedMsg& m) {
    Figure f;
    size_t at = 1;
    f.id = readTestInt(m.bytes, at);
    at += 6 * 4;
    f.kind = readTestInt(m.bytes, at);
    at += 4;
    const int length = readTestInt(m.bytes, at);
    at += 4;
    f.name.assign(reinterpret_cast<const char*>(m.bytes.data() + at), length > 0 ? length - 1 : 0);
    at += length + 4;
    f.body = readTestInt(m.bytes, at);
    return f;
}

class SpawnRoadThreaded : public ::testing::Test {
protected:
    SpawnRoadThreaded() {
        resetAccountStore(cheapAccountSettings());
        teachPlayerLayouts();
    }
    ~SpawnRoadThreaded() override { resetAccountStore(); }
};

TEST_F(SpawnRoadThreaded, APlayerInTheForestSeesItsSourcesMonsters) {
    LiveServer live([](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live.started());
    auto a = live.session("127.0.0.2", true);
    ASSERT_TRUE(a);
    ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", true), 0);

    a->inbox().clear();
    ASSERT_TRUE(travelByLink(*a, "ToDarkWood"));
    ScriptedMsg m;

    // What the world holds: the forest's monsters with their names and body points.
    std::set<std::string> worldNames;
    int worldMonsters = 0;
    ASSERT_TRUE(live.world().runOnWorld([&] {
        Region* wood = Region::findByName("DarkWood");
        ASSERT_NE(wood, nullptr);
        EXPECT_EQ(wood->monsterSourceCount(), 3);
        PtrListItem* c = nullptr;
        for (Monster* mon = wood->firstMonster(c); mon; mon = wood->nextMonster(c)) {
            worldMonsters++;
            if (mon->getMonsterTypeRecord())
                worldNames.insert(mon->getMonsterTypeRecord()->getName().getText());
        }
    }));
    ASSERT_GE(worldMonsters, 3);
    EXPECT_GE(worldNames.size(), 3u);  // one kind of creature per source

    // What the player was shown on arrival.
    std::set<std::string> shownNames;
    int shown = 0;
    while (a->next(m, 1000)) {
        if (m.type != MsgType::SPRITE_APPEAR) continue;
        const Figure f = readFigure(m);
        if (f.kind != 1) continue;
        shown++;
        EXPECT_GT(f.body, 0) << f.name;
        EXPECT_FALSE(f.name.empty());
        shownNames.insert(f.name);
    }
    EXPECT_EQ(shown, worldMonsters);
    EXPECT_EQ(shownNames, worldNames);
}

}  // namespace
