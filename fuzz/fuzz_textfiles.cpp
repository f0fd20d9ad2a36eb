// The configuration file, the string table and the named-colours file are text files an
// operator may edit: any bytes must give a clear result, never a crash or a hang. The first
// byte picks the reader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsOptions.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/StringTable.h"

namespace {
class Quiet : public DiagSink {
public:
    void write(DiagStream, const std::string&) override {}
};

std::string& folder() {
    static std::string f;
    return f;
}
const char* base() {
    return folder().c_str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    setDiagSink(&quiet);
    if (folder().empty()) {
        char pattern[] = "/tmp/orrin-fuzz-XXXXXX";
        folder() = mkdtemp(pattern) ? pattern : "/tmp";
        setBasePathProvider(base);
    }
    if (size < 1) return 0;
    std::string path = folder() + "/input.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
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
