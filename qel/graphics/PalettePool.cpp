/*
 * Matches palettes by their raw bytes, reserved byte included, and copies an unmatched one, so the
 * caller keeps ownership of its own array.
 */
#include "qel/graphics/PalettePool.h"

#include <cstring>

PaletteEntry* PalettePool::findOrAdd(const PaletteEntry* palette) {
    if (!palette) return nullptr;
    for (auto& p : palettes_)
        if (std::memcmp(p.get(), palette, sizeof(PaletteEntry) * ENTRIES) == 0) return p.get();
    // Each palette has its own heap block, so pointers handed out earlier survive growth of the
    // vector.
    palettes_.push_back(std::make_unique<PaletteEntry[]>(ENTRIES));
    std::memcpy(palettes_.back().get(), palette, sizeof(PaletteEntry) * ENTRIES);
    return palettes_.back().get();
}
