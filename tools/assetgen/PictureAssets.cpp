#include "tools/assetgen/PictureAssets.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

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

namespace assets {
namespace {

// ---- Slot names ----

struct NamedRange {
    int first, last;
    const char* pattern;  // with one %02d or %d for a range
    int start;            // the number of the first name in the range
};

const NamedRange NAMED[] = {
    {0, 0, "Misc\\treasure", 0},
    {1, 1, "Wrld\\grassdirt", 0},
    {2, 2, "Wrld\\scrub.ptb", 0},
    {3, 3, "Wrld\\stoney", 0},
    {4, 4, "Wrld\\dirtroad", 0},
    {5, 5, "Wrld\\trail", 0},
    {6, 6, "Wrld\\stream", 0},
    {7, 7, "Wrld\\stoneystr", 0},
    {8, 8, "Wrld\\lakeshore", 0},
    {9, 9, "Wrld\\worldedge", 0},
    {10, 10, "Wrld\\cliffedge", 0},
    {11, 11, "Wrld\\cavemouth", 0},
    {12, 12, "Wrld\\cavestr", 0},
    {13, 13, "Wrld\\cavepool", 0},
    {14, 14, "Wrld\\cavernf", 0},
    {15, 15, "Wrld\\cavernw", 0},
    {16, 16, "Wrld\\stalag", 0},
    {17, 17, "Wrld\\boulder", 0},
    {18, 18, "Wrld\\bushes", 0},
    {19, 19, "Wrld\\tree", 0},
    {20, 20, "Wrld\\monolith", 0},
    {21, 21, "Wrld\\stonehenge", 0},
    {22, 22, "Wrld\\bridges", 0},
    {23, 23, "Wrld\\woodfence", 0},
    {24, 24, "Wrld\\stoneyw", 0},
    {25, 25, "Wrld\\hedgew", 0},
    {26, 26, "Wrld\\greatsq", 0},
    {27, 27, "Wrld\\palace", 0},
    {28, 28, "Wrld\\arena", 0},
    {29, 50, "Wrld\\house%02d", 1},
    {51, 62, "Wrld\\floor%02d", 1},
    {63, 69, "Wrld\\extra%02d", 1},
    {70, 70, "Wrld\\shortFlags", 0},
    {71, 71, "Wrld\\tallFlags", 0},
    {72, 72, "Wrld\\extra10", 0},
    {73, 73, "Wrld\\fountains", 0},
    {74, 74, "Wrld\\wells", 0},
    {75, 75, "Wrld\\stairs", 0},
    {76, 76, "Wrld\\citywalls", 0},
    {77, 77, "Wrld\\forest", 0},
    {78, 78, "Misc\\miscobj", 0},
    {79, 79, "Wrld\\Ruins01_0", 0},
    {80, 80, "Wrld\\Ruins01_A", 0},
    {81, 81, "Wrld\\Ruins01_B", 0},
    {82, 82, "Wrld\\Ruins01_C", 0},
    {83, 83, "Wrld\\Ruins04_0", 0},
    {84, 84, "Wrld\\Ruins04_A", 0},
    {85, 85, "Wrld\\Ruins04_B", 0},
    {86, 86, "Wrld\\Ruins04_C", 0},
    {87, 87, "Wrld\\Ruins06_0", 0},
    {88, 88, "Wrld\\Ruins06_A", 0},
    {89, 89, "Wrld\\Ruins06_B", 0},
    {90, 90, "Wrld\\Ruins06_C", 0},
    {91, 91, "Wrld\\Ruins95_0", 0},
    {92, 92, "Wrld\\Ruins95_A", 0},
    {93, 93, "Wrld\\Ruins95_B", 0},
    {94, 101, "Wrld\\sidewalk%02d", 1},
    {102, 123, "Wrld\\house%02da", 1},
    {124, 145, "Wrld\\house%02db", 1},
    {146, 167, "Wrld\\house%02dc", 1},
    {168, 168, "Wrld\\pottery", 0},
    {169, 169, "Wrld\\crates", 0},
    {170, 170, "Wrld\\bridgefloor", 0},
    {171, 171, "Wrld\\bridgerail", 0},
    {172, 172, "Wrld\\Ruins95_C", 0},
    {173, 173, "Wrld\\Ruins10_0", 0},
    {174, 174, "Wrld\\Ruins10_A", 0},
    {175, 175, "Wrld\\Ruins10_B", 0},
    {176, 176, "Wrld\\Ruins10_C", 0},
    {177, 177, "Wrld\\Ruins11_0", 0},
    {178, 178, "Wrld\\Ruins11_A", 0},
    {179, 179, "Misc\\maxmapeditor", 0},
    {180, 180, "Misc\\colored", 0},
    {181, 181, "Misc\\tlist", 0},
    {182, 182, "Misc\\mainscr", 0},
    {183, 183, "Misc\\cstat", 0},
    {184, 184, "Misc\\options", 0},
    {185, 185, "Misc\\heroscr", 0},
    {186, 186, "Misc\\buysell", 0},
    {187, 187, "Misc\\arrow", 0},
    {188, 188, "npc\\npcfirst", 0},
    {189, 189, "Misc\\dialogs", 0},
    {190, 190, "Misc\\objects50", 0},
    {191, 191, "Misc\\backpack", 0},
    {192, 192, "Misc\\objects24", 0},
    {193, 193, "Misc\\scrollbars", 0},
    {194, 194, "Misc\\faces", 0},
    {195, 195, "Misc\\objects36", 0},
    {196, 196, "Misc\\SpellOrb01", 0},
    {197, 197, "Misc\\Startscr", 0},
    {198, 198, "Misc\\CharLoad", 0},
    {199, 199, "Misc\\CharPrj", 0},
    {200, 200, "Misc\\FFace", 0},
    {201, 201, "Misc\\MFace", 0},
    {202, 202, "Misc\\FFace1", 0},
    {203, 203, "Misc\\MFace1", 0},
    {204, 204, "Misc\\SkillStat", 0},
    {205, 205, "Misc\\Chars", 0},
    {206, 206, "Misc\\Tornado", 0},
    {207, 207, "Misc\\Burst_Red", 0},
    {208, 215, "Misc\\Twink_Light_%d", 1},
    {216, 219, "Misc\\Burst_Light_%d", 1},
    {220, 220, "Misc\\Lightning_Blt", 0},
    {221, 221, "Misc\\Thunderclouds_1", 0},
    {222, 222, "Misc\\Thunderclouds_2", 0},
    {223, 226, "Misc\\P_Gas_Cloud_%d", 1},
    {227, 230, "Misc\\Tornado_%d", 1},
    {231, 238, "Misc\\Glow_%d", 1},
    {239, 246, "Misc\\Ball_Light_%d", 1},
    {247, 250, "Misc\\Sonic_Wave_%d", 1},
    {251, 254, "Misc\\Burst_Sparks_%d", 1},
    {255, 255, "Misc\\Vines", 0},
    {256, 259, "Misc\\Gas_Cloud_%d", 1},
    {260, 260, "Misc\\Fireball_1", 0},
    {261, 261, "Misc\\Fireball_2", 0},
    {262, 265, "Misc\\Flames_%d", 1},
    {266, 266, "Misc\\Meteor", 0},
    {267, 269, "Misc\\Insect_Swarm_%d", 1},
    {270, 277, "Misc\\Screen_Flash_%d", 1},
    {278, 280, "Misc\\Area_of_effect_%d", 1},
    {281, 281, "Misc\\objects24b", 0},
    {282, 282, "Misc\\objectsQ24", 0},
    {283, 283, "Misc\\objectsQ24b", 0},
    {284, 284, "Misc\\objectsQ36", 0},
    {285, 285, "Misc\\objectsQ50", 0},
    {286, 286, "Misc\\transport", 0},
};

struct ScreenPicture {
    int slot, index, width, height;
    const char* widget;
};

const ScreenPicture SCREEN_PICTURES[] = {
#include "tools/assetgen/ScreenPictures.inc"
};

const ScreenPicture* screenPicture(int slot, int index) {
    for (const ScreenPicture& p : SCREEN_PICTURES)
        if (p.slot == slot && p.index == index) return &p;
    return nullptr;
}

enum class Art { Ground, Object, Figure, Labelled };

bool isGround(int slot) {
    return (slot >= 1 && slot <= 15) || (slot >= 51 && slot <= 62) || (slot >= 94 && slot <= 101) ||
           slot == 170;
}

Art artOf(int slot) {
    if (slot >= FIRST_CHAR_SLOT) return Art::Figure;
    if (isGround(slot)) return Art::Ground;
    std::string name = slotFileName(slot);
    return name.rfind("Wrld", 0) == 0 ? Art::Object : Art::Labelled;
}

bool isHouse(int slot) {
    return (slot >= 29 && slot <= 50) || (slot >= 102 && slot <= 167);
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
            int count = 128;
            for (const ScreenPicture& p : SCREEN_PICTURES)
                if (p.slot == slot && p.index >= count) count = p.index + 1;
            return count;
        }
        case Art::Object:
            if (isHouse(slot)) return 275;
            if (slot == 70 || slot == 71) return 150;
            if (slot == 73) return 91;
            return 16;
    }
    return 0;
}

namespace {

// ---- Pixels ----

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void set(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = v;
    }
    void rect(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, v);
    }
    void text(int x, int y, const char* s, uint8_t v) {
        const RasterFont& f = RasterFont::builtin();
        for (; *s; ++s) {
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
    return static_cast<uint8_t>(1 + (n * 37 + 11) % 255);
}

void appendLE(std::vector<uint8_t>& out, int v) {
    unsigned char b[4];
    storeLE32(static_cast<uint32_t>(v), b);
    out.insert(out.end(), b, b + 4);
}

bool ensureFolder(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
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
    return std::fclose(f) == 0 && ok;
}

std::string baseFolder;
const char* provideBase() {
    return baseFolder.c_str();
}

}  // namespace

std::string slotFileName(int slot) {
    char buf[64];
    if (slot >= FIRST_NPC_SLOT) {
        std::snprintf(buf, sizeof buf, "Npc\\npc%04d.ptb", slot - FIRST_NPC_SLOT);
        return buf;
    }
    if (slot >= FIRST_CHAR_SLOT) {
        std::snprintf(buf, sizeof buf, "Char\\char%04d.ptb", slot - FIRST_CHAR_SLOT);
        return buf;
    }
    for (const NamedRange& r : NAMED) {
        if (slot < r.first || slot > r.last) continue;
        char name[48];
        std::snprintf(name, sizeof name, r.pattern, slot - r.first + r.start);
        std::string s = name;
        return std::strchr(name, '.') ? s : s + ".ptb";
    }
    return {};
}

std::string slotDiskName(int slot) {
    std::string s = slotFileName(slot);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.rfind("npc/", 0) == 0) s.replace(0, 3, "Npc");
    return s;
}

const PaletteEntry* palette() {
    static PaletteEntry entries[256];
    static bool made = false;
    if (!made) {
        // 31 colours repeated, so that the palette each picture record carries packs small; none
        // of them is black, the transparent colour of index 0.
        for (int i = 1; i < 256; ++i) {
            int k = i % 31 + 1;
            entries[i].red = static_cast<uint8_t>(40 + (k * 53) % 216);
            entries[i].green = static_cast<uint8_t>(40 + (k * 97) % 216);
            entries[i].blue = static_cast<uint8_t>(40 + (k * 29) % 216);
        }
        made = true;
    }
    return entries;
}

MGL_Shape* makePicture(int width, int height, const std::vector<uint8_t>& pixels, bool opaque,
                       const PaletteEntry* colors) {
    // A plain picture record: version, not run-length, opaque flag, then the image unpacked.
    std::vector<uint8_t> rec;
    for (int v : {MGL_Shape::RECORD_VERSION, 0, opaque ? 1 : 0, 0, width, height, 8, width, 0, 0, 0, 0, 1})
        appendLE(rec, v);
    const auto* pal = reinterpret_cast<const uint8_t*>(colors);
    rec.insert(rec.end(), pal, pal + 1024);
    appendLE(rec, 1);
    rec.insert(rec.end(), pixels.begin(), pixels.end());
    FILE* f = fmemopen(rec.data(), rec.size(), "rb");
    auto* shape = new MGL_Shape();
    if (!f || !shape->readRaw(f)) diagErr("assetgen: picture %d x %d refused\n", width, height);
    if (f) std::fclose(f);
    return shape;
}

MGL_Shape* groundTile(int slot, int index) {
    Canvas c(GROUND_W, GROUND_H);
    uint8_t base = shade(slot * 16 + index), edge = shade(slot * 16 + index + 101);
    for (int y = 0; y < GROUND_H; ++y) {
        // The diamond's half width on this row (rows 0..47 around the middle between 23 and 24).
        int dy = y < GROUND_H / 2 ? GROUND_H / 2 - 1 - y : y - GROUND_H / 2;
        int half = GROUND_W / 2 - dy * 2;
        for (int x = GROUND_W / 2 - half; x < GROUND_W / 2 + half; ++x)
            c.set(x, y, (x + y + index) % 11 == 0 ? edge : base);
    }
    MGL_Shape* s = makePicture(GROUND_W, GROUND_H, c.px, false);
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
        for (int y = 8; y < 40; ++y) c.rect(8 + (40 - y), y, w - 8 - (40 - y), y + 1, crown);
        c.rect(40, 64, 56, h - 4, shade(index));
    } else {
        c.rect(w / 2 - 5, h - 30, w / 2 + 5, h - 2, trunk);
        for (int y = 4; y < h - 26; ++y)
            for (int x = 6; x < w - 6; ++x) {
                int dx = x - w / 2, dy = y - (h - 26) / 2;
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
    return map;
}

MGL_Shape* figureFrame(int slot, int direction, int frame) {
    Canvas c(FIGURE_W, FIGURE_H);
    uint8_t body = shade(slot), skin = shade(slot + 90), legs = shade(slot * 3 + 7);
    // Head, body, legs apart by the frame, an arm pointing the way the figure faces.
    for (int y = 2; y < 16; ++y)
        for (int x = 13; x < 27; ++x)
            if ((x - 20) * (x - 20) + (y - 9) * (y - 9) < 45) c.set(x, y, skin);
    c.rect(11, 16, 29, 46, body);
    int stride = (frame % 8) < 4 ? frame % 4 : 4 - frame % 4;
    c.rect(12 - stride, 46, 18 - stride, 70, legs);
    c.rect(22 + stride, 46, 28 + stride, 70, legs);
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
    c.text(2, 2, label, shade(slot + index + 64));
    return makePicture(width, height, c.px, true);
}

namespace {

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

std::string stringTableText() {
    std::string t = "15\n";
    for (int sub : {10, 11, 15}) {
        t += std::to_string(sub) + " 19\n";
        for (int e = 0; e < 20; ++e) {
            char line[64];
            std::snprintf(line, sizeof line, "%-5dText %d.%d\n", e, sub, e);
            t += line;
        }
        t += "-1\n";  // an entry number outside the subtable ends it
    }
    return t + "-1 0\n";
}

QEL_Shape* pictureOf(int slot, int index) {
    switch (artOf(slot)) {
        case Art::Ground:
            return groundTile(slot, index);
        case Art::Object:
            return objectShape(slot, index);
        case Art::Figure:
            return figureFrame(slot, index / FRAMES, index % FRAMES);
        case Art::Labelled: {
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
        if (i) pcx.palette[i].red = static_cast<uint8_t>(p[i].red + shift * 40);
    }
    return pcx.save(name.c_str()) == 0;
}

}  // namespace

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
    std::vector<uint8_t> font = RasterFont::builtin().serialize();
    for (const char* name : FONTS)
        ok = ok && writeText(folder + "/support/" + name, std::string(font.begin(), font.end()));
    if (!ok) {
        diagErr("assetgen: cannot write the support files\n");
        return false;
    }

    baseFolder = folder;
    BasePathProvider previous = setBasePathProvider(provideBase);
    initGraphicsLibrary(CLIENT_CONFIG_FILE);
    HeadlessWindow window(640, 480);
    setGraphicsSystem(0);
    graphicsSystemFor(0)->initOnWindow(640, 480, &window);

    FileCache cache(1);
    for (int slot = 0; slot < SLOT_COUNT && ok; ++slot) {
        int count = !fullTable || fullTable(slot) ? pictureCount(slot) : 1;
        QEL_PicTable table(&cache, count);
        for (int i = 0; i < count; ++i) table.setShape(i, pictureOf(slot, i));
        std::string name = "Pshapes\\" + slotDiskName(slot);
        if (!table.save(name.c_str())) {
            diagErr("assetgen: cannot write %s\n", name.c_str());
            ok = false;
        }
    }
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
