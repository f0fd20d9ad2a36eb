// Headless drawing compared with committed images, 646 × 506 like the screens window.
#include <gtest/gtest.h>

#include <cstring>

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/RasterFont.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// Draws through a headless graphics system and compares the rendered surface with a committed
// image named by the test. A test invalidates everything, covers the surface with a background,
// draws its shapes and ends in expectGolden, which presents before it compares. The current color
// is state kept by the graphics system, so a color call holds for the draws that follow it until
// the next one.
class RasterGolden : public ::testing::Test {
protected:
    void color(int r, int g, int b) { gs().setColor(MGL_Color(r, g, b)); }
    MGL_GraphicsSystem& gs() { return fx.gs(); }
    // The comparison returns an empty string on a match, so a failure prints the text it returned.
    // The window check doubles the element count to get bytes, which relies on two-byte pixels.
    void expectGolden(const char* name) {
        gs().present();
        EXPECT_EQ(compareWithGolden(name, fx.render()), "");
        // What the window shows is what was drawn.
        EXPECT_EQ(
            0, std::memcmp(fx.window().image().data(), fx.render().pixels(), fx.window().image().size() * 2));
    }
    GraphicsFixture fx;
};

TEST_F(RasterGolden, Fills) {
    gs().invalidateAll();
    color(20, 30, 60);
    // Both corners belong to the rectangle, so 645 and 505 are the last column and row of the
    // surface.
    gs().fillRect(0, 0, 645, 505);
    const int colors[][3] = {{255, 0, 0},   {0, 255, 0},     {0, 0, 255},
                             {255, 255, 0}, {255, 255, 255}, {128, 64, 200}};
    for (int i = 0; i < 6; ++i) {
        color(colors[i][0], colors[i][1], colors[i][2]);
        // Boxes get narrower and taller: i = 0 covers x 20 to 99 and y 20 to 200, i = 5 covers x
        // 520 to 564 and y 70 to 350.
        gs().fillRect(20 + i * 100, 20 + i * 10, 20 + i * 100 + 79 - i * 7, 200 + i * 30);
    }
    // Reversed corners and rectangles past every edge.
    color(0, 200, 200);
    gs().fillRect(300, 480, 250, 400);
    gs().fillRect(-40, 450, 30, 600);
    gs().fillRect(620, -10, 700, 40);
    expectGolden("fills.png");
}

TEST_F(RasterGolden, LinesInEightOctants) {
    gs().invalidateAll();
    color(0, 0, 0);
    gs().fillRect(0, 0, 645, 505);
    color(255, 255, 255);
    const int cx = 323, cy = 253;
    // Offsets from the center: one per octant first, then the four axis directions, then the four
    // exact diagonals.
    const int ends[][2] = {{200, 60},  {60, 200},   {-60, 200},  {-200, 60},  {-200, -60}, {-60, -200},
                           {60, -200}, {200, -60},  {240, 0},    {0, 240},    {-240, 0},   {0, -240},
                           {150, 150}, {-150, 150}, {150, -150}, {-150, -150}};
    for (auto& e : ends) gs().drawLine(cx, cy, cx + e[0], cy + e[1]);
    // Reversed direction gives the same pixels as forward.
    color(255, 0, 0);
    gs().drawLine(600, 20, 400, 90);
    gs().drawLine(400, 110, 600, 40);
    // Lines that leave the surface are cut.
    color(0, 255, 0);
    // The slope is 7/8, so this line enters through the top edge near x = 14 and leaves through
    // the bottom near x = 591.
    gs().drawLine(-100, -100, 700, 600);
    // An end of 100000 does not fit in 16 bits, so narrowing the coordinate before the cut would
    // change the line.
    gs().drawLine(10, 500, 10, 100000);
    expectGolden("lines.png");
}

TEST_F(RasterGolden, TrianglesAndDiamond) {
    gs().invalidateAll();
    color(40, 40, 40);
    gs().fillRect(0, 0, 645, 505);
    color(255, 128, 0);
    gs().fillTriangle(200, 30, 380, 200, 150, 160);
    color(0, 160, 255);
    gs().fillTriangle(400, 300, 640, 260, 500, 500);
    color(255, 255, 255);
    gs().fillTriangle(20, 480, 120, 480, 70, 300);
    color(200, 0, 200);
    gs().fillTriangle(600, -50, 700, 100, 560, 120);
    color(255, 255, 0);
    gs().fillDiamond(10, 10, 105, 57);
    expectGolden("triangles.png");
}

TEST_F(RasterGolden, BrightenAndDarkenOverGradient) {
    gs().invalidateAll();
    for (int x = 0; x < 646; ++x) {
        // Red rises from 0 to 255 while green falls. Blue wraps: column 85 gives 255 and column 86
        // gives 258 % 256 = 2.
        color(x * 255 / 645, 255 - x * 255 / 645, (x * 3) % 256);
        gs().fillRect(x, 0, x, 505);
    }
    gs().brightenRect(40, 40, 300, 240, 128);
    gs().darkenRect(340, 260, 600, 460, 64);
    expectGolden("filters.png");
}

TEST_F(RasterGolden, FixtureFontText) {
    std::unique_ptr<RasterFont> font = RasterFont::loadFile(testDataPath("graphics/fixture15.fnt"));
    // A null font selects the built-in one, so without this stop a failed load would show up
    // merely as a differing image.
    ASSERT_TRUE(font);
    gs().invalidateAll();
    color(250, 250, 240);
    gs().fillRect(0, 0, 645, 505);
    MGL_GraphicsSystem::selectTextFont(font.get());
    color(0, 0, 0);
    gs().drawText(10, 10, QEL_String("The quick brown fox jumps over the lazy dog."));
    gs().drawText(10, 40, QEL_String("0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"));
    color(180, 0, 0);
    gs().drawText(600, 480, QEL_String("Cut at the edge"));
    // Goes back to the built-in font for the last line, and drops the pointer before the loaded
    // font is destroyed at the end of the test.
    MGL_GraphicsSystem::selectTextFont(nullptr);
    color(0, 0, 160);
    gs().drawText(10, 80, QEL_String("Built-in font: Orrin"));
    expectGolden("text.png");
}

}  // namespace
