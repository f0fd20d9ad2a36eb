// Two players on the sample world's start map fight a monster over TCP: blows that hit and kill,
// blows the world refuses, steps it refuses, the monsters told of a stop, the missile of a dead
// hero, and the operator's hand-over of a client followed by the client's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/CheapAccounts.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ScriptedRandom.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int WAIT_MS = 10000;
// Beyond the client's attack time, so that the next blow is accepted.
constexpr int BLOW_SPACING_MS = 1800;

void teachCombatLayouts() {
    const std::pair<int, std::string> layouts[] = {
        {MsgType::MELEE_ATTACK, "ii"},
        {MsgType::MELEE_RESULT, "iii"},
        {MsgType::MISSILE_ATTACK, "iii"},
        {MsgType::ENTITY_KILLED, "ii"},
        {MsgType::SPRITE_HIT_POINTS, "ii"},
        {MsgType::HIT_POINTS, "i"},
        {MsgType::MOVEMENT_STOPPED, ""},
        {MsgType::HERO_STEP, "ii"},
        {MsgType::SPRITE_MOVE, "iii"},
        {MsgType::MAP_TILE_UPDATE, "iiiii"},
        {MsgType::PATH_ACK, ""},
    };
    for (const auto& [type, fields] : layouts) ScriptedClient::setLayout(type, fields);
}

std::vector<unsigned char> msg(int type) {
    return {static_cast<unsigned char>(type)};
}

std::vector<unsigned char> withId(int type, int id) {
    auto m = msg(type);
    pushTestInt(m, id);
    return m;
}

// Counts what the brain hears, for the test thread to read after a world call. A dummy: it never
// strikes back.
class CountingBrain : public AI_Monster {
public:
    using AI_Monster::AI_Monster;
    void onMeleeAttacked(Entity*) override {}
    void onHeroStopped(Hero*) override { stopped++; }
    void onHeroMoved(Hero*) override { moved++; }
    int stopped = 0, moved = 0;
};

class CombatRoadThreaded : public ::testing::Test {
protected:
    CombatRoadThreaded() {
        resetAccountStore(cheapAccountSettings());
        teachPlayerLayouts();
        teachCombatLayouts();
    }
    ~CombatRoadThreaded() override { resetAccountStore(); }

    Hero* heroOf(ScriptedClient& c) {
        ServedClient* client = live->server().findClient(static_cast<int>(c.clientId()));
        return client ? client->getHero() : nullptr;
    }
    // Runs fn on the world thread with the client's hero.
    bool withHero(ScriptedClient& c, const std::function<void(Hero&)>& fn) { return live->withHero(c, fn); }
    // A monster of type 0 with that many body points on a free diagonal neighbour of the hero
    // (the first one when near, else two rows further); its sprite id, 0 when none was placed.
    int spawnBeside(ScriptedClient& c, int bodyPoints, bool near = true) {
        int id = 0;
        withHero(c, [&](Hero& h) {
            DataTable& t = live->server().dataTables;
            const int zero[1] = {0};
            if (t.rowCount(MONSTER_TABLE) == 0) t.setRow(0, MONSTER_TABLE, zero, 1);
            t.setCell(MONSTER_TABLE, 0, 4, bodyPoints);
            QEL_Pair cells[4];
            if (h.freeNeighbourCells(cells) == 0) return;
            int x = cells[0].x, y = cells[0].y;
            if (!near) y += y > h.getLocation().getY() ? 2 : -2;
            auto* m = new Monster(Location(h.getRegion(), x, y), &orc, nullptr, 0);
            brain = new CountingBrain(m, nullptr);
            m->setBrain(brain);
            id = m->getSpriteId();
        });
        return id;
    }
    // The types the client receives for the messages, up to the answer of a PING sent after them.
    std::vector<int> answerTo(ScriptedClient& c, const std::vector<unsigned char>& payload) {
        return answerTypes(c, payload, WAIT_MS);
    }
    static int count(const std::vector<int>& types, int type) {
        return static_cast<int>(std::count(types.begin(), types.end(), type));
    }

    MonsterType orc;
    CountingBrain* brain = nullptr;  // of the monster spawned last; the monster owns it
    std::unique_ptr<LiveServer> live;
};

TEST_F(CombatRoadThreaded, TwoPlayersFightAMonster) {
    orc.name = "orc";
    live = std::make_unique<LiveServer>(
        [](WorldFixture& world) { ASSERT_TRUE(writeSampleWorld(world.baseDir())); });
    ASSERT_TRUE(live->started());
    auto a = live->session("127.0.0.2", true);
    auto b = live->session("127.0.0.3", true);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(enterWorldByRoad(*a, "ann", "Ann", true), 0);
    ASSERT_EQ(enterWorldByRoad(*b, "bob", "Bob", true), 0);
    ScriptedRandom rolls(ScriptedRandom::WhenEmpty::Low);  // every roll hits, every draw is its lowest

    // Ann fights in the open: a cell whose whole neighbourhood is free, away from Bob, so the
    // monsters, the wall and the free step below all find their cells.
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        Region* r = h.getRegion();
        auto open = [r](int cx, int cy) {
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (!r->contains(cx + dx, cy + dy) || !r->isFreeCell(cx + dx, cy + dy) ||
                        r->mapWalkValueAt(cx + dx, cy + dy) == 0)
                        return false;
            return true;
        };
        for (int y = 6; y < r->getHeight() - 6; y += 2)
            for (int x = 4; x < r->getWidth() - 4; ++x)
                if (open(x, y)) {
                    h.moveToCell(x, y);
                    return;
                }
        FAIL() << "no open cell";
    }));

    const int monster = spawnBeside(*a, 1000);
    const int distant = spawnBeside(*a, 1000, false);
    ASSERT_NE(monster, 0);
    ASSERT_NE(distant, 0);
    int annId = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) { annId = h.getSpriteId(); }));

    // A blow: the other player sees the gesture, the hit and the body points left.
    answerTo(*b, {});  // past the monsters' appearance
    std::vector<int> seen = answerTo(*a, withId(ClientMsgType::ATTACK_MELEE, monster));
    EXPECT_EQ(count(seen, MsgType::MELEE_RESULT), 1);
    ScriptedMsg m;
    ASSERT_TRUE(b->waitFor(MsgType::MELEE_ATTACK, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), annId);
    EXPECT_EQ(readTestInt(m.bytes, 5), monster);
    ASSERT_TRUE(b->waitFor(MsgType::MELEE_RESULT, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), annId);
    EXPECT_EQ(readTestInt(m.bytes, 5), monster);
    EXPECT_EQ(readTestInt(m.bytes, 9), 0);
    ASSERT_TRUE(b->waitFor(MsgType::SPRITE_HIT_POINTS, m, WAIT_MS));
    EXPECT_EQ(readTestInt(m.bytes, 1), monster);
    EXPECT_LT(readTestInt(m.bytes, 5), 1000);

    // Too soon after the blow, and two cells away: nothing.
    seen = answerTo(*a, withId(ClientMsgType::ATTACK_MELEE, monster));
    EXPECT_EQ(count(seen, MsgType::MELEE_RESULT) + count(seen, MsgType::MELEE_ATTACK), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(BLOW_SPACING_MS));
    seen = answerTo(*a, withId(ClientMsgType::ATTACK_MELEE, distant));
    EXPECT_EQ(count(seen, MsgType::MELEE_RESULT), 0);

    // The killing blow: the kill, the experience and the release, no result.
    ASSERT_TRUE(live->world().runOnWorld([&] {
        Region* r = heroOf(*a)->getRegion();
        Monster* target = r->findMonster(monster);
        target->takeDamage(target->getBodyPoints() - 1);
    }));
    seen = answerTo(*a, withId(ClientMsgType::ATTACK_MELEE, monster));
    EXPECT_EQ(count(seen, MsgType::ENTITY_KILLED), 1);
    EXPECT_EQ(count(seen, MsgType::EXPERIENCE), 1);
    EXPECT_EQ(count(seen, MsgType::COMBAT_RELEASE), 1);
    EXPECT_EQ(count(seen, MsgType::MELEE_RESULT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(BLOW_SPACING_MS));
    seen = answerTo(*a, withId(ClientMsgType::ATTACK_MELEE, monster));  // at the corpse
    EXPECT_EQ(count(seen, MsgType::ENTITY_KILLED) + count(seen, MsgType::EXPERIENCE), 0);

    // Steps the world refuses: into a wall, onto a monster, two cells away.
    int x = 0, y = 0, wallX = 0, wallY = 0;
    const int blocker = spawnBeside(*a, 1000);
    ASSERT_NE(blocker, 0);
    int blockerX = 0, blockerY = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) {
        h.getXY(x, y);
        Entity* e = h.findInRegion(blocker);
        e->getXY(blockerX, blockerY);
        QEL_Pair cells[4];
        ASSERT_GT(h.freeNeighbourCells(cells), 0);
        wallX = cells[0].x;
        wallY = cells[0].y;
        h.getRegion()->cellAt(wallX, wallY).setWalkable(false);
    }));
    for (auto [sx, sy] : {std::pair{wallX, wallY}, std::pair{blockerX, blockerY}, std::pair{x, y + 4}}) {
        auto step = msg(ClientMsgType::PATH_STEP);
        for (int v : {sx, sy, 0}) pushTestInt(step, v);
        seen = answerTo(*a, step);
        ASSERT_EQ(count(seen, MsgType::SPRITE_MOVE), 1) << sx << "," << sy;
    }

    // A step the monsters hear of as a stop, whatever event the client names: onto the cell that
    // was walled, open again (the hero's other neighbours may all be taken).
    const int freeX = wallX, freeY = wallY;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) { h.getRegion()->cellAt(wallX, wallY).setWalkable(true); }));
    auto step = msg(ClientMsgType::PATH_STEP);
    for (int v : {freeX, freeY, 7}) pushTestInt(step, v);
    b->inbox().clear();
    seen = answerTo(*a, step);
    EXPECT_EQ(count(seen, MsgType::SPRITE_MOVE), 0);
    ASSERT_TRUE(b->waitFor(MsgType::SPRITE_MOVE, m, WAIT_MS));
    int stopped = 0;
    ASSERT_TRUE(live->world().runOnWorld([&] { stopped = brain->stopped; }));
    EXPECT_EQ(stopped, 1);

    // A dead hero's missile leaves its respawn due.
    ASSERT_TRUE(withHero(*a, [](Hero& h) {
        h.setBodyPoints(0);  // the start map is peaceful: nothing hurts there
        h.die();
    }));
    answerTo(*a, withId(ClientMsgType::ATTACK_MISSILE, blocker));
    int state = 0;
    ASSERT_TRUE(withHero(*a, [&](Hero& h) { state = h.getActionState(); }));
    EXPECT_EQ(state, ACTION_RESPAWN);

    // The hand-over: nothing without the operator's setting; with it, bob plays the spare hero
    // until his client goes, and the spare is left without one.
    Hero* spare = nullptr;
    int spareId = 0;
    ASSERT_TRUE(withHero(*b, [&](Hero& h) {
        int sx, sy;
        h.getXY(sx, sy);
        spare = new Hero(nullptr, Location(h.getRegion(), sx + 1, sy));
        h.getRegion()->addHero(spare);
        spare->setBodyPoints(100);
        spareId = spare->getSpriteId();
    }));
    answerTo(*b, withId(ClientMsgType::CONTROL_ENTITY, spareId));
    bool handed = true;
    ASSERT_TRUE(withHero(*b, [&](Hero& h) { handed = h.isHandedOver(); }));
    EXPECT_FALSE(handed);
    ASSERT_TRUE(live->world().runOnWorld([&] { live->server().debugCommands = 1; }));
    answerTo(*b, withId(ClientMsgType::CONTROL_ENTITY, spareId));
    ASSERT_TRUE(withHero(*b, [&](Hero& h) { handed = h.isHandedOver(); }));
    EXPECT_TRUE(handed);
    ASSERT_TRUE(b->sendType(ClientMsgType::LOGOUT));
    EXPECT_TRUE(LiveServer::waitUntil([&] { return !live->hasClient("127.0.0.3"); }, WAIT_MS));
    ServedClient* left = reinterpret_cast<ServedClient*>(1);
    ASSERT_TRUE(live->world().runOnWorld([&] {
        left = spare->getClient();
        spare->sendLocation(0);  // would touch the freed client if it still named it
        delete spare;
    }));
    EXPECT_EQ(left, nullptr);
}

}  // namespace
