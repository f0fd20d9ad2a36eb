// Picture and font files come from disk: the PCX, BMP and QFNT readers must stay inside the
// file whatever it holds, and what they accept must draw inside a surface. The first byte picks
// the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/QuietDiag.h"
#include "qel/graphics/PictureFile.h"
#include "qel/graphics/RasterFont.h"
#include "qel/graphics/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    if (size < 1) return 0;
    static auto surface = Surface::create(80, 60, 16);
    const uint8_t* p = data + 1;
    size_t n = size - 1;
    std::string why;
    LoadedPicture pic;
    switch (data[0] % 3) {
        case 0:
        case 1: {
            bool ok = data[0] % 3 == 0 ? readPcxPicture(p, n, pic, why) : readBmpPicture(p, n, pic, why);
            if (ok && pic.bitsPerPixel == 8 && !pic.pixels.empty()) {
                if (pic.pixels.size() != static_cast<size_t>(pic.bytesPerLine) * pic.height) __builtin_trap();
                PictureView v{pic.width, pic.height, pic.bytesPerLine, pic.pixels.data(), pic.palette};
                surface->drawPicture(v, -3, -2);
                surface->drawPicture(v, 70, 50);
            }
            break;
        }
        default: {
            auto font = RasterFont::fromBytes(p, n, "fuzz");
            if (font) {
                surface->setFont(font.get());
                surface->drawText(-4, -3, "Ag !~\xe9");
                surface->drawText(60, 50, "Wide text here");
                surface->setFont(nullptr);
                font->serialize();
            }
        }
    }
    return 0;
}
