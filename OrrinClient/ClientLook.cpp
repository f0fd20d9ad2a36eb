// The look of the client: colours, fonts, picture-table slots and the animated map objects.
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientTables.h"
#include "qel/graphics/QEL_BaseTable.h"

namespace {

// One row of the colour table. The three components count only where name is null, which is why
// the named rows carry zeros there.
struct NamedColour {
    MGL_Color* ClientGlobals::*member;
    const char* name;  // null: the components
    int red, green, blue;
};

// In creation order: white, black, RoyalBlue3, SkyBlue1, NavyBlue, green, then the rest in member
// order.
const NamedColour COLOURS[ClientGlobals::COLOUR_COUNT] = {
    {&ClientGlobals::colWhite, "white", 0, 0, 0},
    {&ClientGlobals::colBlack, "black", 0, 0, 0},
    {&ClientGlobals::colRoyalBlue3, "RoyalBlue3", 0, 0, 0},
    {&ClientGlobals::colSkyBlue1, "SkyBlue1", 0, 0, 0},
    {&ClientGlobals::colNavyBlue, "NavyBlue", 0, 0, 0},
    {&ClientGlobals::colGreen, "green", 0, 0, 0},
    {&ClientGlobals::colAzure1, "azure1", 0, 0, 0},
    {&ClientGlobals::colIvory1, "ivory1", 0, 0, 0},
    {&ClientGlobals::colIvory2, "ivory2", 0, 0, 0},
    {&ClientGlobals::colIvory3, "ivory3", 0, 0, 0},
    {&ClientGlobals::colIvory4, "ivory4", 0, 0, 0},
    {&ClientGlobals::colGold, "gold", 0, 0, 0},
    {&ClientGlobals::colForestGreen, "ForestGreen", 0, 0, 0},
    {&ClientGlobals::colCadetBlue1, "CadetBlue1", 0, 0, 0},
    {&ClientGlobals::colCadetBlue2, "CadetBlue2", 0, 0, 0},
    {&ClientGlobals::colCadetBlue3, "CadetBlue3", 0, 0, 0},
    {&ClientGlobals::colCadetBlue4, "CadetBlue4", 0, 0, 0},
    {&ClientGlobals::colCornsilk1, "cornsilk1", 0, 0, 0},
    {&ClientGlobals::colCornsilk2, "cornsilk2", 0, 0, 0},
    {&ClientGlobals::colCornsilk3, "cornsilk3", 0, 0, 0},
    {&ClientGlobals::colCornsilk4, "cornsilk4", 0, 0, 0},
    {&ClientGlobals::colAquamarine1, "aquamarine1", 0, 0, 0},
    {&ClientGlobals::colIndianRed1, "IndianRed1", 0, 0, 0},
    {&ClientGlobals::colOrange1, "orange1", 0, 0, 0},
    {&ClientGlobals::colPink1, "pink1", 0, 0, 0},
    {&ClientGlobals::colPlum1, "plum1", 0, 0, 0},
    {&ClientGlobals::colDarkRust, nullptr, 156, 41, 0},
    {&ClientGlobals::colOrangeRed, nullptr, 244, 64, 0},
    {&ClientGlobals::colDarkSlate, nullptr, 33, 41, 41},
    {&ClientGlobals::colPaleMint, nullptr, 165, 247, 222},
    {&ClientGlobals::colMaroon, "maroon", 0, 0, 0},
    {&ClientGlobals::colSienna, "sienna", 0, 0, 0},
    {&ClientGlobals::colDarkCyan, "DarkCyan", 0, 0, 0},
    {&ClientGlobals::colDarkGray, "DarkGray", 0, 0, 0},
};

struct FontFile {
    MGL_Font* ClientGlobals::*member;
    const char* file;
};
// In loading order.
const FontFile FONTS[] = {
    {&ClientGlobals::fontTms29, "tms29.fnt"},     {&ClientGlobals::fontTms22, "tms22.fnt"},
    {&ClientGlobals::fontTms15, "tms15.fnt"},     {&ClientGlobals::fontTms11, "tms11.fnt"},
    {&ClientGlobals::fontNcen11, "Ncen11.fnt"},   {&ClientGlobals::fontNcen13, "Ncen13.fnt"},
    {&ClientGlobals::fontNcen15, "Ncen15.fnt"},   {&ClientGlobals::fontNcen15b, "Ncen15b.fnt"},
    {&ClientGlobals::fontNcen22b, "Ncen22b.fnt"}, {&ClientGlobals::fontNcen22, "Ncen22.fnt"},
    {&ClientGlobals::fontGotheng, "gotheng.fnt"}, {&ClientGlobals::fontGothita, "gothita.fnt"},
};

// House h (1..22) of a house slot with its variant, or 0 for another slot.
int houseOf(int slot, bool& variant) {
    // Slots from 102 up are flagged whether or not they are houses, so the flag means something
    // only when the result is not 0. The ranges repeat the house rows of NAMED in ClientTables.cpp
    // and must move with them: slot 31 gives house 3, and slot 104 gives house 3 with variant set.
    variant = slot >= 102;
    if (slot >= 29 && slot <= 50) return slot - 28;
    if (slot >= 102 && slot <= 123) return slot - 101;
    if (slot >= 124 && slot <= 145) return slot - 123;
    if (slot >= 146 && slot <= 167) return slot - 145;
    return 0;
}

// The first frame of a house object's animation, or -1.
int houseFirstFrame(int slot, int index) {
    bool variant;
    int house = houseOf(slot, variant);
    // Houses 16, 21 and 22 have no animation. The upper bound also keeps house within the 21
    // entries of BASE.
    if (house == 0 || house == 16 || house > 20) return -1;
    int b = 37, k = 7;
    // Variants of houses 10 to 20 share b 37 and k 7; the others take their own values. House 19
    // shows the difference: its plain slot 47 gets k 11, its variant slot 120 gets 7.
    if (house <= 9 || !variant) {
        static const int BASE[21] = {0,  50, 50, 58, 49, 45, 41, 37, 37, 37, 37,
                                     50, 50, 58, 49, 45, 0,  37, 37, 37, 37};
        b = BASE[house];
        k = house == 9 || house == 19 ? 11 : 7;
    }
    // The four indices from b each stand for a whole run of 15 frames, the first run starting at
    // d. House 1 has b 50 and d 57, so index 52 starts at 57 + 15 * 2 = 87.
    int d = b + k;
    if (index >= b && index <= b + 3) return d + 15 * (index - b);
    static const int BANDS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13};
    // An index inside a run goes back to that run's start: for house 1, index 100 lies in 87 to
    // 101 and gives 87. Runs 10 and 12 are not in BANDS, so indices there end at -1, as do those
    // between b + 3 and d.
    for (int m : BANDS)
        if (index >= d + 15 * m && index <= d + 15 * m + 14) return d + 15 * m;
    return -1;
}

}  // namespace

// The named members only point at the objects held in colours. A second call replaces those
// objects and repoints the members, so copies of the old pointers go stale.
void ClientGlobals::createColors() {
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        const NamedColour& c = COLOURS[i];
        colours[i] = c.name ? std::make_unique<MGL_Color>(c.name)
                            : std::make_unique<MGL_Color>(c.red, c.green, c.blue);
        this->*c.member = colours[i].get();
    }
}

void ClientGlobals::loadFonts() {
    // Font objects live once per process, like the tables they are drawn with.
    static MGL_Font objects[std::size(FONTS)];
    for (size_t i = 0; i < std::size(FONTS); ++i) {
        objects[i].load(FONTS[i].file);
        this->*FONTS[i].member = &objects[i];
    }
}

// pictureFolder must be set before this runs, because the file paths are built from it here.
void ClientGlobals::createShapeTables() {
    shapeTables = std::make_unique<MGL_ShapeTabManager>(client_tables::SLOT_COUNT);
    for (int slot = 0; slot < client_tables::FILE_SLOTS; ++slot)
        shapeTables->setTableFile(slot, shapeTableFile(slot));
}

// The path is built in fileBuffer_, which soundFile also writes, so the returned text holds only
// until the next call of either. An unnamed slot gives an empty string, not null and not the bare
// folder.
const char* ClientGlobals::shapeTableFile(int slot) {
    std::string name = client_tables::slotName(slot);
    fileBuffer_ = name.empty() ? std::string() : pictureFolder + "\\" + name;
    return fileBuffer_.c_str();
}

// Swaps a still picture for an animation when slot and index fall in a known run of frames, and
// otherwise hands shape back. The animation is owned by loadingAnimations, so the caller must not
// delete it.
QEL_BaseShape* ClientGlobals::animateMapShape(QEL_BaseTable* table, QEL_BaseShape* shape, int slot,
                                              int index) {
    int first = -1, frames = 15, frameTime = 150;
    if (slot == 70 || slot == 71) {
        // Integer division rounds down to the start of the run: index 37 gives 37 / 15 * 15 = 30,
        // so frames 30 to 44 are used.
        if (index >= 0 && index <= 149) first = index / 15 * 15;
        frameTime = 120;
    } else if (slot == 73) {
        if (index >= 0 && index <= 59) {
            first = index / 15 * 15;
        } else if (index >= 60 && index <= 73) {
            // This run is one frame shorter than the others. Indices 74 and 75 belong to no run
            // and stay still.
            first = 60, frames = 14;
        } else if (index >= 76 && index <= 90) {
            first = 76;
        }
    } else {
        first = houseFirstFrame(slot, index);
    }
    if (first < 0 || !table) return shape;
    auto animation = std::make_unique<QEL_AnimatedShape>(frames);
    animation->setFrameTime(frameTime);
    int set = 0;
    for (; set < frames; ++set) {
        QEL_Shape* frame = table->getShape(first + set);
        if (!frame) break;
        animation->setFrame(set, frame);
    }
    // A table without the first frame keeps the still picture rather than showing nothing.
    if (set == 0) return shape;
    animation->start(0);
    // Taken before the move below, which leaves animation empty.
    QEL_BaseShape* result = animation.get();
    loadingAnimations.push_back(std::move(animation));
    return result;
}
