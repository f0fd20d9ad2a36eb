/*
 * Writes a folder of generated picture files whose bytes depend only on slot and index numbers.
 * writePictureAssets first writes the text files and fonts, because the graphics library is then
 * started from the configuration among them. It next saves one table per slot and finally the
 * palette pictures, with the library's base path pointed at the folder throughout. For each slot,
 * artOf picks the kind of art, pictureCount derives the table's length from it and pictureOf the
 * drawing routine. The routines paint palette indexes on a Canvas, which makePicture turns into a
 * library shape.
 */
#include "tools/assetgen/PictureAssets.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "OrrinClient/ClientTables.h"
#include "platform/log/Diag.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/RasterFont.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "tools/worldgen/StandingObjects.h"

namespace assets {
namespace {

// The size a table picture must have. pictureOf treats a width or height of 0 or less as unset and
// falls back to 64 × 32.
struct ScreenPicture {
    int slot, index, width, height;
    const char* widget;
};

const ScreenPicture SCREEN_PICTURES[] = {
#include "tools/assetgen/ScreenPictures.inc"
};

// The in-world screens' sizes, before the rows above: a board takes its background's size, so a
// 64 × 32 root would clip every child.
const ScreenPicture WORLD_SCREEN_PICTURES[] = {
    {185, 0, 640, 480, "hero screen root"},   {191, 0, 640, 480, "spellbook root"},
    {191, 1, 640, 480, "backpack root"},      {185, 4, 300, 96, "hero info panel"},
    {182, 8, 146, 96, "panel button block"},  {182, 47, 59, 27, "hero button"},
    {182, 48, 59, 27, "backpack button"},     {182, 49, 59, 27, "chat button"},
    {182, 50, 59, 27, "stats button"},
};

// Linear search with the in-world rows first, so they win when both lists hold the same slot and
// index. Null means that no size is listed.
const ScreenPicture* screenPicture(int slot, int index) {
    for (const ScreenPicture& p : WORLD_SCREEN_PICTURES)
        if (p.slot == slot && p.index == index) return &p;
    for (const ScreenPicture& p : SCREEN_PICTURES)
        if (p.slot == slot && p.index == index) return &p;
    return nullptr;
}

// Item pictures: every picture of the backpack tables is a 50 × 50 slot, of the equipment
// tables a 36 × 36 one.
int itemPictureSide(int slot) {
    // The result doubles as a test: pictureOf uses a non-zero side for both dimensions, and 0
    // sends it on to the screen sizes.
    if (slot == 190 || slot == 285) return 50;
    if (slot == 195 || slot == 284) return 36;
    return 0;
}

// pictureCount and pictureOf both switch on this value, so a new kind needs a case in each.
enum class Art { Ground, Object, Figure, Labelled };

bool isGround(int slot) {
    return (slot >= 1 && slot <= 15) || (slot >= 51 && slot <= 62) || (slot >= 94 && slot <= 101) ||
           slot == 170;
}

// The order of the tests matters. A ground slot whose file name starts with "Wrld" would come out
// as Object if the name were looked at first.
Art artOf(int slot) {
    if (slot >= FIRST_CHAR_SLOT) return Art::Figure;
    if (isGround(slot)) return Art::Ground;
    std::string name = slotFileName(slot);
    return name.rfind("Wrld", 0) == 0 ? Art::Object : Art::Labelled;
}

// The face tables hold fewer faces than a screen table's pictures, and the two differ, so that
// browsing wraps and a switch of sex can find no face at the same place.
int faceCount(int slot) {
    // 0 stands for "not a face table" and lets pictureCount go on to its general rule.
    return slot == 200 ? 8 : slot == 201 ? 6 : 0;
}

// Selects the 96 × 96 house drawing and its map kind in objectShape, and the longer table in
// pictureCount.
bool isHouse(int slot) {
    return (slot >= 29 && slot <= 50) || (slot >= 102 && slot <= 167);
}

// The sample world's walls and trees: picture k blocks the places of k's bits.
bool isStandingObjectTable(int slot) {
    return slot == standing_objects::WALL_TABLE || slot == standing_objects::TREE_TABLE;
}

// Must run after mapKind has its ordinary value, since a place with a negative code overwrites it;
// the other codes are positions in mapValue. Picture 5 (binary 101) blocks places 0 and 2, and
// picture 0 leaves the shape as it was.
void setFootprint(QEL_MapShape& shape, int picture) {
    using namespace standing_objects;
    for (int p = 0; p < PLACES; ++p) {
        if (!(picture & (1 << p))) continue;
        if (PLACE[p].code < 0)
            shape.mapKind = BLOCKED;
        else
            shape.mapValue[PLACE[p].code] = BLOCKED;
    }
}

}  // namespace

// Pictures per table: enough for every animated range of the houses, flags and fountains.
int pictureCount(int slot) {
    switch (artOf(slot)) {
        case Art::Figure:
            return DIRECTIONS * FRAMES;
        case Art::Ground:
            return 16;
        case Art::Labelled: {
            // A face table returns here, so its count stays below the minimum of 128 that the
            // other labelled tables get.
            if (int faces = faceCount(slot)) return faces;
            int count = 128;
            // Stretches the table to reach the highest listed index: a row with index 130 makes it
            // 131 pictures long. The in-world rows need no such pass, because their highest index
            // is 50.
            for (const ScreenPicture& p : SCREEN_PICTURES)
                if (p.slot == slot && p.index >= count) count = p.index + 1;
            return count;
        }
        case Art::Object:
            if (isHouse(slot)) return 275;
            if (slot == 70 || slot == 71) return 150;
            if (slot == 73) return 91;
            if (isStandingObjectTable(slot)) return standing_objects::PICTURES;
            return 16;
    }
    return 0;
}

namespace {

// ---- Pixels ----

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    // Index 0 is the transparent colour, so with the default fill whatever is not painted lets the
    // background through once the picture is made non-opaque.
    Canvas(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    // Clips to the canvas, so rect and text may run over an edge, as a long label in a narrow
    // picture can, without writing outside px.
    void set(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = v;
    }
    // The far edges x1 and y1 are excluded, and a rectangle with x1 <= x0 or y1 <= y0 paints
    // nothing.
    void rect(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, v);
    }
    void text(int x, int y, const char* s, uint8_t v) {
        const RasterFont& f = RasterFont::builtin();
        for (; *s; ++s) {
            // The cast keeps bytes above 127 from becoming negative character codes. A character
            // without a glyph is dropped and takes up no width.
            const RasterFont::Glyph* g = f.glyph(static_cast<unsigned char>(*s));
            if (!g) continue;
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx)
                    if (g->bit(gx, gy)) set(x + g->left + gx, y + g->top + gy, v);
            x += g->advance;
        }
    }
};

// A colour index of 1..255 from a number.
uint8_t shade(int n) {
    // For n >= 0 the remainder is 0..254, so adding 1 keeps clear of the transparent index 0. 37
    // shares no factor with 255, so 255 consecutive numbers give 255 different indexes; n = 7
    // gives 270 % 255 + 1 = 16.
    return static_cast<uint8_t>(1 + (n * 37 + 11) % 255);
}

void appendLE(std::vector<uint8_t>& out, int v) {
    unsigned char b[4];
    storeLE32(static_cast<uint32_t>(v), b);
    out.insert(out.end(), b, b + 4);
}

// Creates each leading part of the path in turn: "out/support" makes "out" and then "out/support".
// The result of mkdir is ignored because a part may exist already; the stat at the end decides.
bool ensureFolder(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        // The loop goes one step past the last character so that the final part, which has no '/'
        // after it, is made too. The empty part before a leading '/' is skipped.
        if (i == path.size() || path[i] == '/') {
            if (!part.empty()) ::mkdir(part.c_str(), 0755);
        }
        if (i < path.size()) part += path[i];
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // own result counts as well, since buffered bytes may only reach the disk there.
    return std::fclose(f) == 0 && ok;
}

// The provider is a plain function without arguments, so the folder has to reach it through this
// variable. The pointer provideBase returns stays good only until the string is next changed.
std::string baseFolder;
const char* provideBase() {
    return baseFolder.c_str();
}

}  // namespace

std::string slotFileName(int slot) {
    return client_tables::slotName(slot);
}

std::string slotDiskName(int slot) {
    std::string s = slotFileName(slot);
    for (char& c : s)
        if (c == '\\') c = '/';
    // Works on the converted separators, so the loop must come first. Only the three letters
    // change, giving the spelling of the "Pshapes/Npc" folder that writePictureAssets makes.
    if (s.rfind("npc/", 0) == 0) s.replace(0, 3, "Npc");
    return s;
}

const PaletteEntry* palette() {
    // Static storage starts out zeroed, and the loop below begins at 1, so entry 0 stays black.
    static PaletteEntry entries[256];
    static bool made = false;
    if (!made) {
        // 31 colours repeated, so that the palette each picture record carries packs small; none
        // of them is black, the transparent colour of index 0.
        for (int i = 1; i < 256; ++i) {
            // k runs over 1..31 and each channel lands in 40..255. Entry 1 has k = 2 and becomes
            // red 146, green 234, blue 98; entry 32 is the same colour again.
            int k = i % 31 + 1;
            entries[i].red = static_cast<uint8_t>(40 + (k * 53) % 216);
            entries[i].green = static_cast<uint8_t>(40 + (k * 97) % 216);
            entries[i].blue = static_cast<uint8_t>(40 + (k * 29) % 216);
        }
        made = true;
    }
    return entries;
}

// Builds the file form of a picture in memory and has the library's own reader load it. pixels
// must hold width × height bytes and colors 256 entries; neither is checked. A refused record is
// logged and the shape is still returned, so the result is not null.
MGL_Shape* makePicture(int width, int height, const std::vector<uint8_t>& pixels, bool opaque,
                       const PaletteEntry* colors) {
    // A plain picture record: version, not run-length, opaque flag, then the image unpacked.
    std::vector<uint8_t> rec;
    for (int v : {MGL_Shape::RECORD_VERSION, 0, opaque ? 1 : 0, 0, width, height, 8, width, 0, 0, 0, 0, 1})
        appendLE(rec, v);
    const auto* pal = reinterpret_cast<const uint8_t*>(colors);
    // 256 entries of 4 bytes each, copied just as PaletteEntry lays them out in memory.
    rec.insert(rec.end(), pal, pal + 1024);
    appendLE(rec, 1);
    rec.insert(rec.end(), pixels.begin(), pixels.end());
    // The stream reads straight out of rec, so rec must stay alive and unchanged until the fclose
    // below.
    FILE* f = fmemopen(rec.data(), rec.size(), "rb");
    auto* shape = new MGL_Shape();
    if (!f || !shape->readRaw(f)) diagErr("assetgen: picture %d x %d refused\n", width, height);
    if (f) std::fclose(f);
    return shape;
}

MGL_Shape* groundTile(int slot, int index) {
    Canvas c(GROUND_W, GROUND_H);
    // Ground tables have 16 pictures, so slot * 16 + index gives each tile its own number. The
    // offset of 101 moves the index by 101 * 37 % 255 = 167, so edge and base cannot be equal.
    uint8_t base = shade(slot * 16 + index), edge = shade(slot * 16 + index + 101);
    for (int y = 0; y < GROUND_H; ++y) {
        // The diamond's half width on this row (rows 0..47 around the middle between 23 and 24).
        int dy = y < GROUND_H / 2 ? GROUND_H / 2 - 1 - y : y - GROUND_H / 2;
        // Two pixels narrower on each side per row away from the middle: rows 23 and 24 have half
        // = 48 and fill the full width, rows 0 and 47 have half = 2 and fill x = 46..49.
        int half = GROUND_W / 2 - dy * 2;
        for (int x = GROUND_W / 2 - half; x < GROUND_W / 2 + half; ++x)
            c.set(x, y, (x + y + index) % 11 == 0 ? edge : base);
    }
    MGL_Shape* s = makePicture(GROUND_W, GROUND_H, c.px, false);
    // makePicture hands over an unpacked picture, so the packing is a separate step on the
    // finished shape.
    s->encodeRunLength();
    return s;
}

QEL_MapShape* objectShape(int slot, int index) {
    bool house = isHouse(slot);
    int w = house ? 96 : 64, h = house ? 96 : 80;
    Canvas c(w, h);
    uint8_t trunk = shade(slot + 3), crown = shade(slot * 7 + index);
    if (house) {
        c.rect(8, 40, w - 8, h - 4, trunk);
        // The roof widens by a pixel on each side per row, from x = 40..55 on row 8 to x = 9..86
        // on row 39, just above the wall.
        for (int y = 8; y < 40; ++y) c.rect(8 + (40 - y), y, w - 8 - (40 - y), y + 1, crown);
        // Painted after the wall because it lies on top of it.
        c.rect(40, 64, 56, h - 4, shade(index));
    } else {
        c.rect(w / 2 - 5, h - 30, w / 2 + 5, h - 2, trunk);
        for (int y = 4; y < h - 26; ++y)
            for (int x = 6; x < w - 6; ++x) {
                int dx = x - w / 2, dy = y - (h - 26) / 2;
                // Integer test for an ellipse around (32, 27), about 22 pixels to each side and 26
                // up and down, though the loop cuts its top off at row 4. Bit 2 of x ^ y makes a
                // checker of 4-pixel squares in the two colours.
                if (dx * dx * 4 + dy * dy * 3 < (w / 2 - 6) * (w / 2 - 6) * 3)
                    c.set(x, y, (x ^ y) & 4 ? crown : trunk);
            }
    }
    char label[16];
    std::snprintf(label, sizeof label, "%d", index);
    c.text(4, 2, label, shade(index + 50));
    auto* map = new QEL_MapShape(makePicture(w, h, c.px, false));
    map->mapType = 1;
    map->mapKind = house ? 2 : 1;
    // Comes last, since the footprint may replace the mapKind set just above.
    if (isStandingObjectTable(slot)) setFootprint(*map, index);
    return map;
}

// direction must be 0..7, because it indexes the arm's step tables unchecked.
MGL_Shape* figureFrame(int slot, int direction, int frame) {
    Canvas c(FIGURE_W, FIGURE_H);
    uint8_t body = shade(slot), skin = shade(slot + 90), legs = shade(slot * 3 + 7);
    // Head, body, legs apart by the frame, an arm pointing the way the figure faces.
    for (int y = 2; y < 16; ++y)
        for (int x = 13; x < 27; ++x)
            if ((x - 20) * (x - 20) + (y - 9) * (y - 9) < 45) c.set(x, y, skin);
    c.rect(11, 16, 29, 46, body);
    // The legs open and close over eight frames, with strides 0, 1, 2, 3, 4, 3, 2, 1, so a
    // direction's 16 frames hold the cycle twice.
    int stride = (frame % 8) < 4 ? frame % 4 : 4 - frame % 4;
    c.rect(12 - stride, 46, 18 - stride, 70, legs);
    c.rect(22 + stride, 46, 28 + stride, 70, legs);
    // Steps per direction on a y axis that points down: 0 is up, 2 right, 4 down, 6 left, with the
    // diagonals between. Ten overlapping 2 × 2 squares along the step make the arm.
    static const int DX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int i = 0; i < 10; ++i)
        c.rect(19 + DX[direction] * i, 26 + DY[direction] * i, 21 + DX[direction] * i, 28 + DY[direction] * i,
               skin);
    return makePicture(FIGURE_W, FIGURE_H, c.px, false);
}

MGL_Shape* labelledPicture(int slot, int index, int width, int height) {
    Canvas c(width, height, shade(slot + index));
    c.rect(0, 0, width, 1, shade(slot + 128)), c.rect(0, height - 1, width, height, shade(slot + 128));
    c.rect(0, 0, 1, height, shade(slot + 128)), c.rect(width - 1, 0, width, height, shade(slot + 128));
    char label[24];
    std::snprintf(label, sizeof label, "%d:%d", slot, index);
    // The offset of 64 shifts the index by 64 * 37 % 255 = 73 from the fill, so the label cannot
    // take the background's index.
    c.text(2, 2, label, shade(slot + index + 64));
    return makePicture(width, height, c.px, true);
}

namespace {

// The pictures of the interface table that lie on the map (target and walk markers, lock icons,
// the peace, chat and player-killing icons): a fine tile in size and transparent around a
// diamond outline, so that they show the map under them.
bool isMapPicture(int slot, int index) {
    if (slot != 180) return false;
    for (int i : {4, 5, 6, 8, 9, 10, 12, 14, 15, 18})
        if (index == i) return true;
    return false;
}

MGL_Shape* mapPicture(int slot, int index) {
    constexpr int W = 48, H = 24;
    Canvas c(W, H);
    const uint8_t ink = shade(slot + index * 37 + 11);
    for (int y = 0; y < H; ++y) {
        const int dy = y < H / 2 ? H / 2 - 1 - y : y - H / 2;
        // The slope of groundTile at half its size. Row 11 marks x = 0, 1, 46 and 47; on row 0 the
        // two sides meet at x = 22..25 and close the outline.
        const int half = W / 2 - dy * 2;
        c.set(W / 2 - half, y, ink), c.set(W / 2 - half + 1, y, ink);
        c.set(W / 2 + half - 1, y, ink), c.set(W / 2 + half - 2, y, ink);
    }
    char label[8];
    std::snprintf(label, sizeof label, "%d", index);
    c.text(W / 2 - 4, H / 2 - 6, label, ink);
    return makePicture(W, H, c.px, false);
}

const char* const COLORS =
    "255 255 255 white\n0 0 0 black\n0 0 255 blue\n255 0 0 red\n0 255 0 green\n255 255 0 yellow\n"
    "190 190 190 grey\n0 0 128 NavyBlue\n58 95 205 RoyalBlue3\n135 206 255 SkyBlue1\n240 255 255 azure1\n"
    "255 255 240 ivory1\n238 238 224 ivory2\n205 205 193 ivory3\n139 139 131 ivory4\n255 215 0 gold\n"
    "34 139 34 ForestGreen\n152 245 255 CadetBlue1\n142 229 238 CadetBlue2\n122 197 205 CadetBlue3\n"
    "83 134 139 CadetBlue4\n255 248 220 cornsilk1\n238 232 205 cornsilk2\n205 200 177 cornsilk3\n"
    "139 136 120 cornsilk4\n127 255 212 aquamarine1\n255 106 106 IndianRed1\n255 165 0 orange1\n"
    "255 181 197 pink1\n255 187 255 plum1\n176 48 96 maroon\n160 82 45 sienna\n0 139 139 DarkCyan\n"
    "169 169 169 DarkGray\n";

const char* const FONTS[] = {"tms29.fnt",  "tms22.fnt",   "tms15.fnt",   "tms11.fnt",
                             "Ncen11.fnt", "Ncen15.fnt",  "Ncen15b.fnt", "Ncen13.fnt",
                             "Ncen22.fnt", "Ncen22b.fnt", "gothita.fnt", "gotheng.fnt"};

// The element names (subtable 10) and a name of one to four words for every spell 0..323
// (subtable 11, entry spell + 1).
std::string spellSubtables() {
    static const char* const ELEMENTS[] = {"Fire", "Air", "Earth", "Power", "Universal"};
    // A subtable opens with its number and its highest entry number, here entries 1..5 of subtable
    // 10, and an entry of -1 closes it.
    std::string t = "10 5\n";
    auto entry = [&t](int n, const std::string& text) {
        char number[16];
        // The number is padded to five columns and the text follows directly, as in "1    Fire".
        std::snprintf(number, sizeof number, "%-5d", n);
        t += number + text + "\n";
    };
    for (int e = 0; e < 5; ++e) entry(e + 1, ELEMENTS[e]);
    t += "-1\n11 324\n";
    static const char* const FIRST[] = {"Flame", "Gust", "Stone", "Force", "Frost", "Spark", "Venom", "Light"};
    static const char* const SECOND[] = {"Bolt", "Ward", "Wall", "Storm", "Touch", "Ring"};
    static const char* const THIRD[] = {"of", "and", "upon"};
    static const char* const FOURTH[] = {"Ruin", "Dawn", "Ages", "Kings", "Night"};
    for (int spell = 0; spell < 324; ++spell) {
        std::string name = FIRST[spell % 8];
        // The different divisors vary the words at different rates. Spell 59 has 59 % 4 + 1 = 4
        // words and becomes "Force Ward and Kings", stored as entry 60.
        const int words = spell % 4 + 1;
        if (words > 1) name += std::string(" ") + SECOND[spell / 8 % 6];
        if (words > 2) name += std::string(" ") + THIRD[spell / 48 % 3];
        if (words > 3) name += std::string(" ") + FOURTH[spell / 16 % 5];
        entry(spell + 1, name);
    }
    return t + "-1\n";
}

}  // namespace

// Placeholder texts for every subtable the client reads.
std::string stringTableText() {
    std::string t = "50\n" + spellSubtables();
    for (int sub : {0, 15, 21, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 48, 49, 50}) {
        t += std::to_string(sub) + " 19\n";
        // Entries 0..19 match the highest number 19 in the heading, so the two must change
        // together. Each text names its place: entry 3 of subtable 15 reads "Text 15.3".
        for (int e = 0; e < 20; ++e) {
            char line[64];
            std::snprintf(line, sizeof line, "%-5dText %d.%d\n", e, sub, e);
            t += line;
        }
        t += "-1\n";  // an entry number outside the subtable ends it
    }
    return t + "-1 0\n";
}

namespace {

QEL_Shape* pictureOf(int slot, int index) {
    switch (artOf(slot)) {
        case Art::Ground:
            return groundTile(slot, index);
        case Art::Object:
            return objectShape(slot, index);
        case Art::Figure:
            // A figure table stores whole directions one after another: index 37 is direction 2,
            // frame 5.
            return figureFrame(slot, index / FRAMES, index % FRAMES);
        case Art::Labelled: {
            // Tested before the size lookups, so the map pictures keep their fixed 48 × 24
            // whatever the screen lists say.
            if (isMapPicture(slot, index)) return mapPicture(slot, index);
            if (int side = itemPictureSide(slot)) return labelledPicture(slot, index, side, side);
            const ScreenPicture* p = screenPicture(slot, index);
            bool sized = p && p->width > 0 && p->height > 0;
            return labelledPicture(slot, index, sized ? p->width : 64, sized ? p->height : 32);
        }
    }
    return nullptr;
}

bool writePalettePicture(const std::string& name, int shift) {
    PcxImage pcx;
    pcx.width = pcx.height = 8;
    pcx.pixels.resize(64);
    for (int i = 0; i < 64; ++i) pcx.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 4);
    const PaletteEntry* p = palette();
    for (int i = 0; i < 256; ++i) {
        pcx.palette[i] = p[i];
        // Only red changes, and the sum wraps at 256: red 146 with shift 5 gives 346, stored as
        // 90. Entry 0 is left alone so that it stays black.
        if (i) pcx.palette[i].red = static_cast<uint8_t>(p[i].red + shift * 40);
    }
    return pcx.save(name.c_str()) == 0;
}

}  // namespace

namespace {
bool writeTable(int slot, int count) {
    // Declared before the table, which is given its address, so that it is destroyed after the
    // table.
    FileCache cache(1);
    QEL_PicTable table(&cache, count);
    for (int i = 0; i < count; ++i) table.setShape(i, pictureOf(slot, i));
    std::string name = "Pshapes\\" + slotDiskName(slot);
    if (table.save(name.c_str())) return true;
    diagErr("assetgen: cannot write %s\n", name.c_str());
    return false;
}
}  // namespace

const char* namedColorsText() {
    return COLORS;
}

bool writeSlotTable(int slot) {
    return writeTable(slot, pictureCount(slot));
}

bool writePictureAssets(const std::string& folder, bool (*fullTable)(int slot)) {
    for (const char* sub : {"support", "Misc", "Pshapes/Char", "Pshapes/Npc", "Pshapes/Misc", "Pshapes/Wrld"})
        if (!ensureFolder(folder + "/" + sub)) {
            diagErr("assetgen: cannot make %s/%s\n", folder.c_str(), sub);
            return false;
        }
    bool ok =
        writeText(folder + "/support/orrindel.cfg",
                  "useWindow Yes\nnamedColors support\\colors.txt\nstringTable support\\strings.txt\n") &&
        writeText(folder + "/support/colors.txt", COLORS) &&
        writeText(folder + "/support/strings.txt", stringTableText());
    // All the font names get these same bytes, the built-in font in file form.
    std::vector<uint8_t> font = RasterFont::builtin().serialize();
    for (const char* name : FONTS)
        ok = ok && writeText(folder + "/support/" + name, std::string(font.begin(), font.end()));
    if (!ok) {
        diagErr("assetgen: cannot write the support files\n");
        return false;
    }

    // Must be set before the provider is installed, since the library start and the saves below
    // use names without the folder.
    baseFolder = folder;
    BasePathProvider previous = setBasePathProvider(provideBase);
    initGraphicsLibrary(CLIENT_CONFIG_FILE);
    // Lives until the function returns, and so outlasts shutdownGraphicsLibrary.
    HeadlessWindow window(640, 480);
    setGraphicsSystem(0);
    graphicsSystemFor(0)->initOnWindow(640, 480, &window);

    // From here on a failure only clears ok and ends the loops. Returning early would skip the
    // library shutdown and leave the caller with this function's base path provider.
    for (int slot = 0; slot < SLOT_COUNT && ok; ++slot)
        ok = writeTable(slot, !fullTable || fullTable(slot) ? pictureCount(slot) : 1);
    // File numbers go up in steps of 6. Character 122 gets variants 1..6, starting with
    // pal0732_1.pcx, and the others get 1..4.
    for (int character = 0; character < 159 && ok; ++character)
        for (int v = 1; v < (character == 122 ? 7 : 5) && ok; ++v) {
            char name[48];
            std::snprintf(name, sizeof name, "Pshapes\\Misc\\pal%04d_%d.pcx", character * 6, v);
            ok = writePalettePicture(name, v);
        }
    ok = ok && writePalettePicture("Misc\\npc03.pcx", 3);
    if (!ok) diagErr("assetgen: cannot write the palette pictures\n");

    shutdownGraphicsLibrary();
    setBasePathProvider(previous);
    return ok;
}

}  // namespace assets
