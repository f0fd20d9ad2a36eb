/*
 * Builds a headless client around generated assets and drives the screens on surface 2. The
 * constructor first writes colours, fonts, sounds and picture tables under the temporary base,
 * then attaches the screen systems, runs the start-up and creates the game-screens window. Pointer
 * and key helpers select system 2 before they pass the input on, and frame() runs the widget
 * updates and presents them. A test that changes a screen therefore calls frame() before it reads
 * pixels.
 */
#include "tests/client/screens/ScreenFixture.h"

#include <cstdlib>
#include <filesystem>

#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/RasterFont.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/assetgen/SoundAssets.h"

namespace fs = std::filesystem;

namespace {

// The tables the trade, stats and point screens and the toolkit dialogs draw from.
constexpr int SCREEN_TABLES[] = {183, 186, 189, 195, 204};
const char* const FONTS[] = {"tms29.fnt",  "tms22.fnt",   "tms15.fnt",   "tms11.fnt",
                             "Ncen11.fnt", "Ncen15.fnt",  "Ncen15b.fnt", "Ncen13.fnt",
                             "Ncen22.fnt", "Ncen22b.fnt", "gothita.fnt", "gotheng.fnt"};

// The sound set, written once per test program (the screens' sounds are played for real).
struct SoundFolder {
    // Stays empty when the folder can't be made or filled; the fixture then skips its sound
    // copies.
    std::string path;
    SoundFolder() {
        // A writable array is needed because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/orrin-screen-sounds-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) path = made;
        if (!path.empty() && !writeSoundAssets(path)) path.clear();
    }
    ~SoundFolder() {
        // With an error_code a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const std::string& soundFolder() {
    // Built on the first call and shared by the later fixtures of the process, so the sounds are
    // generated once and removed at exit.
    static SoundFolder folder;
    return folder.path;
}

}  // namespace

ScreenFixture::ScreenFixture(bool singlePlayer) : ClientFixture(singlePlayer) {
    TempBase& base = gfx.base();
    for (const char* folder : {"Pshapes", "Pshapes/Misc", "Misc"}) base.makeFolder(folder);
    base.writeFile("support/colors.txt", assets::namedColorsText());
    namedColors().load();
    // The twelve font names share the bytes of one built-in font, so text looks alike whichever
    // name a screen asks for.
    const std::vector<uint8_t> font = RasterFont::builtin().serialize();
    for (const char* name : FONTS) base.writeFile(std::string("support/") + name, font.data(), font.size());
    if (const std::string& sounds = soundFolder(); !sounds.empty()) {
        // Without overwrite_existing the copy would throw if the base already held this file.
        fs::copy(sounds + "/support/test.wav", base.pathOf("support/test.wav"),
                 fs::copy_options::overwrite_existing);
        fs::copy(sounds + "/sounds", base.pathOf("sounds"), fs::copy_options::recursive);
    }
    setGraphicsSystem(0);
    for (int slot : SCREEN_TABLES) assets::writeSlotTable(slot);
    gfx.attachScreenSystems();
    initialUpdate();
    setGraphicsSystem(0);
    g().dlgScreens->create();
    // Drops what the start-up sent, so a test's first sent() starts with its own messages.
    takeSent();
}

ScreenFixture::~ScreenFixture() = default;

MGL_GraphicsSystem& ScreenFixture::gs2() {
    return *graphicsSystemFor(2);
}

Surface& ScreenFixture::surface2() {
    return *gs2().getRenderDC();
}

void ScreenFixture::frame() {
    setGraphicsSystem(2);
    gs2().updateWidgets();
    gs2().present();
}

void ScreenFixture::move(int x, int y) {
    setGraphicsSystem(2);
    gs2().mouseMove(x, y);
}

void ScreenFixture::click(int x, int y) {
    move(x, y);
    gs2().leftButtonDown(x, y);
    gs2().leftButtonUp(x, y);
}

void ScreenFixture::enterKey() {
    setGraphicsSystem(2);
    gs2().charInput(13, 1);
}

// The result holds width * height values: pixels(10, 20, 3, 2) gives columns 10 to 12 of row 20,
// then of row 21. Nothing is clipped, so the rectangle must lie inside the surface.
std::vector<uint16_t> ScreenFixture::pixels(int x, int y, int width, int height) {
    std::vector<uint16_t> out;
    Surface& s = surface2();
    for (int row = y; row < y + height; ++row)
        out.insert(out.end(), s.row16(row) + x, s.row16(row) + x + width);
    return out;
}

// Names come in channel order, large bank first, not in the order of playing; a file loaded in two
// channels is listed twice. Without a sound engine the list is empty.
std::vector<std::string> ScreenFixture::sounds() {
    std::vector<std::string> names;
    if (!g().sound || !g().sound->engine()) return names;
    DSoundEngine& engine = *g().sound->engine();
    for (int bank : {DSoundEngine::BANK_LARGE, DSoundEngine::BANK_SMALL})
        for (int i = 0; i < engine.channelCount(bank); ++i)
            if (SoundChannel* c = engine.channel(bank, i); c && c->loaded) names.push_back(c->name);
    return names;
}
