// Accounts: one folder per account name, the password only as its hash, a session that keeps
// the account it proved, and addresses that guess too often refused for a while.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/files/AtomicFile.h"
#include "server/heroes/AccountStore.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

namespace {

AccountSettings cheapSettings() {
    AccountSettings s;
    s.hashMemoryBytes = 0;  // the library's minimum
    s.hashPasses = 0;
    return s;
}

class AccountStoreTest : public ::testing::Test {
protected:
    AccountResult login(const std::string& name, const std::string& password, bool create,
                        const std::string& address = "10.0.0.1") {
        AccountSession session;
        return store.login(session, address, name, password, create);
    }

    FakeClock clock;
    TempBase base;
    DiagCapture diag;
    AccountStore store{cheapSettings()};
};

TEST_F(AccountStoreTest, CreatesOnceAndChecksThePasswordAfterwards) {
    EXPECT_EQ(login("Alice", "secret", false), AccountResult::NO_ACCOUNT);
    EXPECT_FALSE(base.exists("characters"));
    EXPECT_EQ(login("Alice", "secret", true), AccountResult::CREATED);
    // The name as hex; the password only as its hash.
    const std::string stored = base.readText("characters/416c696365/account");
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    EXPECT_EQ(login("Alice", "secret", true), AccountResult::LOGGED_IN);
    EXPECT_EQ(login("Alice", "secret", false), AccountResult::LOGGED_IN);
    EXPECT_EQ(login("Alice", "wrong", true), AccountResult::REFUSED);
    EXPECT_EQ(base.readText("characters/416c696365/account"), stored);
    EXPECT_FALSE(diag.contains("secret"));
}

// Two sessions making one account while both hash (the checks run off the world thread): the
// first answer makes it, the second is refused and changes nothing.
TEST_F(AccountStoreTest, TwoSessionsMakingOneAccountAtOnceGiveItToTheFirst) {
    AccountSession first, second;
    AccountCheck a, b;
    AccountResult r;
    ASSERT_FALSE(store.beginLogin(first, "10.0.0.1", "Bob", "one", true, r, a));
    ASSERT_FALSE(store.beginLogin(second, "10.0.0.2", "Bob", "two", true, r, b));
    b.run();
    a.run();
    EXPECT_EQ(store.finishLogin(first, a), AccountResult::CREATED);
    EXPECT_EQ(store.finishLogin(second, b), AccountResult::REFUSED);
    EXPECT_TRUE(first.loggedIn());
    EXPECT_FALSE(second.loggedIn());
    EXPECT_EQ(login("Bob", "one", false), AccountResult::LOGGED_IN);
    EXPECT_EQ(login("Bob", "two", false), AccountResult::REFUSED);
}

std::vector<std::string>& syncedFolders() {
    static std::vector<std::string> folders;
    return folders;
}

int recordingSync(int fd) {
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0) syncedFolders().push_back(target);
    return ::fsync(fd);
}

int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// A new account's hash is readable by the server's user alone, and its folder is on disk before
// the account is reported made: the folders it was made in are synced too.
TEST_F(AccountStoreTest, ANewAccountIsPrivateAndDurable) {
    syncedFolders().clear();
    AtomicFile::setFolderSyncForTests(&recordingSync);
    ASSERT_EQ(login("Dora", "pw", true), AccountResult::CREATED);
    AtomicFile::setFolderSyncForTests(nullptr);
    char real[4096] = {};
    ASSERT_NE(::realpath(base.path().c_str(), real), nullptr);
    const std::string root = real;
    for (const std::string& folder : {root, root + "/characters", root + "/characters/446f7261"}) {
        EXPECT_NE(std::find(syncedFolders().begin(), syncedFolders().end(), folder), syncedFolders().end())
            << folder;
    }
    EXPECT_EQ(modeOf(base.pathOf("characters/446f7261")), 0700);
    EXPECT_EQ(modeOf(base.pathOf("characters/446f7261/account")), 0600);
}

TEST_F(AccountStoreTest, OneAddressMakesOnlySoManyAccountsADay) {
    AccountSettings s = store.settings();
    s.accountsPerAddressPerDay = 3;
    store.setSettings(s);
    for (const char* name : {"A1", "A2", "A3"}) EXPECT_EQ(login(name, "pw", true), AccountResult::CREATED);
    EXPECT_EQ(login("A4", "pw", true), AccountResult::REFUSED);
    EXPECT_FALSE(base.exists("characters/4134"));
    EXPECT_TRUE(diag.contains("10.0.0.1 has made 3 accounts within a day; no more for now\n"));
    // Logging in to the accounts made goes on; another address makes its own.
    EXPECT_EQ(login("A1", "pw", false), AccountResult::LOGGED_IN);
    EXPECT_EQ(login("A4", "pw", true, "10.0.0.2"), AccountResult::CREATED);
    clock.advance(23 * 3600 * 1000);
    EXPECT_EQ(login("A5", "pw", true), AccountResult::REFUSED);
    clock.advance(3600 * 1000);
    EXPECT_EQ(login("A5", "pw", true), AccountResult::CREATED);
}

TEST_F(AccountStoreTest, NameAndPasswordDoNotRunTogether) {
    ASSERT_EQ(login("ab", "c", true), AccountResult::CREATED);
    EXPECT_EQ(login("a", "bc", false), AccountResult::NO_ACCOUNT);
    EXPECT_EQ(login("a", "bc", true), AccountResult::CREATED);
    EXPECT_EQ(login("ab", "bc", false), AccountResult::REFUSED);
    EXPECT_EQ(base.list("characters"), (std::vector<std::string>{"61", "6162"}));
}

TEST_F(AccountStoreTest, NamesAndPasswordsOutsideTheRulesAreNoAccount) {
    const std::string names[] = {"", "a/b", "a\\b", "..", "x..y", "C:", std::string(33, 'n'), "tab\there"};
    for (const std::string& name : names)
        EXPECT_EQ(login(name, "pw", true), AccountResult::NO_ACCOUNT) << name;
    EXPECT_EQ(login("Bob", "", true), AccountResult::NO_ACCOUNT);
    EXPECT_EQ(login("Bob", std::string(65, 'p'), true), AccountResult::NO_ACCOUNT);
    EXPECT_TRUE(base.list().empty());
    // The longest of both is fine.
    EXPECT_EQ(login(std::string(32, 'n'), std::string(64, 'p'), true), AccountResult::CREATED);
}

TEST_F(AccountStoreTest, ASessionKeepsTheAccountItProved) {
    ASSERT_EQ(login("Other", "pw2", true), AccountResult::CREATED);
    AccountSession session;
    ASSERT_EQ(store.login(session, "10.0.0.1", "Mine", "pw", true), AccountResult::CREATED);
    EXPECT_EQ(store.login(session, "10.0.0.1", "Mine", "pw", false), AccountResult::LOGGED_IN);
    // Another account, even with its right password, or this one with another password.
    EXPECT_EQ(store.login(session, "10.0.0.1", "Other", "pw2", true), AccountResult::REFUSED);
    EXPECT_EQ(store.login(session, "10.0.0.1", "Mine", "pw-", false), AccountResult::REFUSED);
    EXPECT_EQ(session.account(), "Mine");
    EXPECT_EQ(store.slotPath(session, 4), base.path() + "/characters/4d696e65/4.dat");
    EXPECT_EQ(store.slotPath(session, 5), "");
    EXPECT_EQ(store.slotPath(AccountSession(), 0), "");
}

TEST_F(AccountStoreTest, MoreThanFiveFailuresAMinuteBlockTheAddress) {
    ASSERT_EQ(login("Carol", "right", true), AccountResult::CREATED);
    // Five failures spread over more than a minute block nothing.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(login("Carol", "guess", false), AccountResult::REFUSED);
    clock.advance(61000);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(login("Carol", "guess", false), AccountResult::REFUSED);
    EXPECT_EQ(login("Carol", "right", false), AccountResult::LOGGED_IN);
    // The sixth within the minute does, even for the right password, and only that address.
    EXPECT_EQ(login("Carol", "guess", false), AccountResult::REFUSED);
    EXPECT_EQ(login("Carol", "right", false), AccountResult::REFUSED);
    EXPECT_TRUE(diag.contains("Too many failed log-ins from 10.0.0.1"));
    EXPECT_EQ(login("Carol", "right", false, "10.0.0.2"), AccountResult::LOGGED_IN);
    clock.advance(store.settings().blockMs - 1000);
    EXPECT_EQ(login("Carol", "right", false), AccountResult::REFUSED);
    clock.advance(2000);
    EXPECT_EQ(login("Carol", "right", false), AccountResult::LOGGED_IN);
    EXPECT_FALSE(diag.contains("guess"));
}

}  // namespace
