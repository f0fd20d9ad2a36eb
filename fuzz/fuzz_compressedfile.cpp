// A compressed file from disk: its stated size and its LZO stream are outside input. The load
// must give an image of the stated size or none, and reads through the cursor stay inside it.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/CompressedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    writeFuzzFile("input.cmp", data, size);
    CompressedFile f((fuzzBase() + "/input.cmp").c_str());
    if (!f.hasImage()) return 0;
    if (f.getSize() < 0 || f.getSize() > CompressedFile::MAX_IMAGE_SIZE) __builtin_trap();
    int value = 0;
    while (f.cReadInt(value)) {
    }
    f.setCursor(-1);
    if (f.cReadInt(value)) __builtin_trap();
    return 0;
}
