// Colours by value and by name, the named-colours file, fonts and bitmaps.
#include <gtest/gtest.h>

#include <string>

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/NamedColors.h"
#include "qel/graphics/QEL_Bitmap.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/RasterFont.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// No fixture is created here on purpose: the colours and the bitmap have to cope with there being
// no graphics system at all.
TEST(Colors, WithoutAGraphicsSystemEverythingIsZero) {
    EXPECT_EQ(MGL_Color(255, 255, 255).getValue(), 0u);
    EXPECT_EQ(MGL_Color("white").getValue(), 0u);
    uint8_t r = 1, g = 2, b = 3;
    MGL_Color(0x1234u).toRGB(r, g, b);
    // toRGB leaves its outputs alone in this case, so r keeps the 1 it was given.
    EXPECT_EQ(r, 1);
    MGL_Bitmap bitmap(4, 4);
    EXPECT_EQ(bitmap.getSurface(), nullptr);
}

TEST(Colors, PackedOnRGB565AndAsRGBOnEightBits) {
    GraphicsFixture fx;
    // Red fills the top five of the 16 bits, so 31 << 11 gives 0xF800.
    EXPECT_EQ(MGL_Color(255, 0, 0).getValue(), 0xF800u);
    EXPECT_EQ(MGL_Color("sky").getValue(), PixelFormat::rgb565().pack(0, 128, 255));
    EXPECT_EQ(MGL_Color("Sky").getValue(), 0u);  // names are case-sensitive; missing is black
    EXPECT_EQ(fx.gs().getWhite()->getValue(), 0xFFFFu);
    EXPECT_EQ(fx.gs().getDefaultColor(MGL_GraphicsSystem::GREY)->getValue(),
              PixelFormat::rgb565().pack(128, 128, 128));

    auto eight = Surface::create(16, 16, 8);
    // The format of the current surface decides how a colour is packed. On eight bits it is kept
    // as 0x00RRGGBB, so 18, 52, 86 comes back exact, where five bits could not hold 18.
    Surface* previous = fx.gs().makeSurfaceCurrent(eight.get());
    MGL_Color red(255, 0, 0);
    EXPECT_EQ(red.getValue(), 0x00FF0000u);
    uint8_t r, g, b;
    MGL_Color(18, 52, 86).toRGB(r, g, b);
    EXPECT_EQ(r, 18);
    EXPECT_EQ(g, 52);
    EXPECT_EQ(b, 86);
    // The old surface has to be current again before the 8-bit one is deleted at the end of the
    // test.
    fx.gs().makeSurfaceCurrent(previous);
}

TEST(NamedColorsFile, LinesOfEveryShape) {
    TempBase base;
    std::string longName(56, 'n');
    // A line counts only as three numbers followed by a single word. Lines with two words, without
    // a name or starting with a word are dropped, and so are the 56-character name and the
    // overlong line. Spaces around the fields do no harm, and the last line needs no line break.
    base.writeFile("colors.txt",
                   "0 128 255 sky\n10 20 30 dark green\n10 20 30\nsky blue 1 2 3\n1 2 3 sky\n"
                   "300 -5 7 loud\n\n 5 6 7  Red \n8 9 10 red\n1 1 1 " +
                       longName + "\n" + std::string(5000, '9') + " 1 1 huge\n4 4 4 last");
    NamedColors colors;
    DiagCapture diag;
    colors.loadFile("colors.txt");
    struct Case {
        const char* name;
        int r, g, b;
    } cases[] = {{"sky", 0, 128, 255}, {"dark", 0, 0, 0}, {"loud", 300, -5, 7}, {"Red", 5, 6, 7},
                 {"red", 8, 9, 10},    {"last", 4, 4, 4}, {"huge", 0, 0, 0},    {"nothing", 0, 0, 0}};
    for (const Case& c : cases) {
        int r, g, b;
        colors.lookup(c.name, r, g, b);
        EXPECT_EQ(r, c.r) << c.name;
        EXPECT_EQ(g, c.g) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
    }
    // The six are sky twice, loud, Red, red and last. A lookup finds the first entry of a name, so
    // sky stays 0, 128, 255.
    EXPECT_EQ(colors.getCount(), 6);  // the second sky counts but is never found
    EXPECT_TRUE(diag.contains("Named colours line too long"));
    // Values outside 0..255 are clamped only when packed.
    EXPECT_EQ(PixelFormat::rgb565().pack(300, -5, 7), PixelFormat::rgb565().pack(255, 0, 7));
    // Loading replaces the table. A file that is missing leaves it empty instead of keeping the
    // old colours.
    colors.loadFile("missing.txt");
    EXPECT_EQ(colors.getCount(), 0);
}

TEST(Fonts, LoadSelectAndRefuse) {
    GraphicsFixture fx;
    std::vector<unsigned char> bytes;
    {
        FILE* f = std::fopen(testDataPath("graphics/fixture15.fnt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        bytes = streamBytes(f);
        std::fclose(f);
    }
    // The font is copied into the support folder of the temporary base, which is where load()
    // looks for a bare file name.
    fx.base().writeFile("support/tms15.fnt", bytes.data(), bytes.size());
    MGL_Font font;
    EXPECT_EQ(font.load("tms15.fnt"), 0);
    fx.gs().setFont(&font);
    EXPECT_EQ(fx.gs().textHeight(QEL_String("x")), 15);
    EXPECT_GT(fx.gs().textWidth(QEL_String("Hello")), 20);
    MGL_Font missing;
    EXPECT_EQ(missing.load("nofont.fnt"), -1);
    EXPECT_EQ(missing.load(std::string(44, 'a').c_str()), -1);
    fx.base().writeFile("support/" + std::string(43, 'a'), bytes.data(), bytes.size());
    // A name of 43 characters is still accepted, and the object can load a font after two failed
    // attempts.
    EXPECT_EQ(missing.load(std::string(43, 'a').c_str()), 0);
}

TEST(Fonts, DamagedFontFilesAreRefused) {
    std::unique_ptr<RasterFont> good = RasterFont::loadFile(testDataPath("graphics/fixture15.fnt"));
    ASSERT_TRUE(good);
    std::vector<uint8_t> bytes = good->serialize();
    DiagCapture diag;
    // Each call changes one little-endian 32-bit field in a new copy of the good bytes, so a
    // refusal can only be due to that field. The offset must leave four bytes before the end.
    auto damaged = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = bytes;
        b[at] = static_cast<uint8_t>(value), b[at + 1] = static_cast<uint8_t>(value >> 8);
        b[at + 2] = static_cast<uint8_t>(value >> 16), b[at + 3] = static_cast<uint8_t>(value >> 24);
        return RasterFont::fromBytes(b.data(), b.size(), "x");
    };
    EXPECT_FALSE(damaged(8, 0));               // height 0
    EXPECT_FALSE(damaged(20, 300));            // more glyphs than characters
    // The glyph entries start at byte 28, after the header, so the second number in the sum is a
    // position inside the first entry.
    EXPECT_FALSE(damaged(28 + 12, 256));       // glyph wider than 255
    EXPECT_FALSE(damaged(28 + 20, 1u << 30));  // glyph data outside the file
    EXPECT_FALSE(RasterFont::fromBytes(bytes.data(), bytes.size() - 1, "x"));
    // The untouched bytes do load, which shows that the refusals above come from the damage.
    EXPECT_TRUE(RasterFont::fromBytes(bytes.data(), bytes.size(), "x"));
    EXPECT_TRUE(diag.contains("Bad font file - x: "));
}

TEST(Bitmaps, BlackFilledAndCopiedByTheCommonArea) {
    GraphicsFixture fx;
    MGL_Bitmap a(10, 20), b(15, 5);
    ASSERT_NE(a.getSurface(), nullptr);
    a.beginAccess();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) a.putPixel(x, y, MGL_Color(255, 255, 255));
    a.endAccess();
    // Drawing into the bitmap makes it current only for a while. After endAccess the render
    // surface has to be current again.
    EXPECT_EQ(fx.gs().getCurrentDC(), &fx.render());
    a.copyTo(&b);
    // A 10 x 20 bitmap copied to a 15 x 5 one shares 10 x 5 pixels. (9, 4) is the last one copied,
    // and column 10 keeps its black.
    EXPECT_EQ(b.getSurface()->getPixel(9, 4), 0xFFFFu);
    EXPECT_EQ(b.getSurface()->getPixel(10, 4), 0u);
    fx.gs().putBitmap(100, 100, &a);
    // The far corner of the bitmap is at 100 + 9 and 100 + 19.
    EXPECT_EQ(fx.render().getPixel(109, 119), 0xFFFFu);
}

}  // namespace
