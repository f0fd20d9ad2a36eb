// Stored item records (character files) and unique-item definitions (a table file an operator
// edits) are outside input: whatever the bytes say, reading them stays inside every table and
// buffer, and an item read back writes and describes without fault.
// The first byte chooses the reader: even for item records, odd for unique-item text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "fuzz/QuietDiag.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgBuffer.h"
#include "server/heroes/items/Treasure.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/world/GameServer.h"

namespace {

constexpr size_t MAX_INPUT_BYTES = 1 << 16;
constexpr int MAX_RECORDS = 64;

void readRecords(FILE* f) {
    FILE* out = std::tmpfile();
    for (int n = 0; n < MAX_RECORDS; ++n) {
        int kind = 0;
        if (!readFileIntChecked(f, &kind)) break;
        const int subtype = readFileInt(f);
        const int unique = readFileInt(f);
        std::unique_ptr<Treasure> item(Treasure::createFromFile(0, nullptr, 0, 0, kind, subtype, unique));
        if (!item->read(f)) continue;
        if (out) item->write(out);
        MsgBuffer buffer;
        item->writeDescription(buffer);
    }
    if (out) std::fclose(out);
}

void readUniqueItems(FILE* f) {
    resetUniqueItems();
    for (int n = 0; n < MAX_RECORDS; ++n) {
        UniqueItem d;
        d.read(f);
        if (!d.valid) break;
        addUniqueItem(d.graphic, d.name, d.strength, d.dexterity, d.accuracy, d.defense, d.willPower,
                      d.concentration, d.mana, d.damage, d.theft);
    }
    for (int n = 1; n <= uniqueItemCount(); ++n) {
        std::unique_ptr<Treasure> item(Treasure::createUnique(1, nullptr, 0, n));
        if (item) item->describe();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    // A live server with empty tables: every table read is out of range and must stay checked.
    static GameServer server;
    if (size < 1 || size > MAX_INPUT_BYTES) return 0;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size - 1 ? size - 1 : 1]);
    std::copy(data + 1, data + size, copy.get());
    FILE* f = fmemopen(copy.get(), size - 1 ? size - 1 : 1, "rb");
    if (!f) return 0;
    if (size == 1) std::fgetc(f);  // an empty stream
    if (data[0] % 2 == 0) {
        readRecords(f);
    } else {
        readUniqueItems(f);
    }
    std::fclose(f);
    return 0;
}
