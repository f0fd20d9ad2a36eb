// One copy of each distinct 256-entry palette, shared by every picture that uses it. Pool
// palettes live until the pool goes (program exit).
#pragma once

#include <memory>
#include <vector>

#include "qel/graphics/PixelFormat.h"

class PalettePool {
public:
    static constexpr int ENTRIES = 256;

    // The first pooled palette equal to the given one, else a new pooled copy of it.
    PaletteEntry* findOrAdd(const PaletteEntry* palette);
    int size() const { return static_cast<int>(palettes_.size()); }

private:
    std::vector<std::unique_ptr<PaletteEntry[]>> palettes_;
};
