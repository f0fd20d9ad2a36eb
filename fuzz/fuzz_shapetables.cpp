// Shape-table and picture-table files come from disk: whatever their bytes, reading stays
// inside the file, counts and offsets are checked, and every picture that was accepted draws
// inside the surface. The first byte picks the form: raw shape table (.stb), compressed shape
// table, or picture table (.ptb).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzGraphics.h"
#include "fuzz/QuietDiag.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTable.h"

namespace {
void drawAll(QEL_BaseTable& t) {
    int n = t.getCount();
    for (int i = 0; i < n && i < 64; ++i)
        if (QEL_Shape* s = t.getShape(i)) {
            s->draw(-3, -2);
            s->draw(40, 30);
        }
    t.getShape(-1);
    t.getShape(n);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    fuzzGraphics();
    if (size < 1) return 0;
    std::vector<uint8_t> body(data + 1, data + size);
    switch (data[0] % 3) {
        case 0: {
            FILE* f = fmemopen(body.empty() ? nullptr : body.data(), body.size(), "rb");
            if (!f) f = std::tmpfile();
            MGL_ShapeTable t(0);
            if (t.readTable(f)) drawAll(t);
            std::fclose(f);
            break;
        }
        case 1: {
            CompressedFile image(static_cast<int>(body.size()));
            if (!body.empty()) image.cWrite(body.data(), static_cast<int>(body.size()));
            image.setCursor(0);
            MGL_ShapeTable t(0);
            if (t.deserializeC(image)) drawAll(t);
            break;
        }
        default: {
            static const std::string path = fuzzBase() + "/input.ptb";
            writeFuzzFile("input.ptb", body.data(), body.size());
            FileCache cache(1);
            QEL_PicTable t(&cache, path.c_str());
            drawAll(t);
            t.firstFreeIndex();
            break;
        }
    }
    return 0;
}
