/*
 * Checks how program file names, with backslashes and any letter case, are turned into names that
 * exist on a case-sensitive disk, and how folders are listed by pattern. resolvePath() builds on
 * the slash form and matches folder by folder; findFiles() and FolderScan look folders up and
 * compare patterns without regard to case. The expected results rely on a file system that keeps
 * names differing only in case apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/FolderScan.h"
#include "platform/files/PathLayer.h"
#include "tests/support/TempBase.h"

TEST(FilesPathLayer, PlainFileNames) {
    // Sixty-four characters is the longest name accepted. Two dots in a row are refused even
    // inside a name, as are separators, colons and control characters.
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"StartMap", true},
        {"hero.dat", true},
        {"a b-c_d", true},
        {std::string(64, 'n'), true},
        {"", false},
        {std::string(65, 'n'), false},
        {"../x", false},
        {"..", false},
        {"a..b", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:x", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"line\n", false},
        {"del\x7f", false},
    };
    // The view carries the length, so the name with a zero byte inside is judged whole and not as
    // "a".
    for (const Case& c : cases) EXPECT_EQ(isPlainFileName(std::string_view(c.name)), c.plain) << c.name;
    // The cast picks the overload for C strings; null counts as no plain name.
    EXPECT_FALSE(isPlainFileName(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(isPlainFileName("map1"));
}

TEST(FilesPathLayer, SlashPaths) {
    struct Case {
        const char* in;
        // Runs of separators shrink to one, while a leading or trailing one stays.
        const char* out;
    } cases[] = {{"table\\skills.txt", "table/skills.txt"},
                 {"maps\\", "maps/"},
                 {"a\\\\b//c", "a/b/c"},
                 {"/abs\\x", "/abs/x"},
                 {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(toSlashPath(c.in), c.out) << c.in;
}

TEST(FilesPathLayer, ExistingNamesAreFoundWhateverTheirCase) {
    TempBase base;
    base.writeFile("table/skills.txt", "x");
    base.writeFile("Maps/StartMap", "x");
    base.makeFolder("characters");
    const std::string root = base.path() + "/";
    struct Case {
        const char* programName;
        const char* found;
    } cases[] = {
        {"table\\Skills.txt", "table/skills.txt"}, {"TABLE\\SKILLS.TXT", "table/skills.txt"},
        {"maps\\startmap", "Maps/StartMap"},       {"maps\\", "Maps/"},
        {"MAPS\\NewMap", "Maps/NewMap"},  // a new file keeps its name inside the found folder
        {"nothing\\Here.txt", "nothing/Here.txt"}, {"Characters\\bob1.dat", "characters/bob1.dat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvePath(root + c.programName), root + c.found) << c.programName;
    }
}

TEST(FilesPathLayer, ExactSpellingWinsOverOtherCases) {
    TempBase base;
    // Capitals sort before small letters in byte order, so for fILE.txt, which none of the three
    // spells exactly, FILE.TXT comes first.
    base.writeFile("data/File.txt", "upper");
    base.writeFile("data/file.txt", "lower");
    base.writeFile("data/FILE.TXT", "caps");
    const std::string root = base.path() + "/data/";
    EXPECT_EQ(resolvePath(root + "file.txt"), root + "file.txt");
    EXPECT_EQ(resolvePath(root + "File.txt"), root + "File.txt");
    // No exact match: the first in byte order, whatever the folder's order.
    EXPECT_EQ(resolvePath(root + "fILE.txt"), root + "FILE.TXT");
}

TEST(FilesPathLayer, RelativeNamesResolveInTheWorkingFolder) {
    TempBase base;
    base.writeFile("Sub/Inner.txt", "x");
    // Zero-filled, so c_str() below ends at the path that getcwd wrote.
    std::string cwd(4096, '\0');
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    ASSERT_EQ(::chdir(base.path().c_str()), 0);
    std::string found = resolvePath("sub\\inner.TXT");
    std::string dotted = resolvePath(".\\SUB\\inner.txt");
    // The working folder belongs to the whole process, so it is restored before the results are
    // checked and before the temporary base goes away.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(found, "Sub/Inner.txt");
    EXPECT_EQ(dotted, "./Sub/Inner.txt");
}

TEST(FilesPathLayer, SystemLimits) {
    EXPECT_TRUE(pathFitsLimits("a/b/c"));
    // 255 bytes is the limit for one name between slashes.
    EXPECT_TRUE(pathFitsLimits(std::string(255, 'x')));
    EXPECT_FALSE(pathFitsLimits(std::string(256, 'x')));
    // Every part is just 8 characters, so it is the total of 4203 that breaks the limit.
    std::string deep;
    while (deep.size() < 4200) deep += "abcdefgh/";
    EXPECT_FALSE(pathFitsLimits(deep));
}

TEST(FilesFolderScan, PatternsMatchCaseBlind) {
    // A question mark stands for exactly one character, so table_10.dat fails; a star may match
    // nothing, as the last one in a*c* does.
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"table_1.dat", "*.dat", true},
        {"TABLE_1.DAT", "table_?.dat", true},
        {"table_10.dat", "table_?.dat", false},
        {"x", "*", true},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abd", "a*c", false},
        {"mon95.dat", "MON95.DAT", true},
        {"a.b.c", "*.c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FilesFolderScan, ListsMatchingEntries) {
    TempBase base;
    base.writeFile("Maps/b.map", "12345");
    base.writeFile("Maps/A.MAP", "1");
    base.writeFile("Maps/notes.txt", "1");
    base.makeFolder("Maps/sub.map");
    // The folder is asked for as "maps" but is "Maps" on disk.
    std::vector<FoundFile> found = findFiles(base.path() + "/maps", "*.map");
    // Folders are listed like files when their name matches, and the entries come in byte order,
    // which puts A.MAP before b.map.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "A.MAP");
    EXPECT_EQ(found[1].name, "b.map");
    EXPECT_EQ(found[1].size, 5);
    EXPECT_FALSE(found[1].isFolder);
    EXPECT_EQ(found[2].name, "sub.map");
    EXPECT_TRUE(found[2].isFolder);

    EXPECT_TRUE(findFiles(base.path() + "/missing").empty());
    FolderScan scan;
    EXPECT_FALSE(scan.open(base.path() + "/missing", "*"));
    FoundFile f;
    // After a failed open, next() simply reports the end.
    EXPECT_FALSE(scan.next(f));
}
