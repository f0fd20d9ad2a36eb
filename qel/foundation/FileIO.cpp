/*
 * Reads and writes 32-bit integers in a chosen byte order and turns program file names into real
 * paths. The integer functions go through toBytes or fromBytes one value at a time, with the short
 * forms fixed to big-endian. Names pass through fullPath, which adds the base folder from a
 * process-wide, replaceable provider.
 */
#include "qel/foundation/FileIO.h"

#include <bit>

#include "platform/files/PathLayer.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ByteOrder.h"

namespace {

const char* emptyBasePath() {
    return "";
}

// The one place the base-folder provider lives; the server core installs its own.
BasePathProvider basePathProvider = emptyBasePath;

// Native order is the little-endian order of the machines that run the game.
void toBytes(int value, unsigned char* b, bool native) {
    native ? storeLE32(static_cast<uint32_t>(value), b) : storeBE32(static_cast<uint32_t>(value), b);
}

int fromBytes(const unsigned char* b, bool native) {
    return static_cast<int>(native ? loadLE32(b) : loadBE32(b));
}

}  // namespace

const char* getBasePath() {
    // The provider is asked on each call, so a changed base folder takes effect at once; null
    // counts as no folder.
    const char* base = basePathProvider();
    return base ? base : "";
}

BasePathProvider setBasePathProvider(BasePathProvider provider) {
    BasePathProvider previous = basePathProvider;
    basePathProvider = provider ? provider : emptyBasePath;
    return previous;
}

int toFileOrder(int value, bool native) {
    if constexpr (std::endian::native == std::endian::little) {
        // On a little-endian machine the value 1 becomes 0x01000000, and a second call turns it
        // back.
        if (!native) return static_cast<int>(byteSwap32(static_cast<uint32_t>(value)));
    } else {
        (void)native;
    }
    return value;
}

int writeFileIntOrder(int value, FILE* f, bool native) {
    unsigned char b[4];
    toBytes(value, b, native);
    return std::fwrite(b, 4, 1, f) == 1 ? 1 : 0;
}

bool readFileIntOrder(FILE* f, int* value, bool native) {
    unsigned char b[4];
    // A partial value of 1 to 3 bytes is consumed and reported as 0.
    if (std::fread(b, 1, 4, f) != 4) {
        *value = 0;
        return false;
    }
    *value = fromBytes(b, native);
    return true;
}

int readFileIntsOrder(int* values, int count, FILE* f, bool native) {
    int n = 0;
    // The loop does not stop at a failed read, so the remaining values are still set to 0.
    for (int i = 0; i < count; ++i) {
        if (readFileIntOrder(f, &values[i], native)) ++n;
    }
    return n;
}

int writeFileInt(int value, FILE* f) {
    return writeFileIntOrder(value, f, false);
}

int writeFileInts(const int* values, int count, FILE* f) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += writeFileInt(values[i], f);
    return n;
}

int readFileInt(FILE* f) {
    int v;
    readFileIntOrder(f, &v, false);
    // A stored 0 and a missing value look alike here; readFileIntChecked tells them apart.
    return v;
}

bool readFileIntChecked(FILE* f, int* value) {
    return readFileIntOrder(f, value, false);
}

int readFileInts(int* values, int count, FILE* f) {
    return readFileIntsOrder(values, count, f, false);
}

std::string fullPath(const char* name) {
    if (!name) {
        diagErr("fullPath - no file name\n");
        return {};
    }
    const char* base = getBasePath();
    // Joined with a backslash as the program spells names; toSlashPath converts it together with
    // the rest.
    std::string joined = *base ? std::string(base) + "\\" + name : std::string(name);
    std::string path = toSlashPath(joined);
    if (!pathFitsLimits(path)) {
        diagErr("fullPath - name too long, refused: %.80s...\n", path.c_str());
        return {};
    }
    return resolvePath(path);
}

FILE* openFile(const char* name, const char* mode) {
    std::string path = fullPath(name);
    if (path.empty()) return nullptr;
    return std::fopen(path.c_str(), mode);
}
