// The map reader over arbitrary images: a damaged map must be refused or read with its bad
// records dropped, never read past its image. A map that reads is built into a region, written
// and read back, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/QuietDiag.h"
#include "qel/foundation/CompressedFile.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietDiagnostics();
    CompressedFile image(static_cast<int>(size));
    if (size) std::memcpy(image.getImage(), data, size);
    ShapeMap map(nullptr, image, "Fuzz");
    if (!map.isValid()) return 0;
    {
        Region region(&map, "Fuzz");
        int x, y;
        region.indexToXY(map.getCellCount() - 1, x, y);
        (void)region.lineOfSight(0, 0, x, y);
    }
    std::unique_ptr<CompressedFile> written(map.write());
    written->setCursor(0);
    ShapeMap back(nullptr, *written, "Fuzz");
    if (!back.isValid() || back.getCellCount() != map.getCellCount() ||
        back.links().getCount() != map.links().getCount() ||
        back.npcs().getCount() != map.npcs().getCount() ||
        back.monsterSources().getCount() != map.monsterSources().getCount())
        std::abort();
    for (int i = 0; i < map.getCellCount(); i++)
        if (!(back.cell(i) == map.cell(i))) std::abort();
    return 0;
}
