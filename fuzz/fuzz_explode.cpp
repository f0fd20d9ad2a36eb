// Explode is fed bytes from the network: whatever the input, it must stay inside its input and
// its output area. Each input is exploded into an area of the frame limit and into a tight one,
// through the codec and through the packet compressor's checked decompress.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/QuietDiag.h"
#include "platform/implode/Implode.h"
#include "qel/foundation/PacketCompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The packet compressor prints a line for every input it refuses.
    quietDiagnostics();
    // Exact-size copies so that the address sanitizer sees any read past the end.
    std::unique_ptr<uint8_t[]> in(new uint8_t[size]);
    if (size) std::memcpy(in.get(), data, size);

    for (size_t cap : {static_cast<size_t>(2048), size % 64}) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[cap]);
        size_t produced = 0;
        implode::Result r = implode::explodeBuffer(in.get(), size, out.get(), cap, &produced);
        if (produced > cap) __builtin_trap();
        if (r == implode::Result::OK) {
            // What explodes must implode again and come back the same.
            std::unique_ptr<uint8_t[]> again(new uint8_t[implode::maxImplodedSize(produced)]);
            size_t packed = 0;
            if (implode::implodeBuffer(out.get(), produced, again.get(), implode::maxImplodedSize(produced),
                                       &packed, implode::LiteralMode::ASCII,
                                       implode::DICT_4096) != implode::Result::OK)
                __builtin_trap();
            std::unique_ptr<uint8_t[]> back(new uint8_t[produced]);
            size_t backLen = 0;
            if (implode::explodeBuffer(again.get(), packed, back.get(), produced, &backLen) !=
                    implode::Result::OK ||
                backLen != produced || (produced && std::memcmp(back.get(), out.get(), produced) != 0))
                __builtin_trap();
        }
    }
    static PacketCompressor compressor;
    const int rawLength = size >= 2 ? (data[size - 1] | data[size - 2] << 8) % 2100 : 0;
    compressor.decompress(in.get(), 0, static_cast<int>(size), rawLength);
    return 0;
}
