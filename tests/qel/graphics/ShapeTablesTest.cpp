// Shape tables in both file forms, picture tables and the table manager.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/Surface.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "qel/graphics/tables/QEL_ShapeTable.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The offset is not checked, so callers assert the size of the bytes first. The cast keeps the
// sign of the stored 32 bits.
int intAt(const Bytes& b, size_t offset) {
    return static_cast<int>(loadLE32(&b[offset]));
}

// Appends in little-endian order whatever the host is, so a file can be built in a test as a plain
// list of ints.
void putInt(Bytes& b, int v) {
    unsigned char x[4];
    storeLE32(static_cast<uint32_t>(v), x);
    b.insert(b.end(), x, x + 4);
}

// Members are built in order and destroyed in reverse, so the graphics system in fx is there
// before diag begins and outlasts it.
class Tables : public ::testing::Test {
protected:
    // A small transparent picture whose pixels depend on seed.
    MGL_Shape* picture(int seed, int w = 6, int h = 5) {
        // The seed moves the holes and sets the colour. With seed 1, i = 2 gives 15 % 5 == 0 and
        // index 0, while i = 0 gives 1 and index 2, so two seeds do not compare equal by accident.
        std::vector<uint8_t> px(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint8_t>((i * 7 + seed) % 5 == 0 ? 0 : 1 + seed);
        return assets::makePicture(w, h, px, false);
    }
    // The raw record of a picture (what a table stores after the kind).
    Bytes recordOf(QEL_Shape* shape) {
        // Goes through writeRaw itself, so hand-built tables hold the record as the shape code
        // writes it.
        FILE* f = std::tmpfile();
        EXPECT_TRUE(shape->writeRaw(f));
        Bytes b = streamBytes(f);
        std::fclose(f);
        return b;
    }
    // Both sides go through toMGLShape, so a map shape can be compared with a plain one by the
    // picture inside it. The pixel vectors are compared by value, and a null shape or bitmap on
    // either side gives false instead of a crash.
    static bool samePixels(QEL_Shape* a, QEL_Shape* b) {
        auto* x = toMGLShape(a);
        auto* y = toMGLShape(b);
        return x && y && x->getWidth() == y->getWidth() && x->getHeight() == y->getHeight() &&
               x->getBitmap() && y->getBitmap() && *x->getBitmap()->pixels == *y->getBitmap()->pixels;
    }
    GraphicsFixture fx;
    DiagCapture diag;
};

// Saves a plain shape, a gap and a map shape, then reads them back. The file starts with the count
// at byte 0, followed by the kind of the first entry at byte 4.
TEST_F(Tables, RawFileKeepsKindsOneEmptyAndMapShape) {
    MGL_ShapeTable t(0);
    MGL_Shape* plain = picture(1);
    auto* map = new QEL_MapShape(picture(2));
    map->mapValue[4] = 9;
    t.setShape(0, plain);
    t.setShape(2, map);
    t.saveTable("t.stb");
    Bytes first = fx.base().readFile("t.stb");
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(intAt(first, 0), 3);
    EXPECT_EQ(intAt(first, 4), 1);
    EXPECT_TRUE(
        diag.contains("Saving shape table t.stb\n  number of shapes = 3\nWriting shape at position 0\n"));
    EXPECT_TRUE(diag.contains("No shape at position 1\nWriting shape at position 2\n"));

    // Naming the file does not read it. isLoaded stays 0 until getCount asks for the contents,
    // which is why the order of the next three checks matters.
    MGL_ShapeTable back("t.stb");
    EXPECT_EQ(back.isLoaded(), 0);
    ASSERT_EQ(back.getCount(), 3);
    EXPECT_EQ(back.isLoaded(), 1);
    // The cast must fail here and succeed for position 2, which shows that the kind is restored
    // and not just the pixels.
    EXPECT_EQ(dynamic_cast<QEL_MapShape*>(back.getShape(0)), nullptr);
    EXPECT_TRUE(samePixels(back.getShape(0), plain));
    EXPECT_EQ(back.getShape(1), nullptr);
    auto* backMap = dynamic_cast<QEL_MapShape*>(back.getShape(2));
    ASSERT_NE(backMap, nullptr);
    EXPECT_EQ(backMap->mapValue[4], 9);
    EXPECT_TRUE(samePixels(backMap, map));
    // Saving what was loaded must give the same bytes, so nothing is lost or reordered on the way
    // through memory.
    back.saveTable("u.stb");
    EXPECT_EQ(fx.base().readFile("u.stb"), first);
}

TEST_F(Tables, CompressedFormAndTheMixedCaseExtension) {
    std::string path = fx.base().pathOf("pics.Stb");
    {
        MGL_ShapeTable t(0);
        t.setShape(0, picture(3));
        t.setShape(1, new QEL_MapShape(picture(4)));
        // An empty table reports 4 + 80240, as SetShapeGrowsAndTrimsAndFirstFreeIndex checks. The
        // two entries here add 4 bytes each, the 8, and the serialized sizes of their shapes.
        EXPECT_EQ(t.getMaxSize(),
                  4 + 8 + 80240 + t.getShape(0)->getSerializedSize() + t.getShape(1)->getSerializedSize());
        t.saveTableCompressed(path.c_str());
    }
    EXPECT_TRUE(diag.contains("saveTableCompressed - maxSize = "));
    EXPECT_TRUE(diag.contains("shp->serializeC() - i = 1\n"));
    // The .Stb ending leads to deserializeC, as the diagnostic below proves, where the .stb files
    // of the other tests are read in the raw form.
    MGL_ShapeTable back(path.c_str());
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_TRUE(diag.contains("MGL_ShapeTable::deserializeC()\nn_shapes = 2\n"));
    EXPECT_NE(dynamic_cast<QEL_MapShape*>(back.getShape(1)), nullptr);
    EXPECT_EQ(back.getShapeWidth(0), 6);
    // A position past the end has size 0 and is not an error.
    EXPECT_EQ(back.getShapeHeight(7), 0);
}

// The count follows the last filled position. Setting 5 in an empty table makes it 6 with five
// nulls before it, and clearing 5 again trims the whole tail back to 0, since nothing else was
// set.
TEST_F(Tables, SetShapeGrowsAndTrimsAndFirstFreeIndex) {
    MGL_ShapeTable t(0);
    EXPECT_EQ(t.getMaxSize(), 80244);
    MGL_Shape* s = picture(1);
    t.setShape(5, s);
    EXPECT_EQ(t.getCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.getShape(i), nullptr);
    EXPECT_EQ(t.getShape(5), s);
    EXPECT_EQ(t.firstFreeIndex(), 0);
    t.setShape(5, nullptr);  // not deleted: the caller still holds it
    EXPECT_EQ(t.getCount(), 0);
    delete s;
    MGL_Shape* ignored = picture(2);
    // A negative position changes nothing and the table does not take the shape, so the test has
    // to delete it.
    t.setShape(-1, ignored);
    EXPECT_EQ(t.getCount(), 0);
    delete ignored;

    MGL_ShapeTable full(0);
    for (int i = 0; i < 3; ++i) full.setShape(i, picture(i));
    // With no gap the answer is the position just past the last shape.
    EXPECT_EQ(full.firstFreeIndex(), 3);
    full.convertToMapShapes();
    EXPECT_NE(dynamic_cast<QEL_MapShape*>(full.getShape(1)), nullptr);
}

// A failed load is not remembered. getCount and getShape each try again and report, which makes
// two messages, while isLoaded only looks.
TEST_F(Tables, NameWithoutDotStaysUnloadedAndRetries) {
    MGL_ShapeTable t("nodot");
    EXPECT_EQ(t.getCount(), 0);
    EXPECT_EQ(t.getShape(0), nullptr);
    EXPECT_EQ(t.isLoaded(), 0);
    EXPECT_EQ(diag.count("***** MGL_ShapeTable - loadTable(nodot)\n"), 2);
}

// One bad entry empties the whole table. Even where the first entry is intact, no shape from it
// may remain.
TEST_F(Tables, DamagedRawTablesAreRefusedWhole) {
    MGL_Shape* good = picture(1);
    Bytes record = recordOf(good);
    delete good;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes huge, cut, badRecord, shortKind;
    // Claims a million entries in a file of eight bytes, so the count has to be checked against
    // the file size before it is used.
    putInt(huge, 1000000);
    putInt(huge, 0);
    // Two entries are promised. The first is whole, the second has its kind but no record behind
    // it.
    putInt(cut, 2), putInt(cut, 1), cut.insert(cut.end(), record.begin(), record.end()), putInt(cut, 1);
    // A single entry whose record stops after 20 bytes.
    putInt(badRecord, 1), putInt(badRecord, 1),
        badRecord.insert(badRecord.end(), record.begin(), record.begin() + 20);
    // The first of two entries is whole. The two bytes added below are half of the next four-byte
    // kind, so the file ends before a record is even begun.
    putInt(shortKind, 2), putInt(shortKind, 1),
        shortKind.insert(shortKind.end(), record.begin(), record.end());
    shortKind.push_back(1), shortKind.push_back(0);
    for (const Case& c : {Case{"count larger than the file", huge}, Case{"shape record refused", cut},
                          Case{"shape record refused", badRecord}, Case{"entry cut short", shortKind}}) {
        SCOPED_TRACE(c.what);
        diag.clear();
        ASSERT_TRUE(fx.base().writeFile("bad.stb", c.bytes.data(), c.bytes.size()));
        MGL_ShapeTable t("bad.stb");
        // This call triggers the load, so it has to come before the diagnostic is checked.
        EXPECT_EQ(t.getCount(), 0);
        EXPECT_EQ(t.isLoaded(), 0);
        EXPECT_TRUE(diag.contains(std::string("Shape table refused - ") + c.what + " (bad.stb)\n"))
            << diag.out();
    }
}

// ---- Picture tables ----

class PicTables : public Tables {
protected:
    // The read counter belongs to the class, not to one table, so reads from an earlier test would
    // otherwise be counted here.
    PicTables() { QEL_PicTable::resetPictureReads(); }
    // Header 1, 2; records {48, values}, {0, values}; a kind-1 picture at 48.
    void writeSmallFile(const char* name, Bytes* pictureBytes = nullptr) {
        MGL_Shape* s = picture(5);
        Bytes rec = recordOf(s);
        delete s;
        Bytes b;
        // The header takes 8 bytes and each index record 20, so 8 + 2 * 20 = 48 is where the
        // picture's kind goes. Entry 0 points there, and the offset 0 of entry 1 marks it as
        // empty.
        for (int v : {1, 2, 48, 11, 12, 13, 14, 0, 21, 22, 23, 24, 1}) putInt(b, v);
        b.insert(b.end(), rec.begin(), rec.end());
        if (pictureBytes) *pictureBytes = rec;
        // An ASSERT in a helper leaves only the helper, so a test goes on after a failure here.
        ASSERT_TRUE(fx.base().writeFile(name, b.data(), b.size()));
    }
    // Tables in a test body are given its address. As a fixture member it outlives them, and it is
    // destroyed before the base fixture's fx.
    FileCache cache{10};
};

TEST_F(PicTables, PicturesAreReadOnFirstUseOnly) {
    writeSmallFile("small.ptb");
    QEL_PicTable t(&cache, "small.ptb");
    ASSERT_EQ(t.getCount(), 2);
    // Entry 0 has an offset but its picture is not in memory yet, and it is reported as free
    // without a read.
    EXPECT_EQ(t.firstFreeIndex(), 0);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 0);
    QEL_Shape* s = t.getShape(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getWidth(), 6);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 1);
    // The same pointer comes back from memory. The empty entry and the two positions out of range
    // do not touch the file either, so the counter still stands at 1 below.
    EXPECT_EQ(t.getShape(0), s);
    EXPECT_EQ(t.getShape(1), nullptr);
    EXPECT_EQ(t.getShape(2), nullptr);
    EXPECT_EQ(t.getShape(-1), nullptr);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 1);
    EXPECT_EQ(t.entryAt(0)->values[3], 14);
    EXPECT_EQ(t.entryAt(1)->values[0], 21);
    EXPECT_EQ(t.getMaxSize(), 0);
}

// Emptying an entry must also drop its file offset. If it were kept, the next getShape(3) would
// bring the old picture back from the file.
TEST_F(PicTables, EmptiedEntryTouchesNoFile) {
    QEL_PicTable built(&cache, 4);
    for (int i = 0; i < 4; ++i) built.setShape(i, picture(i));
    ASSERT_EQ(built.save("four.ptb"), 1);
    QEL_PicTable t(&cache, "four.ptb");
    t.setShape(3, nullptr);
    EXPECT_EQ(t.getShape(3), nullptr);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 0);
    EXPECT_NE(t.getShape(2), nullptr);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 1);
}

// With three entries the index ends at 8 + 3 * 20 = 68. The offset of entry i sits at 8 + 20 * i,
// so 8, 28 and 48 are the ones read below.
TEST_F(PicTables, WritingGivesTheIndexThenThePicturesInOrder) {
    QEL_PicTable t(&cache, 3);
    MGL_Shape* a = picture(1);
    t.setShape(0, a);
    t.setShape(2, new QEL_MapShape(picture(2)));
    Bytes recA = recordOf(a);
    ASSERT_EQ(t.save("three.ptb"), 1);
    Bytes b = fx.base().readFile("three.ptb");
    ASSERT_GT(b.size(), 68u);
    EXPECT_EQ(intAt(b, 0), 1);
    EXPECT_EQ(intAt(b, 4), 3);
    EXPECT_EQ(intAt(b, 8), 68);
    EXPECT_EQ(intAt(b, 28), 0);
    // The second picture follows directly on the first, which took 4 bytes of kind plus its
    // record. The empty entry between them takes no room.
    EXPECT_EQ(intAt(b, 48), 68 + 4 + static_cast<int>(recA.size()));
    EXPECT_EQ(intAt(b, 68), 1);
    // Follows the offset to the kind stored there, which is 2 for a map shape and 1 for a plain
    // one.
    EXPECT_EQ(intAt(b, intAt(b, 48)), 2);

    QEL_PicTable back(&cache, "three.ptb");
    EXPECT_TRUE(samePixels(back.getShape(0), a));
    EXPECT_NE(dynamic_cast<QEL_MapShape*>(back.getShape(2)), nullptr);
    EXPECT_EQ(back.getShape(1), nullptr);
}

// Pictures not read yet exist only in the file being replaced, so save has to fetch them before
// that file is lost.
TEST_F(PicTables, RewritingOverItsOwnFileKeepsEveryPicture) {
    QEL_PicTable built(&cache, 3);
    // The widths 5, 6 and 7 tell the pictures apart when they are read again at the end.
    for (int i = 0; i < 3; ++i) built.setShape(i, picture(i + 1, 5 + i, 4));
    ASSERT_EQ(built.save("same.ptb"), 1);
    Bytes before = fx.base().readFile("same.ptb");
    {
        QEL_PicTable t(&cache, "same.ptb");
        ASSERT_NE(t.getShape(1), nullptr);  // the others are still in the file only
        ASSERT_EQ(t.save("same.ptb"), 1);
    }
    EXPECT_EQ(fx.base().readFile("same.ptb"), before);
    QEL_PicTable again(&cache, "same.ptb");
    // A missing picture gives -1, so the check fails with a message instead of using a null
    // pointer.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.getShape(i) ? again.getShape(i)->getWidth() : -1, 5 + i);
}

// Damage to the index refuses the table, while damage to one picture costs only that entry.
TEST_F(PicTables, DamagedIndexRefusesTheTableAndShortPictureLeavesItsEntryEmpty) {
    Bytes pic;
    writeSmallFile("small.ptb", &pic);
    Bytes good = fx.base().readFile("small.ptb");
    struct Case {
        const char* what;
        int offset, value;  // one int changed
        const char* diagnostic;
    };
    // Byte 4 is the count, 8 the offset of entry 0 and 28 that of entry 1. The value 20 points
    // into the 48-byte index, and size - 3 leaves three bytes, too few for a kind.
    const Case cases[] = {
        {"count past the file", 4, 1000, "count larger than the file"},
        {"offset inside the index", 8, 20, "picture offset outside the file"},
        {"offset past the end", 28, static_cast<int>(good.size()) - 3, "picture offset outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        storeLE32(static_cast<uint32_t>(c.value), &b[static_cast<size_t>(c.offset)]);
        ASSERT_TRUE(fx.base().writeFile("bad.ptb", b.data(), b.size()));
        diag.clear();
        // The same name is written again in each round, so cached files are closed to make the
        // table open the new bytes.
        cache.closeAll();
        QEL_PicTable t(&cache, "bad.ptb");
        EXPECT_FALSE(t.hasIndex());
        EXPECT_EQ(t.getCount(), 0);
        // A refused table answers -1, unlike an empty but usable one, so a caller cannot take 0
        // for a free position.
        EXPECT_EQ(t.firstFreeIndex(), -1);
        EXPECT_TRUE(diag.contains(std::string("Picture table bad.ptb refused - ") + c.diagnostic + "\n"));
    }
    // The header promises two records, which need 48 bytes. Only 20 are there.
    Bytes cutIndex(good.begin(), good.begin() + 20);
    ASSERT_TRUE(fx.base().writeFile("cut.ptb", cutIndex.data(), cutIndex.size()));
    EXPECT_FALSE(QEL_PicTable(&cache, "cut.ptb").hasIndex());

    // Only the end of the picture is missing, so the index still passes and both entries count.
    Bytes shortPicture(good.begin(), good.end() - 10);
    ASSERT_TRUE(fx.base().writeFile("short.ptb", shortPicture.data(), shortPicture.size()));
    QEL_PicTable t(&cache, "short.ptb");
    ASSERT_EQ(t.getCount(), 2);
    EXPECT_EQ(t.getShape(0), nullptr);
    // The failed read empties the entry. The second request does not try the file again, and the
    // counter stays at 1.
    EXPECT_EQ(t.getShape(0), nullptr);
    EXPECT_EQ(QEL_PicTable::pictureReads(), 1);

    diag.clear();
    QEL_PicTable missing(&cache, "none.ptb");
    EXPECT_EQ(missing.getCount(), 0);
    EXPECT_EQ(diag.out(), "QEL_PicTable constructor failed to open none.ptb\n");
}

TEST_F(PicTables, TakingOverAShapeTableAndMapData) {
    auto* shapes = new MGL_ShapeTable(0);
    shapes->setShape(0, picture(1));
    shapes->setShape(1, picture(2));
    QEL_PicTable t(&cache, shapes);
    // The shape table has given up its pictures, which is what makes deleting it on the next line
    // harmless to t.
    EXPECT_EQ(shapes->ownsShapes(), 0);
    delete shapes;  // the pictures now belong to t
    ASSERT_EQ(t.getCount(), 2);
    // Both entries are filled, so asking for a free one appends an empty entry and the count goes
    // from 2 to 3.
    EXPECT_EQ(t.firstFreeIndex(), 2);
    EXPECT_EQ(t.getCount(), 3);

    QEL_PicTable other(&cache, 2);
    auto* data = new QEL_MapShape(picture(3));
    data->mapValue[7] = 5;
    data->mapKind = 3;
    other.setShape(0, data);
    other.setShape(1, picture(4));
    // The target's plain picture becomes a map shape that carries the source's data. The source is
    // changed too: its plain entry 1 is a map shape afterwards.
    t.copyMapData(&other);
    auto* m = dynamic_cast<QEL_MapShape*>(t.getShape(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mapValue[7], 5);
    EXPECT_EQ(m->mapKind, 3);
    EXPECT_NE(dynamic_cast<QEL_MapShape*>(other.getShape(1)), nullptr);
}

// A table without a name and one past the end of the set both give null. A named one is opened
// when first asked for, and the same object is returned after that.
TEST_F(PicTables, PictureTableSetOpensOnDemand) {
    writeSmallFile("small.ptb");
    PicTableSet set(3, &cache);
    EXPECT_EQ(set.getTable(0), nullptr);
    set.setName(1, "small.ptb");
    ASSERT_NE(set.getShape(1, 0), nullptr);
    EXPECT_EQ(set.getTable(1), set.getTable(1));
    EXPECT_EQ(set.getShape(5, 0), nullptr);
}

// ---- The manager ----

struct CountingCallback : QEL_Callback {
    int calls = 0;
    void callback(int) override { ++calls; }
};

// Steps share one manager, so each depends on the state left by the one before. tableAt is used
// for looking because it does not load, where getShape does.
TEST_F(PicTables, ManagerLoadsOnFirstUseAndUnloadsAtUpdate) {
    writeSmallFile("Pshapes/Wrld/small.ptb");
    MGL_ShapeTabManager m(4, &cache);
    CountingCallback cb;
    m.setLoadCallback(&cb);
    // Backslashes and different letter case must still find the file written above.
    m.setTableFile(0, "Pshapes\\wrld\\SMALL.ptb");
    m.setTableFile(1, "Pshapes\\Wrld\\gone.ptb");
    m.setTableFile(9, "ignored");
    EXPECT_EQ(m.getCount(), 4);
    EXPECT_EQ(m.tableAt(0), nullptr);
    ASSERT_NE(m.getShape(0, 0), nullptr);
    EXPECT_EQ(cb.calls, 1);
    // -1 means the table was there already, and the callback does not run again. A slot that
    // cannot be loaded gives 0.
    EXPECT_EQ(m.loadSlot(0), -1);
    EXPECT_EQ(cb.calls, 1);

    diag.clear();
    // Asking for a shape from a missing file stays silent. Only the explicit loadSlot below
    // reports it.
    EXPECT_EQ(m.getShape(1, 0), nullptr);
    EXPECT_EQ(diag.out(), "");
    EXPECT_EQ(m.loadSlot(1), 0);
    EXPECT_EQ(diag.out(), "Not Found: Pshapes\\Wrld\\gone.ptb\n");
    // The answer is remembered: a file made later is not seen.
    writeSmallFile("Pshapes/Wrld/gone.ptb");
    EXPECT_EQ(m.getTable(1), nullptr);
    EXPECT_EQ(m.loadSlot(2), 0);
    EXPECT_EQ(m.loadSlot(-1), 0);

    // Only asks for the unloading. The table stays usable until update, so pointers to it hold
    // until then.
    m.unloadTable(0);
    EXPECT_NE(m.tableAt(0), nullptr);
    m.update();
    EXPECT_EQ(m.tableAt(0), nullptr);
    // Loading and compressing are requests as well, and one update carries out both.
    m.setPreload(0, 1);
    m.setCompress(0, 1);
    m.update();
    ASSERT_NE(m.tableAt(0), nullptr);
    EXPECT_EQ(m.getShape(0, 0)->isCompressed(), 1);
    EXPECT_EQ(m.compressTable(3), 0);
    m.setKeep(0, 1);
    m.unloadUnmarked();
    m.update();
    EXPECT_NE(m.tableAt(0), nullptr);
}

// A map shape gives the picture it holds, which may be null. No copy is made, so the results are
// compared by address.
TEST_F(Tables, ToMGLShape) {
    MGL_Shape* plain = picture(1);
    QEL_MapShape map(picture(2));
    QEL_MapShape empty(nullptr);
    EXPECT_EQ(toMGLShape(plain), plain);
    EXPECT_EQ(toMGLShape(&map), map.getShape());
    EXPECT_EQ(toMGLShape(&empty), nullptr);
    EXPECT_EQ(toMGLShape(nullptr), nullptr);
    delete plain;
}

}  // namespace

namespace {

// A transparent picture draws through its span form exactly as the keyed two-step copy would,
// whole and cut at every edge of the clip.
TEST_F(Tables, SpanDrawMatchesTheKeyedCopy) {
    std::unique_ptr<MGL_Shape> fig(assets::figureFrame(300, 3, 5));
    Surface& render = fx.render();
    Surface* scratch = fx.gs().getScratchDC();
    auto expected = Surface::create(render.width(), render.height(), 16);
    // The clip set below runs from 5,7 to 640,500. These spots put the figure inside it and across
    // its corners and top edge.
    const int spots[][2] = {{100, 100}, {-10, -20}, {620, 480}, {300, -60}, {-30, 470}};
    for (auto& at : spots) {
        SCOPED_TRACE(at[0]);
        render.setColor(0x1234);
        render.fillRect(0, 0, render.width(), render.height());
        expected->setColor(0x1234);
        // expected keeps its clip from round to round. The part outside it was filled in the first
        // round before a clip was set, and later draws leave it alone.
        expected->fillRect(0, 0, expected->width(), expected->height());
        render.setClipRect(5, 7, 640, 500);
        expected->setClipRect(5, 7, 640, 500);
        fig->draw(at[0], at[1]);
        fig->draw(at[0], at[1]);  // the second draw uses the runs already made
        // The two-step copy first puts the whole picture on the scratch surface, transparent
        // colour included, and then skips that colour when copying to expected.
        scratch->drawPicture(PictureView{fig->getWidth(), fig->getHeight(), fig->getBitmap()->bytesPerLine,
                                         fig->getBitmap()->pixels->data(), fig->getBitmap()->palette},
                             0, 0);
        expected->transparentCopy(*scratch, 0, 0, fig->getWidth(), fig->getHeight(), at[0], at[1],
                                  fig->getTransparentColor().getValue());
        // Compares whole surfaces, so a pixel written outside the clip fails as well. Both must
        // have the same row length for this.
        EXPECT_EQ(std::memcmp(render.pixels(), expected->pixels(), render.bytesPerLine() * render.height()),
                  0);
        // render belongs to the fixture, and a clip left on it would limit the fill that starts
        // the next round.
        render.clipOff();
    }
}

}  // namespace
