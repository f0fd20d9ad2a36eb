/*
 * Checks integer and path handling on real files. Integers are written and read back through
 * temporary streams, with their raw bytes compared in between, because a round trip alone would
 * not notice a wrong byte order. Paths are resolved inside a temporary base folder, where
 * backslashes become slashes and existing names match in any case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/foundation/FileIO.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

TEST(FileIO, IntegersAreBigEndian) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(writeFileInt(258, f), 1);
    const int many[] = {1, -2};
    // The calls return how many integers were written, not bytes. As bytes, 258 is 0, 0, 1, 2 and
    // -2 is FF FF FF FE.
    EXPECT_EQ(writeFileInts(many, 2, f), 2);
    EXPECT_EQ(streamBytes(f), (std::vector<unsigned char>{0, 0, 1, 2, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}));
    std::rewind(f);
    EXPECT_EQ(readFileInt(f), 258);
    int back[2];
    EXPECT_EQ(readFileInts(back, 2, f), 2);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -2);
    std::fclose(f);
}

TEST(FileIO, NativeOrderReadsAffectNoOtherFile) {
    FILE* native = std::tmpfile();
    EXPECT_EQ(writeFileIntOrder(258, native, true), 1);
    // The expected bytes are those of a little-endian machine: 258 = 1 * 256 + 2, low byte first.
    EXPECT_EQ(streamBytes(native), (std::vector<unsigned char>{2, 1, 0, 0}));
    std::rewind(native);
    int v = 0;
    EXPECT_TRUE(readFileIntOrder(native, &v, true));
    EXPECT_EQ(v, 258);

    // Reading a native-order file changes nothing for the next plain file.
    FILE* plain = std::tmpfile();
    writeFileInt(258, plain);
    EXPECT_EQ(streamBytes(plain), (std::vector<unsigned char>{0, 0, 1, 2}));
    std::rewind(plain);
    EXPECT_EQ(readFileInt(plain), 258);
    // Converting twice gives the value back, and with the native flag set the value passes through
    // unchanged.
    EXPECT_EQ(toFileOrder(toFileOrder(0x12345678)), 0x12345678);
    EXPECT_EQ(toFileOrder(0x01020304, true), 0x01020304);
    std::fclose(native);
    std::fclose(plain);
}

TEST(FileIO, ShortReadsGiveZeroAndReportIt) {
    FILE* f = std::tmpfile();
    std::fputc(7, f);
    std::fputc(7, f);
    std::rewind(f);
    int v = 99;
    // Two bytes are there where four are needed. The 99 must be overwritten with 0, so a caller
    // that ignores the result does not go on with a stale value.
    EXPECT_FALSE(readFileIntChecked(f, &v));
    EXPECT_EQ(v, 0);
    std::rewind(f);
    EXPECT_EQ(readFileInt(f), 0);
    // A returned 0 could also be a stored 0; the end-of-file flag tells them apart. The rewind
    // before the read had cleared it, so it stems from that read.
    EXPECT_TRUE(std::feof(f));
    std::rewind(f);
    int values[3] = {5, 5, 5};
    EXPECT_EQ(readFileInts(values, 3, f), 0);
    // Nothing was read, yet the last element is zeroed too.
    EXPECT_EQ(values[2], 0);
    std::fclose(f);
}

TEST(FileIO, FullPathJoinsTheBaseFolder) {
    // These three lines need a program with no base folder set: names then stay relative, and just
    // the separators change.
    EXPECT_EQ(getBasePath(), std::string());
    EXPECT_EQ(fullPath("maps"), "maps");
    EXPECT_EQ(fullPath("table\\skills.txt"), "table/skills.txt");

    TempBase base;
    EXPECT_EQ(std::string(getBasePath()), base.path());
    EXPECT_EQ(fullPath("maps"), base.path() + "/maps");
    base.writeFile("Table/Skills.TXT", "x");
    EXPECT_EQ(fullPath("table\\skills.txt"), base.path() + "/Table/Skills.TXT");
    // A new file keeps its own name inside the existing folder.
    EXPECT_EQ(fullPath("table\\new.txt"), base.path() + "/Table/new.txt");
}

TEST(FileIO, OpenFileFindsExistingNamesCaseBlindAndCreatesNewOnes) {
    TempBase base;
    base.writeFile("characters/Bob1.dat", "hello");
    FILE* f = openFile("CHARACTERS\\bob1.DAT", "rb");
    ASSERT_NE(f, nullptr);
    char buf[6] = {};
    EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
    EXPECT_STREQ(buf, "hello");
    std::fclose(f);

    // Reading a missing name fails, while the write mode below creates it in the folder that
    // already exists.
    EXPECT_EQ(openFile("characters\\missing.dat", "rb"), nullptr);
    FILE* w = openFile("characters\\New.dat", "wb");
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    EXPECT_TRUE(base.exists("characters/New.dat"));
}

TEST(FileIO, OverlongNamesAreRefused) {
    DiagCapture diag;
    std::string longComponent(300, 'a');
    EXPECT_EQ(fullPath(longComponent.c_str()), "");
    EXPECT_EQ(openFile(longComponent.c_str(), "wb"), nullptr);
    std::string longPath;
    // Fifty parts of 100 characters make 5000, each part short enough by itself, so here the total
    // length is what gets refused.
    for (int i = 0; i < 50; ++i) longPath += std::string(99, 'b') + "\\";
    EXPECT_EQ(fullPath(longPath.c_str()), "");
    // Two refusals from fullPath and one from openFile, which reports through the same message.
    EXPECT_EQ(diag.count("fullPath - name too long"), 3);
    EXPECT_EQ(fullPath(nullptr), "");
}
