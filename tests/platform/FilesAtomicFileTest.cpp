/*
 * Checks that a file is replaced as a whole or not at all. Writes go to a temporary beside the
 * target, and commit() puts it in the target's place; abandoning, destruction or a failed commit
 * removes the temporary and leaves the old contents. Folder listings are compared as well as
 * contents, because a leftover temporary would show only there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

TEST(FilesAtomicFile, ReplacesTheFileOnlyAtCommit) {
    TempBase base;
    base.writeFile("hero.dat", "old");
    ::chmod(base.pathOf("hero.dat").c_str(), 0640);
    std::string path = base.pathOf("hero.dat");

    AtomicFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_NE(file.file(), nullptr);
    // write() and direct stdio calls share one stream, so their bytes land in call order.
    EXPECT_TRUE(file.write("new ", 4));
    std::fputs("contents", file.file());
    // Until the commit the old file is what others see.
    EXPECT_EQ(base.readText("hero.dat"), "old");
    // The old file and the temporary.
    EXPECT_EQ(base.list().size(), 2u);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(base.readText("hero.dat"), "new contents");
    EXPECT_EQ(base.list(), (std::vector<std::string>{"hero.dat"}));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The new file takes over the mode of the one it replaced, not the default for new files.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FilesAtomicFile, AbandonAndDestructionLeaveTheOldFile) {
    TempBase base;
    base.writeFile("t.dat", "old");
    {
        // Leaves the scope without a commit, so the destructor has to clean up.
        AtomicFile file;
        ASSERT_TRUE(file.open(base.pathOf("t.dat")));
        file.write("half", 4);
    }
    AtomicFile file;
    ASSERT_TRUE(file.open(base.pathOf("t.dat")));
    file.write("half", 4);
    file.abandon();
    EXPECT_EQ(base.readText("t.dat"), "old");
    EXPECT_EQ(base.list(), (std::vector<std::string>{"t.dat"}));
    DiagCapture diag;
    // After abandon() there is nothing left to commit.
    EXPECT_FALSE(file.commit());
}

TEST(FilesAtomicFile, FailuresAreReported) {
    TempBase base;
    DiagCapture diag;
    EXPECT_FALSE(writeFileAtomically(base.pathOf("no/such/folder/x.dat"), "x", 1));
    EXPECT_TRUE(diag.contains("AtomicFile: cannot create temporary file"));
    EXPECT_FALSE(writeFileAtomically("", "x", 1));

    // A full disk: /dev/full accepts the open but no write reaches it.
    if (FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        base.writeFile("keep.dat", "old");
        AtomicFile file;
        ASSERT_TRUE(file.open(base.pathOf("keep.dat")));
        // Swap the temporary's stream for one on the full device so every flush fails.
        FILE* tmp = file.file();
        // freopen keeps the same FILE pointer, so the AtomicFile goes on using it without knowing
        // of the switch.
        ASSERT_NE(std::freopen("/dev/full", "wb", tmp), nullptr);
        std::vector<char> block(1 << 16, 'x');
        // The result is not checked: buffering decides whether the error appears here or at the
        // flush, and commit() must fail in both cases.
        file.write(block.data(), block.size());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(base.readText("keep.dat"), "old");
        EXPECT_EQ(base.list(), (std::vector<std::string>{"keep.dat"}));
    }
}

TEST(FilesAtomicFile, FolderSyncFailureIsAFailedCommit) {
    TempBase base;
    DiagCapture diag;
    // Stands in for the folder sync and fails the way a system call does, with -1 and errno.
    AtomicFile::setFolderSyncForTests([](int) {
        errno = EIO;
        return -1;
    });
    EXPECT_FALSE(writeFileAtomically(base.pathOf("hero.dat"), "x", 1));
    // The hook is static and would fail the commits of later tests too. The check before it is an
    // EXPECT, so this line is reached even when that fails.
    AtomicFile::setFolderSyncForTests(nullptr);
    EXPECT_TRUE(diag.contains("AtomicFile: cannot sync folder"));
    EXPECT_TRUE(writeFileAtomically(base.pathOf("hero.dat"), "y", 1));
}

TEST(FilesAtomicFile, OneShotWritesNewFile) {
    TempBase base;
    // The length is given because the first byte is zero.
    std::string bytes("\0\1\2", 3);
    ASSERT_TRUE(writeFileAtomically(base.pathOf("fresh.bin"), bytes.data(), bytes.size()));
    EXPECT_EQ(base.readText("fresh.bin"), bytes);
}
