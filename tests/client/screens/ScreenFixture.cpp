#include "tests/client/screens/ScreenFixture.h"

#include <cstdlib>
#include <filesystem>

#include "OrrinClient/ClientTables.h"
#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/NamedColors.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/assetgen/SoundAssets.h"

namespace fs = std::filesystem;

namespace {

// The tables the game screens draw from get all their pictures; every other slot one.
bool screenTable(int slot) {
    return slot == 183 || slot == 186 || slot == 189 || slot == 195 || slot == 204;
}

struct AssetFolder {
    std::string path;
    bool written = false;
    AssetFolder() {
        char pattern[] = "/tmp/orrin-screens-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) path = made;
        written = !path.empty() && writeSoundAssets(path) && assets::writePictureAssets(path, screenTable);
    }
    ~AssetFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

AssetFolder& assetFolder() {
    static AssetFolder folder;
    return folder;
}

void copyInto(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace

ScreenAssets::ScreenAssets() {
    folder();
}

const std::string& ScreenAssets::folder() {
    return assetFolder().path;
}

ScreenFixture::ScreenFixture() {
    const std::string& from = folder();
    const std::string to = gfx.base().path();
    for (int slot = 0; slot < client_tables::FILE_SLOTS; ++slot)
        if (screenTable(slot)) {
            const std::string name = "/Pshapes/" + assets::slotDiskName(slot);
            copyInto(from + name, to + name);
        }
    for (const char* file : {"support/colors.txt", "support/test.wav", "sounds"})
        copyInto(from + "/" + file, to + "/" + file);
    for (const fs::directory_entry& e : fs::directory_iterator(from + "/support"))
        if (e.path().extension() == ".fnt")
            copyInto(e.path().string(), to + "/support/" + e.path().filename().string());
    namedColors().load();
    initialUpdate();
    graphicsSystemFor(2)->initOnWindow(646, 506, &window2_);
    setGraphicsSystem(0);
    g().dlgScreens->create();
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

std::vector<uint16_t> ScreenFixture::pixels(int x, int y, int width, int height) {
    std::vector<uint16_t> out;
    Surface& s = surface2();
    for (int row = y; row < y + height; ++row)
        out.insert(out.end(), s.row16(row) + x, s.row16(row) + x + width);
    return out;
}

std::vector<std::string> ScreenFixture::sounds() {
    std::vector<std::string> names;
    if (!g().sound || !g().sound->engine()) return names;
    DSoundEngine& engine = *g().sound->engine();
    for (int bank : {DSoundEngine::BANK_LARGE, DSoundEngine::BANK_SMALL})
        for (int i = 0; i < engine.channelCount(bank); ++i)
            if (SoundChannel* c = engine.channel(bank, i); c && c->loaded) names.push_back(c->name);
    return names;
}
