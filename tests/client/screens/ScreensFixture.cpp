/*
 * Starts a client with the string table and the pictures the in-world screens use, then sends
 * pointer input to a chosen window. The files are written and the strings loaded before the screen
 * systems are attached and the start-up runs. The input helpers aim at a widget's middle and
 * select the window's system before calling it.
 */
#include "tests/client/screens/ScreensFixture.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "tools/assetgen/PictureAssets.h"

namespace {
// The tables the in-world screens take their pictures from.
constexpr int SCREEN_TABLES[] = {180, 182, 185, 190, 191, 193, 195, 202, 203, 284, 285};
}  // namespace

ScreensFixture::ScreensFixture(bool singlePlayer) : ClientFixture(singlePlayer) {
    for (const char* folder : {"Pshapes", "Pshapes/Misc", "Misc"}) gfx.base().makeFolder(folder);
    gfx.base().writeFile("support/strings.txt", assets::stringTableText());
    stringTable().loadFile("support\\strings.txt");
    setGraphicsSystem(0);
    for (int slot : SCREEN_TABLES) assets::writeSlotTable(slot);
    gfx.attachScreenSystems();
    initialUpdate();
    takeSent();
    // Start-up entries are dropped along with the sent messages, so a test sees just its own.
    hubLog().clear();
}

ScreensFixture::~ScreensFixture() {
    stringTable().loadFile(nullptr);
}

int ScreensFixture::effectOf(const QEL_Widget* highlight) {
    // The cast is unchecked: the widget passed in must really be a filter effect.
    return static_cast<const QEL_FilterEffect*>(highlight)->getFilter();
}

void ScreensFixture::middle(const QEL_Widget* w, int& x, int& y) {
    w->getPosition(x, y);
    // Halves are cut to whole pixels: a widget at 100 with width 31 has its middle at 115.
    x += w->getWidth() / 2;
    y += w->getHeight() / 2;
}

void ScreensFixture::click(int window, const QEL_Widget* w) {
    int x, y;
    middle(w, x, y);
    GraphicsSystem* gs = graphicsSystemFor(window);
    setGraphicsSystem(window);
    // The pointer moves first, so the press finds it already over the widget.
    gs->mouseMove(x, y);
    gs->leftButtonDown(x, y);
    gs->leftButtonUp(x, y);
}

void ScreensFixture::hover(int window, const QEL_Widget* w) {
    int x, y;
    middle(w, x, y);
    setGraphicsSystem(window);
    graphicsSystemFor(window)->mouseMove(x, y);
}

void ScreensFixture::drawWindow(int window) {
    setGraphicsSystem(window);
    // Updates without presenting; the golden tests read the render surface directly.
    graphicsSystemFor(window)->updateWidgets();
}
