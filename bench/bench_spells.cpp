// Area spells in a crowded region: 500 monsters and 50 heroes within reach of one cast, a hero
// casting area damage, divided damage and scatter at a monster in their middle, every change
// told to the 50 heroes' clients. Beside it, a plain walk of the same two lists that only
// measures each entity's distance from the centre, so the ratio shows what the outcomes cost
// over the walk itself. The clock stands still: nothing that a cast schedules fires.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/clock/FakeClock.h"
#include "server/heroes/Hero.h"
#include "server/heroes/SpellEngine.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int HEROES = 50;
constexpr int MONSTERS = 500;
constexpr int MAP_SIZE = 120;
constexpr int CENTRE = 60;
constexpr int AREA_DAMAGE = 182;
constexpr int DIVIDED_DAMAGE = 235;
constexpr int SCATTER = 175;

struct Crowd {
    Crowd() : map(MAP_SIZE * MAP_SIZE, MAP_SIZE, 3), clock(5000) {
        QEL_TimeReq::resetForTests();
        ServerSettings settings;
        settings.baseDir = folder;
        server = std::make_unique<GameServer>(settings);
        DataTable& t = server->dataTables;
        const int body[5] = {0, 0, 0, 0, 1000000000};
        t.setRow(0, MONSTER_TABLE, body, 5);
        // Range and radius 40, an amount of 1.
        const int spell[12] = {0, 0, 0, 40, 40, 0, 0, 0, 0, 0, 1, 1};
        for (int r = 0; r <= 330; r++) t.setRow(r, SPELL_TABLE, spell, 12);
        orc.name = "orc";
        region = std::make_unique<Region>(&map, "Crowd");
        for (int i = 0; i < HEROES; i++) {
            clients.push_back(std::make_unique<ServedClient>(100 + i));
            clients.back()->msgBuffer()->setSender(&sender);
            const int x = CENTRE - 25 + (i % 10) * 5, y = CENTRE - 25 + (i / 10) * 10;
            heroes.push_back(std::make_unique<Hero>(clients.back().get(), Location(region.get(), x, y)));
            region->addHero(heroes.back().get());
            heroes.back()->setBodyPoints(1000000000);
        }
        // The monsters in a block of 25 x 20 cells around the centre, every other column.
        for (int i = 0; i < MONSTERS; i++) {
            const int x = CENTRE - 25 + (i % 25) * 2, y = CENTRE - 10 + i / 25;
            auto* m = new Monster(Location(region.get(), x, y), &orc, nullptr, 0);
            if (!target && x >= CENTRE && y >= CENTRE) target = m;
        }
        caster = heroes[35].get();  // (60, 65), near the centre
        sender.bytes = 0;
    }
    ~Crowd() {
        int monsters, sources, treasures;
        region->deleteContents(monsters, sources, treasures);
        heroes.clear();
        clients.clear();
        region.reset();
        server.reset();
        QEL_TimeReq::resetForTests();
    }

    QuietDiagnostics quiet;
    std::string folder = makeBenchFolder();
    ShapeMap map;
    FakeClock clock;
    std::unique_ptr<GameServer> server;
    MonsterType orc;
    std::unique_ptr<Region> region;
    NullSender sender;
    std::vector<std::unique_ptr<ServedClient>> clients;
    std::vector<std::unique_ptr<Hero>> heroes;
    Hero* caster = nullptr;
    Monster* target = nullptr;
};

void run(benchmark::State& state, int spell) {
    Crowd crowd;
    long long refused = 0;
    int tx, ty;
    crowd.target->getXY(tx, ty);
    for (auto _ : state) {
        if (castSpell(spell, crowd.caster, crowd.target) == 0) refused++;
        // A scattered target comes back, so that every cast starts from the same crowd.
        crowd.target->moveToCell(tx, ty);
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["bytes/cast"] =
        state.iterations() ? static_cast<double>(crowd.sender.bytes) / static_cast<double>(state.iterations())
                           : 0;
}

void BM_AreaDamage(benchmark::State& state) {
    run(state, AREA_DAMAGE);
}
void BM_DividedDamage(benchmark::State& state) {
    run(state, DIVIDED_DAMAGE);
}
void BM_Scatter(benchmark::State& state) {
    run(state, SCATTER);
}

// The same lists walked with the area test alone.
void BM_PlainWalkOfTheLists(benchmark::State& state) {
    Crowd crowd;
    int cx, cy;
    crowd.target->getXY(cx, cy);
    for (auto _ : state) {
        int inside = 0;
        PtrListItem* c;
        for (Hero* h = crowd.region->firstHero(c); h; h = crowd.region->nextHero(c)) {
            int x, y;
            h->getXY(x, y);
            inside += Region::distance(cx, cy, x, y) <= 40;
        }
        for (Monster* m = crowd.region->firstMonster(c); m; m = crowd.region->nextMonster(c)) {
            int x, y;
            m->getXY(x, y);
            inside += Region::distance(cx, cy, x, y) <= 40;
        }
        benchmark::DoNotOptimize(inside);
    }
}

}  // namespace

BENCHMARK(BM_AreaDamage);
BENCHMARK(BM_DividedDamage);
BENCHMARK(BM_Scatter);
BENCHMARK(BM_PlainWalkOfTheLists);
