// Random payloads from a client that plays a hero: the item, gold, spellbook and merchant
// messages run against a hero with gold, items and spells, standing on a small map with a
// merchant of every trade and the debug setting on, so that every path of theirs is open.
// Whatever the cells, slots, places and positions say: no crash, no read past the payload, no
// item lost or kept twice (ASan and LSan watch the owners).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Merchant.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/TreasureMapHooks.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

constexpr size_t MAX_PAYLOAD = 2048;
constexpr int SIDE = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    static const bool ready = [] {
        fuzzServer().debugCommands = 1;
        installTreasureMapHooks();
        return true;
    }();
    (void)ready;
    if (size > MAX_PAYLOAD) size = MAX_PAYLOAD;
    std::unique_ptr<unsigned char[]> payload(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(payload.get(), data, size);

    // A fresh world for every input: what one input leaves behind never shapes the next.
    resetUniqueItems();
    {
        ShapeMap map(SIDE * SIDE, SIDE, 1);
        for (int role : {0, int{SHOP_ARMOR}, int{SHOP_WEAPONS}, int{SHOP_CLOTHING}, int{SHOP_JEWELLERY},
                         int{SHOP_MAGIC}})
            map.addNpc(new MapNpc("Trader", role, 1, role % 10, 1));
        Region region(&map, "Fuzz");
        {
            ServedClient client(0x0300007f);
            auto* hero = new Hero(&client, Location(&region, 5, 5));
            region.addHero(hero);
            client.setHero(hero);
            hero->placeBackpackItem(Gold::pile(9000), 0);
            hero->placeBackpackItem(Gold::pile(300), 1);
            hero->placeBackpackItem(new Gem(1, nullptr, 0, T_GEM, 3), 2);
            hero->placeBackpackItem(new Ring(1, nullptr, 0), 3);
            hero->takeTreasure(new Helm(1, nullptr, 0));
            hero->takeTreasure(new EdgedWeapon(1, nullptr, 0, 0));
            hero->addSpellGem(new Gem(1, nullptr, 0, T_GEM, 4));
            new Necklace(1, &region, region.cellIndex(6, 5));
            client.processMessages(payload.get(), static_cast<int>(size));
            region.removeHero(hero);
        }
        int monsters, sources, treasures;
        region.deleteContents(monsters, sources, treasures);
    }
    QEL_TimeReq::resetForTests();
    return 0;
}
