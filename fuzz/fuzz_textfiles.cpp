// The configuration file, the string table and the named-colours file are text files an
// operator may edit: any bytes must give a clear result, never a crash or a hang. The first
// byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzBase.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsOptions.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/StringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    static const bool based = (setBasePathProvider([] { return fuzzBase().c_str(); }), true);
    (void)based;
    if (size < 1) return 0;
    writeFuzzFile("input.txt", data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            GraphicsOptions o("input.txt");
            if (o.basePath.size() > GraphicsOptions::MAX_WORD) __builtin_trap();
            break;
        }
        case 1: {
            StringTable t;
            t.loadFile("input.txt");
            for (int s = -1; s <= t.getCount(); ++s) t.getString(s, t.getEntryCount(s));
            break;
        }
        default: {
            NamedColors c;
            c.loadFile("input.txt");
            int r, g, b;
            c.lookup("red", r, g, b);
        }
    }
    return 0;
}
