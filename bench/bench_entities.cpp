// Walking entities: 1,000 monsters in one region, each step taken from its path, its cell claim
// moved, SPRITE_MOVE sent to each of 8 heroes of the region and its step request scheduled
// again. Beside it, the same walk with the message left out, so the ratio shows what telling
// the heroes costs. A fake clock moves one step interval per pass, so every pass takes one step
// of every walker.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchKit.h"
#include "platform/clock/FakeClock.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr int WALKERS = 1000;
constexpr int HEROES = 8;
constexpr int SEGMENT = 10;  // each walker paces its own ten cells of a row
constexpr int STEP_MS = 300;

class Pacer : public Monster {
public:
    Pacer(const Location& at, int left, bool tell) : Monster(at), left_(left), tell_(tell) {
        bodyPoints_ = 1;
        setMoveDelay(QEL_Time::delay(STEP_MS));
    }
    void start() { actionRequest_.schedule(moveDelay_, this, 7); }
    void callback(int code) override {
        (void)code;
        if (!isMoving()) turn();
        int x, y;
        getPath().getFirstStep(x, y);
        getPath().advance();
        moveToCell(x, y);
        if (tell_) broadcastPosition();
        actionRequest_.schedule(moveDelay_, this, 7);
    }

private:
    // A path to the other end of the segment.
    void turn() {
        const int x = location_.getX(), y = location_.getY();
        const int to = x == left_ ? left_ + SEGMENT - 1 : left_;
        const int dir = to > x ? 1 : -1;
        QEL_Path points;
        for (int px = to; px != x; px -= dir) points.addTail(px, y);
        getPath().setSteps(points);
    }
    int left_;
    bool tell_;
};

struct Walk {
    explicit Walk(bool tell) : map(100 * 100, 100, 3), region(&map, "Field"), clock(5000) {
        QEL_TimeReq::resetForTests();
        for (int i = 0; i < HEROES; i++) {
            clients.push_back(std::make_unique<ServedClient>(100 + i));
            clients.back()->msgBuffer()->setSender(&sender);
            heroes.push_back(std::make_unique<Hero>(clients.back().get(), Location(&region, i * 2, 99)));
            region.addHero(heroes.back().get());
        }
        for (int i = 0; i < WALKERS; i++) {
            const int row = i / SEGMENT, left = (i % SEGMENT) * SEGMENT;
            walkers.push_back(std::make_unique<Pacer>(Location(&region, left, row), left, tell));
            region.addMonster(walkers.back().get());
            walkers.back()->start();
        }
    }
    ~Walk() {
        for (auto& w : walkers) region.removeMonster(w.get());
        for (auto& h : heroes) region.removeHero(h.get());
        walkers.clear();
        QEL_TimeReq::resetForTests();
    }
    int pass() {
        clock.advance(STEP_MS);
        return QEL_TimeReq::runDue();
    }

    ShapeMap map;
    Region region;
    FakeClock clock;
    NullSender sender;
    std::vector<std::unique_ptr<ServedClient>> clients;
    std::vector<std::unique_ptr<Hero>> heroes;
    std::vector<std::unique_ptr<Pacer>> walkers;
};

void run(benchmark::State& state, bool tell) {
    Walk walk(tell);
    long long steps = 0;
    for (auto _ : state) steps += walk.pass();
    state.SetItemsProcessed(steps);
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["bytes/step"] = steps ? static_cast<double>(walk.sender.bytes) / steps : 0;
}

void BM_WalkTellingEightHeroes(benchmark::State& state) {
    run(state, true);
}
void BM_WalkWithoutMessages(benchmark::State& state) {
    run(state, false);
}

BENCHMARK(BM_WalkTellingEightHeroes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkWithoutMessages)->Unit(benchmark::kMillisecond);

}  // namespace
