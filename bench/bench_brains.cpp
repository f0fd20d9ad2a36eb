// Thinking monsters: 2,000 monsters of all 110 types in 300 groups over 20 regions, with 20
// heroes per region walking about and attacking the nearest monster every second, on a fake
// clock with a fixed seed. One simulated minute runs in 50 ms slices; each slice moves the
// heroes, tells the monsters near each hero of its step, delivers the attacks, asks the idle
// monsters to wander every 5 s and runs the due requests (walk steps, blows, spells). Beside it,
// the same world with brains that do nothing. Reported: world-thread time per simulated minute
// (ms), decisions (events delivered) and walks planned per second of world-thread time, and the
// p50/p99 slice (µs; goal p99 under 10 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/clock/FakeClock.h"
#include "qel/foundation/Random.h"
#include "qel/foundation/TimeReq.h"
#include "server/ai/AI_Group.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/WorldFixture.h"

namespace {

// ThinkingWorld builds the regions, monsters and heroes, and runWorld drives them slice by slice,
// passing events to the brains through tell(), which also keeps the counts. The two benchmarks
// differ only in the brain each monster gets, so the gap between them is the price of thinking.
// Monsters and heroes lie in their vectors region after region, and both the driving loop and the
// destructor find a region's share by index arithmetic, so the order of creation must not change.
constexpr int REGIONS = 20;
constexpr int MONSTERS = 2000;
constexpr int GROUPS_PER_REGION = 15;  // 300 in all
constexpr int HEROES_PER_REGION = 20;
constexpr int SIDE = 100;
constexpr int TYPES = 110;
constexpr int SLICE_MS = 50;
constexpr int MINUTE_MS = 60000;
constexpr int NOTICE_CELLS = 12;
constexpr int ATTACK_CELLS = 6;
constexpr int SPELL = 5;

// A brain that decides nothing: the cost of the world without thinking.
class Idle : public AI_Monster {
public:
    using AI_Monster::AI_Monster;
    // These overrides take in the four events runWorld sends, and the end of a walk as well, so no
    // event leads to a new plan.
    void onMeleeAttacked(Entity*) override {}
    void onTargeted(Entity*) override {}
    void onHeroMoved(Hero*) override {}
    void onMoveFinished() override {}
    void wander() override {}
};

struct ThinkingWorld {
    explicit ThinkingWorld(bool thinking) {
        // Pending requests and the random sequence are reset before anything is built, so both
        // worlds start from the same state.
        QEL_TimeReq::resetForTests();
        QEL_Random::setFixedSeed(12345);
        DataTable& t = fixture.server().dataTables;
        const int zero[1] = {0};
        // The rows are zeroed first, and the few cells that matter are set on top of them
        // afterwards.
        for (int r = 0; r <= TYPES; r++) t.setRow(r, MONSTER_TABLE, zero, 1);
        for (int r = 0; r < 10; r++) t.setRow(r, CHARACTER_TABLE, zero, 1);
        for (int r = 0; r <= 330; r++) t.setRow(r, SPELL_TABLE, zero, 1);
        t.setCell(SPELL_TABLE, SPELL, 3, 15);
        for (int type = 0; type < TYPES; type++) {
            t.setCell(MONSTER_TABLE, type, 4, 40 + type);
            // Types 0, 3, 6 and so on to 108 get the spell, 37 of the 110.
            if (type % 3 == 0) t.setCell(MONSTER_TABLE, type, 11, SPELL);
            types.emplace_back();
            types.back().type = type;
            types.back().name = "beast";
        }
        const int perRegion = MONSTERS / REGIONS;
        for (int r = 0; r < REGIONS; r++) {
            maps.push_back(std::make_unique<ShapeMap>(SIDE * SIDE, SIDE, 3));
            regions.push_back(std::make_unique<Region>(maps.back().get(), "Thinking"));
            Region* region = regions.back().get();
            for (int g = 0; g < GROUPS_PER_REGION; g++) groups.push_back(std::make_unique<AI_Group>(region));
            for (int i = 0; i < perRegion; i++) {
                // The types run on across regions: region 0 holds types 0 to 99, region 1 starts
                // at 100 and wraps to 0 at its eleventh monster.
                const int type = (r * perRegion + i) % TYPES;
                // Monsters are dealt out in turn, so with 100 to a region groups 0 to 9 get seven
                // members and 10 to 14 get six.
                AI_Group* group = groups[r * GROUPS_PER_REGION + i % GROUPS_PER_REGION].get();
                // Groups stand together: each in its own part of the map.
                const int g = i % GROUPS_PER_REGION;
                // Groups stand five across and three down, their members four to a row, two cells
                // apart. Monster 99 is in group 9 as member 6: x = 8 + 72 + 4 = 84, y = 10 + 30 +
                // 2 = 42.
                const int x = 8 + (g % 5) * 18 + (i / GROUPS_PER_REGION) % 4 * 2;
                const int y = 10 + (g / 5) * 30 + (i / GROUPS_PER_REGION) / 4 * 2;
                auto* m = new Monster(Location(region, x, y), &types[type], nullptr, 0);
                // The group and the brain must both be in place before onSpawned() runs on that
                // brain.
                group->addMember(m);
                m->setBrain(thinking ? createBrain(m, type, group) : new Idle(m, group));
                m->getBrain()->setGuardTarget(nullptr);
                m->getBrain()->onSpawned();
                monsters.push_back(m);
            }
            for (int h = 0; h < HEROES_PER_REGION; h++) {
                // 37 and 53 share no factor with 90, so the 20 heroes of a region get 20 different
                // columns and rows, all within 5 to 94. Hero 3 stands at (26, 74).
                auto* hero = new Hero(nullptr, Location(region, 5 + (h * 37) % 90, 5 + (h * 53) % 90));
                region->addHero(hero);
                // Class 3 is replaced by class 0, so heroes 3 and 13 of a region are of class 0.
                hero->setCharacterClass(h % 10 == 3 ? 0 : h % 10);
                hero->base().body = 1000000;  // nobody dies: the load stays the same
                hero->recalcStats(0);
                hero->setBodyPoints(1000000);
                heroes.push_back(hero);
            }
        }
    }
    ~ThinkingWorld() {
        for (size_t i = 0; i < monsters.size(); i++) {
            Monster* m = monsters[i];
            // The same arithmetic as in the constructor: monster 250 is number 50 of region 2, so
            // its group is 2 * 15 + 5 = 35. Members leave their groups here because the regions
            // delete the monsters next, while the groups still exist.
            groups[(i / (MONSTERS / REGIONS)) * GROUPS_PER_REGION +
                   (i % (MONSTERS / REGIONS)) % GROUPS_PER_REGION]
                ->removeMember(m);
        }
        for (auto& region : regions) {
            int m = 0, s = 0, t = 0;
            region->deleteContents(m, s, t);
        }
        for (Hero* h : heroes) delete h;
        // The groups were built on region pointers and the regions on map pointers, so they go in
        // that order; the maps follow with the members.
        groups.clear();
        regions.clear();
        QEL_TimeReq::resetForTests();
    }

    QuietDiagnostics quiet;
    // Declared ahead of the fixture, so the fake clock exists before the server is built and
    // outlasts it.
    FakeClock clock{100000};
    WorldFixture fixture;
    std::deque<MonsterType> types;
    std::vector<std::unique_ptr<ShapeMap>> maps;
    std::vector<std::unique_ptr<Region>> regions;
    std::vector<std::unique_ptr<AI_Group>> groups;
    std::vector<Monster*> monsters;  // owned by their regions
    std::vector<Hero*> heroes;
};

struct Counts {
    long long decisions = 0, walks = 0;
};

// Delivers one event to a living monster's brain and notes whether it led to a new walk. Reason
// and path length are folded into one number, so reason 2 with 7 steps is 2007, and -1 means it
// wasn't walking. A walk counts when the monster walks afterwards and the number has changed; a
// new path with the same reason and length doesn't show. Dead or brainless monsters count as no
// decision.
void tell(Monster* m, Counts& c, const std::function<void(AI_Monster&)>& event) {
    AI_Monster* b = m->getBrain();
    if (!b || m->isDead()) return;
    const int before = b->getState() == BRAIN_WALKING ? b->getPathReason() * 1000 + m->getPathLength() : -1;
    event(*b);
    c.decisions++;
    if (b->getState() == BRAIN_WALKING && b->getPathReason() * 1000 + m->getPathLength() != before) c.walks++;
}

void runWorld(benchmark::State& state, bool thinking) {
    for (auto _ : state) {
        ThinkingWorld w(thinking);
        Counts counts;
        std::vector<double> slices;
        double total = 0;
        for (int ms = 0; ms < MINUTE_MS; ms += SLICE_MS) {
            // The steady clock measures real time, while the world itself sees only the fake
            // clock. Building the world is outside these spans.
            const auto t0 = std::chrono::steady_clock::now();
            const bool attackTime = ms % 1000 == 0, wanderTime = ms % 5000 == 0;
            for (size_t i = 0; i < w.heroes.size(); i++) {
                Hero* h = w.heroes[i];
                // The index spreads the heroes over ten slices, 40 in each: hero 3 acts in slices
                // 7, 17, 27 and so on.
                if ((ms / SLICE_MS + static_cast<int>(i)) % 10 != 0) continue;  // a step every 500 ms
                // The clamp keeps the step between 2 and 97, inside the map.
                const int x = std::clamp(h->getLocation().getX() + QEL_Random::range(-1, 1), 2, SIDE - 3);
                const int y = std::clamp(h->getLocation().getY() + QEL_Random::range(-1, 1), 2, SIDE - 3);
                Region* region = h->getLocation().getRegion();
                if (region->occupantAt(x, y) <= 0) h->moveToCell(x, y);
                // Hero 45 belongs to region 2, whose monsters start at 200.
                const size_t first = static_cast<size_t>(i / HEROES_PER_REGION) * (MONSTERS / REGIONS);
                Monster* nearest = nullptr;
                int nearestD = 1 << 30;
                for (size_t k = first; k < first + MONSTERS / REGIONS; k++) {
                    Monster* m = w.monsters[k];
                    const int d = m->distanceTo(h);
                    if (d < NOTICE_CELLS) tell(m, counts, [h](AI_Monster& b) { b.onHeroMoved(h); });
                    if (d < nearestD) nearestD = d, nearest = m;
                }
                if (nearest && nearestD <= ATTACK_CELLS &&
                    (attackTime || (ms / SLICE_MS) % 20 == static_cast<int>(i % 20))) {
                    if (h->isAdjacentTo(nearest))
                        tell(nearest, counts, [h](AI_Monster& b) { b.onMeleeAttacked(h); });
                    else
                        tell(nearest, counts, [h](AI_Monster& b) { b.onTargeted(h); });
                }
            }
            if (wanderTime)
                for (Monster* m : w.monsters) tell(m, counts, [](AI_Monster& b) { b.wander(); });
            // Requests that fall due within the slice run together at its end, so the clock has to
            // move before runDue().
            w.clock.advance(SLICE_MS);
            QEL_TimeReq::runDue();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            slices.push_back(us);
            total += us;
        }
        // total is in microseconds: 2,500,000 makes minute_ms 2500, and 5,000 decisions in that
        // time are 2,000 per second.
        state.counters["minute_ms"] = total / 1000;
        state.counters["decisions_per_s"] = counts.decisions / (total / 1e6);
        state.counters["walks_per_s"] = counts.walks / (total / 1e6);
        state.counters["slice_p50_us"] = percentile(slices, 0.5);
        // Wandering falls in 12 of the 1,200 slices, exactly one in a hundred, so this figure sits
        // at the edge of those heavy slices.
        state.counters["slice_p99_us"] = percentile(slices, 0.99);
        state.counters["decisions"] = static_cast<double>(counts.decisions);
    }
}

void BM_DoNothingBrains(benchmark::State& state) {
    runWorld(state, false);
}
void BM_ThinkingBrains(benchmark::State& state) {
    runWorld(state, true);
}

// One iteration is already a whole simulated minute.
BENCHMARK(BM_DoNothingBrains)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ThinkingBrains)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
