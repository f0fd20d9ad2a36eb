// The string table and the open-file cache.
#include <gtest/gtest.h>

#include <string>

#include "qel/graphics/FileCache.h"
#include "qel/graphics/StringTable.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GraphicsFixture.h"

namespace {

// The table is loaded by bare file name, so the name has to resolve against the TempBase given
// here, which must be alive at the call. Each call writes the same strings.txt, so a later table
// on the same base replaces the text an earlier one came from.
StringTable loadTable(TempBase& base, const std::string& text) {
    base.writeFile("strings.txt", text);
    StringTable t;
    t.loadFile("strings.txt");
    return t;
}

TEST(StringTableFile, EntriesSubtablesAndEnds) {
    TempBase base;
    DiagCapture diag;
    // Numbers in the file are highest indexes, not counts: the leading 2 makes three subtables,
    // and the header "1 3" gives subtable 1 the entries 0 to 3. Index 4 is past that end, so "4
    // Four" closes the subtable and its text is dropped.
    StringTable t =
        loadTable(base, "2\n1 3\n0    Zero\n3    Three\n4    Four\n0 1\n1    One\n9\n-1 0\n2 1\n1    Never");
    EXPECT_EQ(t.getCount(), 3);
    EXPECT_EQ(t.getEntryCount(1), 4);
    EXPECT_EQ(t.getString(1, 0), "Zero");
    EXPECT_EQ(t.getString(1, 3), "Three");
    // Entry 1 lies inside the range but has no line in the file, so it reads as empty. An index
    // outside the range answers with the word "nothing" instead.
    EXPECT_EQ(t.getString(1, 1), "");
    EXPECT_EQ(t.getString(1, 4), "nothing");
    // The line numbered 4 ended subtable 1, so "0 1" is a header; 9 ends subtable 0.
    EXPECT_EQ(t.getEntryCount(0), 2);
    EXPECT_EQ(t.getString(0, 1), "One");
    EXPECT_EQ(t.getEntryCount(2), 0);  // after the negative header nothing is read
    EXPECT_EQ(t.getString(-1, 0), "nothing");
    EXPECT_EQ(t.getString(0, -1), "nothing");
    EXPECT_EQ(t.getString(7, 0), "nothing");
    EXPECT_EQ(diag.out(), "");
}

TEST(StringTableFile, TextStartsAtTheSixthCharacterAndLosesTheLastOne) {
    TempBase base;
    // "12   Hello" has five characters before its text, so the index and the padding share a fixed
    // field. "3 ab" is four characters long and "4" is one, so neither reaches the sixth character
    // and both entries are empty.
    StringTable t = loadTable(base, "0\n0 20\n12   Hello\n3 ab\n4\n5    Last");
    EXPECT_EQ(t.getString(0, 12), "Hello");
    EXPECT_EQ(t.getString(0, 3), "");
    EXPECT_EQ(t.getString(0, 4), "");
    EXPECT_EQ(t.getString(0, 5), "Las");  // a last line without a line end loses its last character
}

TEST(StringTableFile, RangeErrors) {
    TempBase base;
    DiagCapture diag;
    // The message reports the count after one is added, 2001 for a file that says 2000, and the
    // table stays empty.
    StringTable a = loadTable(base, "2000\n0 1\n");
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_TRUE(diag.contains("Number of subtables out of range!  num_subtables = 2001\n"));
    // Loading stops at the bad header but keeps what came before it: subtable 0 holds "Kept" while
    // subtable 1 has no entries. This message quotes the header's own number, without adding one.
    StringTable b = loadTable(base, "3\n0 1\n0    Kept\n9\n1 5001\n0    Lost\n");
    EXPECT_EQ(b.getString(0, 0), "Kept");
    EXPECT_EQ(b.getEntryCount(1), 0);
    EXPECT_TRUE(diag.contains("Number of subtable entries out of range! (siz = 5001)\n"));
    StringTable c = loadTable(base, "1\n5 1\n");
    EXPECT_TRUE(diag.contains("Subtable index out of range!\n"));
    StringTable d;
    d.loadFile("none.txt");
    EXPECT_TRUE(diag.contains("Cannot open string table - file = none.txt\n"));
}

TEST(StringTableFile, LoadedFromTheConfigurationAtStartUp) {
    GraphicsFixture::Options o;
    o.stringTable = "1\n1 2\n2    Two\n";
    GraphicsFixture fx(o);
    EXPECT_EQ(stringTable().getString(1, 2), "Two");
    EXPECT_STREQ(fx.gs().getStringTableName(), "support\\strings.txt");
}

// The capture is declared before the fixture because the message is printed while the fixture is
// being built.
TEST(StringTableFile, NoOptionNoTable) {
    DiagCapture diag;
    GraphicsFixture fx;
    EXPECT_TRUE(diag.contains("No string table...\n"));
    EXPECT_EQ(stringTable().getCount(), 0);
}

// Makes f0 to f11, and F0, whose name differs from f0 in case alone.
class FileCacheTest : public ::testing::Test {
protected:
    FileCacheTest() {
        for (int i = 0; i < 12; ++i) base.writeFile("f" + std::to_string(i), "x");
        base.writeFile("F0", "y");
    }
    std::string name(int i) { return base.pathOf("f" + std::to_string(i)); }
    TempBase base;
};

TEST_F(FileCacheTest, ElevenNamesPushTheFirstOut) {
    FileCache cache(10);
    FILE* first = cache.open(name(0).c_str());
    ASSERT_NE(first, nullptr);
    // Slot 0 is the most recent name. Ten more names after f0 make eleven for ten slots, so f0
    // drops out and f10 down to f1 fill slots 0 to 9.
    for (int i = 1; i <= 10; ++i) ASSERT_NE(cache.open(name(i).c_str()), nullptr);
    for (int s = 0; s < 10; ++s) EXPECT_NE(cache.nameAt(s), name(0));
    EXPECT_EQ(cache.nameAt(0), name(10));
    EXPECT_EQ(cache.nameAt(9), name(1));
    EXPECT_NE(cache.open(name(0).c_str()), nullptr);
    EXPECT_EQ(cache.nameAt(0), name(0));
}

TEST_F(FileCacheTest, ReuseMovesToTheFrontAndNamesAreExact) {
    FileCache cache(10);
    FILE* a = cache.open(name(0).c_str());
    FILE* b = cache.open(name(1).c_str());
    EXPECT_EQ(cache.open(name(0).c_str()), a);
    EXPECT_EQ(cache.fileAt(0), a);
    EXPECT_EQ(cache.fileAt(1), b);
    FILE* upper = cache.open(base.pathOf("F0").c_str());
    EXPECT_NE(upper, a);
    // A failed open takes no slot. The order stays F0, f0, f1, so closing f1 leaves slot 2 empty;
    // had the missing name been stored, f0 would be in slot 2.
    EXPECT_EQ(cache.open(base.pathOf("missing").c_str()), nullptr);
    cache.close(b);
    EXPECT_EQ(cache.fileAt(2), nullptr);
    cache.close(b);  // not cached any more: ignored
    FILE* c = cache.open(name(2).c_str());
    EXPECT_EQ(cache.fileAt(0), c);
    cache.closeAll();
    EXPECT_EQ(cache.fileAt(0), nullptr);
}

}  // namespace
