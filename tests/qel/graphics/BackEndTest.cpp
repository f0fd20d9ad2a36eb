// The back end over the drawing kit: configuration file, present, colours, filters, layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "qel/graphics/GraphicsOptions.h"
#include "qel/graphics/Surface.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// The text is read through a memory stream, so read() works as it would on a real file without one
// on disk. The stream is opened for reading only, which keeps the const_cast from leading to a
// write. It has to be closed while text is still alive, because it reads straight from that
// buffer.
GraphicsOptions parse(const std::string& text) {
    GraphicsOptions o;
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    o.read(f);
    std::fclose(f);
    return o;
}

TEST(GraphicsOptions, ConfigurationPairs) {
    // Each row gives a text and the four values expected after it. The empty first row fixes the
    // defaults (1, 8, 640, ""), and every row parses into a new GraphicsOptions, so a key that the
    // text leaves out must show its default. Numbers are taken from the leading digits: 800x gives
    // 800 and abc gives 0.
    struct Case {
        const char* text;
        int useWindow, bits, xPixels;
        const char* stringTable;
    } cases[] = {
        {"", 1, 8, 640, ""},
        {"useWindow Yes bitsPerPixel 16", 1, 16, 640, ""},
        {"useWindow yes", 0, 8, 640, ""},  // only "Yes" counts
        {"useWindow No xPixels 800x", 0, 8, 800, ""},
        {"xPixels abc", 1, 8, 0, ""},
        {"stringTable a.txt stringTable b.txt", 1, 8, 640, "b.txt"},
        {"unknown value bitsPerPixel 24", 1, 24, 640, ""},
        {"bitsPerPixel 16 stringTable", 1, 16, 640, ""},  // a key without value is ignored
        {"UseWindow No", 1, 8, 640, ""},                  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        GraphicsOptions o = parse(c.text);
        EXPECT_EQ(o.useWindow, c.useWindow) << c.text;
        EXPECT_EQ(o.bitsPerPixel, c.bits) << c.text;
        EXPECT_EQ(o.xPixels, c.xPixels) << c.text;
        EXPECT_EQ(o.stringTable, c.stringTable) << c.text;
    }
}

TEST(GraphicsOptions, LongWordsAreCutWithADiagnostic) {
    DiagCapture diag;
    std::string path(5000, 'p');
    GraphicsOptions o = parse("basePath " + path + " useWindow No");
    // The word is cut to MAX_WORD characters and its remainder is skipped. If the remainder were
    // read as further words, the key and value pairs would shift and useWindow No would not be
    // picked up.
    EXPECT_EQ(o.basePath, std::string(GraphicsOptions::MAX_WORD, 'p'));
    EXPECT_EQ(o.useWindow, 0);
    EXPECT_TRUE(diag.contains("Config word too long"));
    // 39 characters and more are kept whole.
    EXPECT_EQ(parse("namedColors " + std::string(60, 'c')).namedColors, std::string(60, 'c'));
}

TEST(GraphicsOptions, MissingFileKeepsDefaults) {
    TempBase base;
    DiagCapture diag;
    GraphicsOptions o("support\\orrindel.cfg");
    EXPECT_EQ(o.bitsPerPixel, 8);
    EXPECT_TRUE(diag.contains("Failed to open config file - support\\orrindel.cfg\n"));
}

// Every test gets its own GraphicsFixture, so dirty areas, colours and layers do not carry over
// from one test to the next.
class BackEnd : public ::testing::Test {
protected:
    MGL_GraphicsSystem& gs() { return fx.gs(); }
    GraphicsFixture fx;
};

TEST_F(BackEnd, PresentWithoutDirtyRectangleCopiesNothing) {
    // This first present flushes whatever start-up left dirty, so the count taken below changes
    // only through what this test does.
    gs().present();
    gs().setColor(MGL_Color(255, 255, 255));
    fx.render().fillRect(0, 0, 10, 10);  // behind the back end's back: no dirty area
    // The frame flag is set here but no rectangle goes with it. present() then clears the flag
    // without showing anything, so the white drawn directly on the render surface stays out of the
    // window.
    gs().setDirty();
    int presents = fx.window().presentCount();
    gs().present();
    EXPECT_EQ(fx.window().presentCount(), presents);
    EXPECT_FALSE(gs().isFrameDirty());
    EXPECT_EQ(fx.window().image()[0], 0);
    // Only this fill goes through the back end and records a dirty rectangle. Pixel 4 of the first
    // row is already white on the render surface from the direct fill, so finding 0 there in the
    // window proves that present() copied the rectangle and not the whole surface.
    gs().fillRect(0, 0, 3, 3);
    gs().present();
    EXPECT_EQ(fx.window().image()[0], 0xFFFF);
    EXPECT_EQ(fx.window().image()[4], 0);  // outside the dirty rectangle
}

TEST_F(BackEnd, BackColorIsSetOnlyWhenItChanges) {
    gs().setBackColor(MGL_Color(0x1234u));
    EXPECT_EQ(fx.render().backColor(), 0x1234u);
    // The 7 is planted directly in the kit as a marker. The back end compares with the colour it
    // set last, not with what the kit holds, so asking for 0x1234 again is skipped and the 7
    // survives.
    fx.render().setBackColor(7);  // what the kit holds now
    gs().setBackColor(MGL_Color(0x1234u));
    EXPECT_EQ(fx.render().backColor(), 7u);
}

TEST_F(BackEnd, BrightenDoublesAndKeepsTheHue) {
    // The amount is in 128ths added to or taken from 1: 128 doubles and darkening by 64 halves. In
    // the second row 200, 100, 40 becomes 400, 200, 80, and scaling by 255/400 gives 255, 127, 51,
    // which keeps the ratio between channels where plain clamping would shift the hue.
    struct Case {
        int r, g, b, amount;
        int er, eg, eb;
        bool darken;
    } cases[] = {
        {40, 60, 80, 128, 80, 120, 160, false},
        {200, 100, 40, 128, 255, 127, 51, false},  // largest above 255: scaled down to 255
        {200, 100, 48, 64, 96, 48, 24, true},
    };
    for (const Case& c : cases) {
        gs().setColor(MGL_Color(c.r, c.g, c.b));
        gs().fillRect(0, 0, 9, 9);
        int r0, g0, b0;
        // Packing to 16 bits has already dropped low bits, so the colour is read back before the
        // filter runs and the expected value starts from what is really stored.
        fx.render().colorToRGB(fx.render().getPixel(0, 0), r0, g0, b0);
        if (c.darken)
            gs().darkenRect(0, 0, 9, 9, c.amount);
        else
            gs().brightenRect(0, 0, 9, 9, c.amount);
        int r, g, b;
        fx.render().colorToRGB(fx.render().getPixel(5, 5), r, g, b);
        // Expected from the stored (5:6:5) channels.
        int f = c.darken ? 128 - c.amount : 128 + c.amount;
        // The largest channel is fixed before any of them is scaled. All three are then divided by
        // the same number.
        int er = r0 * f >> 7, eg = g0 * f >> 7, eb = b0 * f >> 7, big = std::max({er, eg, eb});
        if (big > 255) er = er * 255 / big, eg = eg * 255 / big, eb = eb * 255 / big;
        PixelFormat pf = PixelFormat::rgb565();
        int xr, xg, xb;
        // Packing and unpacking the expected colour gives it the same rounding as the pixel read
        // back, so the comparison can be exact.
        pf.unpack(pf.pack(er, eg, eb), xr, xg, xb);
        EXPECT_EQ(r, xr) << c.r;
        EXPECT_EQ(g, xg) << c.g;
        EXPECT_EQ(b, xb) << c.b;
        // The table holds rounded figures for the reader. The tolerance of 8 is one step of a
        // 5-bit channel.
        EXPECT_NEAR(r, c.er, 8);
        EXPECT_NEAR(g, c.eg, 8);
    }
}

TEST_F(BackEnd, BrightenRowsLeavesRowsStartingLikeTheFirst) {
    DiagCapture diag;
    // Rows 0 to 4 end up in the lighter grey and rows 5 to 9 in the darker one, because the second
    // fill overwrites the lower half.
    gs().setColor(MGL_Color(64, 64, 64));
    gs().fillRect(0, 0, 9, 9);
    gs().setColor(MGL_Color(32, 32, 32));
    gs().fillRect(0, 5, 9, 9);
    uint32_t top = fx.render().getPixel(3, 0), low = fx.render().getPixel(3, 7);
    gs().brightenRectRows(0, 0, 9, 9, 128, 0);
    EXPECT_EQ(fx.render().getPixel(3, 0), top);
    EXPECT_NE(fx.render().getPixel(3, 7), low);
    // One message is logged for each row left alone. Rows 0 to 4 make five, so the first row
    // counts as equal to itself.
    EXPECT_EQ(diag.count("Found Equal\n"), 5);
}

TEST_F(BackEnd, LayerUnchangedAndScrolledStrips) {
    gs().createLayerDC();
    Surface& layer = *gs().getLayerDC();
    // Column x is painted with colour x, so any pixel read later tells which column it came from.
    for (int x = 0; x < 100; ++x) {
        layer.setColor(static_cast<uint32_t>(x));
        layer.fillRect(x, 0, x + 1, 50);
    }
    gs().beginLayer(1, 0, 0, 0, 0, 100, 50);
    EXPECT_FALSE(gs().isLayerUnchanged());
    EXPECT_EQ(gs().layerNeedsDraw(10, 10, 5, 5), 1);  // full redraw first
    gs().endLayer();
    // The same arguments as last time mean that the picture in the layer still holds, so nothing
    // needs drawing.
    gs().beginLayer(1, 0, 0, 0, 0, 100, 50);
    EXPECT_TRUE(gs().isLayerUnchanged());
    EXPECT_EQ(gs().layerNeedsDraw(10, 10, 5, 5), 0);
    gs().endLayer();
    gs().beginLayer(1, 3, 0, 0, 0, 100, 50);
    EXPECT_FALSE(gs().isLayerUnchanged());
    // The picture moved left by 3; only the 3-pixel strip at the right needs drawing.
    EXPECT_EQ(layer.getPixel(0, 10), 3u);
    EXPECT_EQ(layer.getPixel(96, 10), 99u);
    EXPECT_EQ(gs().layerNeedsDraw(0, 0, 97, 50), 1);
    EXPECT_EQ(gs().layerNeedsDraw(0, 0, 98, 50), 0);
    gs().endLayer();
    // With the layer ended, its scrolled picture is on the render surface, and that surface is the
    // current one again.
    EXPECT_EQ(fx.render().getPixel(0, 10), 3u);
    EXPECT_EQ(gs().getCurrentDC(), &fx.render());
}

TEST_F(BackEnd, PixelConversionsOnRGB565AreIdentity) {
    uint16_t v[3] = {0xF800, 0x07E0, 0x1234};
    // Both calls work in place on the same three values, and the checks cover the round trip.
    gs().pixelsToRGB565(v, 3);
    gs().pixelsFromRGB565(v, 3);
    EXPECT_EQ(v[0], 0xF800);
    EXPECT_EQ(v[1], 0x07E0);
    EXPECT_EQ(v[2], 0x1234);
}

TEST_F(BackEnd, ClipRectangleAndCursorSaveAtTheEdges) {
    gs().setClipRect(10, 10, 20, 20);
    // The intersection takes the larger left and top and the smaller right and bottom: (10, 10,
    // 20, 20) with (15, 0, 100, 18) leaves (15, 10, 20, 18).
    gs().intersectClipRect(15, 0, 100, 18);
    int l, t, r, b;
    gs().getClipRect(l, t, r, b);
    EXPECT_EQ(l, 15);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(b, 18);
    gs().setColor(MGL_Color(255, 255, 255));
    gs().fillRect(0, 0, 645, 505);
    // The left edge of the clip belongs to it and the right edge does not: column 15 is painted,
    // columns 14 and 20 are not.
    EXPECT_EQ(fx.render().getPixel(14, 12), 0u);
    EXPECT_EQ(fx.render().getPixel(15, 12), 0xFFFFu);
    EXPECT_EQ(fx.render().getPixel(20, 12), 0u);
    // Save and restore cut to the surface.
    std::vector<uint8_t> buf(fx.render().saveSize(-5, -5, 4, 4));
    // The corners are inclusive and the part left of and above the surface is cut away. Columns
    // and rows 0 to 4 remain, at two bytes a pixel.
    EXPECT_EQ(buf.size(), 5u * 5u * 2u);
    EXPECT_TRUE(fx.render().saveArea(-5, -5, 4, 4, buf.data(), buf.size()));
    // One column more needs 6 * 5 * 2 = 60 bytes. The buffer has 50, so the save is refused.
    EXPECT_FALSE(fx.render().saveArea(-5, -5, 5, 4, buf.data(), buf.size()));
}

}  // namespace

namespace {

TEST(GraphicsLog, TheThreeSystemsShareOneLog) {
    GraphicsFixture fx;
    HeadlessWindow control(152, 506), screens(646, 506);
    graphicsSystemFor(1)->attachWindow(152, 506, &control);
    graphicsSystemFor(2)->attachWindow(646, 506, &screens);
    // The log is a buffered stream, and without the flush the text read from disk could lack the
    // latest lines.
    std::fflush(graphicsLog());
    std::string log = fx.base().readText("gs.log");
    EXPECT_NE(log.find("Creating render DC (646 x 506, 16 bits)"), std::string::npos);
    EXPECT_NE(log.find("Creating render DC (152 x 506, 16 bits)"), std::string::npos);
    // The 152-wide window is attached before the second 646-wide one, so a 646 line at the very
    // front comes from the fixture's own window. It shows that the later systems added to the log
    // instead of starting it afresh.
    EXPECT_EQ(log.find("Creating render DC"), log.find("Creating render DC (646 x 506"));
    EXPECT_NE(log.find("WinSize = X[152] Y[506]"), std::string::npos);
    setGraphicsSystem(1);
    EXPECT_EQ(currentGraphicsSystem(), graphicsSystemFor(1));
    EXPECT_EQ(currentWindowType(), 1);
    // A number outside the three systems selects system 0. This also leaves the global choice as
    // other tests expect it.
    setGraphicsSystem(7);
    EXPECT_EQ(currentWindowType(), 0);
}

}  // namespace

namespace {

TEST(BackEndWindow, RenderLargerThanTheWindowShowsWhatFits) {
    GraphicsFixture fx;
    HeadlessWindow small(100, 80);
    MGL_GraphicsSystem& gs = *graphicsSystemFor(1);
    setGraphicsSystem(1);
    gs.openWindowedDC(&small);          // made at the window's first size
    gs.attachWindow(200, 150, &small);  // which then grows to the render size
    gs.setColor(MGL_Color(255, 255, 255));
    gs.fillRect(0, 0, 199, 149);
    gs.present();
    // The image is addressed with a row length of 200, the attached width. (99, 79) is the last
    // pixel of the first 100 x 80 and is shown; (110, 85) lies beyond it and stays black although
    // the render surface is white there.
    EXPECT_EQ(small.image()[79 * 200 + 99], 0xFFFF);
    EXPECT_EQ(small.image()[85 * 200 + 110], 0);
    EXPECT_EQ(gs.hnd_WM_PAINT(), 1);
    // The current system is global, so it has to be put back for the tests that follow.
    setGraphicsSystem(0);
}

}  // namespace
