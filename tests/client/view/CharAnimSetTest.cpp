// The character animation sets: shared frames, palette variants, short tables, the dying hold
// and the triples outside the table.
#include <gtest/gtest.h>

#include "client/view/CharAnimSet.h"
#include "client/view/ClientSprite.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Checks how a character's animation frames are found, shared between figures and recoloured, on
// placeholder art that ViewFixture writes. getAnimSet picks a set by character, action and
// direction, getVariant yields its animation for one palette or null, and ClientSprite reaches the
// same frames through setGraphic. The art has to be written before the lookup, since a table
// without its file gives no variant. frameOf returns null for a frame that is not an MGL_Shape, so
// its result is checked before the bitmap is read.
const MGL_Shape* frameOf(const QEL_AnimatedShape* a, int i) {
    return dynamic_cast<const MGL_Shape*>(a->getFrame(i));
}

TEST(CharAnimSetTest, FiguresShareOneVariantAndAnotherPaletteKeepsThePixels) {
    ViewFixture f;
    f.writeCharacter(0);
    f.writePalette(0, 1);
    ClientGlobals& g = f.g();
    CharAnimSet* set = g.getAnimSet(0, 1, 2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set, g.getAnimSet(0, 1, 2));
    EXPECT_EQ(set->getTableSlot(), 288);
    // Direction 2 starts at frame 32 because directions 0 and 1 take 16 frames each.
    EXPECT_EQ(set->getFirstFrame(), 32);

    ClientSprite a(nullptr, 0, 0, 0, 0, 0), b(nullptr, 0, 0, 0, 0, 0);
    a.setGraphic(0, 1, 2, 0);
    b.setGraphic(0, 1, 2, 0);
    ASSERT_NE(a.getAnimation(), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.getAnimation()->getFrame(i), b.getAnimation()->getFrame(i)) << i;

    // A -1 keeps the present value, so b changes just its palette, from 0 to 1.
    b.setGraphic(-1, -1, -1, 1);
    const MGL_Shape* first = frameOf(a.getAnimation(), 3);
    const MGL_Shape* other = frameOf(b.getAnimation(), 3);
    ASSERT_TRUE(first && other);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->getBitmap()->pixels, other->getBitmap()->pixels);
    EXPECT_NE(first->getBitmap()->palette, other->getBitmap()->palette);
    EXPECT_EQ(b.getPaletteIndex(), 1);
}

TEST(CharAnimSetTest, PaletteVariantsByCharacter) {
    ViewFixture f;
    f.writeCharTable(122, 1);
    f.writeCharTable(5, 1);
    struct Case {
        int character, variant;
        bool exists;
    } cases[] = {{122, 6, true}, {122, 7, false}, {5, 4, true}, {5, 5, false}, {5, -1, false}};
    // The set is returned even where the variant is not: character 122 has variant 6 but no 7,
    // character 5 has 4 but no 5.
    for (const Case& c : cases) {
        CharAnimSet* set = f.g().getAnimSet(c.character, 1, 0);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getVariant(c.variant) != nullptr, c.exists) << c.character << " " << c.variant;
    }
}

TEST(CharAnimSetTest, ADirectionCountsItsFramesToTheFirstGap) {
    ViewFixture f;
    f.writeCharTable(3, 1, 11);
    QEL_AnimatedShape* v = f.g().getAnimSet(3, 1, 5)->getVariant(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getFrameCount(), 11);
    ClientSprite s(nullptr, 0, 0, 3, 0, 0);
    ASSERT_NE(s.getAnimation(), nullptr);
    EXPECT_EQ(s.getAnimation()->getFrameCount(), 11);
}

TEST(CharAnimSetTest, DyingStopsOnItsLastFrame) {
    ViewFixture f;
    f.writeCharacter(4);
    ClientSprite s(nullptr, 0, 0, 4, 0, 0);
    s.setGraphic(-1, ClientSprite::DYING, -1, -1);
    QEL_AnimatedShape* a = s.getAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isOneShot());
    // 40 steps through 16 frames would leave a looping animation at index 8; the one-shot holds at
    // 15.
    for (int i = 0; i < 40; ++i) a->nextFrame();
    EXPECT_EQ(a->getIndex(), 15);
    EXPECT_TRUE(a->isStopped());
    EXPECT_TRUE(s.isDead());
}

TEST(CharAnimSetTest, TriplesOutsideTheTableAndMissingFiles) {
    ViewFixture f;
    // Each triple has one value out of range and two good ones, so a failure points at a single
    // bound.
    for (auto [c, a, d] : {std::tuple{159, 0, 0}, {-1, 0, 0}, {0, 6, 0}, {0, -1, 0}, {0, 0, 8}, {300, 1, 0}})
        EXPECT_EQ(f.g().getAnimSet(c, a, d), nullptr) << c << " " << a << " " << d;
    DiagCapture diag;
    // Character 7 is inside the table, so a set comes back, but its file was not written. The 43
    // in the file name is 7 x 6 + 1: six actions a character, then action 1.
    EXPECT_EQ(f.g().getAnimSet(7, 1, 0)->getVariant(0), nullptr);
    EXPECT_TRUE(diag.contains("Cannot find Pshapes\\Char\\char0043.ptb")) << diag.out();
}

}  // namespace
