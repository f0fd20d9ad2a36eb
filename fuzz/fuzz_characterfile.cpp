// A character file from disk: every count and string size in it is untrusted. The reader must
// finish quickly, keep no list beyond its bound and lose no item it read.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "server/heroes/CharacterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    fuzzServer();
    writeFuzzFile("input.dat", data, size);
    CharacterRecord record;
    if (!readCharacterFile(fuzzBase() + "/input.dat", record, true)) return 0;
    if (record.spellbook.size() > CharacterRecord::LIST_LIMIT) __builtin_trap();
    if (record.foundQuestItems.size() > CharacterRecord::LIST_LIMIT) __builtin_trap();
    // Written back whole.
    if (!writeCharacterFile(fuzzBase() + "/output.dat", record, 124)) __builtin_trap();
    return 0;
}
