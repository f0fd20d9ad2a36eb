// A player over TCP walks up to an idle monster of the sample world's forest: once within 11
// cells the monster comes and strikes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/BrainWorld.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tools/worldgen/WorldGen.h"

namespace {

// Starts a live server on the sample world, takes a hero into DarkWood, places an idle monster at
// a known distance and walks the hero toward it until the monster should notice. The test thread
// looks at and changes the world only through withHero, which runs its function on the world
// thread, while the steps and the blow travel as messages over the connection. openAxis picks a
// straight line with room for both, and its distance decides how many steps the hero takes.
constexpr int WAIT_MS = 10000;
// The walk is start - SIGHT steps long: 2 from a distance of 13, 4 from 15.
constexpr int SIGHT = 11;

// The type is the first byte, so the first int field of a message lies at offset 1 and the second
// at 5, as the reads at the end of the test expect.
std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
}

class BrainRoadThreaded : public ::testing::Test {
protected:
    BrainRoadThreaded() {
        resetAccountStore(cheapAccountSettings());
        teachPlayerLayouts();
        ScriptedClient::setLayout(MsgType::HERO_STEP, "ii");
    }
    ~BrainRoadThreaded() override { resetAccountStore(); }

    // Returns false, without calling fn, when the client has no hero yet. The lambdas capture the
    // caller's locals by reference, so fn must be finished by the time runOnWorld returns.
    bool withHero(ScriptedClient& c, const std::function<void(Hero&)>& fn) {
        bool found = false;
        const bool ran = live->world().runOnWorld([&] {
            ServedClient* client = live->server().findClient(static_cast<int>(c.clientId()));
            if (Hero* h = client ? client->getHero() : nullptr) {
                fn(*h);
                found = true;
            }
        });
        return ran && found;
    }

    std::unique_ptr<LiveServer> live;
};

bool freeGround(Region& r, int x, int y) {
    // contains comes first, so the cell lookups are not made with coordinates outside the region.
    return r.contains(x, y) && r.isFreeCell(x, y) && r.mapWalkValueAt(x, y) != 0;
}

// A distance of 13 to 15 cells along the axis at which the cell is free ground, as are the cells
// the hero steps on to come within 11; 0 when there is none.
int openAxis(Region& r, int x, int y, int stepX, int stepY) {
    for (int distance = 13; distance <= 15; distance++) {
        int cx = x, cy = y;
        bool open = true;
        // Only the hero's own steps are checked here: cells 1 and 2 for a distance of 13, cells 1
        // to 4 for 15. The cells between there and the monster may be taken.
        for (int i = 1; i <= distance - SIGHT && open; i++) {
            BrainWorld::stepAlong(cx, cy, stepX, stepY, 1);
            open = freeGround(r, cx, cy);
        }
        // The loop has moved cx and cy along the axis, so they go back to the hero before the full
        // distance is measured.
        cx = x, cy = y;
        BrainWorld::stepAlong(cx, cy, stepX, stepY, distance);
        if (open && freeGround(r, cx, cy)) return distance;
    }
    return 0;
}

TEST_F(BrainRoadThreaded, AHeroWalkingWithinElevenCellsOfAnIdleMonsterIsAttacked) {
    live = std::make_unique<LiveServer>(
        [](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live->started());
    auto a = live->session("127.0.0.2", true);
    ASSERT_TRUE(a);
    ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", true), 0);

    ASSERT_TRUE(travelByLink(*a, "ToDarkWood"));
    ScriptedMsg m;

    // An idle monster of the wood is put 13 to 15 cells from the hero along a diamond axis.
    int monsterId = 0, stepX = 0, stepY = 0, start = 0;
    ASSERT_TRUE(LiveServer::waitUntil(
        [&] {
            // The result is ignored on purpose of the polling: while the hero is not in the wood
            // or no monster fits, monsterId stays 0 and waitUntil tries again.
            withHero(*a, [&](Hero& h) {
                Region* r = h.getRegion();
                if (!r || r->getName() != "DarkWood") return;
                int hx, hy;
                h.getXY(hx, hy);
                const int axes[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                PtrListItem* c = nullptr;
                // The break below leaves only the loop over the axes; the test of monsterId here
                // ends the search, so just one monster is moved.
                for (Monster* mon = r->firstMonster(c); mon && !monsterId; mon = r->nextMonster(c)) {
                    AI_Monster* brain = mon->getBrain();
                    if (mon->isDead() || !brain || brain->getState() != BRAIN_IDLE || mon->isMoving())
                        continue;
                    for (const auto& axis : axes) {
                        start = openAxis(*r, hx, hy, axis[0], axis[1]);
                        if (!start) continue;
                        int px = hx, py = hy;
                        BrainWorld::stepAlong(px, py, axis[0], axis[1], start);
                        mon->moveToCell(px, py);
                        // Sent after the move, so that clients are told the new cell.
                        mon->broadcastPosition();
                        monsterId = mon->getSpriteId();
                        stepX = axis[0];
                        stepY = axis[1];
                        break;
                    }
                }
            });
            return monsterId != 0;
        },
        WAIT_MS));

    // Steps toward it, one cell each, up to 11 cells.
    a->inbox().clear();
    for (int i = 0; i < start - SIGHT; i++) {
        int x = 0, y = 0;
        // The position is read from the world before each step, so every step starts from the cell
        // the server has for the hero.
        ASSERT_TRUE(withHero(*a, [&](Hero& h) {
            h.getXY(x, y);
            BrainWorld::stepAlong(x, y, stepX, stepY, 1);
        }));
        auto step = msg(ClientMsgType::PATH_STEP);
        for (int v : {x, y, 1}) pushTestInt(step, v);
        ASSERT_TRUE(a->sendFrame(step));
        // The answer to the ping comes after the step sent before it, so the next read of the
        // position sees that step done.
        ASSERT_GE(pingRoundTripMs(*a, WAIT_MS), 0.0);
    }
    int distance = -1, heroId = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        heroId = h.getSpriteId();
        // distance stays -1 when the monster is no longer found, and the check below then fails.
        if (Entity* mon = h.findInRegion(monsterId)) distance = h.distanceTo(mon);
    }));
    EXPECT_EQ(distance, SIGHT);

    // The monster walks up and strikes.
    bool attacked = false;
    // Blows by other monsters or at other targets are passed over; a wait of 30 seconds without an
    // attack ends the loop.
    while (!attacked && a->waitFor(MsgType::MELEE_ATTACK, m, 3 * WAIT_MS))
        attacked = readTestInt(m.bytes, 1) == monsterId && readTestInt(m.bytes, 5) == heroId;
    EXPECT_TRUE(attacked);
}

}  // namespace
