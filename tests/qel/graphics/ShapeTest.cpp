// Picture shapes: loading, transparency, the run-length form, records and the PCX writer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/PalettePool.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

using Pixel = std::function<int(int x, int y)>;

// A palette whose 256 colours differ in RGB 5:6:5 too.
void rampPalette(PaletteEntry* p) {
    // The index bits are split over the high bits of the three colours, which survive the cut to
    // 5:6:5. Index 77 gives red 160, green 32 and blue 64. Index 0 is black, and no other index
    // is.
    for (int i = 0; i < 256; ++i) {
        p[i].red = static_cast<uint8_t>((i & 7) << 5);
        p[i].green = static_cast<uint8_t>(((i >> 3) & 7) << 5);
        p[i].blue = static_cast<uint8_t>(((i >> 6) & 3) << 6);
    }
}

// Gives true on success, where PcxImage::save itself returns 0. Values from the function are cut
// to one byte.
bool writePcx(const char* name, int w, int h, const Pixel& pixel) {
    PcxImage pcx;
    pcx.width = w, pcx.height = h;
    pcx.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pcx.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(pixel(x, y));
    rampPalette(pcx.palette);
    return pcx.save(name) == 0;
}

std::vector<uint8_t> bmpFile(int w, int h, int bits) {
    // Bitmap rows are padded to four bytes: 10 pixels of 8 bits take 12, and so do 4 pixels of 24
    // bits.
    int rowBytes = ((w * bits / 8) + 3) & ~3;
    int palette = bits == 8 ? 1024 : 0;
    std::vector<uint8_t> b(54 + palette + static_cast<size_t>(rowBytes) * h, 0);
    b[0] = 'B', b[1] = 'M';
    // Bytes 2, 10 and 14 take the file size, the start of the pixels and the size of the info
    // header. The pixels begin after 54 bytes of headers and, for 8 bits, 1024 of palette.
    storeLE32(static_cast<uint32_t>(b.size()), &b[2]);
    storeLE32(static_cast<uint32_t>(54 + palette), &b[10]);
    storeLE32(40, &b[14]);
    storeLE32(static_cast<uint32_t>(w), &b[18]);
    storeLE32(static_cast<uint32_t>(h), &b[22]);
    b[26] = 1, b[28] = static_cast<uint8_t>(bits);
    for (int i = 0; i < palette / 4; ++i) b[54 + 4 * i] = static_cast<uint8_t>(i);
    // The pattern also fills the padding and differs from row to row, so a test can tell which
    // file row ended up on top.
    for (size_t i = 54 + palette; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

class Shapes : public ::testing::Test {
protected:
    MGL_GraphicsSystem& gs() { return fx.gs(); }
    // A transparent shape with index 0 as its transparent colour.
    std::unique_ptr<MGL_Shape> transparent(int w, int h, const Pixel& pixel) {
        // The same file is written again by each call, so a shape must have what it needs once it
        // is loaded. Checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(writePcx("shape.pcx", w, h, pixel));
        auto s = std::make_unique<MGL_Shape>();
        EXPECT_EQ(s->loadTransparent("shape.pcx", MGL_Color(0u)), 1);
        return s;
    }
    FILE* scratchFile() { return std::tmpfile(); }
    GraphicsFixture fx;
};

// A picture with transparent holes, a transparent border and transparent top rows.
int holey(int x, int y) {
    // The pixels that are not holes lie in 1 to 250, so they cannot meet the transparent index 0.
    // At 1,2 the value is 1 + 13 = 14, and 3,4 is a hole because 7 % 7 == 0.
    if (y < 2 || x == 0 || (x + y) % 7 == 0) return 0;
    return 1 + (x * 3 + y * 5) % 250;
}

// The plain transparent draw is the reference. Both forms are drawn at the same screen places
// under the same clips and must leave identical bytes.
TEST_F(Shapes, RunLengthDrawsLikeTheTransparentPictureAtEveryEdge) {
    auto picture = transparent(37, 29, holey);
    auto packed = transparent(37, 29, holey);
    ASSERT_EQ(packed->encodeRunLength(), 0);
    ASSERT_TRUE(packed->isCompressed());
    EXPECT_TRUE(packed->hasHoles());
    EXPECT_EQ(packed->getHeight(), 27);  // the two transparent top rows are gone
    // The surface is 646 by 506 and the shape 37 wide, so the places cross each edge and several
    // corners. With the third clip, a shape at 300,250 is cut on all four sides at once.
    const int positions[][2] = {{-20, -15}, {300, -10}, {630, -20}, {-30, 250}, {300, 250},
                                {620, 240}, {-10, 490}, {300, 495}, {640, 500}, {100, 100}};
    const int clips[][4] = {{0, 0, 646, 506}, {5, 7, 600, 480}, {310, 260, 320, 270}};
    Surface& render = fx.render();
    for (auto& clip : clips)
        for (auto& p : positions) {
            // The clip has to be off while clearing, or pixels from the last round would stay
            // outside it.
            render.clipOff();
            render.setColor(0x1234);
            render.fillRect(0, 0, 646, 506);
            render.setClipRect(clip[0], clip[1], clip[2], clip[3]);
            picture->draw(p[0], p[1]);
            // A copy is needed because the second form is drawn onto the same surface.
            std::vector<uint8_t> expected(render.pixels(), render.pixels() + 646 * 506 * 2);
            render.clipOff();
            render.fillRect(0, 0, 646, 506);
            render.setClipRect(clip[0], clip[1], clip[2], clip[3]);
            packed->draw(p[0], p[1] + 2);  // two rows higher now
            EXPECT_EQ(0, std::memcmp(expected.data(), render.pixels(), expected.size()))
                << "at " << p[0] << "," << p[1] << " clip " << clip[0];
        }
    render.clipOff();
}

// The form takes heights up to 254 and widths up to 255. The limit applies to the height before
// the empty top rows are dropped: 255 is refused although 253 would be left.
TEST_F(Shapes, RunLengthLimitsAndEdgeShapes) {
    auto tall = transparent(10, 255, holey);
    tall->compress();
    EXPECT_FALSE(tall->isCompressed());
    auto wide = transparent(255, 254, holey);
    wide->compress();
    EXPECT_TRUE(wide->isCompressed());
    auto tooWide = transparent(256, 10, holey);
    EXPECT_EQ(tooWide->encodeRunLength(), -1);
    EXPECT_FALSE(tooWide->isCompressed());

    auto empty = transparent(10, 6, [](int, int) { return 0; });
    int l, t, r, b;
    // With no pixel found, the bounds come back as 9, -1, 0, 0 for a width of 10. Left is greater
    // than right, which callers must expect.
    empty->getBounds(l, t, r, b);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(b, 0);
    ASSERT_EQ(empty->encodeRunLength(), 0);
    // One row is kept even when the whole picture is transparent, so the height does not become 0.
    EXPECT_EQ(empty->getHeight(), 1);
    EXPECT_EQ(empty->getRowsInUse(), 1);
    EXPECT_EQ(empty->isTransparentAt(3, 0), 1);

    // Row 0 has pixels, so no top rows are dropped and y means the same before and after compress.
    auto ring = transparent(10, 10, [](int x, int y) { return (y == 4 || y == 5) ? 0 : (x >= 3 ? 9 : 0); });
    ring->compress();
    EXPECT_EQ(ring->isTransparentAt(2, 0), 1);  // left of the span
    EXPECT_EQ(ring->isTransparentAt(4, 0), 0);
    EXPECT_EQ(ring->isTransparentAt(4, 4), 1);  // a row without pixels
}

TEST_F(Shapes, ScaledDrawsCoverTheirRectangles) {
    // Counts changed pixels in the top left 20 by 20 corner, which is larger than the 9 by 9
    // rectangles drawn into it.
    auto count = [&](uint32_t background) {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) n += fx.render().getPixel(x, y) != background;
        return n;
    };
    auto clearRender = [&] {
        fx.render().setColor(0);
        fx.render().fillRect(0, 0, 646, 506);
    };
    ASSERT_TRUE(writePcx("solid.pcx", 4, 4, [](int, int) { return 7; }));
    MGL_Shape opaque;
    ASSERT_EQ(opaque.loadOpaque("solid.pcx"), 1);
    clearRender();
    opaque.drawScaled(0, 0, 9, 9);
    // An opaque draw includes the right and bottom edges, 10 * 10 pixels. The transparent draws
    // below leave them out and cover 9 * 9, in the plain and the run-length form alike.
    EXPECT_EQ(count(0), 100);
    auto see = transparent(4, 4, [](int, int) { return 7; });
    clearRender();
    see->drawScaled(0, 0, 9, 9);
    EXPECT_EQ(count(0), 81);
    see->compress();
    clearRender();
    see->drawScaled(0, 0, 9, 9);
    EXPECT_EQ(count(0), 81);
    // Larger than the control window's 152-pixel scratch: drawn whole.
    auto big = transparent(4, 4, [](int, int) { return 7; });
    clearRender();
    big->drawScaled(0, 0, 399, 299);
    // One pixel near the far corner is enough to show that the draw was not cut short.
    EXPECT_NE(fx.render().getPixel(390, 290), 0u);
}

TEST_F(Shapes, LoadingPathsAndRefusals) {
    DiagCapture diag;
    ASSERT_TRUE(writePcx("pic.PCX.bak", 3, 3, holey));
    MGL_Shape s;
    // ".PCX" in the middle of the name is enough to choose the PCX reader.
    EXPECT_EQ(s.load("pic.PCX.bak"), 1);
    ASSERT_TRUE(writePcx("pic.Pcx", 3, 3, holey));
    EXPECT_EQ(s.load("pic.Pcx"), 0);  // not ".pcx" or ".PCX": read as a bitmap
    EXPECT_TRUE(diag.contains("Failed to load bitmap! pic.Pcx\n"));

    std::vector<uint8_t> deep = bmpFile(4, 4, 24);
    fx.base().writeFile("deep.bmp", deep.data(), deep.size());
    EXPECT_EQ(s.load("deep.bmp"), 0);
    // A refused file leaves the shape empty. The 3 by 3 picture loaded at the start must not
    // survive.
    EXPECT_EQ(s.getWidth(), 0);
    EXPECT_TRUE(diag.contains("BAD BITMAP: > 8 bits per pixel.  File = deep.bmp\n"));

    std::vector<uint8_t> bmp = bmpFile(10, 10, 8);
    fx.base().writeFile("ten.bmp", bmp.data(), bmp.size());
    ASSERT_EQ(s.load("ten.bmp"), 1);
    EXPECT_EQ(s.getBitmap()->bytesPerLine, 12);
    // 56 bytes of fixed fields, 1024 of palette and ten padded rows of 12.
    EXPECT_EQ(s.getSerializedSize(), 56 + 1024 + 120);
    // Bottom-up rows: the file's last row is the top row.
    EXPECT_EQ((*s.getBitmap()->pixels)[0], bmp[54 + 1024 + 9 * 12]);
    // One missing pixel byte is enough for the file to be refused.
    bmp.resize(bmp.size() - 1);
    fx.base().writeFile("short.bmp", bmp.data(), bmp.size());
    EXPECT_EQ(s.load("short.bmp"), 0);

    // The file is a proper PCX whose name kept it from being read as one. Saved as bad.pcx it
    // reaches the PCX reader, with xmin 5 at byte 4 and xmax 0 at byte 8.
    std::vector<unsigned char> pcx = fx.base().readFile("pic.Pcx");
    pcx[8] = 0, pcx[9] = 0, pcx[4] = 5;  // xmax < xmin
    fx.base().writeFile("bad.pcx", pcx.data(), pcx.size());
    EXPECT_EQ(s.load("bad.pcx"), 0);
}

// Checks the exact bytes of one row with a long run and a value that looks like a run mark.
TEST_F(Shapes, PcxRunsAsWritten) {
    PcxImage pcx;
    pcx.width = 101, pcx.height = 1;
    pcx.pixels.assign(101, 0x21);
    pcx.pixels[100] = 0xC5;
    ASSERT_EQ(pcx.save("runs.pcx"), 0);
    std::vector<unsigned char> f = fx.base().readFile("runs.pcx");
    ASSERT_EQ(f.size(), 128u + 7u + 769u);
    // The header stores the last column, 101 - 1, and byte 66 the row length, which stays odd.
    EXPECT_EQ(f[8], 100);
    EXPECT_EQ(f[66], 101);
    // A run byte is 0xC0 plus the length, at most 63. The hundred equal pixels become 63, 36 and
    // one plain byte. 0xC5 has both top bits set, so it needs a run of one to be told from a run
    // byte.
    const unsigned char body[] = {0xFF, 0x21, 0xE4, 0x21, 0x21, 0xC1, 0xC5};
    EXPECT_EQ(0, std::memcmp(&f[128], body, sizeof body));
    EXPECT_EQ(f[128 + 7], 12);
    PcxImage back;
    ASSERT_EQ(back.load("runs.pcx"), 0);
    EXPECT_EQ(back.pixels, pcx.pixels);
}

// The run-length form is compared by words, rows and hole flag. In the plain form pixels are
// compared by value but palettes by address, which works because equal palettes share one entry in
// the pool.
bool sameShape(MGL_Shape& a, MGL_Shape& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() ||
        a.isCompressed() != b.isCompressed() || a.isOpaque() != b.isOpaque() ||
        a.getTransparentIndex() != b.getTransparentIndex())
        return false;
    if (a.isCompressed()) {
        if (a.getWords() != b.getWords() || a.getRowsInUse() != b.getRowsInUse() ||
            a.hasHoles() != b.hasHoles())
            return false;
        for (size_t i = 0; i < a.getRowTable().size(); ++i)
            if (a.getRowTable()[i].first != b.getRowTable()[i].first ||
                a.getRowTable()[i].count != b.getRowTable()[i].count)
                return false;
        return true;
    }
    return *a.getBitmap()->pixels == *b.getBitmap()->pixels && a.getPalette() == b.getPalette();
}

TEST_F(Shapes, RecordsRoundTripInBothForms) {
    auto withPalette = transparent(13, 9, holey);
    auto runLength = transparent(13, 9, holey);
    runLength->compress();
    // Without a palette: a plain picture body written by hand.
    std::vector<uint8_t> plain;
    auto put = [&](int v) {
        unsigned char b[4];
        storeLE32(static_cast<uint32_t>(v), b);
        plain.insert(plain.end(), b, b + 4);
    };
    put(10), put(0), put(1), put(5);                         // version, picture body, opaque, index 5
    put(4), put(2), put(8), put(4), put(0), put(0), put(0);  // header
    put(0), put(0), put(1);                                  // no format, no palette, pixels
    // Two rows of 4 bytes, as the header above says.
    for (int i = 0; i < 8; ++i) plain.push_back(static_cast<uint8_t>(i));
    FILE* f = scratchFile();
    std::fwrite(plain.data(), 1, plain.size(), f);
    std::rewind(f);
    MGL_Shape noPalette;
    ASSERT_TRUE(noPalette.readRaw(f));
    std::fclose(f);
    EXPECT_EQ(noPalette.getPalette(), nullptr);
    EXPECT_EQ(noPalette.getTransparentColor().getValue(), 5u);  // no palette: the index itself

    // The three shapes cover the plain form with a palette, the run-length form and the plain form
    // without a palette.
    for (MGL_Shape* s : {withPalette.get(), runLength.get(), &noPalette}) {
        FILE* raw = scratchFile();
        ASSERT_TRUE(s->writeRaw(raw));
        std::rewind(raw);
        MGL_Shape back;
        ASSERT_TRUE(back.readRaw(raw));
        std::fclose(raw);
        EXPECT_TRUE(sameShape(*s, back));

        DiagCapture diag;
        // The buffer is made exactly as large as getSerializedSize says, and the cursor must end
        // there, so that size has to match what serializeC writes.
        CompressedFile image(s->getSerializedSize());
        ASSERT_TRUE(s->serializeC(image));
        EXPECT_EQ(image.getCursor(), s->getSerializedSize());
        // Reading starts at the cursor, which writing left at the end.
        image.setCursor(0);
        MGL_Shape backC;
        ASSERT_TRUE(backC.deserializeC(image));
        EXPECT_TRUE(sameShape(*s, backC));
        EXPECT_TRUE(diag.contains("\tMGL_Shape::deserializeC()\n"));
    }
    // A run-length record read into a new shape: its holes are the words of value 0.
    FILE* raw = scratchFile();
    runLength->writeRaw(raw);
    std::rewind(raw);
    MGL_Shape fresh;
    fresh.readRaw(raw);
    std::fclose(raw);
    EXPECT_EQ(fresh.getTransparentColor().getValue(), 0u);
}

TEST_F(Shapes, OldRecordsAndRefusedRecords) {
    // Writes the ints and then the tail, and returns the file at its start. The caller closes it.
    auto record = [&](const std::vector<int>& ints, const std::vector<uint8_t>& tail = {}) {
        FILE* f = scratchFile();
        for (int v : ints) {
            unsigned char b[4];
            storeLE32(static_cast<uint32_t>(v), b);
            std::fwrite(b, 1, 4, f);
        }
        std::fwrite(tail.data(), 1, tail.size(), f);
        std::rewind(f);
        return f;
    };
    DiagCapture diag;
    // The same shape is used for all records, so a refusal has to clear what an earlier record
    // left in it.
    MGL_Shape s;
    // First int 1: an old record, opaque, a plain picture body follows.
    FILE* f = record({1, 3, 2, 1, 8, 2, 0, 0, 0, 0, 0, 1}, {9, 9, 9, 9});
    ASSERT_TRUE(s.readRaw(f));
    std::fclose(f);
    EXPECT_EQ(s.isOpaque(), 1);
    EXPECT_FALSE(s.isCompressed());
    EXPECT_EQ(s.getWidth(), 2);

    const int marker = static_cast<int>(MGL_Shape::RECORD_MARKER);
    // Run-length cases hold width 4, height 1, three zeros, rows in use, n, then first and count
    // of the row. First 2 with count 3 ends at 5, past width 4. An n of 5 does not match a count
    // of 3. A first of -1 is allowed, -2 is not. The picture of 1000 by 600 reaches 600000 with
    // its pixels alone, so the rest of the image puts it above.
    struct Case {
        const char* what;
        std::vector<int> ints;
    } refused[] = {
        {"compressed length above 400000", {10, 0, 0, marker, 400001}},
        {"run length above 400000", {10, 1, marker, 400001}},
        {"image above 600000", {10, 0, 0, 0, 1000, 600, 8, 1000, 0, 0, 0, 0, 0, 1}},
        {"span past the width", {10, 1, 4, 1, 0, 0, 0, 1, 3, 2, 3, 0}},
        {"first below -1", {10, 1, 4, 1, 0, 0, 0, 1, 0, -2, 0, 0}},
        {"counts differ from n", {10, 1, 4, 1, 0, 0, 0, 1, 5, 0, 3, 0}},
        {"rows in use above height", {10, 1, 4, 1, 0, 0, 0, 2, 0, -1, 0, 0}},
        {"cut short", {10, 0, 0, 0, 4}},
    };
    for (const Case& c : refused) {
        diag.clear();
        // Sixteen zero bytes follow, so a record does not simply end at the field being tested. In
        // the last case they fill four more header ints and the header is still too short.
        FILE* r = record(c.ints, std::vector<uint8_t>(16, 0));
        EXPECT_FALSE(s.readRaw(r)) << c.what;
        std::fclose(r);
        EXPECT_EQ(s.getWidth(), 0) << c.what;
        EXPECT_FALSE(s.isCompressed()) << c.what;
        EXPECT_TRUE(diag.contains("Shape record refused - ")) << c.what;
        s.draw(0, 0);  // an empty shape draws nothing
    }
    // An LZO stream that would unpack above 600000 bytes.
    std::vector<uint8_t> big(700000, 1), packed(big.size() + big.size() / 16 + 67);
    unsigned long len = 0;
    ASSERT_TRUE(lzoCompress(big.data(), big.size(), packed.data(), &len));
    // Equal bytes pack to far less than 400000, so the length check passes and the refusal has to
    // come from the unpacked size.
    packed.resize(len);
    FILE* r = record({10, 0, 0, marker, static_cast<int>(len)}, packed);
    EXPECT_FALSE(s.readRaw(r));
    std::fclose(r);
}

TEST_F(Shapes, CopiesSharePixelsAndTakePalettes) {
    auto s = transparent(6, 6, holey);
    {
        MGL_Shape copy(*s);
        // A copy shares the pixel buffer and not just its contents. The new palette must therefore
        // stay with the copy, and s must still work after the copy is gone.
        EXPECT_EQ(copy.getBitmap()->pixels, s->getBitmap()->pixels);
        EXPECT_EQ(copy.getTransparentColor().getValue(), 0u);
        PaletteEntry red[256] = {};
        red[0].red = 255;
        copy.setPalette(red);
        // The transparent colour follows the palette: index 0 is now full red, which is 0xF800 in
        // 5:6:5.
        EXPECT_EQ(copy.getTransparentColor().getValue(), 0xF800u);
        EXPECT_NE(s->getPalette(), copy.getPalette());
    }
    std::unique_ptr<MGL_Shape> own(s->clone());
    // clone makes its own pixels, so the crop below cannot reach those of s.
    EXPECT_NE(own->getBitmap()->pixels, s->getBitmap()->pixels);
    // The edges are inclusive and are first cut to the 6 by 6 picture: columns 0 to 3 and rows 2
    // to 5, which leaves 4 by 4.
    own->crop(-3, 2, 3, 100);
    EXPECT_EQ(own->getWidth(), 4);
    EXPECT_EQ(own->getHeight(), 4);
    EXPECT_EQ((*own->getBitmap()->pixels)[0], static_cast<uint8_t>(holey(0, 2)));
    // An equal palette gives back the address already in the pool. sameShape depends on this.
    EXPECT_EQ(palettePool().findOrAdd(s->getPalette()), s->getPalette());
}

// Saving an empty shape only reports the name. A real picture must come back from its file with
// the same pixels.
TEST_F(Shapes, SavePcxWithoutPictureSaysSo) {
    DiagCapture diag;
    MGL_Shape s;
    s.savePCX("x.pcx");
    EXPECT_TRUE(diag.contains("savePCX - no bitmap!!!! filename=x.pcx\n"));
    auto t = transparent(5, 4, holey);
    t->savePCX("again.pcx");
    MGL_Shape back;
    ASSERT_EQ(back.load("again.pcx"), 1);
    EXPECT_EQ(*back.getBitmap()->pixels, *t->getBitmap()->pixels);
}

}  // namespace
