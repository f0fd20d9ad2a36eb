/*
 * Takes images through the whole cycle: bytes go into a memory buffer at a cursor, are compressed
 * to disk, and come back by constructing a second object from the path. The file holds the image
 * size in four bytes, low byte first, then the compressed stream. The tests pin what callers rely
 * on: refused reads and writes move nothing, missing or damaged files load without an image, and a
 * save into a read-only folder leaves the old file intact. Two helpers, store and imageOf, do most
 * of the saving and comparing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qel/foundation/CompressedFile.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

namespace {

// The generator's sequence is fixed by its seed, so a failing case repeats exactly. Random bytes
// hardly compress, which exercises the opposite end from patternBytes.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(gen());
    return v;
}

// A text-like image that compresses well.
std::vector<unsigned char> patternBytes(size_t n) {
    std::vector<unsigned char> v(n);
    // The 18-character text repeats, and each block of 997 bytes shifts its letters by 0, 1 or 2.
    // At i = 997 the index is 997 % 18 = 7, an 'a', stored as 'b'.
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>("grass water stone "[i % 18] + (i / 997) % 3);
    return v;
}

// The buffer is exactly as large as the image. An empty image skips cWrite, since data() of an
// empty vector may be null, and goes straight to the flush.
bool store(const std::vector<unsigned char>& image, const std::string& path) {
    CompressedFile out(static_cast<int>(image.size()));
    if (!image.empty() && !out.cWrite(image.data(), static_cast<int>(image.size()))) return false;
    return out.compressAndFlush(path.c_str()) == 0;
}

// No image and an empty image both give an empty vector; tests that must tell them apart ask
// hasImage as well.
std::vector<unsigned char> imageOf(const CompressedFile& f) {
    if (!f.hasImage()) return {};
    return std::vector<unsigned char>(f.getImage(), f.getImage() + f.getSize());
}

}  // namespace

TEST(CompressedFile, EmptyImageIsSizeWordAndEndOfStream) {
    TempBase base;
    CompressedFile out(16);
    ASSERT_EQ(out.compressAndFlush(base.pathOf("empty").c_str()), 0);
    std::vector<unsigned char> bytes = base.readFile("empty");
    // The iterators below step four bytes in, so a shorter file has to stop the test here.
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 4, bytes.end()),
              (std::vector<unsigned char>{0x11, 0, 0}));

    CompressedFile in(base.pathOf("empty").c_str());
    // A stored empty image counts as an image of size 0, unlike a missing file, which has none.
    EXPECT_TRUE(in.hasImage());
    EXPECT_EQ(in.getSize(), 0);
}

TEST(CompressedFile, WritesAndReadsPastTheEndCopyNothing) {
    DiagCapture diag;
    CompressedFile f(8);
    const char ten[10] = "123456789";
    // The literal's nine digits and its terminating zero make ten bytes, two more than the buffer
    // holds. The write is refused as a whole, with no partial copy of the first eight.
    EXPECT_FALSE(f.cWrite(ten, 10));
    EXPECT_EQ(diag.count("ERROR - cWrite writes past end of buffer!\n"), 1);
    EXPECT_EQ(f.getCursor(), 0);
    EXPECT_TRUE(f.cWrite(ten, 8));
    EXPECT_FALSE(f.cWrite(ten, 1));
    // The buffer is full by now, and a negative length is refused too instead of moving the cursor
    // back.
    EXPECT_FALSE(f.cWrite(ten, -1));

    f.setCursor(4);
    char got[8] = "xxxxxxx";
    // From cursor 4 of 8 just four bytes remain, so five are refused and four succeed.
    EXPECT_FALSE(f.cRead(got, 5));
    EXPECT_EQ(diag.count("ERROR - cRead reads beyond end of buffer!\n"), 1);
    EXPECT_STREQ(got, "xxxxxxx");
    EXPECT_EQ(f.getCursor(), 4);
    EXPECT_TRUE(f.cRead(got, 4));
    EXPECT_EQ(std::memcmp(got, "5678", 4), 0);

    // A cursor before the image reads and writes nothing either.
    f.setCursor(-4);
    // Here -4 + 4 = 0 lies within the buffer's end, so a check of the end alone would let this
    // through; the start has to be checked too.
    EXPECT_FALSE(f.cRead(got, 4));
    EXPECT_FALSE(f.cWrite(ten, 4));
    EXPECT_FALSE(f.cReadInt(*reinterpret_cast<int*>(got)));
    EXPECT_EQ(f.getCursor(), -4);
    EXPECT_EQ(std::memcmp(got, "5678", 4), 0);
}

TEST(CompressedFile, RoundTrips) {
    TempBase base;
    struct Case {
        const char* what;
        std::vector<unsigned char> image;
    } cases[] = {
        {"100,000 random bytes", randomBytes(100000, 7)},
        {"5000 compressible bytes", patternBytes(5000)},
        {"one byte", {0x5A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so the second and third saves also replace an existing file.
        std::string path = base.pathOf("map.dat");
        ASSERT_TRUE(store(c.image, path));
        std::vector<unsigned char> bytes = base.readFile("map.dat");
        // The low byte comes first: 5000 is 0x1388 and is stored as 88 13 00 00. The top byte is
        // widened to unsigned before the shift, so it cannot run into an int's sign bit.
        uint32_t stated = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        EXPECT_EQ(stated, c.image.size());
        CompressedFile in(path.c_str());
        EXPECT_EQ(in.getSize(), static_cast<int>(c.image.size()));
        EXPECT_EQ(in.getCursor(), 0);
        EXPECT_EQ(imageOf(in), c.image);
    }
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(base.list(), (std::vector<std::string>{"map.dat"}));
}

TEST(CompressedFile, OnlyTheWrittenPartIsStored) {
    TempBase base;
    // The constructor's number is a capacity. With three bytes written, the other 997 must not
    // reach the file.
    CompressedFile out(1000);
    out.cWrite("abc", 3);
    ASSERT_EQ(out.compressAndFlush(base.pathOf("part").c_str()), 0);
    CompressedFile in(base.pathOf("part").c_str());
    EXPECT_EQ(imageOf(in), (std::vector<unsigned char>{'a', 'b', 'c'}));
}

TEST(CompressedFile, MissingFileIsEmptyAndSilent) {
    TempBase base;
    DiagCapture diag;
    CompressedFile in(base.pathOf("nothing-here").c_str());
    EXPECT_FALSE(in.hasImage());
    EXPECT_EQ(in.getSize(), 0);
    // A missing file is an ordinary case and prints nothing, whereas the damaged files in the next
    // test must each leave a diagnostic.
    EXPECT_TRUE(diag.pieces().empty());
    char b;
    EXPECT_FALSE(in.cRead(&b, 1));
}

TEST(CompressedFile, DamagedFilesLoadEmpty) {
    TempBase base;
    std::vector<unsigned char> good = patternBytes(20000);
    ASSERT_TRUE(store(good, base.pathOf("good")));
    std::vector<unsigned char> bytes = base.readFile("good");

    // Replaces the size word and leaves the stream intact, so the stated size and the real 20000
    // bytes disagree. The value is copied in the machine's own order, which matches the file on a
    // little-endian machine.
    auto withSize = [&](uint32_t u) {
        std::vector<unsigned char> b = bytes;
        std::memcpy(b.data(), &u, 4);
        return b;
    };
    std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    // A plausible size of 16 in front of random bytes, so that the stream and not the size word is
    // what fails.
    std::vector<unsigned char> garbage = {0x10, 0, 0, 0};
    std::vector<unsigned char> noise = randomBytes(200, 3);
    garbage.insert(garbage.end(), noise.begin(), noise.end());

    struct Case {
        const char* what;
        std::vector<unsigned char> file;
    } cases[] = {
        {"3 bytes", {1, 2, 3}},
        {"size word only", {0, 0, 0, 0}},
        {"size 0x7FFFFFFF", withSize(0x7FFFFFFF)},
        {"negative size", withSize(0xFFFFFFFF)},
        {"size smaller than the stream", withSize(100)},
        {"size larger than the stream", withSize(30000)},
        {"stream cut in half", truncated},
        {"random stream", garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        ASSERT_TRUE(base.writeFile("bad", c.file.data(), c.file.size()));
        CompressedFile in(base.pathOf("bad").c_str());
        EXPECT_FALSE(in.hasImage());
        EXPECT_EQ(in.getSize(), 0);
        EXPECT_TRUE(diag.contains("CompressedFile::CompressedFile(")) << diag.out();
    }
}

TEST(CompressedFile, ReadOnlyFolderFailsAndKeepsTheOldFile) {
    TempBase base;
    ASSERT_TRUE(base.makeFolder("maps"));
    std::string path = base.pathOf("maps/old.map");
    std::vector<unsigned char> oldImage = patternBytes(3000);
    ASSERT_TRUE(store(oldImage, path));
    std::vector<unsigned char> before = base.readFile("maps/old.map");
    // The ordinary user must be able to pass through the base folder; otherwise the save would
    // fail there and not at the read-only folder.
    ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(base.pathOf("maps").c_str(), 0555), 0);

    // A root process writes into read-only folders, so the write runs as an ordinary user then.
    auto attempt = [&]() {
        DiagCapture diag;
        CompressedFile out(100);
        out.cWrite("new contents", 12);
        int r = out.compressAndFlush(path.c_str());
        // Gives 0 for the expected failure and 1 for anything else, so the result can serve
        // directly as the child's exit status.
        return r == -1 && diag.contains("AtomicFile") ? 0 : 1;
    };
    if (::geteuid() == 0) {
        // Dropping root cannot be taken back, so it happens in a child process and the test itself
        // keeps its rights.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group goes first, because after setuid the process may no longer change it.
            // Status 2 marks a failed switch, apart from attempt's 0 and 1. Leaving through _exit
            // skips destructors and exit handlers, which are the parent's business.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(attempt());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // An exit status exists only if the child ended normally and not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(attempt(), 0);
    }
    EXPECT_EQ(base.readFile("maps/old.map"), before);
    EXPECT_EQ(base.list("maps"), (std::vector<std::string>{"old.map"}));
    CompressedFile in(path.c_str());
    EXPECT_EQ(imageOf(in), oldImage);
}

TEST(CompressedFile, ScratchIsReusedForSmallerFiles) {
    TempBase base;
    // Starts from nothing, so that sizes left by earlier tests cannot satisfy the checks below.
    CompressedFile::releaseScratch();
    ASSERT_TRUE(store(randomBytes(50000, 1), base.pathOf("big")));
    int afterBig = CompressedFile::scratchSize();
    EXPECT_GE(afterBig, 50000);
    ASSERT_TRUE(store(randomBytes(1000, 2), base.pathOf("small")));
    CompressedFile a(base.pathOf("small").c_str());
    CompressedFile b(base.pathOf("big").c_str());
    // One smaller save and two loads later the size is the same: the scratch neither shrank nor
    // grew.
    EXPECT_EQ(CompressedFile::scratchSize(), afterBig);
}

TEST(CompressedFile, ThreadedSavesAndLoadsSideBySide) {
    TempBase base;
    std::vector<unsigned char> image = randomBytes(40000, 3);
    ASSERT_TRUE(store(image, base.pathOf("shared")));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                // Seeds t * 10 + i never repeat, as i stays below 5 (0 to 4, 10 to 14 and so on),
                // so bytes mixed up between threads or rounds would show.
                std::vector<unsigned char> mine = randomBytes(20000 + t * 1000, t * 10 + i);
                std::string path = base.pathOf("t" + std::to_string(t));
                if (!store(mine, path)) ++failures;
                CompressedFile back(path.c_str());
                if (imageOf(back) != mine) ++failures;
                // All four threads load this file at once while each is also saving its own.
                CompressedFile other(base.pathOf("shared").c_str());
                if (imageOf(other) != image) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
}
