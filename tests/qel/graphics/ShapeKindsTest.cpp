// Animated, map and placeholder shapes, and the text array.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/TimeReq.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "qel/graphics/QEL_HollowShape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/TextArray.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// Steps animations by hand, by timer and by drawing, resolves placeholder shapes through a table,
// sends map records through a file and a memory image, and grows a text array. Counting helpers
// stand in for callbacks, observers and the shape table, so a test can check how often something
// happened as well as the result. Animations point at shapes the table owns, so the table is
// declared first and outlives them. The timer test also needs the request queue reset around it,
// because that queue is shared between tests.
class Counter : public QEL_Callback {
public:
    void callback(int) override { ++fired; }
    int fired = 0;
};

class Watcher : public QEL_Observer {
public:
    void update(QEL_Subject*) override { ++updates; }
    int updates = 0;
};

// Shape lookup and the count do the real work here; the other overrides are stubs that satisfy the
// base class.
class Table : public QEL_BaseTable {
public:
    // With a picture file, every entry is that picture (opaque).
    explicit Table(int n, const char* picture = nullptr) {
        for (int i = 0; i < n; ++i) {
            shapes.push_back(std::make_unique<MGL_Shape>());
            if (picture) shapes.back()->loadOpaque(picture);
        }
    }
    void saveTable(const char*) override {}
    void saveTableCompressed(const char*) override {}
    int getMaxSize() override { return 0; }
    int getCount() override { return static_cast<int>(shapes.size()); }
    void setShape(int, QEL_Shape*) override {}
    QEL_Shape* getShape(int i) override {
        // Counts failed lookups too. An index outside the table gives null, which is how a test
        // gets a placeholder that cannot be resolved.
        ++lookups;
        return i >= 0 && i < getCount() ? shapes[static_cast<size_t>(i)].get() : nullptr;
    }
    int firstFreeIndex() override { return -1; }
    // Holding pointers keeps the addresses of the shapes fixed while the vector grows, so tests
    // can compare frames by address.
    std::vector<std::unique_ptr<MGL_Shape>> shapes;
    int lookups = 0;
};

// Index after each step and whether the cycle callback fired on that step.
std::vector<int> firingSteps(int frames, int steps) {
    Table table(frames);
    QEL_AnimatedShape a(frames);
    a.setFramesFromTable(&table, 0);
    Counter cycle;
    a.setCycleCallback(&cycle);
    std::vector<int> at;
    for (int i = 0; i < steps; ++i) {
        int before = cycle.fired;
        a.nextFrame();
        // Records the frame index reached, not the number of the step.
        if (cycle.fired != before) at.push_back(a.getIndex());
    }
    return at;
}

TEST(AnimatedShape, CycleCallbackFiresOnceAtTheFirstQuarter) {
    // Twenty-five steps go round ten frames two and a half times, yet a single index comes back:
    // later rounds do not fire again.
    EXPECT_EQ(firingSteps(10, 25), std::vector<int>{2});
    EXPECT_EQ(firingSteps(3, 7), std::vector<int>{1});
    EXPECT_EQ(firingSteps(1, 3), std::vector<int>{0});  // at the wrap
}

TEST(AnimatedShape, OneShotStopsOnItsLastFrame) {
    Table table(4);
    QEL_AnimatedShape a(4);
    a.setFramesFromTable(&table, 0);
    a.setOneShot(1);
    // Starting on the last of four frames has nothing left to play, so the animation is stopped at
    // once.
    a.setCurrentFrame(3);
    a.start(0);
    EXPECT_TRUE(a.isStopped());
    a.setCurrentFrame(2);
    a.start(0);
    EXPECT_FALSE(a.isStopped());
    // Attached after the first start, so the count covers just the run from frame 2.
    Counter cycle;
    a.setCycleCallback(&cycle);
    a.nextFrame();
    EXPECT_EQ(a.getIndex(), 3);
    // The step past the last frame stops the animation and leaves the index at 3 instead of
    // wrapping to 0.
    a.nextFrame();
    EXPECT_TRUE(a.isStopped());
    EXPECT_EQ(a.getIndex(), 3);
    EXPECT_EQ(cycle.fired, 1);
}

TEST(AnimatedShape, TimerModeStepsAndTellsObservers) {
    FakeClock clock(1000);
    QEL_TimeReq::resetForTests();
    GraphicsFixture fx;
    Table table(5);
    QEL_AnimatedShape a(5);
    a.setFramesFromTable(&table, 0);
    Watcher w;
    w.attach(&a);
    a.setFrameTime(100);
    Counter frame;
    a.setFrameCallback(&frame, 2);
    a.start(0);
    // One millisecond short of the frame time, so nothing is due yet; the next advance completes
    // the 100.
    clock.advance(99);
    QEL_TimeReq::runDue();
    EXPECT_EQ(a.getIndex(), 0);
    clock.advance(1);
    QEL_TimeReq::runDue();
    clock.advance(100);
    QEL_TimeReq::runDue();
    EXPECT_EQ(a.getIndex(), 2);
    EXPECT_EQ(w.updates, 2);
    EXPECT_EQ(frame.fired, 1);
    EXPECT_EQ(a.getCurrentFrame(), table.shapes[2].get());
    a.stop();
    // Five frame times pass, but stopping has withdrawn the request, so nothing runs.
    clock.advance(500);
    EXPECT_EQ(QEL_TimeReq::runDue(), 0);
    a.setFrameTime(0);
    EXPECT_TRUE(a.isStopped());
    // The watcher is declared after the animation and so destroyed before it; detaching first
    // leaves no pointer to a dead observer.
    w.detach(&a);
    QEL_TimeReq::resetForTests();
}

TEST(AnimatedShape, PerDrawStepsAndTableRanges) {
    GraphicsFixture fx;
    PcxImage pcx;
    pcx.width = pcx.height = 2;
    pcx.pixels.assign(4, 1);
    ASSERT_EQ(pcx.save("frame.pcx"), 0);
    Table table(6, "frame.pcx");
    QEL_AnimatedShape a(3);
    // Frames 0 to 2 come from entries 3 to 5, the last three of the table.
    a.setFramesFromTable(&table, 3);
    EXPECT_EQ(a.getFrame(0), table.shapes[3].get());
    // Replaces the table's shapes with copies of the animation's own, so the addresses no longer
    // match.
    a.copyFrames();
    QEL_BaseShape* owned = a.getFrame(1);
    EXPECT_NE(owned, table.shapes[4].get());
    a.setFramesFromTable(&table, 3);  // differs from the owned copies: taken again
    EXPECT_EQ(a.getFrame(1), table.shapes[4].get());
    a.setFramesFromTable(&table, 3);  // the same range: untouched
    EXPECT_EQ(a.getFrame(1), table.shapes[4].get());
    // No frame time is set, so the draw calls below do the stepping, one frame per draw.
    a.start(0);
    DiagCapture diag;
    a.setCurrentFrame(0);
    a.drawScaled(0, 0, 9, 9);  // empty frames draw nothing but the animation steps
    EXPECT_EQ(a.getIndex(), 1);
    a.draw(0, 0);
    EXPECT_EQ(a.getIndex(), 2);
    EXPECT_TRUE(diag.contains("animated shape doesn't have transparency\n"));
    // A copy begins stopped although its source was started, and it points at the same frames.
    QEL_AnimatedShape copy(a);
    EXPECT_TRUE(copy.isStopped());
    EXPECT_EQ(copy.getFrame(2), a.getFrame(2));
}

TEST(AnimatedShape, ZeroFramesAndPartialRangesStopTheProgram) {
    EXPECT_DEATH(QEL_AnimatedShape(0), "no frames");
    // Frame 0 already matches table entry 0 while frame 1 does not match entry 1. A range that
    // matches wholly is left alone and one that differs throughout is replaced, but this mixture
    // ends the program.
    EXPECT_DEATH(
        {
            Table table(4);
            QEL_AnimatedShape a(2);
            a.setFrame(0, table.shapes[0].get());
            a.setFramesFromTable(&table, 0);
        },
        "in part");
}

TEST(HollowShape, ResolvesThroughItsTableOnce) {
    GraphicsFixture fx;
    Table table(3);
    QEL_HollowShape hollow(&table, 1);
    QEL_HollowShape missing(&table, 9);
    EXPECT_EQ(hollow.resolve(), table.shapes[1].get());
    // Taken after the first resolve: asking for the width must use the shape already found and
    // leave the count as it is.
    int lookups = table.lookups;
    EXPECT_EQ(hollow.getWidth(), 0);
    EXPECT_EQ(table.lookups, lookups);
    // With index 9 in a table of three, the queries answer null and zero instead of following a
    // null shape.
    EXPECT_EQ(missing.getPalette(), nullptr);
    EXPECT_EQ(missing.getTransparentColor().getValue(), 0u);
    QEL_AnimatedShape a(2);
    // The animation stores the shape behind the placeholder, not the placeholder itself.
    a.setFrame(0, &hollow);
    EXPECT_EQ(a.getFrame(0), table.shapes[1].get());
    // The mark passes through to the shape in the table.
    hollow.markInUse();
    EXPECT_TRUE(table.shapes[1]->isInUse());
    hollow.clearInUse();
}

void putInts(FILE* f, std::initializer_list<int> ints) {
    for (int v : ints) {
        unsigned char b[4];
        // Fixes the byte order at least significant first, so the hand-made record is the same on
        // every host.
        storeLE32(static_cast<uint32_t>(v), b);
        std::fwrite(b, 1, 4, f);
    }
}

TEST(MapShape, RecordsOldAndNew) {
    GraphicsFixture fx;
    PcxImage pcx;
    pcx.width = 3, pcx.height = 2;
    pcx.pixels.assign(6, 5);
    ASSERT_EQ(pcx.save("tile.pcx"), 0);
    auto* tile = new MGL_Shape();
    ASSERT_EQ(tile->loadOpaque("tile.pcx"), 1);
    QEL_MapShape map(tile);
    map.mapType = 4, map.mapKind = 7;
    // A different value in each slot reveals a shifted or swapped one; slot 11 holds 33.
    for (int i = 0; i < 12; ++i) map.mapValue[i] = i * 3;
    FILE* f = std::tmpfile();
    ASSERT_TRUE(map.writeRaw(f));
    // The same stream is read after being written, which needs a reposition in between as well as
    // a return to the start.
    std::rewind(f);
    QEL_MapShape back(nullptr);
    ASSERT_TRUE(back.readRaw(f));
    std::fclose(f);
    EXPECT_EQ(back.getWidth(), 3);
    EXPECT_EQ(back.mapType, 4);
    EXPECT_EQ(back.mapKind, 7);
    EXPECT_EQ(back.mapValue[11], 33);

    // First int 3: an old record without version and kind.
    FILE* old = std::tmpfile();
    // The leading 3 becomes the map type and the next twelve ints fill the map values, beginning
    // with 1.
    putInts(old, {3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    putInts(old, {1, 0, 2, 1, 8, 2, 0, 0, 0, 0, 0, 1});  // an old opaque picture body
    putInts(old, {0});
    std::rewind(old);
    QEL_MapShape oldShape(nullptr);
    // The old record carries no kind, so this value has to survive the read.
    oldShape.mapKind = 42;
    ASSERT_TRUE(oldShape.readRaw(old));
    std::fclose(old);
    EXPECT_EQ(oldShape.mapType, 3);
    EXPECT_EQ(oldShape.mapKind, 42);
    EXPECT_EQ(oldShape.mapValue[0], 1);
    EXPECT_EQ(oldShape.getWidth(), 2);
    // The size is that of the current form, 118 bytes, not of the 26 ints (104 bytes) just read.
    EXPECT_EQ(oldShape.getSerializedSize(), 60 + 56 + 2);

    // The buffer is sized from the shape's own answer, so that answer has to agree with what is
    // written.
    CompressedFile image(oldShape.getSerializedSize());
    ASSERT_TRUE(oldShape.serializeC(image));
    // Writing moved the cursor to the end; reading has to begin at the start.
    image.setCursor(0);
    QEL_MapShape again(nullptr);
    ASSERT_TRUE(again.deserializeC(image));
    EXPECT_EQ(again.mapType, 3);
    EXPECT_EQ(again.mapKind, 42);
    // Copying a map shape shares the picture: both return the same pointer.
    QEL_MapShape shared(again);
    EXPECT_EQ(shared.getShape(), again.getShape());
}

TEST(TextArrayItems, GrowToTheIndexSetAndZeroFilled) {
    TextArray a;
    // Setting index 5 of an empty array makes six items, and those skipped have empty text and
    // value 0.
    a.setText(5, "five");
    EXPECT_EQ(a.getCount(), 6);
    EXPECT_GE(a.getCapacity(), 6);
    EXPECT_EQ(a.itemAt(2)->text, "");
    EXPECT_EQ(a.itemAt(2)->value, 0);
    a.setValue(1, 9);
    a.setColor(1, MGL_Color(0x42u));
    EXPECT_EQ(a.itemAt(1)->color.getValue(), 0x42u);
    // The last index is 5, so 6 is the first one past the end; both ends give null.
    EXPECT_EQ(a.itemAt(6), nullptr);
    EXPECT_EQ(a.itemAt(-1), nullptr);
    a.setText(-1, "ignored");
    DiagCapture diag;
    a.print();
    EXPECT_TRUE(diag.contains("TextArray[5] = five\n"));
    a.setCount(2);
    EXPECT_EQ(a.getCount(), 2);
}

}  // namespace
