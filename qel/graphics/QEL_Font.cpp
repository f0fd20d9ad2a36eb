/*
 * Loads a raster font from the support folder and offers it as the text font. The graphics system
 * keeps a raw pointer to a font owned here, so destroying or reloading first moves the selection
 * off the old font.
 */
#include "qel/graphics/QEL_Font.h"

#include <cstdio>
#include <cstring>

#include "qel/foundation/FileIO.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/RasterFont.h"

namespace {
// Longest composed path accepted: "support\" takes 8 characters, leaving 43 for the name.
constexpr size_t MAX_COMPOSED = 51;
}

MGL_Font::MGL_Font() = default;

MGL_Font::~MGL_Font() {
    if (font_ && MGL_GraphicsSystem::textFont() == font_.get()) MGL_GraphicsSystem::selectTextFont(nullptr);
}

int MGL_Font::load(const char* name) {
    if (!name) return -1;
    char composed[64];
    int n = std::snprintf(composed, sizeof composed, "support\\%s", name);
    if (n < 0 || static_cast<size_t>(n) > MAX_COMPOSED) return -1;
    std::string path = fullPath(composed);
    if (path.empty()) return -1;
    std::unique_ptr<RasterFont> loaded = RasterFont::loadFile(path);
    // A failed load leaves the previous font in place.
    if (!loaded) return -1;
    // Must precede the assignment to font_, which frees the old font.
    if (font_ && MGL_GraphicsSystem::textFont() == font_.get())
        MGL_GraphicsSystem::selectTextFont(loaded.get());
    font_ = std::move(loaded);
    return 0;
}

void MGL_Font::select() {
    if (font_) MGL_GraphicsSystem::selectTextFont(font_.get());
}
