// The placeholder picture set: the same bytes every run, every registered name found, every
// table and picture readable, the animated ranges present. A sample of the tables is written
// whole (the full set takes ./orrin run half a minute); the others hold one picture each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/files/PathLayer.h"
#include "platform/ui/HeadlessWindow.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/FileCache.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_MapShape.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/tables/QEL_PicTable.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"
#include "tools/assetgen/PictureAssets.h"

namespace {

// Used twice: writePictureAssets takes it to choose the tables written whole, and the reading loop
// uses it to know how many pictures to expect. Slots whose later pictures are checked at the end,
// such as 19, 182 and 287, have to be listed here.
bool sample(int slot) {
    for (int s : {0, 1, 19, 29, 70, 73, 182, 197, 287, 1240, 1241, 1528})
        if (s == slot) return true;
    return false;
}

TEST(PictureAssets, TheSetIsCompleteReadableAndTheSameEveryRun) {
    DiagCapture quiet;
    TempBase base;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(assets::writePictureAssets(base.pathOf("a"), sample));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(assets::writePictureAssets(base.pathOf("b"), sample));

    long bytes = 0;
    for (int slot = 0; slot < assets::SLOT_COUNT; ++slot) {
        std::string disk = "Pshapes/" + assets::slotDiskName(slot);
        std::vector<unsigned char> a = base.readFile("a/" + disk);
        // Without this check two empty results would compare equal below.
        ASSERT_FALSE(a.empty()) << disk;
        ASSERT_TRUE(a == base.readFile("b/" + disk)) << disk << " differs between runs";
        bytes += static_cast<long>(a.size());
    }
    for (const char* f : {"support/orrindel.cfg", "support/colors.txt", "support/strings.txt",
                          "support/tms29.fnt", "support/gotheng.fnt", "Pshapes/Misc/pal0000_1.pcx",
                          "Pshapes/Misc/pal0732_6.pcx", "Misc/npc03.pcx"})
        EXPECT_TRUE(base.readFile(std::string("a/") + f) == base.readFile(std::string("b/") + f)) << f;
    RecordProperty("sample_bytes", std::to_string(bytes));
    RecordProperty("sample_seconds", std::to_string(seconds));
    std::printf("picture sample: %ld bytes in %.2f s\n", bytes, seconds);

    // The client's view: names as it registers them, through the path layer, under the base.
    setBasePathProvider(nullptr);
    // The lambda captures nothing and returns a pointer into this string, so the string is static
    // and must not change while the provider is set.
    static std::string folder;
    folder = base.pathOf("a");
    setBasePathProvider([] { return folder.c_str(); });
    initGraphicsLibrary(CLIENT_CONFIG_FILE);
    HeadlessWindow window(640, 480);
    setGraphicsSystem(0);
    graphicsSystemFor(0)->initOnWindow(640, 480, &window);
    EXPECT_EQ(stringTable().getString(15, 3), "Text 15.3");
    // Declared before the manager, which is given its address, so that it is destroyed after it.
    FileCache cache(10);
    MGL_ShapeTabManager manager(1530, &cache);
    for (int slot = 0; slot < assets::SLOT_COUNT; ++slot)
        manager.setTableFile(slot, ("Pshapes\\" + assets::slotFileName(slot)).c_str());
    for (int slot = 0; slot < assets::SLOT_COUNT; ++slot) {
        ASSERT_TRUE(manager.fileExists(slot)) << assets::slotFileName(slot);
        QEL_BaseTable* t = manager.getTable(slot);
        ASSERT_NE(t, nullptr);
        // A sampled slot must hold its full count, and each other slot exactly one picture.
        int expected = sample(slot) ? assets::pictureCount(slot) : 1;
        ASSERT_EQ(t->getCount(), expected) << slot;
        for (int i = 0; i < expected; ++i) ASSERT_NE(t->getShape(i), nullptr) << slot << ":" << i;
        // The getShape calls after this loop ask for slots unloaded here, so they also rely on a
        // table coming back on demand.
        manager.unloadTable(slot);
        manager.update();
    }
    // Slot 1529 fits the manager's size of 1530, but the loop above gave it no file.
    EXPECT_FALSE(manager.fileExists(1529));
    EXPECT_EQ(assets::slotFileName(2), "Wrld\\scrub.ptb");
    EXPECT_EQ(assets::slotFileName(287), "Char\\char0000.ptb");
    EXPECT_EQ(assets::slotFileName(1241), "Npc\\npc0000.ptb");
    EXPECT_EQ(assets::slotFileName(123), "Wrld\\house22a.ptb");
    EXPECT_EQ(assets::slotFileName(215), "Misc\\Twink_Light_8.ptb");
    // The animated ranges: houses up to frame 58 + 7 + 15 × 13 + 14, flags 0..149, fountains 0..90.
    EXPECT_GE(assets::pictureCount(31), 58 + 7 + 15 * 13 + 15);
    // A count is the last frame index plus one: 0..149 gives 150 and 0..90 gives 91. For the
    // houses the last index is 58 + 7 + 195 + 14 = 274, hence at least 275.
    EXPECT_EQ(assets::pictureCount(70), 150);
    EXPECT_EQ(assets::pictureCount(73), 91);
    // Ground tiles are run-length diamonds; objects are map shapes; figures 40 × 72.
    EXPECT_EQ(manager.getShape(1, 0)->isCompressed(), 1);
    // The cast gives null for a missing shape as well as for one of another class, so this covers
    // both.
    EXPECT_NE(dynamic_cast<QEL_MapShape*>(manager.getShape(19, 3)), nullptr);
    EXPECT_EQ(manager.getShape(287, 127)->getWidth(), assets::FIGURE_W);
    EXPECT_EQ(manager.getShape(287, 127)->getHeight(), assets::FIGURE_H);
    // Index 127 is the last figure picture; one past the end must give null and not some other
    // picture.
    EXPECT_EQ(manager.getShape(287, 128), nullptr);
    // Screen pictures take the sizes their widgets give them.
    EXPECT_EQ(manager.getShape(197, 0)->getWidth(), 640);
    EXPECT_EQ(manager.getShape(197, 0)->getHeight(), 480);
    EXPECT_EQ(manager.getShape(182, 2)->getWidth(), 35);
    EXPECT_EQ(manager.getShape(182, 5)->getWidth(), 64);
    shutdownGraphicsLibrary();
    // The provider is process-wide, so it is reset to keep later tests from looking up names under
    // this test's folder. The library is shut down first, while the folder still resolves.
    setBasePathProvider(nullptr);
}

}  // namespace
