// The dialog kits and the maintenance tools without the toolkit.
#include <gtest/gtest.h>
#include <unistd.h>

#include "OrrinServer/MaintenanceTools.h"
#include "OrrinServer/SheetKit.h"
#include "tests/support/TempBase.h"

namespace {

// Checks the dialog layout, control sets, window slots, folder listing and map comparison with
// plain values in place of real windows. Layout tests set rectangles by hand and compare them
// after a call. The control-set tests hand a switcher factories that build fake controls and
// record raw pointers to them, so a test can look inside controls which the set owns. The
// maintenance tests write small files under a temporary base folder and compare what the tools
// list. Apart from the helpers at namespace level, the tests share no state.
TEST(SheetLayout, GrowAlignsAndMovesWhatTheFlagsName) {
    SheetLayout l;
    l.parent = {0, 0, 1000, 800};
    l.sheet = {100, 100, 500, 400};
    l.tabs = {5, 5, 395, 295};
    l.page = {10, 30, 390, 290};
    l.buttons[1] = {300, 300, 350, 320};
    // The sheet grows by the amount on both sides: 400 wide becomes 400 + 2*10 = 420, and 300 high
    // becomes 300 + 2*5 = 310. Bottom-right alignment gives the whole growth to the offset, so the
    // tabs move by 20 and 10, from (5, 5) to (25, 15). Page and buttons stay put because their
    // move flags are not passed.
    l.growSheet(10, 5, ALIGN_BOTTOMRIGHT | MOVE_TABS);
    EXPECT_EQ(l.sheet.width(), 420);
    EXPECT_EQ(l.sheet.height(), 310);
    EXPECT_EQ(l.tabs, (KitRect{25, 15, 415, 305}));
    EXPECT_EQ(l.page, (KitRect{10, 30, 390, 290}));
    EXPECT_EQ(l.buttons[1], (KitRect{300, 300, 350, 320}));
    // Centred on the parent.
    EXPECT_EQ(l.sheet.x1, 290);
    // The parent is 1000 by 800, so the left edge is (1000 - 420) / 2 = 290 and the top edge is
    // (800 - 310) / 2 = 245.
    EXPECT_EQ(l.sheet.y1, 245);

    struct Case {
        int flags, x, y;
    };
    // The offset is worked out in place from the per-side growth of 10 and 5. A side that is
    // aligned right or bottom doubles its value, and the other drops to 0, so no flags at all
    // means no movement.
    for (Case c : {Case{ALIGN_TOPRIGHT, 20, 0}, Case{ALIGN_BOTTOMLEFT, 0, 10},
                   Case{ALIGN_BOTTOMRIGHT, 20, 10}, Case{0, 0, 0}}) {
        int x = 10, y = 5;
        SheetLayout::alignmentOffset(x, y, c.flags);
        EXPECT_EQ(x, c.x) << c.flags;
        EXPECT_EQ(y, c.y) << c.flags;
    }
}

// Keeps text and visibility in plain fields, so a test can type into a control by assigning to t
// and can see whether it is shown.
struct FakeControl : KitControl {
    std::string t;
    bool shown = false;
    std::string text() const override { return t; }
    void setText(const std::string& s) override { t = s; }
    void setShown(bool s) override { shown = s; }
};

// Builds a set whose controls come from a factory. The titles are captured by value because the
// factory runs later, when the caller's list is gone. The set owns the controls, while out
// receives bare pointers, so the vector behind out must live until the factory has run.
std::unique_ptr<DynamicControlSet> setOf(const std::vector<std::string>& titles,
                                         std::vector<FakeControl*>* out) {
    return std::make_unique<DynamicControlSet>([titles, out] {
        std::vector<std::unique_ptr<KitControl>> v;
        for (const std::string& t : titles) {
            auto c = std::make_unique<FakeControl>();
            c->t = t;
            if (out) out->push_back(c.get());
            v.push_back(std::move(c));
        }
        return v;
    });
}

// Set 1 has a label and an empty field; set 2 has one label. The vectors are declared before the
// switcher and so outlive it.
TEST(DynamicSets, AReShownSetKeepsTypedTextAndTheSameIdChangesNothing) {
    std::vector<FakeControl*> a, b;
    DynamicSetSwitcher sw;
    sw.add(1, setOf({"Name:", ""}, &a));
    sw.add(2, setOf({"Other"}, &b));
    ASSERT_TRUE(sw.showNew(1));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]->t, "Name:");
    EXPECT_TRUE(a[1]->shown);
    a[1]->t = "typed by hand";
    ASSERT_TRUE(sw.showNew(1));  // the shown one: nothing happens
    EXPECT_EQ(a[1]->t, "typed by hand");
    // Set 2 has not been shown yet, so its factory has not run and b holds nothing.
    EXPECT_TRUE(b.empty());
    ASSERT_TRUE(sw.showNew(2));
    EXPECT_FALSE(a[1]->shown);
    // The field reads empty while its set is hidden, so the typed text is held outside the control
    // and put back when set 1 is shown again.
    EXPECT_EQ(a[1]->t, "");
    EXPECT_TRUE(b[0]->shown);
    ASSERT_TRUE(sw.showNew(1));
    EXPECT_EQ(a[1]->t, "typed by hand");
    EXPECT_EQ(a[0]->t, "Name:");
    EXPECT_FALSE(b[0]->shown);
    // An unknown id fails and leaves set 1 as the current one.
    EXPECT_FALSE(sw.showNew(7));
    EXPECT_EQ(sw.current(), 1);
    // Hiding by id, and an empty template makes no set.
    EXPECT_TRUE(sw.show(1, false));
    EXPECT_FALSE(a[0]->shown);
    DynamicControlSet empty([] { return std::vector<std::unique_ptr<KitControl>>(); });
    EXPECT_FALSE(empty.showDialog(true));
}

// The slot is written when the window is built and set back to null when it is destroyed, so the
// variable behind it must outlive the window.
TEST(OwnerSlots, TheOwnersPointerIsNullOnceTheWindowIsGone) {
    struct Window {
        explicit Window(Window** slot) : owner(this, slot) {}
        OwnerSlot<Window> owner;
    };
    Window* open = nullptr;
    auto* w = new Window(&open);
    EXPECT_EQ(open, w);
    delete w;
    EXPECT_EQ(open, nullptr);
}

TEST(Maintenance, ImpassFollowsNoLinkAndBoundsItsDepth) {
    TempBase base;
    ASSERT_TRUE(base.writeFile("main/a/x.ptb", "x"));
    ASSERT_TRUE(base.writeFile("main/b/c/d/e/f/g.txt", "g"));
    // A link back to the top: listed, never entered.
    ASSERT_EQ(symlink(base.pathOf("main").c_str(), base.pathOf("main/a/loop").c_str()), 0);
    auto tree = buildDirTree(base.pathOf("main"), 3);
    // Names come sorted, and a child sits at the position of its name: children[0] belongs to a,
    // children[1] to b.
    ASSERT_EQ(tree->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tree->branchLevel, 1);
    const DirNode& a = *tree->children[0];
    EXPECT_EQ(a.names, (std::vector<std::string>{"loop", "x.ptb"}));
    // The link has a node like a folder does, but nothing under it is read; otherwise main would
    // turn up inside itself again.
    EXPECT_TRUE(a.children[0]->names.empty());
    EXPECT_EQ(a.branchLevel, 2);
    // main/b/c/d is listed at level 3 below the root and not entered further.
    const DirNode& d = *tree->children[1]->children[0]->children[0];
    EXPECT_EQ(d.path, base.pathOf("main/b/c/d"));
    // The folder d does contain e, but the limit of 3 stops the walk here, so the node has its
    // path and no names.
    EXPECT_TRUE(d.names.empty());
    // The log opens with the root's header, then its numbered entries, and ends with the path of
    // the last node reached, here d.
    const auto log = dirTreeLog(*tree);
    EXPECT_EQ(log.front(), "PathName = " + base.pathOf("main") + " ---->branchLevel[1]\n");
    EXPECT_EQ(log[1], "[0]Directory = a\n");
    EXPECT_EQ(log.back(), "Path = " + base.pathOf("main/b/c/d"));
    // A folder that cannot be listed gives a node without names.
    EXPECT_TRUE(buildDirTree(base.pathOf("none"))->names.empty());
}

TEST(Maintenance, CompressMapsStepsThroughTheMastersMapsAndReadMeReadsBytes) {
    TempBase base;
    for (const char* m : {"maps/One", "maps/Two", "maps/Three", "master/Two", "master/Three"})
        ASSERT_TRUE(base.writeFile(m, "m"));
    MapsCompression c(base.pathOf("maps"), base.pathOf("master"));
    EXPECT_EQ(c.entryCount(), 3);
    // One has no counterpart in the master folder, so it counts among the three entries but not
    // among the matches. The matches come in name order, which puts Three before Two.
    EXPECT_EQ(c.matchedNames(), (std::vector<std::string>{"Three", "Two"}));
    // The length 7 is given because a plain literal would end at the zero byte and store just
    // "Read". The read below must return all seven bytes.
    ASSERT_TRUE(base.writeFile("table/DemoServer.txt", std::string("Read\0me", 7)));
    EXPECT_EQ(readMeText(base.pathOf("table/DemoServer.txt")), std::string("Read\0me", 7));
    EXPECT_EQ(readMeText(base.pathOf("table/none.txt")), "");
}

}  // namespace
