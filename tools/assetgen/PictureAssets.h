// The placeholder picture set: the graphics configuration, the named colours, the string table,
// the twelve fonts and a picture table for every registered slot 0..1528 of the client's table
// manager, plus the palette pictures of the character figures. Ground tiles are 96 × 48
// run-length diamonds (transparent 0x0000 around them), objects are map shapes, character and
// NPC tables hold 8 directions × 16 frames of 40 × 72 figures, and every picture of the screens'
// tables shows its slot and index. All through the library's writers; the same bytes every run.
//
// The art builders are shared with the tests and the map-view benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OrrinClient/ClientTables.h"
#include "qel/graphics/PixelFormat.h"

class MGL_Shape;
class QEL_MapShape;

namespace assets {

constexpr int SLOT_COUNT = client_tables::FILE_SLOTS;  // slots 0..1528 have a file
constexpr int FIRST_CHAR_SLOT = client_tables::FIRST_CHAR_SLOT,
              FIRST_NPC_SLOT = client_tables::FIRST_NPC_SLOT;
constexpr int GROUND_W = 96, GROUND_H = 48;
constexpr int FIGURE_W = 40, FIGURE_H = 72;
constexpr int DIRECTIONS = 8, FRAMES = 16;

// The file of a slot, as the client registers it under "Pshapes" ("Wrld\\grassdirt.ptb").
std::string slotFileName(int slot);
// The same name with '/' and the one spelling the set is written in.
std::string slotDiskName(int slot);

// The set's palette (index 0 black, the transparent index).
const PaletteEntry* palette();

// An 8-bit picture from its pixels (width × height, rows packed). Transparent pictures use
// index 0 as their transparent colour; a graphics system must be current for that.
MGL_Shape* makePicture(int width, int height, const std::vector<uint8_t>& pixels, bool opaque,
                       const PaletteEntry* colors = palette());

// The art.
MGL_Shape* groundTile(int slot, int index);      // run-length diamond
QEL_MapShape* objectShape(int slot, int index);  // a standing object with map data
MGL_Shape* figureFrame(int slot, int direction, int frame);
MGL_Shape* labelledPicture(int slot, int index, int width, int height);

// Pictures in a slot's table.
int pictureCount(int slot);

// The string table's text.
std::string stringTableText();
// The named-colours file's text.
const char* namedColorsText();
// The full table of one slot under the current base folder's "Pshapes" (a graphics system must be
// current); false with a diagnostic when it cannot be written.
bool writeSlotTable(int slot);

// Writes the whole set under folder; false with a diagnostic when something cannot be written.
// The graphics library is started (headless) while the pictures are made. With fullTable set,
// the slots it refuses get a table of one picture (tests write a sample of the set that way).
bool writePictureAssets(const std::string& folder, bool (*fullTable)(int slot) = nullptr);

}  // namespace assets
