// Trade on the world thread, with the sample world's tables: a player's first stock request at an
// NPC (the merchant made with its 18 items, each priced, and the stock list sent) and a purchase
// (the place refilled, the item handed over, the gold taken), each timed on the world thread
// around the message's handling only. Beside them, making and pricing the 18 items alone, so the
// difference shows what the handler, the item records and the messages add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKit.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgSender.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Merchant.h"
#include "server/heroes/Treasure.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/WorldFixture.h"
#include "tools/worldgen/WorldGen.h"

namespace {

constexpr int SHOP_X = 3;
constexpr int SHOP_Y = 3;
constexpr int PLENTY_OF_GOLD = 2000000000;

std::vector<unsigned char> message(int type, std::initializer_list<int> ints) {
    std::vector<unsigned char> bytes{static_cast<unsigned char>(type)};
    for (int v : ints)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
    return bytes;
}

// A small map with one NPC of the role; its merchant is made on the first request.
struct Shop {
    explicit Shop(int role) : map(20 * 20, 20, 1), region(&map, "Shop") {
        map.addNpc(new MapNpc("Trader", role, 1, SHOP_X, SHOP_Y));
    }
    ShapeMap map;
    Region region;
};

// The sample world's server with its world thread running, and one player whose hero stands
// in no hero list (the handlers need only its region).
struct TradeWorld {
    TradeWorld() {
        writeSampleWorld(world.baseDir());
        world.startWorld();
        world.runOnWorld([this] {
            client = std::make_unique<ServedClient>(77);
            client->msgBuffer()->setSender(&sender);
            client->setHero(new Hero(client.get(), Location()));
        });
    }
    ~TradeWorld() {
        world.runOnWorld([this] { client.reset(); });
        world.stopWorld();
    }
    Hero& hero() { return *client->getHero(); }
    void standIn(Shop* shop) { hero().setLocationNoRefs(shop ? Location(&shop->region, 5, 5) : Location()); }
    // Runs the message on the world thread; the seconds its handling took there.
    double handle(const std::vector<unsigned char>& bytes) {
        double seconds = 0;
        world.runOnWorld([&] {
            const auto start = std::chrono::steady_clock::now();
            client->processMessages(bytes.data(), static_cast<int>(bytes.size()));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        return seconds;
    }

    QuietDiagnostics quiet;
    WorldFixture world;
    NullSender sender;
    std::unique_ptr<ServedClient> client;
};

void BM_FirstStockRequest(benchmark::State& state) {
    const int role = static_cast<int>(state.range(0));
    TradeWorld trade;
    const auto request = message(ClientMsgType::REQUEST_MERCHANT_STOCK, {0, SHOP_X, SHOP_Y});
    for (auto _ : state) {
        std::unique_ptr<Shop> shop;
        trade.world.runOnWorld([&] {
            shop = std::make_unique<Shop>(role);
            trade.standIn(shop.get());
        });
        state.SetIterationTime(trade.handle(request));
        trade.world.runOnWorld([&] {
            trade.standIn(nullptr);
            shop.reset();
        });
    }
    state.counters["bytes_per_list"] =
        benchmark::Counter(static_cast<double>(trade.sender.bytes) / state.iterations());
}
BENCHMARK(BM_FirstStockRequest)
    ->Arg(SHOP_WEAPONS)
    ->Arg(SHOP_MAGIC)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Purchase(benchmark::State& state) {
    TradeWorld trade;
    std::unique_ptr<Shop> shop;
    Gold* purse = nullptr;
    trade.world.runOnWorld([&] {
        shop = std::make_unique<Shop>(SHOP_WEAPONS);
        trade.standIn(shop.get());
        shop->map.getShop(SHOP_X, SHOP_Y);
        purse = Gold::pile(PLENTY_OF_GOLD);
        trade.hero().placeBackpackItem(purse, 0);
    });
    int place = 0;
    for (auto _ : state) {
        state.SetIterationTime(trade.handle(message(ClientMsgType::BUY_ITEM, {SHOP_X, SHOP_Y, place})));
        place = (place + 1) % Merchant::PLACES;
        // The bought item goes again and the purse is full again, outside the timing.
        trade.world.runOnWorld([&] {
            Hero& hero = trade.hero();
            for (int slot = 1; slot <= EQUIPMENT_SLOTS; slot++)
                if (Treasure* item = hero.getEquipment(slot)) hero.releaseTreasure(item), delete item;
            for (int slot = 1; slot < BACKPACK_SLOTS; slot++)
                if (Treasure* item = hero.getInventoryItem(slot)) hero.releaseTreasure(item), delete item;
            purse->setAmount(PLENTY_OF_GOLD);
        });
    }
    trade.world.runOnWorld([&] {
        trade.standIn(nullptr);
        shop.reset();
    });
}
BENCHMARK(BM_Purchase)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The 18 items alone: made, given their kind bonus and priced, then deleted (not timed).
void BM_MakeShelfItems(benchmark::State& state) {
    const int role = static_cast<int>(state.range(0));
    QuietDiagnostics quiet;
    WorldFixture world;
    writeSampleWorld(world.baseDir());
    world.buildServer();
    Treasure* items[Merchant::PLACES];
    for (auto _ : state) {
        for (Treasure*& item : items) {
            item = makeShopItem(role, 1);
            item->fixKindBonus();
            benchmark::DoNotOptimize(item->getValue());
        }
        state.PauseTiming();
        for (Treasure* item : items) delete item;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeShelfItems)->Arg(SHOP_WEAPONS)->Arg(SHOP_MAGIC)->Unit(benchmark::kMicrosecond);

}  // namespace
