// The saved settings: the fixed value sequence, its string prefixes, the protected password and
// the refusal of cut files.
#include <gtest/gtest.h>

#include <string>

#include "OrrinServer/ServerGameFile.h"
#include "platform/protect/DataProtector.h"
#include "tests/support/TempBase.h"

namespace {

// Every int of the Options page that the file holds.
int OptionsFields::*const OPTION_INTS[] = {&OptionsFields::minLevel,
                                           &OptionsFields::maxLevel,
                                           &OptionsFields::startX,
                                           &OptionsFields::startY,
                                           &OptionsFields::worldLevel,
                                           &OptionsFields::playerKilling,
                                           &OptionsFields::heroAttackTime,
                                           &OptionsFields::heroSpeed,
                                           &OptionsFields::bpRegenSeconds,
                                           &OptionsFields::manaRegenSeconds,
                                           &OptionsFields::monsterMoveTime1,
                                           &OptionsFields::monsterMoveTime2,
                                           &OptionsFields::monstersHeal,
                                           &OptionsFields::monsterMultiplier,
                                           &OptionsFields::panicPenaltyLevel,
                                           &OptionsFields::joinFamilyReward,
                                           &OptionsFields::leaveFamilyCost,
                                           &OptionsFields::killedDropSetting,
                                           &OptionsFields::dropAllWhenKilled,
                                           &OptionsFields::dropRandomWhenKilled,
                                           &OptionsFields::saveWhenKilled,
                                           &OptionsFields::saveOnDisconnect,
                                           &OptionsFields::cleanupPeriod,
                                           &OptionsFields::buyBackMaxPercent,
                                           &OptionsFields::buyBackMinPercent};

// Gives the settings tests a temporary folder and a protector whose key lives in it. The base is
// declared first because the protector's initializer asks it for a path. A test saves or
// hand-writes a settings file in that folder, loads it into a fresh console state, and compares
// the fields and the reported outcome.
struct Files : ::testing::Test {
    TempBase base;
    DataProtector protector{base.pathOf("key")};

    // Fills the state with values that differ from one another, so two fields swapped between save
    // and load would show up in the comparison.
    static ConsoleState changedState() {
        ConsoleState s;
        s.server.playersAllowed = 7;
        s.server.password = "s3cret";
        s.server.serverName = "Far Hills";
        s.server.baseDir = "/srv/world";
        s.server.port = 4020;
        OptionsFields& o = s.options;
        o.startMap = "Gate";
        o.baseDirText = "/srv/world";
        o.mapsDir = "lands";
        int v = 2;
        // The 25 fields get 2 to 26 in the order of the table above: minLevel is 2, playerKilling
        // is 7, buyBackMinPercent is 26. Flags also get numbers above 1, so a load that forced
        // them to 0 or 1 would be noticed.
        for (auto f : OPTION_INTS) o.*f = v++;
        for (int i = 0; i < TREASURE_ROWS; ++i) {
            // The two columns start 100 apart, so a mix-up of column or row changes the number
            // found.
            o.gameTreasure[static_cast<size_t>(i)] = 100 + i;
            o.monsterTreasure[static_cast<size_t>(i)] = 200 + i;
        }
        // The 300-character text is too long for a one-byte length. It needs the marker and
        // two-byte form: FF, then 2C 01, since 300 is 0x012C.
        s.worldInfo = {"Gm", "gm@example.org", "example.org/w", std::string(300, 'i'), "Hello"};
        s.npcText.questReceiver = {"One", "Two", "Three"};
        return s;
    }
};

// Compares the fields one by one, without stopping at the first difference. The item requirements
// are left out because the file does not hold them.
void expectSameFields(const ConsoleState& a, const ConsoleState& b) {
    EXPECT_EQ(a.server.playersAllowed, b.server.playersAllowed);
    EXPECT_EQ(a.server.password, b.server.password);
    EXPECT_EQ(a.server.serverName, b.server.serverName);
    EXPECT_EQ(a.server.baseDir, b.server.baseDir);
    EXPECT_EQ(a.server.port, b.server.port);
    const OptionsFields &x = a.options, &y = b.options;
    EXPECT_EQ(x.startMap, y.startMap);
    EXPECT_EQ(x.baseDirText, y.baseDirText);
    EXPECT_EQ(x.mapsDir, y.mapsDir);
    // The same table that filled the fields is walked again, so an int added to it is both set and
    // compared.
    for (auto f : OPTION_INTS) EXPECT_EQ(x.*f, y.*f);
    EXPECT_EQ(x.gameTreasure, y.gameTreasure);
    EXPECT_EQ(x.monsterTreasure, y.monsterTreasure);
    EXPECT_EQ(a.worldInfo.gmName, b.worldInfo.gmName);
    EXPECT_EQ(a.worldInfo.gmEmail, b.worldInfo.gmEmail);
    EXPECT_EQ(a.worldInfo.webPage, b.worldInfo.webPage);
    EXPECT_EQ(a.worldInfo.worldInfo, b.worldInfo.worldInfo);
    EXPECT_EQ(a.worldInfo.messageOfTheDay, b.worldInfo.messageOfTheDay);
    EXPECT_EQ(a.npcText.questReceiver, b.npcText.questReceiver);
}

TEST_F(Files, SaveThenLoadGivesBackEveryValueAndLeavesItemReqAlone) {
    const ConsoleState saved = changedState();
    ASSERT_TRUE(ServerGameFile::save(base.pathOf("a.odv"), saved, protector));
    ConsoleState loaded;
    // Set in the target before the load: the file has no item requirements, so these numbers must
    // still be there afterwards.
    loaded.itemReq.armor[2] = {91, 92, 93};
    // The load reports in two parts: the outcome for the file as a whole, and a separate flag for
    // a password that could not be recovered.
    const SettingsLoadResult r = ServerGameFile::load(base.pathOf("a.odv"), loaded, protector);
    EXPECT_EQ(r.outcome, SettingsLoad::Loaded);
    EXPECT_FALSE(r.passwordLost);
    expectSameFields(loaded, saved);
    EXPECT_EQ(loaded.itemReq.armor[2].minStrength, 91);
    EXPECT_EQ(loaded.itemReq.armor[2].third, 93);
    // The password is never in the file as it was typed.
    EXPECT_EQ(base.readText("a.odv").find("s3cret"), std::string::npos);
}

// A file made by hand, value by value: defaults, a plain password of an older file.
TEST_F(Files, AHandMadeFileReads) {
    // The format has no field names, so a value's meaning comes from its place alone. Leaving out
    // or swapping one call below would shift what is read after it.
    ArchiveWriter w;
    // This first player count is overwritten by the 6 further down, which is why the check expects
    // 6 and not 3.
    w.putInt(3);
    w.putString("plainpw");
    for (const char* s : {"Srv", ".", "StartMap", ".", "maps"}) w.putString(s);
    // These 22 values follow the first 22 entries of the int table. The seventh, 500, is the
    // hero's attack time, and the twentieth, 0, is the random drop. The last three entries of the
    // table are stored further on, apart from this run.
    const int ints[] = {1, 500, 19, 47, 1, 1, 500, 200, 8, 10, 5, 7, 1, 200, 50, 10000, 20000, 1, 1, 0, 1, 0};
    for (int v : ints) w.putInt(v);
    // Both treasure columns are stored row by row, a game value and then a monster value. Row 18
    // therefore gives 18 for the game, and row 17 gives 50 + 17 = 67 for monsters.
    for (int i = 0; i < TREASURE_ROWS; ++i) {
        w.putInt(i);
        w.putInt(50 + i);
    }
    // Two of the texts are empty. An empty text still takes up its length byte, so the ones after
    // it keep their places.
    for (const char* s : {"Gm", "", "", "Info", "Motd"}) w.putString(s);
    w.putInt(6);  // players again: this one counts
    w.putInt(3010);
    // The cleanup period, the 23rd entry of the int table, stands here after the second player
    // count.
    w.putInt(12);
    for (const char* s : {"Go", "No", "Find"}) w.putString(s);
    // The maximum buy-back percentage comes before the minimum, and both follow the three quest
    // texts.
    w.putInt(90);
    w.putInt(10);
    ASSERT_TRUE(base.writeFile("hand.odv", w.bytes()));

    ConsoleState st;
    ASSERT_EQ(ServerGameFile::load(base.pathOf("hand.odv"), st, protector).outcome, SettingsLoad::Loaded);
    EXPECT_EQ(st.server.playersAllowed, 6);
    EXPECT_EQ(st.server.password, "plainpw");
    EXPECT_EQ(st.server.serverName, "Srv");
    EXPECT_EQ(st.options.startMap, "StartMap");
    EXPECT_EQ(st.options.heroAttackTime, 500);
    EXPECT_EQ(st.options.dropRandomWhenKilled, 0);
    EXPECT_EQ(st.options.gameTreasure[18], 18);
    EXPECT_EQ(st.options.monsterTreasure[17], 67);
    EXPECT_EQ(st.worldInfo.messageOfTheDay, "Motd");
    EXPECT_EQ(st.options.cleanupPeriod, 12);
    EXPECT_EQ(st.npcText.questReceiver[2], "Find");
    EXPECT_EQ(st.options.buyBackMaxPercent, 90);
    EXPECT_EQ(st.options.buyBackMinPercent, 10);
}

// Checks the length in front of a stored string at the sizes where its form changes, and that the
// reader takes back exactly what the writer put.
TEST(ArchiveStrings, PrefixesByLength) {
    struct Case {
        size_t length;
        std::string prefix;
    };
    // Up to 254 the length is one byte. From 255 it is FF and two bytes, low byte first, so 255
    // gives FF FF 00. From 0xFFFE it is FF FF FF and four bytes, giving FE FF 00 00 at the end.
    // Prefixes holding zero bytes are built with an explicit size, because a plain literal would
    // stop at the first zero.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    };
    for (const Case& c : cases) {
        ArchiveWriter w;
        const std::string text(c.length, 'x');
        w.putString(text);
        EXPECT_EQ(w.bytes().substr(0, c.prefix.size()), c.prefix) << c.length;
        // The total size shows that nothing else is written: 254 characters take 255 bytes, and
        // 255 characters take 258.
        EXPECT_EQ(w.bytes().size(), c.prefix.size() + c.length) << c.length;
        ArchiveReader r(w.bytes());
        std::string back;
        EXPECT_TRUE(r.getString(back)) << c.length;
        EXPECT_EQ(back, text);
        // Nothing may be left over, or the next value in a real file would be read from the wrong
        // place.
        EXPECT_EQ(r.left(), 0u);
    }
}

TEST_F(Files, ACutOrOverlongFileChangesNothing) {
    // Encoding gives the bytes without touching the disk, so they can be cut before they are
    // written.
    const std::string whole = ServerGameFile::encode(changedState(), protector);
    std::string overlong = whole.substr(0, 8);  // players, then a prefix promising far more
    // Read as a length in the longest form, these seven bytes mean 0x7FFFFFFF characters, far more
    // than the file holds.
    overlong += std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7);
    // One input lacks just its last byte, so all but the end of it reads well; another stops after
    // three bytes.
    for (const std::string& bytes : {whole.substr(0, whole.size() - 1), whole.substr(0, 3), overlong}) {
        ASSERT_TRUE(base.writeFile("cut.odv", bytes));
        // A fresh state for each input keeps one failed load from hiding the effect of another.
        ConsoleState st;
        EXPECT_EQ(ServerGameFile::load(base.pathOf("cut.odv"), st, protector).outcome,
                  SettingsLoad::Incomplete);
        // The defaults must still stand. The file that lacks one byte holds 7 players and the name
        // "Far Hills" well before the cut, so values read before a failure must not reach the
        // caller's state.
        EXPECT_EQ(st.server.serverName, "OD Server");
        EXPECT_EQ(st.server.playersAllowed, 4);
    }
    // A file that is not there has an outcome of its own, distinct from one that is there but too
    // short.
    ConsoleState st;
    EXPECT_EQ(ServerGameFile::load(base.pathOf("missing.odv"), st, protector).outcome,
              SettingsLoad::Unreadable);
}

// The file is saved with a protector that has another key. The password cannot be recovered then,
// but that does not spoil the rest: the outcome is still Loaded, the flag is set, the password is
// empty and the other settings are taken over.
TEST_F(Files, AProtectedPasswordOfAnotherKeyIsReportedAndLeftEmpty) {
    DataProtector stranger(base.pathOf("another-key"));
    ASSERT_TRUE(ServerGameFile::save(base.pathOf("b.odv"), changedState(), stranger));
    ConsoleState st;
    const SettingsLoadResult r = ServerGameFile::load(base.pathOf("b.odv"), st, protector);
    EXPECT_EQ(r.outcome, SettingsLoad::Loaded);
    EXPECT_TRUE(r.passwordLost);
    EXPECT_EQ(st.server.password, "");
    EXPECT_EQ(st.server.serverName, "Far Hills");
}

// An extension that is present is kept, even a different one. The dot in the folder name "/s.d"
// does not count as one, so a search for the last dot in the whole path would give the wrong
// answer here.
TEST(SettingsName, OdvOnlyWithoutAnExtension) {
    EXPECT_EQ(ServerGameFile::withExtension("/s/mine"), "/s/mine.odv");
    EXPECT_EQ(ServerGameFile::withExtension("/s/mine.cfg"), "/s/mine.cfg");
    EXPECT_EQ(ServerGameFile::withExtension("/s.d/mine"), "/s.d/mine.odv");
}

}  // namespace
