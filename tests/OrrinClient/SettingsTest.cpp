// The settings store and its key wrapper, the options and the stored dialog position.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"
#include "platform/config/ConfigStore.h"
#include "platform/config/InstanceLock.h"
#include "platform/files/AtomicFile.h"
#include "tests/support/TempBase.h"

namespace {

// Checks what survives in the configuration folder between one run of the client and the next. The
// fixture points the store to a temporary folder and resets the client globals; tests then store
// values through a key object or saveOptions, reset the globals to stand for a new process, load
// and compare. That reset is what makes the comparison mean something, since without it the values
// would still be in memory. Two tests fork, one to break off a save halfway and one to compete for
// the instance lock.
const char OPTIONS[] = "SOFTWARE\\Quorlane\\Orrindel\\Options";

// A test gets its own folder, so values stored by one can't be seen by another. The folder is set
// before the globals are reset.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setConfigFolder(base.pathOf("config"));
        resetClientGlobals();
    }
    void TearDown() override {
        resetClientGlobals();
        setConfigFolder("");
    }
    TempBase base;
};

TEST_F(SettingsTest, KeyValuesReadBackAndMissingOrLongValuesLeaveTheOutputAlone) {
    CRegKey key;
    // A key object that has not been created yet refuses to store and reports an invalid handle.
    EXPECT_EQ(key.setDword("X", 1), REG_ERROR_INVALID_HANDLE);
    ASSERT_EQ(key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Test"), REG_OK);
    EXPECT_EQ(key.keyName().getText(), std::string("SOFTWARE\\Test"));
    // An arbitrary value that the failed query has to leave as it is.
    int n = 77;
    EXPECT_EQ(key.queryDword("Missing", n), REG_ERROR_NOT_FOUND);
    EXPECT_EQ(n, 77);
    EXPECT_EQ(key.setString("S", "abc"), REG_OK);
    unsigned char raw[8];
    // Goes in as the room in the buffer and comes out as the length read, which is why it is set
    // again before the next binary query.
    int size = sizeof raw;
    EXPECT_EQ(key.queryBinary("S", raw, size), REG_OK);
    EXPECT_EQ(size, 4);  // the text and its zero
    // With its zero this is 250 bytes, more than the string query takes; it reports that and does
    // not cut the text short.
    EXPECT_EQ(key.setString("Long", std::string(249, 'x').c_str()), REG_OK);
    std::string text = "kept";
    EXPECT_EQ(key.queryCString("Long", text), REG_ERROR_MORE_DATA);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(key.setDword("N", -5), REG_OK);
    EXPECT_EQ(key.queryDword("N", n), REG_OK);
    EXPECT_EQ(n, -5);
    // "abc" and its zero are exactly 4 bytes, so the query accepts the text as a number; n is
    // overwritten and read anew further down.
    EXPECT_EQ(key.queryDword("S", n), REG_OK);  // any type, at most 4 bytes
    // A null name is allowed and stands for the key's unnamed value.
    EXPECT_EQ(key.setBinary(nullptr, "\x01\x02", 2), REG_OK);
    size = sizeof raw;
    EXPECT_EQ(key.queryBinary(nullptr, raw, size), REG_OK);
    EXPECT_EQ(size, 2);
    key.close();
    // Closing a key that is already closed has to be harmless.
    key.close();

    // A new key object (and a restart) sees the same values; names are case-blind.
    CRegKey again;
    ASSERT_EQ(again.create(ConfigRoot::LocalMachine, "software\\test"), REG_OK);
    QEL_String s;
    EXPECT_EQ(again.queryString("S", s), REG_OK);
    EXPECT_STREQ(s.getText(), "abc");
    EXPECT_EQ(again.queryDword("N", n), REG_OK);
    EXPECT_EQ(n, -5);
}

TEST_F(SettingsTest, KeyPathsStayInsideTheFolder) {
    // The key name tries to climb out with "..", yet the file must lie under the configuration
    // folder and its path must not contain a step upwards.
    ConfigKeyFile sneaky(ConfigRoot::LocalMachine, "..\\..\\etc\\passwd");
    EXPECT_EQ(sneaky.file().find("/../"), std::string::npos);
    EXPECT_EQ(sneaky.file().rfind(base.pathOf("config") + "/", 0), 0u);
}

TEST_F(SettingsTest, OptionsKeepTheirDefaultsUntilAutoSaveOnIsStored) {
    // One stored state of the Options key and the five options expected after loading it.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;  // null key: no Options key at all
        int autoSaveOn, autoSaveTime, soundLevel, musicLevel, showPK;
    };
    // AutoSaveOn decides whether the rest is read at all: in the third case SoundLevel 3 is stored
    // but 8 comes out, because AutoSaveOn is missing. The music level is stored as
    // SoundLevelStream, so 7 there gives musicLevel 7. Save times are held between 0 and 600:
    // 40000 becomes 600 and -3 becomes 0.
    const Case cases[] = {
        {"no key", {}, 1, 2, 8, 4, 0},
        {"only AutoSaveOn 0", {{"AutoSaveOn", 0}}, 0, 2, 8, 4, 0},
        {"values but no AutoSaveOn", {{"SoundLevel", 3}, {"ShowPK", 1}}, 1, 2, 8, 4, 0},
        {"all but SoundLevel",
         {{"AutoSaveOn", 1}, {"AutoSaveTime", 9}, {"SoundLevelStream", 7}, {"ShowPK", 1}},
         1,
         9,
         8,
         7,
         1},
        {"a save time above the dialog's bound",
         {{"AutoSaveOn", 1}, {"AutoSaveTime", 40000}},
         1,
         600,
         8,
         4,
         0},
        {"a negative save time", {{"AutoSaveOn", 1}, {"AutoSaveTime", -3}}, 1, 0, 8, 4, 0},
    };
    for (const Case& c : cases) {
        // Removes what the previous case stored; otherwise its values would count as stored in
        // this one.
        std::filesystem::remove_all(base.pathOf("config"));
        // With an empty list the key is not even created, which is the state of a first start.
        if (!c.stored.empty()) {
            CRegKey key;
            ASSERT_EQ(key.create(ConfigRoot::LocalMachine, OPTIONS), REG_OK);
            for (auto [name, value] : c.stored) key.setDword(name, value);
        }
        resetClientGlobals();
        ClientGlobals& g = clientGlobals();
        g.loadOptions();
        EXPECT_EQ(g.autoSaveOn, c.autoSaveOn) << c.what;
        EXPECT_EQ(g.autoSaveTime, c.autoSaveTime) << c.what;
        EXPECT_EQ(g.soundLevel, c.soundLevel) << c.what;
        EXPECT_EQ(g.musicLevel, c.musicLevel) << c.what;
        EXPECT_EQ(g.showPK, c.showPK) << c.what;
        // No case stores these two, so they must keep their default of 1 throughout.
        EXPECT_EQ(g.soundOn, 1) << c.what;
        EXPECT_EQ(g.chatKey, 1) << c.what;
    }
}

TEST_F(SettingsTest, OptionsSurviveARestart) {
    ClientGlobals& g = clientGlobals();
    // Where the table in the test above shows a default, the value here differs from it, so a load
    // that did nothing would be noticed.
    g.autoSaveOn = 0, g.autoSaveTime = 15, g.soundOn = 0, g.musicOn = 0, g.soundLevel = 20, g.musicLevel = 1;
    g.showPK = 1, g.showMon = 0, g.showManaWin = 0, g.chatKey = 0, g.showMapName = 1, g.showPeace = 0;
    g.showChar = 0;
    g.saveOptions();
    resetClientGlobals();  // as a new process would start
    // Fetched again after the reset and used instead of g, which may refer to the former globals.
    ClientGlobals& h = clientGlobals();
    h.loadOptions();
    EXPECT_EQ(std::vector<int>({h.autoSaveOn, h.autoSaveTime, h.soundOn, h.musicOn, h.soundLevel,
                                h.musicLevel, h.showPK, h.showMon, h.showManaWin, h.chatKey, h.showMapName,
                                h.showPeace, h.showChar}),
              std::vector<int>({0, 15, 0, 0, 20, 1, 1, 0, 0, 0, 1, 0, 0}));
}

// A writer killed in the middle of replacing the key leaves the previous file readable.
TEST_F(SettingsTest, ASaveKilledMidWayLeavesTheOldFile) {
    clientGlobals().soundLevel = 11;
    clientGlobals().saveOptions();
    ConfigKeyFile file(ConfigRoot::LocalMachine, OPTIONS);
    // A separate process is used because it can end without running destructors, as a killed one
    // would, while the test goes on.
    pid_t child = fork();
    if (child == 0) {
        AtomicFile f;
        if (f.open(file.file())) {
            f.write("orrin-config 1\n4 536f756e644c6576656c 0", 40);
            // Pushes the partial text out of the stdio buffer, since _exit does not flush it and
            // nothing would have been written.
            std::fflush(f.file());
        }
        _exit(0);  // no commit, no clean-up: as if killed
    }
    int status = 0;
    // The child must be through with its half save before the parent loads, or the check could run
    // too early.
    waitpid(child, &status, 0);
    resetClientGlobals();
    clientGlobals().loadOptions();
    EXPECT_EQ(clientGlobals().soundLevel, 11);
    // The next save replaces it whole again.
    clientGlobals().soundLevel = 12;
    // Also shows that what the broken save left behind does not get in the way of a later one.
    clientGlobals().saveOptions();
    resetClientGlobals();
    clientGlobals().loadOptions();
    EXPECT_EQ(clientGlobals().soundLevel, 12);
}

TEST_F(SettingsTest, DialogPositionIsStoredOrCentred) {
    ClientGlobals& g = clientGlobals();
    // With nothing stored the caller still gets a rectangle, whose left and top carry the marker
    // for no position.
    std::unique_ptr<DialogRect> none = g.loadDialogPosition(1);
    EXPECT_EQ(none->left, NO_STORED_POSITION);
    EXPECT_EQ(none->top, NO_STORED_POSITION);
    WindowPlace p = ClientGlobals::centerWindow(100, 50, 300, 200);
    EXPECT_EQ(p.x, 230);
    EXPECT_EQ(p.y, 190);
    // The save time shown in this window is stored together with the position, so the window must
    // exist before saving.
    g.dlgGameInfo = std::make_unique<CDlgGameInfo>();
    g.dlgGameInfo->saveTime = "March 03 2027 10:00:00";
    g.saveDialogPosition(1, {10, 20, 310, 220});
    // Cleared so that the text found at the end can only have come from the load.
    g.dlgGameInfo->saveTime.clear();
    std::unique_ptr<DialogRect> r = g.loadDialogPosition(1);
    EXPECT_EQ(std::vector<int>({r->left, r->top, r->right, r->bottom}), std::vector<int>({10, 20, 310, 220}));
    EXPECT_EQ(g.dlgGameInfo->saveTime, "March 03 2027 10:00:00");
}

TEST_F(SettingsTest, OneClientHoldsTheInstanceLock) {
    // The lock file's folder is made first, as the store has not written anything yet in this
    // test.
    std::filesystem::create_directories(base.pathOf("config"));
    std::string file = base.pathOf("config/client.lock");
    InstanceLock first(file);
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.holderPid(), getpid());
    // The second attempt is made from another process, as a second client would be. _exit keeps
    // the child from destroying its inherited copy of the first lock.
    pid_t child = fork();
    if (child == 0) {
        InstanceLock second(file);
        // The exit code is turned round: 0 means the lock was refused, which is what the parent
        // wants to see.
        _exit(second.acquire() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The test for a normal exit comes first, so a child ended by a signal does not pass as a
    // refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a second process got the lock";
}

}  // namespace
