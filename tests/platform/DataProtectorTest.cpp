/*
 * Checks that text sealed with a user's key file comes back with that key alone, and that the key
 * file is created, kept and located as expected. protect() makes the key when there is none, while
 * unprotect() must leave the disk untouched. The tests pass explicit paths inside a temporary
 * home, so the real user's key is not involved; the last test alone changes the environment, and
 * puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/protect/DataProtector.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

namespace {

// A failed stat gives 0, which matches none of the modes expected below. The mask drops the file
// type and keeps the permission bits.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class DataProtectorTest : public ::testing::Test {
protected:
    std::string keyOf(const std::string& user) const { return home.pathOf(user + "/orrin/protect.key"); }
    TempBase home;
};

TEST_F(DataProtectorTest, ProtectedTextComesBackAndNeverRepeats) {
    DataProtector p(keyOf("ann"));
    // The length is given because the text holds a zero byte, at which a plain literal would end
    // after "pass".
    std::string secret("pass\0word\xff\x81", 11);
    std::optional<std::string> first = p.protect(secret), second = p.protect(secret);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("pass"), std::string::npos);
    EXPECT_EQ(p.unprotect(*first), secret);
    EXPECT_EQ(p.unprotect(*second), secret);
    std::optional<std::string> empty = p.protect("");
    ASSERT_TRUE(empty);
    // Compared with an empty string, not just with false: an empty optional means failure, an
    // empty text is a valid result.
    EXPECT_EQ(p.unprotect(*empty), std::string());
}

TEST_F(DataProtectorTest, AnythingElseFailsCleanly) {
    DataProtector ann(keyOf("ann"));
    std::string sealed = *ann.protect("hunter2");
    std::string other = *DataProtector(keyOf("bob")).protect("hunter2");
    // One character changed in the magic, the nonce, the ciphertext and the tag.
    for (size_t at : {size_t(0), size_t(9), size_t(60), sealed.size() - 1}) {
        std::string changed = sealed;
        // Picks whichever of the two digits is not there, so the character really changes and the
        // text stays hexadecimal.
        changed[at] = changed[at] == '0' ? '1' : '0';
        EXPECT_FALSE(ann.unprotect(changed)) << at;
    }
    DiagCapture diag;
    // Sealed under another key, never sealed, empty, missing its first character, cut short, and
    // ending in characters that are no hex digits.
    for (const std::string& text : {other, std::string("hunter2"), std::string(), sealed.substr(1),
                                    sealed.substr(0, 40), sealed.substr(0, sealed.size() - 2) + "zz"})
        EXPECT_FALSE(ann.unprotect(text)) << text;
    // Text that fails to open is an ordinary result and writes no diagnostics.
    EXPECT_EQ(diag.out() + diag.err(), "");
    // Unprotecting never makes a key.
    EXPECT_FALSE(DataProtector(keyOf("cat")).unprotect(sealed));
    EXPECT_FALSE(home.exists("cat/orrin/protect.key"));
}

TEST_F(DataProtectorTest, KeyFileIsPrivateAndKeptForTheNextRun) {
    std::string sealed = *DataProtector(keyOf("ann")).protect("hunter2");
    EXPECT_EQ(modeOf(keyOf("ann")), 0600u);
    EXPECT_EQ(modeOf(home.pathOf("ann/orrin")), 0700u);
    std::vector<unsigned char> key = home.readFile("ann/orrin/protect.key");
    EXPECT_EQ(key.size(), 32u);
    // A second object on the same path has nothing but the file to get the key from, as after a
    // restart.
    DataProtector nextRun(keyOf("ann"));
    EXPECT_EQ(nextRun.unprotect(sealed), "hunter2");
    ASSERT_TRUE(nextRun.protect("again"));
    // Protecting again must reuse the key; a new one would make everything sealed earlier
    // unreadable.
    EXPECT_EQ(home.readFile("ann/orrin/protect.key"), key);
}

// Five bytes are no 32-byte key. protect() refuses and reports it instead of writing a fresh key
// over the file.
TEST_F(DataProtectorTest, AnUnusableKeyFileIsNeverReplaced) {
    ASSERT_TRUE(home.writeFile("ann/orrin/protect.key", "short"));
    DiagCapture diag;
    EXPECT_FALSE(DataProtector(keyOf("ann")).protect("hunter2"));
    EXPECT_TRUE(diag.contains("not a usable key file"));
    EXPECT_EQ(home.readText("ann/orrin/protect.key"), "short");
}

TEST_F(DataProtectorTest, KeyLivesInTheConfigurationHome) {
    // Copies the value, since the pointer from getenv may not survive the setenv calls below.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    std::optional<std::string> xdg = keep("XDG_CONFIG_HOME"), userHome = keep("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        std::string path;
    } cases[] = {{"/x/conf", "/home/ann", "/x/conf/orrin/protect.key"},
                 {nullptr, "/home/ann", "/home/ann/.config/orrin/protect.key"},
                 {"relative", "/home/ann", "/home/ann/.config/orrin/protect.key"},
                 {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(DataProtector::defaultKeyPath(), c.path);
    }
    // Later tests share this process's environment. The loop uses EXPECT, so a failed case still
    // reaches these lines.
    xdg ? setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    userHome ? setenv("HOME", userHome->c_str(), 1) : unsetenv("HOME");
    DiagCapture diag;
    EXPECT_FALSE(DataProtector("").protect("x"));
    EXPECT_TRUE(diag.contains("no configuration folder"));
}

}  // namespace
