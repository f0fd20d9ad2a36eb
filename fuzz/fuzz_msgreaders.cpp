// The readers of received payloads: a handler's sequence of reads over arbitrary bytes must
// fail cleanly, never read past the payload. The first byte of the input picks which readers
// run, the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/QuietDiag.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size == 0) return 0;
    const uint8_t script = data[0];
    const size_t n = size - 1;
    std::unique_ptr<uint8_t[]> payload(new uint8_t[n]);
    if (n) std::memcpy(payload.get(), data + 1, n);
    MsgReadCursor cur(payload.get(), static_cast<int>(n));

    if (script == 0xFF) {
        MapNpc npc(cur);
        (void)npc.isValid();
        return 0;
    }
    // Up to four reads, two bits of the script each.
    for (int step = 0; step < 4; ++step) {
        bool ok = true;
        int value = 0, count = 0;
        switch ((script >> (2 * step)) & 3) {
            case 0: {
                QEL_String s;
                ok = readString(cur, s) && s.length() < MSG_MAX_STRING_SIZE;
                break;
            }
            case 1: {
                int values[64];
                ok = readIntArray(cur, count, values, 64) && readByte(cur, value);
                break;
            }
            case 2: {
                QEL_Path path;
                ok = readPath(cur, path) && readInt(cur, value);
                break;
            }
            case 3: {
                std::unique_ptr<QEL_String[]> strings;
                ok = readStringArray(cur, count, strings);
                break;
            }
        }
        if (cur.at < payload.get() || cur.at > payload.get() + n) __builtin_trap();
        if (!ok) break;
    }
    return 0;
}
