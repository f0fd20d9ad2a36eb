// Shape records come from table files on disk: whatever their bytes, reading must stay inside
// the record and its limits, and a shape that was accepted must draw inside the surface. The
// first byte picks the form: plain-file record, compressed-file form, or map-shape record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzGraphics.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"

namespace {
void exercise(QEL_Shape& s) {
    const int at[][2] = {{0, 0}, {-7, -5}, {50, 40}, {-300, 10}};
    for (auto& p : at) s.draw(p[0], p[1]);
    s.drawOpaque(3, 3);
    s.drawScaled(2, 2, 30, 20);
    int l, t, r, b;
    s.getBounds(l, t, r, b);
    s.isTransparentAt(1, 1);
    s.compress();
    s.draw(-2, -2);
    s.getSerializedSize();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    fuzzGraphics();
    if (size < 1) return 0;
    int form = data[0] % 3;
    std::vector<uint8_t> body(data + 1, data + size);
    if (form == 1) {
        CompressedFile image(static_cast<int>(body.size()));
        if (!body.empty()) image.cWrite(body.data(), static_cast<int>(body.size()));
        image.setCursor(0);
        MGL_Shape s;
        if (s.deserializeC(image)) exercise(s);
        return 0;
    }
    FILE* f = fmemopen(body.empty() ? nullptr : body.data(), body.size(), "rb");
    if (!f) return 0;
    if (form == 0) {
        MGL_Shape s;
        if (s.readRaw(f)) exercise(s);
    } else {
        QEL_MapShape m(nullptr);
        if (m.readRaw(f)) exercise(m);
    }
    std::fclose(f);
    return 0;
}
