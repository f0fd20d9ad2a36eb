// Random payloads through the receive dispatcher: no read past the payload, no crash, no hang,
// whatever the type bytes and counts say. The served client plays a hero that stands in a small
// loaded map beside another player, so that the hero's handlers run their whole path too; the
// maps are small, so that their downloads stay a few batches long.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

namespace {

// A received payload never exceeds one frame's 2048 bytes.
constexpr size_t MAX_PAYLOAD = 2048;
constexpr int MAP_SIDE = 16;

// The start map and a wood, each with a link to the other, an NPC and a few blocked cells.
void writeMap(const char* name, const char* link, const char* destination, const char* arrival) {
    ShapeMap map(MAP_SIDE * MAP_SIDE, MAP_SIDE, 1);
    for (int i = 0; i < MAP_SIDE * MAP_SIDE; i++) {
        ShapeMapCell& c = map.cell(i);
        c.setLayer(0, 1, i);
        if (i % 7 == 0) c.setWalkable(0);
    }
    auto* l = new RegionMapLink;
    l->setCell(3);
    l->setString(RegionMapLink::NAME, link);
    l->setString(RegionMapLink::DEST_MAP, destination);
    l->setString(RegionMapLink::DEST_LINK, arrival);
    map.replaceLink(l);
    map.addNpc(new MapNpc("Sage", 100, 0, 5, 6));
    std::unique_ptr<CompressedFile> file(map.write());
    file->compressAndFlush((fuzzBase() + "/maps/" + name).c_str());
}

// A hero in the start region with a few items of each place: worn, carried, in the spellbook.
Hero* placeHero(ServedClient& client, Region* region, int x, int y) {
    auto* hero = new Hero(&client, Location(region, x, y));
    hero->setBodyPoints(900);
    hero->takeTreasure(new EdgedWeapon(0, nullptr, 0));
    hero->takeTreasure(new Ring(0, nullptr, 0));
    hero->takeTreasure(new Helm(0, nullptr, 0));
    hero->takeTreasure(new Shield(0, nullptr, 0));
    auto* gold = new Gold(0, nullptr, 0);
    gold->setAmount(5000);
    hero->addGold(gold);
    hero->addSpellGem(new Gem(0, nullptr, 0, 0, 5));
    hero->recalcStats(0);
    region->addHero(hero);
    client.setHero(hero);
    return hero;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    // A live server with empty tables, so that the replying handlers run their whole path; its
    // base is a temporary folder (accounts, characters and the two maps go there) and passwords
    // hash cheaply.
    static const bool ready = [] {
        fuzzServer();
        AccountSettings cheap;
        cheap.hashMemoryBytes = 0;
        cheap.hashPasses = 0;
        resetAccountStore(cheap);
        mkdir((fuzzBase() + "/maps").c_str(), 0755);
        writeMap("StartMap", "ToWood", "Wood", "ToStart");
        writeMap("Wood", "ToStart", "StartMap", "ToWood");
        return true;
    }();
    (void)ready;
    if (size > MAX_PAYLOAD) size = MAX_PAYLOAD;
    // Every input starts from the same world: what the last one left (items on the ground, maps
    // it loaded, its timed events) goes.
    ShapeMaps::unloadAll();
    QEL_TimeReq::resetForTests();
    if (!ShapeMaps::get().loadShapeMap(nullptr, "StartMap")) return 0;
    Region* start = Region::findByName("StartMap");
    if (!start) return 0;
    // An exactly sized copy, so that a read one byte past the end is caught.
    std::unique_ptr<unsigned char[]> payload(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(payload.get(), data, size);
    {
        ServedClient other(0x0300007f);
        placeHero(other, start, 10, 10);
        ServedClient client(0x0200007f);
        client.handler.versionPassed = true;
        placeHero(client, start, 8, 8);
        client.processMessages(payload.get(), static_cast<int>(size));
    }
    return 0;
}
