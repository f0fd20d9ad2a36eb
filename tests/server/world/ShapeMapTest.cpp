// Map files and the registry: writing and reading maps, the older image forms, damaged images,
// half-grid positions, the map load's treasure and monster-source steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/CompressedFile.h"
#include "qel/foundation/MapNpc.h"
#include "server/world/MonsterSource.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/MapFiles.h"
#include "tests/support/TempBase.h"

namespace {

constexpr uint32_t MAGIC = ShapeMap::MAGIC;

// Every test gets its own temporary base folder, but the map registry and the load hooks are
// static and shared between tests, so TearDown has to empty them.
class MapFilesTest : public testing::Test {
protected:
    void SetUp() override { base.makeFolder("maps"); }
    void TearDown() override {
        ShapeMaps::unloadAll();
        // Test hooks capture locals by reference, and those locals are gone by the time TearDown
        // runs. A hook left installed would work on dead objects at the next map load.
        MapLoadHooks::reset();
    }
    // The loader is given only the bare map name and finds files written here, so this folder has
    // to match the one it looks in.
    std::string mapPath(const std::string& name) const { return base.pathOf("maps/" + name); }
    TempBase base;
};

// Collects the items from first to last, the order the reversal checks depend on. The cast is not
// checked at run time, so T must be the list's real item type. The pointers are the list's own
// items, not copies.
template <class T>
std::vector<T*> listed(const List& list) {
    std::vector<T*> out;
    for (ListItem* i = list.first(); i; i = i->getNext()) out.push_back(static_cast<T*>(i));
    return out;
}

// Here the list nodes are separate from the NPCs and carry them as untyped pointers, so the
// payload is cast instead of the node.
std::vector<MapNpc*> listedNpcs(const PtrList& list) {
    std::vector<MapNpc*> out;
    for (PtrListItem* n = list.first(); n; n = n->next())
        out.push_back(static_cast<MapNpc*>(n->getPointer()));
    return out;
}

// Each write and load turns the record lists round once, so one trip gives the reverse of the
// original order and two trips give it back. Cells keep their index throughout.
TEST_F(MapFilesTest, WrittenMapLoadsBackWithListsReversedAndWritesTheSameFile) {
    auto original = patternedMap(60, 100, 3, 2, 2);
    ASSERT_TRUE(storeMap(*original, mapPath("Round")));

    DiagCapture diag;
    ShapeMap* loaded = ShapeMaps::get().loadShapeMap(nullptr, "Round");
    ASSERT_NE(loaded, nullptr) << diag.out();
    EXPECT_EQ(loaded->getWidth(), 60);
    EXPECT_EQ(loaded->getHeight(), 100);
    EXPECT_EQ(loaded->getMapValue(), 7);
    // 60 * 100 = 6000 cells. ASSERT stops at the first difference instead of reporting thousands.
    for (int i = 0; i < 6000; i++) ASSERT_TRUE(loaded->cell(i) == original->cell(i)) << i;

    auto origLinks = listed<RegionMapLink>(original->links());
    auto gotLinks = listed<RegionMapLink>(loaded->links());
    ASSERT_EQ(gotLinks.size(), 3u);
    // With three links, loaded 0 is compared with original 2, 1 with 1 and 2 with 0.
    for (size_t k = 0; k < 3; k++) EXPECT_TRUE(gotLinks[k]->sameRecord(*origLinks[2 - k])) << k;
    auto origSources = listed<RgnMonsterSource>(original->monsterSources());
    auto gotSources = listed<RgnMonsterSource>(loaded->monsterSources());
    ASSERT_EQ(gotSources.size(), 2u);
    EXPECT_EQ(gotSources[0]->getCell(), origSources[1]->getCell());
    EXPECT_EQ(gotSources[1]->getLevel(), origSources[0]->getLevel());
    auto origNpcs = listedNpcs(original->npcs());
    auto gotNpcs = listedNpcs(loaded->npcs());
    ASSERT_EQ(gotNpcs.size(), 2u);
    EXPECT_TRUE(*gotNpcs[0] == *origNpcs[1]);
    EXPECT_TRUE(*gotNpcs[1] == *origNpcs[0]);

    // Written again, the records are in the order they were added; read and written once more,
    // the file is byte for byte the first one.
    ASSERT_TRUE(storeMap(*loaded, mapPath("Again")));
    // Both files hold the same records, but in opposite order, so the bytes differ.
    EXPECT_NE(base.readFile("maps/Again"), base.readFile("maps/Round"));
    CompressedFile again(mapPath("Again").c_str());
    ShapeMap third(nullptr, again, "Round");
    ASSERT_TRUE(third.isValid());
    for (size_t k = 0; k < 3; k++)
        EXPECT_TRUE(listed<RegionMapLink>(third.links())[k]->sameRecord(*origLinks[k])) << k;
    ASSERT_TRUE(storeMap(third, mapPath("Third")));
    EXPECT_EQ(base.readFile("maps/Third"), base.readFile("maps/Round"));

    // The registry and the region.
    EXPECT_EQ(ShapeMaps::get().findShapeMap("rOUND"), loaded);
    EXPECT_EQ(ShapeMaps::get().findById(loaded->getId()), loaded);
    Region* region = Region::findByName("Round");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->getShapeMap(), loaded);
    EXPECT_FALSE(region->cellAt(0, 0).isWalkable());  // walk 0
    EXPECT_TRUE(region->cellAt(1, 0).isWalkable());
    EXPECT_FALSE(region->cellAt(2 * 1, 2 * 2).isWalkable());  // NPC 0 at half-grid (1, 2)
    ShapeMaps::get().removeShapeMap("ROUND");
    EXPECT_EQ(ShapeMaps::get().findShapeMap("Round"), nullptr);
    delete loaded;  // the registry never owned it; unloadAll deletes only registered maps
    // The region is taken off the list before it is deleted, so the list keeps no pointer to freed
    // memory.
    Region::all().remove(region);
    delete region;
}

TEST_F(MapFilesTest, VersionZeroImageAndHalfGridCells) {
    // This form has no magic or version: cell count, width and map value come first, then the
    // cells. The height is derived, 1200 / 40 = 30, and the image ends after the cells, so all
    // three record lists stay empty.
    auto file = MapImage().words({1200, 40, 5}).plainCells(1200).file();
    ShapeMap map(nullptr, *file, "Old");
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getWidth(), 40);
    EXPECT_EQ(map.getHeight(), 30);
    EXPECT_EQ(map.getCellCount(), 1200);
    EXPECT_EQ(map.getMapValue(), 5);
    EXPECT_EQ(map.links().getCount() + map.monsterSources().getCount() + map.npcs().getCount(), 0);

    int x, y;
    // A half-grid row is 40 / 2 = 20 long, so 45 = 2 * 20 + 5 is column 5, row 2. Doubling both
    // gives cell (10, 4), index 4 * 40 + 10 = 170.
    map.halfGridXY(45, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(map.halfGridToCell(45), 170);
    map.halfGridXY(65, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    // An odd half-grid row lies one cell further right: column 5, row 3 is cell (11, 6), index 6 *
    // 40 + 11 = 251, not 250.
    EXPECT_EQ(map.halfGridToCell(65), 251);
    EXPECT_TRUE(map.halfGridInside(299));  // row 14 of the half grid: cell row 28
    // 300 starts half-grid row 15, which is cell row 30, just past the last row, 29.
    EXPECT_FALSE(map.halfGridInside(300));
    EXPECT_FALSE(map.halfGridInside(-1));
}

TEST_F(MapFilesTest, OtherByteOrderMagicReadsLikeTheUsualOne) {
    // The header is magic, version 2, 20 cells, width 4 and map value 1. After the cells come one
    // link and the zero counts of monster sources and NPCs.
    auto usual =
        MapImage().words({MAGIC, 2, 20, 4, 1}).plainCells(20).words({1}).link(3).words({0, 0}).file();
    // Only the magic word differs; the remaining words are in the usual byte order and must not be
    // swapped.
    auto other =
        MapImage().words({0xCDABCDABu, 2, 20, 4, 1}).plainCells(20).words({1}).link(3).words({0, 0}).file();
    ShapeMap a(nullptr, *usual, "A"), b(nullptr, *other, "B");
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.getWidth(), 4);
    EXPECT_EQ(b.links().getCount(), 1);
    // Nothing was switched: a usual image still reads the same afterwards.
    auto again = MapImage().words({MAGIC, 2, 20, 4, 1}).plainCells(20).words({0, 0, 0}).file();
    ShapeMap c(nullptr, *again, "C");
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.getCellCount(), 20);
}

TEST_F(MapFilesTest, DamagedImagesFailOrDropTheBadRecords) {
    // The link and NPC counts are compared only when loads is true, since a rejected map must be
    // empty anyway. A null message means that no particular diagnostic is required.
    struct Case {
        const char* what;
        MapImage image;
        bool loads;
        int links, npcs;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"width 0", MapImage().words({MAGIC, 2, 100, 0, 0}).plainCells(100), false, 0, 0, nullptr});
    // 10 divides by 1, so the cell count itself is consistent here. But 1 / 2 rounds down to a
    // half grid 0 wide, on which no link index has a column or row.
    cases.push_back({"width 1 with a link",
                     MapImage().words({MAGIC, 2, 10, 1, 0}).plainCells(10).words({1}).link(0).words({0, 0}),
                     false, 0, 0, nullptr});
    cases.push_back({"cell count -1", MapImage().words({MAGIC, 2, 0xFFFFFFFFu, 4, 0}), false, 0, 0, nullptr});
    // 10^9 is a multiple of 1000, so the divisibility rule does not catch this one; the count has
    // to be held against the bytes present.
    cases.push_back({"cell count 10^9", MapImage().words({MAGIC, 2, 1000000000u, 1000, 0}).plainCells(10),
                     false, 0, 0, nullptr});
    cases.push_back({"cell count not a multiple of the width",
                     MapImage().words({MAGIC, 2, 21, 4, 0}).plainCells(21), false, 0, 0, nullptr});
    // 400 cells fit the width of 20, but one cell is missing at the end.
    cases.push_back({"more cells than bytes", MapImage().words({MAGIC, 2, 400, 20, 0}).plainCells(399), false,
                     0, 0, nullptr});
    // As a signed 32-bit int this count is negative.
    cases.push_back({"link count 2^31",
                     MapImage().words({MAGIC, 2, 20, 4, 0}).plainCells(20).words({0x80000000u}), false, 0, 0,
                     nullptr});
    // The largest positive int passes a sign check, yet no link data follows it.
    cases.push_back({"link count 2^31 - 1",
                     MapImage().words({MAGIC, 2, 20, 4, 0}).plainCells(20).words({0x7FFFFFFFu}), false, 0, 0,
                     nullptr});
    cases.push_back({"cut inside a link",
                     MapImage().words({MAGIC, 2, 20, 4, 0}).plainCells(20).words({1, 3}).text("L"), false, 0,
                     0, nullptr});
    cases.push_back({"cut before the NPC count",
                     MapImage().words({MAGIC, 2, 20, 4, 0}).plainCells(20).words({0, 0}), false, 0, 0,
                     nullptr});
    // 20 x 10: the half grid is 10 wide; index 50 is half-grid row 5, cell row 10: below the map.
    cases.push_back(
        {"a link below the map",
         MapImage().words({MAGIC, 2, 200, 20, 0}).plainCells(200).words({2}).link(50).link(49).words({0, 0}),
         true, 1, 0, "[2] Bad Link X[0] Y[5]\n"});
    // A bad record costs only itself: the link is dropped and the map still loads.
    cases.push_back(
        {"a negative link cell",
         MapImage().words({MAGIC, 2, 200, 20, 0}).plainCells(200).words({1}).link(-3).words({0, 0}), true, 0,
         0, "Bad Link"});
    // The half grid has columns 0 to 9 and rows 0 to 4, so x 10 is outside and (9, 4) is the last
    // valid position. The NPC without a name is dropped although its position is good. Wide is the
    // first record, yet its line shows 3, so the bracketed number is not a one-based position in
    // the file.
    cases.push_back({"NPCs outside and without a name",
                     MapImage()
                         .words({MAGIC, 2, 200, 20, 0})
                         .plainCells(200)
                         .words({0, 0, 3})
                         .npc(10, 1, 1, "Wide")
                         .npc(2, 2, 1, "")
                         .npc(9, 4, 1, "Fine"),
                     true, 0, 1, "[3] Bad NPC = Wide X[10] Y[1]\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        auto file = c.image.file();
        ShapeMap map(nullptr, *file, "Damaged");
        EXPECT_EQ(map.isValid(), c.loads);
        if (c.loads) {
            EXPECT_EQ(map.links().getCount(), c.links);
            EXPECT_EQ(map.npcs().getCount(), c.npcs);
        } else {
            // Nothing read before the damage was found may remain in the map.
            EXPECT_EQ(map.getCellCount(), 0);
            EXPECT_EQ(map.links().getCount() + map.npcs().getCount() + map.monsterSources().getCount(), 0);
        }
        if (c.message) {
            EXPECT_TRUE(diag.contains(c.message)) << diag.out();
        }
    }
}

TEST_F(MapFilesTest, LoadFailuresGiveTheCannotOpenLineAndNoRegion) {
    DiagCapture diag;
    EXPECT_EQ(ShapeMaps::get().loadShapeMap(nullptr, "Missing"), nullptr);
    EXPECT_TRUE(diag.contains("ShapeMaps::loadShapeMap() - cannot open shape map file - ")) << diag.out();
    EXPECT_TRUE(diag.contains("Missing\n"));

    // A damaged file takes the same path: no half map in the registry.
    ASSERT_TRUE(base.writeFile("maps/Cut", ""));
    {
        // Six ints fill the 24 bytes exactly: the header promises 400 cells, but only one word
        // follows it.
        CompressedFile cut(24);
        for (int v : {static_cast<int>(MAGIC), 2, 400, 20, 0, 0}) cut.cWriteInt(v);
        ASSERT_EQ(cut.compressAndFlush(mapPath("Cut").c_str()), 0);
    }
    // Without this the message from the missing file would satisfy the next check.
    diag.clear();
    EXPECT_EQ(ShapeMaps::get().loadShapeMap(nullptr, "Cut"), nullptr);
    EXPECT_TRUE(diag.contains("cannot open shape map file")) << diag.out();
    EXPECT_EQ(ShapeMaps::get().count(), 0);
    EXPECT_TRUE(Region::all().isEmpty());

    // Names that are not plain are never joined into a path.
    for (const char* name : {"../maps/Round", "sub/Map", "a\\b", ""}) {
        diag.clear();
        EXPECT_EQ(ShapeMaps::get().loadShapeMap(nullptr, name), nullptr) << name;
    }
    EXPECT_FALSE(diag.contains("cannot open"));
}

TEST_F(MapFilesTest, NamesAreFoundWhateverTheirCaseOnDisk) {
    auto map = patternedMap(10, 10);
    ASSERT_TRUE(storeMap(*map, mapPath("startmap")));
    // The file on disk is all lower case. The loaded map keeps the spelling of the request, not
    // that of the disk.
    ShapeMap* loaded = ShapeMaps::get().loadShapeMap(nullptr, "StartMap");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "StartMap");
    EXPECT_NE(Region::findByName("STARTMAP"), nullptr);
}

TEST_F(MapFilesTest, MarkersAndMonsterSourcesAtLoad) {
    auto map = patternedMap(40, 40);
    // Markers are stored under half-grid indexes, not cell indexes. On this map 40 wide, 45 stands
    // for cell 170, 65 for cell 251 and 3 for cell 6.
    map->cell(45).setMarker(ShapeMapCell::MARK_RANDOM_TREASURE);
    map->cell(65).setMarker(ShapeMapCell::MARK_QUEST_ITEM);
    map->cell(3).setMarker(12);
    map->cell(1500).setMarker(ShapeMapCell::MARK_RANDOM_TREASURE);  // half-grid row 75: outside
    map->setMonsterSource(45, "ab", 1);
    // 2000 / 20 is half-grid row 100, far below the map's last half-grid row, 19.
    map->setMonsterSource(2000, "ab", 2);  // outside: ignored
    map->setMonsterSource(65, "ab", 40);
    ASSERT_TRUE(storeMap(*map, mapPath("Marked")));

    std::vector<std::string> placed;
    std::vector<std::pair<std::string, int>> lookups;
    MonsterSourceType type;
    // The hooks are called during loadShapeMap, so they have to be installed before it.
    MapLoadHooks::get().placeRandomTreasure = [&](Region&, int cell, int tc) {
        placed.push_back("random " + std::to_string(cell) + " class " + std::to_string(tc));
    };
    MapLoadHooks::get().placeUniqueItem = [&](Region&, int cell, int n, int) {
        placed.push_back("unique " + std::to_string(n) + " at " + std::to_string(cell));
    };
    MapLoadHooks::get().findMonsterSourceType = [&](const QEL_String& key, int level) {
        lookups.push_back({key.getText(), level});
        // Both lookups return the same object, so its level afterwards is the one set for the
        // level 40 record, handled last.
        return &type;
    };
    ShapeMap* loaded = ShapeMaps::get().loadShapeMap(nullptr, "Marked");
    ASSERT_NE(loaded, nullptr);
    // Markers are handled in index order, 3 before 45. The quest item marker calls neither hook;
    // its cell is kept on the map and the region instead.
    EXPECT_EQ(placed, (std::vector<std::string>{"unique 12 at 6", "random 170 class 7"}));
    EXPECT_EQ(loaded->getQuestItemCell(), 251);
    Region* region = Region::findByName("Marked");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->getQuestItemCell(), 251);
    // In file order reversed: level 1 is looked up with level 0; level 40 with level 1 and sets
    // the type's level to 30; the record beyond the map is not looked at.
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[0], (std::pair<std::string, int>{"ab", 0}));
    EXPECT_EQ(lookups[1], (std::pair<std::string, int>{"ab", 1}));
    EXPECT_EQ(type.getLevel(), 30);
    ASSERT_EQ(region->monsterSourceCount(), 2);
    PtrListItem* c;
    // The region lists its newest source first, so index 65, handled after 45, is at the front.
    MonsterSource* newest = region->firstMonsterSource(c);
    EXPECT_EQ(newest->getLocation().getX(), 11);  // half-grid 65 -> cell 251
    EXPECT_EQ(newest->getLocation().getY(), 6);
    EXPECT_EQ(newest->getLocation().getRegion(), region);
    auto records = listed<RgnMonsterSource>(loaded->monsterSources());
    // The load lowers the level of each record it uses by one, in place: 1 becomes 0 and 40
    // becomes 39.
    EXPECT_EQ(records[0]->getLevel(), 0);
    EXPECT_EQ(records[1]->getLevel(), 2);  // untouched
    EXPECT_EQ(records[2]->getLevel(), 39);
}

// Of three sources only the first is looked up: a null type ends the step with a single message
// and no sources, but the map itself still loads.
TEST_F(MapFilesTest, MissingMonsterSourceTypeStopsTheSourcesOfThatMap) {
    auto map = patternedMap(20, 20, 0, 3);
    ASSERT_TRUE(storeMap(*map, mapPath("NoTypes")));
    int calls = 0;
    MapLoadHooks::get().findMonsterSourceType = [&](const QEL_String&, int) -> MonsterSourceType* {
        calls++;
        return nullptr;
    };
    DiagCapture diag;
    ASSERT_NE(ShapeMaps::get().loadShapeMap(nullptr, "NoTypes"), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(diag.count("*** Monster Level Error on map NoTypes\n"), 1);
    EXPECT_EQ(Region::findByName("NoTypes")->monsterSourceCount(), 0);
}

TEST_F(MapFilesTest, LargeMapsAreWrittenWhole) {
    auto map = patternedMap(500, 500, 2, 1, 1);
    // write() returns a file object that the caller must delete.
    std::unique_ptr<CompressedFile> file(map->write());
    // The cursor stands at the end of the written data, so it gives the length: over 20 bytes for
    // each of the 250000 cells.
    EXPECT_GT(file->getCursor(), 5000000);
    EXPECT_LE(file->getCursor(), file->getSize());
    // Reading starts at the cursor, so it has to go back to the beginning first.
    file->setCursor(0);
    ShapeMap back(nullptr, *file, "Big");
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.getCellCount(), 250000);
    // The last cell would be the first one lost if the cell block were cut short.
    EXPECT_TRUE(back.cell(249999) == map->cell(249999));
    EXPECT_EQ(back.links().getCount(), 2);
    EXPECT_EQ(back.npcs().getCount(), 1);
}

TEST_F(MapFilesTest, BlankMapsAndRecordEditing) {
    // The first two arguments are cell count and width. 10 cells do not fill rows of 3, so this
    // map is invalid; 12 cells in rows of 4 give height 3.
    ShapeMap bad(10, 3, 0);
    EXPECT_FALSE(bad.isValid());
    ShapeMap map(12, 4, 2);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getHeight(), 3);
    // -1 means that the map has no quest item cell.
    EXPECT_EQ(map.getQuestItemCell(), -1);
    EXPECT_GT(ShapeMap::peekNextId(), map.getId());

    auto* a = new RegionMapLink;
    a->setCell(1);
    a->setString(0, "A");
    auto* b = new RegionMapLink;
    b->setCell(1);
    b->setString(0, "B");
    map.replaceLink(a);
    map.replaceLink(b);  // same cell: a goes
    EXPECT_EQ(map.links().getCount(), 1);
    EXPECT_EQ(map.findLinkByName("B"), b);
    // Link names match by exact letter case, unlike map names in the registry.
    EXPECT_EQ(map.findLinkByName("b"), nullptr);
    map.setMonsterSource(2, "x", 1);
    // A second source on the same cell replaces the first, just as links do, so one record
    // remains, with key "y".
    map.setMonsterSource(2, "y", 3);
    ASSERT_NE(map.findMonsterSourceAt(2), nullptr);
    EXPECT_EQ(map.findMonsterSourceAt(2)->getKey(), "y");
    EXPECT_EQ(map.monsterSources().getCount(), 1);

    ShapeMapCell& cell = map.cell(0);
    cell.setWalkable(0);
    cell.setWalkable(1);
    EXPECT_EQ(cell.getWalk(), 0);  // a walk value of 0 stays 0
}

}  // namespace
