// Monsters fighting heroes: 1,000 monsters around 50 heroes in one region, each hero with four
// monsters striking it in melee, four casting at it from a few cells away and twelve pacing rows
// nearby, every blow, spell and step told to the 50 heroes' clients. Beside it, the same 1,000
// monsters whose timer events do nothing but come back at the same intervals, so the ratio shows
// what the combat and walking rules cost over the time-request queue itself. A fake clock moves
// 10 ms per pass, as the world thread waits; one iteration is one second of world time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/clock/FakeClock.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int HEROES = 50;
constexpr int MELEE_PER_HERO = 4;
constexpr int CASTERS_PER_HERO = 4;
constexpr int WALKERS_PER_HERO = 12;
constexpr int MAP_SIZE = 200;
constexpr int PASS_MS = 10;
constexpr int PASSES_PER_WORLD_SECOND = 1000 / PASS_MS;
constexpr int SEGMENT = 8;

struct Counts {
    long long steps = 0, blows = 0;
};

// A monster whose timer events are counted: steps and reroutes, blows and spells.
class Fighter : public Monster {
public:
    Fighter(const Location& at, MonsterType* type, Counts* counts, bool empty)
        : Monster(at, type, nullptr, 0), counts_(counts), empty_(empty) {}
    void callback(int code) override {
        if (code == MONSTER_MOVE || code == MONSTER_REROUTE) counts_->steps++;
        if (code == MONSTER_ATTACK || code == MONSTER_MISSILE_ATTACK) counts_->blows++;
        if (!empty_) {
            Monster::callback(code);
            return;
        }
        // The same event again after the interval the rules would give it.
        const int delay = code == MONSTER_MOVE     ? static_cast<int>(getMoveDelay().getMillis())
                          : code == MONSTER_ATTACK ? 1000
                                                   : 2000;
        getActionRequest().schedule(QEL_Time::delay(delay), this, code);
    }
    void startEvent(int code, int delayMs) {
        getActionRequest().schedule(QEL_Time::delay(delayMs), this, code);
    }

private:
    Counts* counts_;
    bool empty_;
};

// Walks its monster from one end of its row segment to the other and back, for ever.
class PacingBrain : public AI_Monster {
public:
    PacingBrain(Monster* body, int left) : AI_Monster(body, nullptr), left_(left) {}
    void onMoveFinished() override { turn(); }
    void turn() {
        Monster* m = getBody();
        const int x = m->getLocation().getX(), y = m->getLocation().getY();
        const int to = x == left_ ? left_ + SEGMENT - 1 : left_;
        const int dir = to > x ? 1 : -1;
        QEL_Path points;
        for (int px = to; px != x; px -= dir) points.addTail(px, y);
        m->getPath().setSteps(points);
        m->continuePath();
    }

private:
    int left_;
};

struct Battle {
    explicit Battle(bool empty) : map(MAP_SIZE * MAP_SIZE, MAP_SIZE, 3), clock(5000) {
        QEL_TimeReq::resetForTests();
        ServerSettings settings;
        settings.baseDir = folder;
        server = std::make_unique<GameServer>(settings);
        DataTable& t = server->dataTables;
        const int row[13] = {0, 0, 0, 0, 1000000, 75, 50, 60, 10, 10, 10, 3, 5};  // body, Dexterity ...
        t.setRow(0, MONSTER_TABLE, row, 13);
        const int spell[12] = {0, 0, 0, 0, 0, 0, 60, 0, 3, 0, 2, 6};  // chance 60, damage 2..6
        for (int r = 0; r <= 3; r++) t.setRow(r, SPELL_TABLE, spell, 12);
        orc.name = "orc";
        region = std::make_unique<Region>(&map, "Battlefield");
        for (int i = 0; i < HEROES; i++) {
            clients.push_back(std::make_unique<ServedClient>(100 + i));
            clients.back()->msgBuffer()->setSender(&sender);
            const int hx = 20 + (i % 10) * 16, hy = 20 + (i / 10) * 32;
            heroes.push_back(std::make_unique<Hero>(clients.back().get(), Location(region.get(), hx, hy)));
            region->addHero(heroes.back().get());
            heroes.back()->setBodyPoints(1000000000);
        }
        for (int i = 0; i < HEROES; i++) {
            Hero& h = *heroes[i];
            const int hx = h.getLocation().getX(), hy = h.getLocation().getY();
            QEL_Pair around[4];
            const int n = h.freeNeighbourCells(around);
            for (int k = 0; k < MELEE_PER_HERO && k < n; k++) {
                Fighter& f = add(around[k].x, around[k].y, empty);
                if (empty) {
                    f.startEvent(MONSTER_ATTACK, 1000);
                } else {
                    f.startMeleeAttack(&h);
                }
            }
            const int cx[4] = {hx - 6, hx + 6, hx - 6, hx + 6}, cy[4] = {hy - 6, hy - 6, hy + 6, hy + 6};
            for (int k = 0; k < CASTERS_PER_HERO; k++) {
                Fighter& f = add(cx[k], cy[k], empty);
                if (empty) {
                    f.startEvent(MONSTER_MISSILE_ATTACK, 2000);
                } else {
                    f.startMissileAttack(&h);
                }
            }
            for (int k = 0; k < WALKERS_PER_HERO; k++) {
                const int left = hx - SEGMENT / 2, y = hy + 8 + k;
                Fighter& f = add(left, y, empty);
                auto* brain = new PacingBrain(&f, left);
                f.setBrain(brain);
                if (empty) {
                    f.startEvent(MONSTER_MOVE, static_cast<int>(f.getMoveDelay().getMillis()));
                } else {
                    brain->turn();
                }
            }
        }
    }
    ~Battle() {
        int monsters, sources, treasures;
        region->deleteContents(monsters, sources, treasures);
        heroes.clear();
        clients.clear();
        region.reset();
        server.reset();
        QEL_TimeReq::resetForTests();
    }
    Fighter& add(int x, int y, bool empty) {
        return *new Fighter(Location(region.get(), x, y), &orc, &counts, empty);
    }
    // One second of world time.
    void second() {
        for (int p = 0; p < PASSES_PER_WORLD_SECOND; p++) {
            clock.advance(PASS_MS);
            QEL_TimeReq::runDue();
        }
    }

    QuietDiagnostics quiet;
    std::string folder = makeBenchFolder();
    ShapeMap map;
    FakeClock clock;
    std::unique_ptr<GameServer> server;
    MonsterType orc;
    std::unique_ptr<Region> region;
    NullSender sender;
    Counts counts;
    std::vector<std::unique_ptr<ServedClient>> clients;
    std::vector<std::unique_ptr<Hero>> heroes;
};

void run(benchmark::State& state, bool empty) {
    Battle battle(empty);
    battle.second();  // past the first blows and casts
    battle.counts = Counts();
    battle.sender.bytes = 0;
    long long worldSeconds = 0;
    for (auto _ : state) {
        battle.second();
        worldSeconds++;
    }
    const Counts& c = battle.counts;
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(c.steps), benchmark::Counter::kIsRate);
    state.counters["blows/s"] = benchmark::Counter(static_cast<double>(c.blows), benchmark::Counter::kIsRate);
    state.counters["world_s/s"] =
        benchmark::Counter(static_cast<double>(worldSeconds), benchmark::Counter::kIsRate);
    state.counters["steps/world_s"] = worldSeconds ? static_cast<double>(c.steps) / worldSeconds : 0;
    state.counters["blows/world_s"] = worldSeconds ? static_cast<double>(c.blows) / worldSeconds : 0;
    state.counters["bytes/world_s"] =
        worldSeconds ? static_cast<double>(battle.sender.bytes) / worldSeconds : 0;
}

void BM_ThousandMonstersFightFiftyHeroes(benchmark::State& state) {
    run(state, false);
}
void BM_ThousandMonstersWithEmptyCallbacks(benchmark::State& state) {
    run(state, true);
}

BENCHMARK(BM_ThousandMonstersFightFiftyHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandMonstersWithEmptyCallbacks)->Unit(benchmark::kMillisecond);

}  // namespace
