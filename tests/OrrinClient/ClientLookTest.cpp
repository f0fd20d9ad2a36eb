// Picture-table slots, animated map objects and sound ids, against the files the asset
// generator writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/ClientTables.h"
#include "platform/sound/VirtualSoundDevice.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/MGL_Shape.h"
#include "qel/graphics/QEL_BaseTable.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/ScriptedRandom.h"
#include "tools/assetgen/PictureAssets.h"
#include "tools/assetgen/SoundAssets.h"

namespace {

// A table of empty pictures, each told apart by its address.
class StubTable : public QEL_BaseTable {
public:
    // Each picture is a separate heap object that the table owns, so its address stays the same
    // for the table's life and can stand for its index.
    explicit StubTable(int count) {
        for (int i = 0; i < count; ++i) shapes.push_back(std::make_unique<MGL_Shape>());
    }
    void saveTable(const char*) override {}
    void saveTableCompressed(const char*) override {}
    int getMaxSize() override { return getCount(); }
    void setShape(int, QEL_Shape*) override {}
    int getCount() override { return static_cast<int>(shapes.size()); }
    // An index outside the table gives null. That is how a table too short for an animation shows
    // itself to animateMapShape in the last part of MapObjectsThatBecomeAnimations.
    QEL_Shape* getShape(int index) override {
        return index >= 0 && index < getCount() ? shapes[static_cast<size_t>(index)].get() : nullptr;
    }
    int firstFreeIndex() override { return getCount(); }
    // The reverse of getShape, by address. A null or foreign pointer gives -1, since the
    // constructor stores no null entry.
    int indexOf(QEL_BaseShape* s) const {
        for (size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].get() == s) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::unique_ptr<MGL_Shape>> shapes;
};

// The client globals outlive a single test, so they are reset on both sides. TearDown runs before
// the gfx member is destroyed, so whatever the reset releases goes while the graphics fixture
// still exists.
class ClientLookTest : public ::testing::Test {
protected:
    void SetUp() override { resetClientGlobals(); }
    void TearDown() override { resetClientGlobals(); }
    GraphicsFixture gfx;
};

// The cases sit on both ends of the numbered ranges. Slot 1240 is char0953 because 1240 - 287 =
// 953, and slot 1528 is npc0287 because 1528 - 1241 = 287.
TEST_F(ClientLookTest, SlotFilesByRange) {
    ClientGlobals& g = clientGlobals();
    const std::string folder = g.pictureFolder;
    struct Case {
        int slot;
        std::string file;
    };
    const Case cases[] = {
        {0, "\\Misc\\treasure.ptb"},   {2, "\\Wrld\\scrub.ptb"},           {29, "\\Wrld\\house01.ptb"},
        {123, "\\Wrld\\house22a.ptb"}, {208, "\\Misc\\Twink_Light_1.ptb"}, {286, "\\Misc\\transport.ptb"},
        {287, "\\Char\\char0000.ptb"}, {1240, "\\Char\\char0953.ptb"},     {1241, "\\Npc\\npc0000.ptb"},
        {1528, "\\Npc\\npc0287.ptb"},
    };
    for (const Case& c : cases) EXPECT_EQ(g.shapeTableFile(c.slot), folder + c.file) << c.slot;
    // Slot 1529 is one past the last NPC file. It still gets a table, which makes the count 1530,
    // but with an empty file name.
    EXPECT_STREQ(g.shapeTableFile(1529), "");
    g.createShapeTables();
    EXPECT_EQ(g.shapeTables->getCount(), 1530);
    EXPECT_STREQ(g.shapeTables->getTableFile(1529)->getText(), "");
}

// A picture inside a band of frames starts the animation at the band's first frame, not at its own
// index. Slot 73 shows the edges: 59 belongs to 45..59, 60 starts a band of 14 that ends at 73, 74
// and 75 stay still, 80 belongs to 76..90, and 91 is still again.
TEST_F(ClientLookTest, MapObjectsThatBecomeAnimations) {
    struct Case {
        int slot, index;
        int first;  // -1: the still picture
        int frames;
    };
    const Case cases[] = {
        {31, 59, 80, 15},                      // house 3 at b + 1
        {29, 50, 57, 15},                      // house 1 at b
        {29, 207, -1, 0},                      // the gap after band 9
        {29, 222, 222, 15},                    // band 11
        {29, 230, 222, 15},                    // inside band 11
        {37, 37, 48, 15},                      // house 9 steps by 11
        {110, 40, 93, 15},                     // house 9's variant too
        {47, 37, 48, 15},                      // house 19
        {120, 37, 44, 15},                     // house 19's variant steps by 7
        {44, 50, -1, 0},                       // house 16 has none
        {49, 50, -1, 0},                       // neither has house 21
        {70, 149, 135, 15},                    // flags
        {71, 150, -1, 0},   {73, 59, 45, 15},  // fountains
        {73, 60, 60, 14},   {73, 74, -1, 0},  {73, 75, -1, 0},
        {73, 80, 76, 15},   {73, 91, -1, 0},  {19, 3, -1, 0},  // trees stay still
    };
    for (const Case& c : cases) {
        // A fresh set of globals for each case, so that loadingAnimations holds at most the
        // animation made by this case.
        resetClientGlobals();
        ClientGlobals& g = clientGlobals();
        // 275 pictures are enough for the highest frame the cases reach, 222 + 14 = 236, so no
        // case here runs off the end.
        StubTable table(275);
        QEL_BaseShape* still = table.getShape(c.index);
        QEL_BaseShape* shown = g.animateMapShape(&table, still, c.slot, c.index);
        // With no animation the call must hand back the very picture it was given and register
        // nothing.
        if (c.first < 0) {
            EXPECT_EQ(shown, still) << c.slot << ":" << c.index;
            EXPECT_TRUE(g.loadingAnimations.empty());
            continue;
        }
        // loadingAnimations owns the animation; the pointer that animateMapShape returns is the
        // same object, so it dies with the list entry.
        ASSERT_EQ(g.loadingAnimations.size(), 1u) << c.slot << ":" << c.index;
        QEL_AnimatedShape* a = g.loadingAnimations[0].get();
        EXPECT_EQ(shown, a);
        EXPECT_EQ(a->getFrameCount(), c.frames) << c.slot << ":" << c.index;
        EXPECT_EQ(table.indexOf(a->getFrame(0)), c.first) << c.slot << ":" << c.index;
        // With the first frame, this pins the run at both ends: for slot 31 the frames go from 80
        // to 80 + 15 - 1 = 94.
        EXPECT_EQ(table.indexOf(a->getFrame(c.frames - 1)), c.first + c.frames - 1);
        EXPECT_FALSE(a->isStopped());
    }
    // A table that ends early leaves the later frames empty; one without the first keeps the
    // still picture.
    resetClientGlobals();
    // The animation starts at 80 and wants 15 frames, but 85 pictures end at 84. Frames 0 to 4 are
    // found and frame 5 is null, while the animation is still made.
    StubTable shortTable(85);
    clientGlobals().animateMapShape(&shortTable, nullptr, 31, 59);
    ASSERT_EQ(clientGlobals().loadingAnimations.size(), 1u);
    EXPECT_EQ(shortTable.indexOf(clientGlobals().loadingAnimations[0]->getFrame(4)), 84);
    EXPECT_EQ(clientGlobals().loadingAnimations[0]->getFrame(5), nullptr);
    // Ten pictures cannot hold a first frame in the fifties, so the picture passed in comes back,
    // whichever one it is.
    StubTable tiny(10);
    EXPECT_EQ(clientGlobals().animateMapShape(&tiny, tiny.getShape(5), 29, 57), tiny.getShape(5));
}

// soundFile returns the path and reports the stream flag through its second argument: 1 for id 19,
// 0 for id 94. An id without a sound returns null and logs one line, hence three lines for three
// ids.
TEST_F(ClientLookTest, SoundIdsAndTheMissingOne) {
    ClientGlobals& g = clientGlobals();
    DiagCapture diag;
    int stream = -1;
    for (int id : {25, -1, 148}) {
        EXPECT_EQ(g.soundFile(id, stream), nullptr) << id;
    }
    EXPECT_EQ(diag.count("Error Could Not find Sound\n"), 3);
    ASSERT_NE(g.soundFile(19, stream), nullptr);
    EXPECT_EQ(stream, 1);
    EXPECT_NE(std::string(g.soundFile(94, stream)).find("sounds/Player/blunthit.wav"), std::string::npos);
    EXPECT_EQ(stream, 0);
    EXPECT_NE(std::string(g.soundFile(0, stream)).find("sounds/player/swish1.wav"), std::string::npos);
}

TEST_F(ClientLookTest, FlagsLoopOneOfFourSoundsAndFountainsOne) {
    // The sound files go into the fixture's temporary folder before the sound object is built, as
    // its constructor already takes a wav path.
    ASSERT_TRUE(writeSoundAssets(gfx.base().path()));
    ClientGlobals& g = clientGlobals();
    g.sound = std::make_unique<QEL_DSound>(std::make_unique<VirtualSoundDevice>(),
                                           fullPath("support\\test.wav").c_str(), nullptr, 2, 310000, 8,
                                           25000, 0, 1);
    ScriptedRandom random;
    // One scripted draw for each of the ten flag calls below. The values 0 to 3 each come up at
    // least once, so the four flag sounds are all started.
    random.push({0, 1, 2, 3, 3, 2, 1, 0, 2, 2});
    // Even turns use slot 71 and odd turns slot 70, so both flag slots draw from the same four
    // sounds.
    for (int i = 0; i < 10; ++i) g.startObjectSound(i % 2 ? 70 : 71, i, 100 * i, 50);
    g.startObjectSound(73, 0, 10, 10);
    g.startObjectSound(19, 0, 10, 10);
    std::set<int> keys;
    const PtrList& loops = g.sound->engine()->keyedSounds();
    // The list stores untyped entries, so the cast holds only as long as keyedSounds() carries
    // SoundChannel objects.
    for (PtrListItem* n = loops.first(); n; n = n->next())
        keys.insert(static_cast<SoundChannel*>(n->getPointer())->key);
    // Four keys come from the flags and one from the fountain; slot 19 adds none. A set drops
    // repeats, so this checks which sounds loop, not how many channels play.
    EXPECT_EQ(keys, (std::set<int>{120, 121, 122, 123, 124}));
    // The loops reference points into the engine and must not be used after this.
    g.sound.reset();
}

// Ties the client's tables to the generator: a slot or sound id added on one side without a file
// on the other fails here.
TEST_F(ClientLookTest, EverySlotAndSoundNamesAFileTheAssetGeneratorWrote) {
    const std::string folder = gfx.base().path();
    ASSERT_TRUE(writeSoundAssets(folder));
    ASSERT_TRUE(assets::writePictureAssets(folder, [](int) { return false; }));
    ClientGlobals& g = clientGlobals();
    int stream;
    for (int id = 0; id < client_tables::SOUND_COUNT; ++id) {
        if (id == client_tables::NO_SOUND) continue;
        const char* file = g.soundFile(id, stream);
        // This must stop the test on null, because the next check builds a path from the pointer.
        ASSERT_NE(file, nullptr) << id;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << id << " " << file;
    }
    for (int slot = 0; slot < client_tables::FILE_SLOTS; ++slot) {
        // Picture names go through fullPath before the file system sees them; sound names are used
        // as soundFile returns them.
        std::string path = fullPath(g.shapeTableFile(slot));
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << slot << " " << path;
    }
}

}  // namespace
