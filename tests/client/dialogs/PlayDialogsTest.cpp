// The spell selection, chat, options and game information dialogs on a headless client: what
// they show, what they change in the client and the messages they send.
#include <algorithm>
#include <filesystem>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientView.h"
#include "client/screens/ScreenKit.h"
#include "qel/foundation/Quest.h"
#include "tests/client/dialogs/GameDialogFixture.h"

namespace {

// Drives the dialogs of a headless client by calling their methods as clicks, keys and timers
// would, then checks the client's globals, the stored settings and the lines sent. Fixtures reach
// the dialogs through g(), and sent() hands over the lines gathered since its last call, so a bare
// call drops what opening a dialog caused. Spell choices and stored options wait for OK, while
// sound volumes and on-screen boxes act at once. Saved frames are compared at the end.
bool logged(const std::string& what) {
    return std::find(hubLog().begin(), hubLog().end(), what) != hubLog().end();
}

// --- Spell selection ---

class SpellSelectionTest : public DialogTest {
protected:
    // Slots 0, 1, 5 and 20 are filled with gaps, so that a row's position and the slot number
    // behind it can differ.
    SpellSelectionTest() {
        ScrBackpack& bp = *g().scrBackpack;
        potion(0, ClientTreasure::KIND_POTION, "Red Potion");
        potion(1, ClientTreasure::KIND_POTION, "Blue Potion");
        potion(5, ClientTreasure::KIND_GEM, "Gem");
        potion(20, ClientTreasure::KIND_HERB, "Herb");
        // Each new entry goes first: the book is 7 (air, 30 mana), then 5 (fire, 12 mana).
        bp.addSpell(100, 5, 0, 12, ClientTreasure::KIND_GEM, 0, 0);
        bp.addSpell(101, 7, 1, 30, ClientTreasure::KIND_GEM, 0, 0);
        std::fill(std::begin(g().spellKeys), std::end(g().spellKeys), -1);
    }
    void potion(int slot, int kind, const char* name) {
        g().scrBackpack->slots[slot].kind = kind;
        g().scrBackpack->slots[slot].name = name;
    }
    CDlgSpellSelection& d() { return *g().dlgSpellSelection; }
};

// The first box keeps slot numbers as row data and leaves out the gem in slot 5. Opening selects
// list row 0, which is spell 7, and that causes the one request.
TEST_F(SpellSelectionTest, OpeningFillsTheBoxesAndAsksForTheFirstSpell) {
    ASSERT_TRUE(d().create());
    std::vector<int> slots;
    for (const auto& row : d().boxes[0].rows) slots.push_back(row.data);
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 20}));
    for (int b = 1; b < CDlgSpellSelection::BOXES; ++b) {
        ASSERT_EQ(d().boxes[b].count(), 2);
        EXPECT_EQ(d().boxes[b].rows[0].data, 7);
        EXPECT_EQ(d().boxes[b].rows[1].data, 5);
    }
    EXPECT_EQ(d().list.selection, 0);
    EXPECT_EQ(sent(), (Lines{"REQUEST_SPELL_DESCRIPTION 7"}));
    EXPECT_EQ(d().elementText, "Air");
    EXPECT_EQ(d().manaCost, 30);
}

TEST_F(SpellSelectionTest, AListClickAsksForItsSpellAndABoxMovesTheListWithoutAsking) {
    d().create();
    sent();
    d().listSelectionChanged(1);
    EXPECT_EQ(sent(), (Lines{"REQUEST_SPELL_DESCRIPTION 5"}));
    EXPECT_EQ(d().elementText, "Fire");
    EXPECT_EQ(d().manaCost, 12);
    // The list now points at spell 7, but no request goes out, so the shown texts still belong to
    // spell 5.
    d().boxSelectionChanged(3, 0);  // box 1033
    EXPECT_EQ(d().list.selection, 0);
    EXPECT_TRUE(sent().empty());
    // Element and cost follow only the list's own clicks and the description.
    EXPECT_EQ(d().elementText, "Fire");
    // The list stands on row 0, so the element turns to Air here. The %d has to stay as it came,
    // not be taken as a format.
    d().setDescription("Burns %d foes");
    EXPECT_EQ(d().description, "Burns %d foes");
    EXPECT_EQ(d().elementText, "Air");
}

// OK turns row positions into what play uses: row 2 of box 0 carries slot 20 for key1Slot, row 1
// of box 1 gives hotKeySpells[0], and row 1 of box 5 becomes the selected spell, the only choice
// that sends a line.
TEST_F(SpellSelectionTest, OkTakesTheChoicesAndSelectsTheRightButtonSpell) {
    d().create();
    sent();
    d().boxSelectionChanged(0, 2);  // the herb
    d().boxSelectionChanged(1, 1);  // key 2: spell 5
    d().boxSelectionChanged(5, 1);  // right button: spell 5
    d().ok();
    EXPECT_FALSE(d().isOpen());
    EXPECT_EQ(sent(), (Lines{"SELECT_SPELL 5"}));
    EXPECT_EQ(g().key1Slot, 20);
    ASSERT_NE(g().hotKeySpells[0], nullptr);
    EXPECT_EQ(g().hotKeySpells[0]->spell, 5);
    EXPECT_EQ(g().hotKeySpells[1], nullptr);
    ASSERT_NE(g().selectedSpell, nullptr);
    EXPECT_EQ(g().selectedSpell->spell, 5);
    // The panel names the spell now.
    ASSERT_NE(g().scrMain, nullptr);
    EXPECT_STRNE(screen_kit::textOf(g().scrMain->spellLine(0)), "No Spell Selected");
    // Row positions are kept, not slots or spell numbers: 2 for the herb, -1 for the boxes left
    // alone.
    EXPECT_EQ(std::vector<int>(std::begin(g().spellKeys), std::end(g().spellKeys)),
              (std::vector<int>{2, 1, -1, -1, -1, 1}));

    // The next opening shows them again; a position past a box's end leaves it empty.
    g().spellKeys[2] = 9;
    d().create();
    EXPECT_EQ(d().boxes[0].selection, 2);
    // Position 9 lies past the two rows of box 2, so it opens with -1.
    EXPECT_EQ(d().boxes[2].selection, -1);
    EXPECT_EQ(d().boxes[5].selection, 1);
    sent();
    d().boxSelectionChanged(5, -1);
    d().ok();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(g().selectedSpell, nullptr);
    EXPECT_EQ(g().spellKeys[5], -1);
}

TEST_F(SpellSelectionTest, AnEmptySpellbookAsksNothingAndAGoneSpellIsNoTarget) {
    g().scrBackpack->clearSpells();
    d().create();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(d().list.count(), 0);
    EXPECT_EQ(d().elementText, "");
    d().ok();
    EXPECT_EQ(g().selectedSpell, nullptr);

    g().scrBackpack->addSpell(101, 7, 1, 30, ClientTreasure::KIND_GEM, 0, 0);
    d().create();
    d().boxSelectionChanged(5, 0);
    // The book is emptied between the choice and OK, so row 0 has no spell behind it. Nothing is
    // selected or sent, yet position 0 stays in spellKeys.
    g().scrBackpack->clearSpells();
    sent();
    d().ok();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(g().selectedSpell, nullptr);
    EXPECT_EQ(g().spellKeys[5], 0);
}

TEST_F(SpellSelectionTest, ADescriptionWhileClosedIsOnlyKept) {
    d().setDescription("Heals");
    EXPECT_EQ(d().description, "Heals");
    EXPECT_EQ(d().revision, 0);
}

// --- Chat ---

class ChatTest : public DialogTest {
protected:
    CDlgChat& d() { return *g().dlgChat; }
};

// A ticked box sets the target, -2 for the game master, and locks the other choices. Unticking
// frees them but leaves the target, so the second line carries -2 too.
TEST_F(ChatTest, TheGameMasterTargetStaysAfterItsBoxIsUnchecked) {
    d().create();
    EXPECT_TRUE(d().checked[0]);
    EXPECT_FALSE(d().boxEnabled[1] || d().boxEnabled[2] || d().listEnabled);
    // The box for everyone is ticked at opening and locks the others, so it goes first.
    d().click(CDlgChat::BOX_ALL);
    d().click(CDlgChat::BOX_MASTER);
    EXPECT_FALSE(d().boxEnabled[0] || d().boxEnabled[1] || d().listEnabled);
    d().typeText(CDlgChat::OUTGOING, "hi");
    d().click(CDlgChat::SEND);
    EXPECT_EQ(sent(), (Lines{"CHAT -2 \"hi\""}));
    EXPECT_EQ(d().control(CDlgChat::OUTGOING).text, "");
    d().click(CDlgChat::BOX_MASTER);
    EXPECT_TRUE(d().boxEnabled[0] && d().boxEnabled[1] && d().boxEnabled[2] && d().listEnabled);
    EXPECT_FALSE(d().defaultButtonEnabled);
    d().typeText(CDlgChat::OUTGOING, "hi");
    d().onOk();  // Enter
    EXPECT_EQ(sent(), (Lines{"CHAT -2 \"hi\""}));
}

// With no row chosen, send() sends nothing and keeps the typed text, so the same line can go out
// once row 1, Zed with number 7, is picked.
TEST_F(ChatTest, APrivateLineNeedsAChosenPlayer) {
    g().playerList = {{"Zed", 7}, {"ann", 3}};
    d().create();
    d().timerTick(CDlgChat::TIMER_PLAYERS);
    ASSERT_EQ(d().players.count(), 2);
    EXPECT_EQ(d().players.rows[0].text, "ann");  // sorted, letter case aside
    d().click(CDlgChat::BOX_ALL);
    d().click(CDlgChat::BOX_PRIVATE);
    EXPECT_TRUE(d().listEnabled);
    d().players.select(-1);
    d().typeText(CDlgChat::OUTGOING, "psst");
    d().send();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(d().outgoingText, "psst");
    d().select(CDlgChat::PLAYERS, 1);
    d().send();
    EXPECT_EQ(sent(), (Lines{"CHAT 7 \"psst\""}));
    // The chosen row number survives the list's refresh, whatever the rows are now.
    g().playerList.push_back({"Bob", 9});
    // The rows are now ann 3, Bob 9 and Zed 7, so row 1 passes from Zed to Bob and its number from
    // 7 to 9.
    d().timerTick(CDlgChat::TIMER_PLAYERS);
    EXPECT_EQ(d().players.selection, 1);
    EXPECT_EQ(d().players.selectedData(), 9);
}

// Key codes come in, not finished characters: 65 gives a small a and 72 a small h. Code 8 empties
// the whole box, from "ap" to nothing, and code 13 sends to -1, everyone.
TEST_F(ChatTest, KeysOfTheMainViewType) {
    d().create();
    // The window it shows in, which each key brings forward with the focus in the outgoing box.
    struct Window : DialogView {
        void refresh() override {}
        void repaint() override {}
        void closeWindow() override {}
        void activate(int control) override { focused.push_back(control); }
        std::vector<int> focused;
    } window;
    d().setView(&window);
    d().typeChar(65);  // replaces the selected greeting
    EXPECT_EQ(d().outgoingText, "a");
    ASSERT_FALSE(window.focused.empty());
    EXPECT_EQ(window.focused.back(), CDlgChat::OUTGOING);
    window.focused.clear();
    d().typeChar(190);  // adds nothing, but comes forward
    EXPECT_FALSE(window.focused.empty());
    // The dialog outlives this local window, so it must not keep the pointer. Typing works without
    // a view too.
    d().setView(nullptr);
    d().typeChar(112);  // F1: its code taken as the character
    EXPECT_EQ(d().outgoingText, "ap");
    d().typeChar(190);
    EXPECT_EQ(d().outgoingText, "ap");
    d().typeChar(8);
    EXPECT_EQ(d().outgoingText, "");
    d().typeChar(72);
    d().typeChar(13);
    EXPECT_EQ(sent(), (Lines{"CHAT -1 \"h\""}));
}

TEST_F(ChatTest, LinesCollectWhileClosedAndTheFiftySecondStandsAlone) {
    for (int i = 1; i <= 3; ++i) d().addLine("Ann->line " + std::to_string(i));
    d().create();
    d().timerTick(CDlgChat::TIMER_LINES);
    EXPECT_EQ(d().incomingText, "Ann->line 1\r\nAnn->line 2\r\nAnn->line 3\r\n");
    for (int i = 4; i <= 51; ++i) d().addLine("Ann->line " + std::to_string(i));
    EXPECT_EQ(d().lineCount(), 51);
    d().addLine("Ann->line 52");
    EXPECT_EQ(d().lineCount(), 1);
    d().timerTick(CDlgChat::TIMER_LINES);
    EXPECT_EQ(d().incomingText, "Ann->line 52\r\n");
    d().clear();
    EXPECT_EQ(d().incomingText, "");
    d().addLine("Bob->after");
    d().timerTick(CDlgChat::TIMER_LINES);
    EXPECT_EQ(d().incomingText, "Bob->after\r\n");
}

TEST_F(ChatTest, AFreshStoreOfAsManyLinesAsWereShownStillShows) {
    d().create();
    d().addLine("a->1");
    d().timerTick(CDlgChat::TIMER_LINES);
    for (int i = 2; i <= 52; ++i) d().addLine("a->" + std::to_string(i));
    ASSERT_EQ(d().lineCount(), 1);
    d().timerTick(CDlgChat::TIMER_LINES);
    EXPECT_EQ(d().incomingText, "a->52\r\n");
}

// --- Options ---

class OptionsTest : public DialogTest {
protected:
    CDlgOptions& d() { return *g().dlgOptions; }
    static constexpr const char* NAMES[13] = {
        "AutoSaveOn",       "AutoSaveTime", "ForeGroundOn", "BackGroundOn", "SoundLevel",
        "SoundLevelStream", "ShowPK",       "ShowMon",      "ShowManaWin",  "ChatKey",
        "ShowMapName",      "ShowPeace",    "ShowChar"};
    // Counts the option names that have a stored value, from 0 to 13; a key that cannot be opened
    // gives 0.
    int storedCount() {
        CRegKey key;
        if (key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Quorlane\\Orrindel\\Options") != REG_OK) return 0;
        int n = 0, v = 0;
        for (const char* name : NAMES) n += key.queryDword(name, v) == REG_OK;
        return n;
    }
    int storedMinutes() {
        CRegKey key;
        int v = -1;
        key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Quorlane\\Orrindel\\Options");
        key.queryDword("AutoSaveTime", v);
        return v;
    }
};

TEST_F(OptionsTest, OkArmsTheAutoSaveAndStoresEveryOptionCancelNone) {
    // Starting from off, one click turns auto-save on. The second opening relies on that too, so
    // cancel must not have kept the first click.
    g().autoSaveOn = 0;
    d().create();
    d().typeText(CDlgOptions::MINUTES_EDIT, "3");
    d().click(CDlgOptions::BOX_AUTO_SAVE);
    d().cancel();
    EXPECT_EQ(storedCount(), 0);

    d().create();
    d().typeText(CDlgOptions::MINUTES_EDIT, "3");
    d().click(CDlgOptions::BOX_AUTO_SAVE);
    d().click(CDlgOptions::IDOK);
    EXPECT_EQ(storedCount(), 13);
    EXPECT_EQ(storedMinutes(), 3);
    ASSERT_TRUE(f.view->isTimerArmed(TIMER_AUTOSAVE));
    sent();
    // sent() empties the waiting lines, so each call counts only the saves since the one before.
    auto saves = [this] {
        const Lines lines = sent();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& m) { return m.rfind("SAVE_CHARACTER", 0) == 0; });
    };
    // Seconds of play with the server's traffic coming (no lost connection meanwhile).
    auto play = [this](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            f.advance(1000, 1000);
            g().deadCount = 0;
        }
    };
    // Three minutes are 180 seconds: 179 bring no save, and 181 bring exactly one.
    play(179);
    EXPECT_EQ(saves(), 0);
    play(2);
    EXPECT_EQ(saves(), 1);
}

// OK holds the minutes between 0 and AUTO_SAVE_MAX_MINUTES, so -4 is stored as 0. The timer is
// armed only with the box on and minutes above 0: 5 with the box off are stored but start nothing.
TEST_F(OptionsTest, MinutesOfZeroOrOffKillTheTimerAndTooManyAreBounded) {
    struct Case {
        int minutes, on;
        bool armed;
        int stored;
    } cases[] = {
        {0, 1, false, 0}, {5, 0, false, 5}, {99999, 1, true, AUTO_SAVE_MAX_MINUTES}, {-4, 1, false, 0}};
    for (const Case& c : cases) {
        // Armed by hand first, so a timer found off afterwards was killed by the dialog.
        f.view->setTimer(TIMER_AUTOSAVE, 60000);
        d().create();
        d().typeText(CDlgOptions::MINUTES_EDIT, std::to_string(c.minutes));
        if (d().control(CDlgOptions::BOX_AUTO_SAVE).check != c.on) d().click(CDlgOptions::BOX_AUTO_SAVE);
        d().onOk();
        EXPECT_EQ(f.view->isTimerArmed(TIMER_AUTOSAVE), c.armed) << c.minutes;
        EXPECT_EQ(g().autoSaveTime, c.stored) << c.minutes;
    }
    // Unticking "On" kills the timer at once.
    f.view->setTimer(TIMER_AUTOSAVE, 60000);
    d().create();
    // The last case left auto-save on, so this click unticks it.
    d().click(CDlgOptions::BOX_AUTO_SAVE);
    EXPECT_FALSE(f.view->isTimerArmed(TIMER_AUTOSAVE));
    EXPECT_FALSE(d().control(CDlgOptions::MINUTES_EDIT).enabled);
}

TEST_F(OptionsTest, SoundBoxesAndSlidersSetTheVolumesAtOnce) {
    g().soundOn = g().musicOn = 1;
    d().create();
    // Position 20 of the effects slider gives volume 100, with no OK needed.
    d().slide(CDlgOptions::EFFECTS_SLIDER, 20);
    d().slide(CDlgOptions::MUSIC_SLIDER, 25);  // kept in the range
    EXPECT_EQ(g().sound->getVolume(), 100);
    EXPECT_EQ(g().sound->getStreamVolume(), 100);  // 200 asked, the engine's bound
    d().click(CDlgOptions::BOX_SOUND);
    EXPECT_EQ(g().sound->getVolume(), CDlgOptions::SOUND_OFF_VOLUME);
    d().click(CDlgOptions::BOX_MUSIC);
    EXPECT_EQ(g().sound->getStreamVolume(), 0);
    d().slide(CDlgOptions::EFFECTS_SLIDER, 10);  // both off: the volumes stay
    EXPECT_EQ(g().sound->getVolume(), CDlgOptions::SOUND_OFF_VOLUME);
    EXPECT_EQ(g().sound->getStreamVolume(), 0);
    // The switches hold only at OK: cancelled, the client still has them on.
    d().cancel();
    EXPECT_EQ(g().soundOn, 1);
    EXPECT_EQ(storedCount(), 0);
}

// Box 1048 goes with screenBoxes[1] and 1053 with screenBoxes[6]. Their globals change on the
// click, so cancel does not undo them.
TEST_F(OptionsTest, OnScreenBoxesActAtOnceAndShowAtTheNextOpening) {
    g().showMon = 1;
    g().chatKey = 1;
    d().create();
    EXPECT_EQ(d().screenBoxes[1], 1);
    d().click(1048);
    d().click(1053);
    EXPECT_EQ(g().showMon, 0);
    EXPECT_EQ(g().chatKey, 0);
    d().cancel();
    d().create();
    EXPECT_EQ(d().screenBoxes[1], 0);
    EXPECT_EQ(d().screenBoxes[6], 0);
}

// --- Game info ---

TEST(GameInfoRestartTest, TheRectangleAndSaveTimeSurviveARestart) {
    // mkdtemp writes the new name over the X letters, so this is a writable array. Each client
    // lives in its own block, so the first is gone before the second reads the same directory.
    char pattern[] = "/tmp/orrin-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string settings = pattern;
    {
        ClientFixture first(false, settings);
        first.initialUpdate();
        CDlgGameInfo& d = *first.g().dlgGameInfo;
        d.create();
        d.windowRect = {100, 120, 380, 320};
        // Cut to 127 characters; the short time set next is the one that is stored.
        d.setSaveTime(std::string(200, 'x'));
        EXPECT_EQ(d.saveTime.size(), 127u);
        d.setSaveTime("March 03 2027 10:00:00");
        d.refresh();
        d.destroyWindow();
    }
    {
        ClientFixture second(false, settings);
        second.initialUpdate();
        CDlgGameInfo& d = *second.g().dlgGameInfo;
        d.create();
        EXPECT_EQ(d.windowRect.left, 100);
        EXPECT_EQ(d.windowRect.top, 120);
        EXPECT_EQ(d.windowRect.right, 380);
        EXPECT_EQ(d.windowRect.bottom, 320);
        EXPECT_EQ(d.saveTime, "March 03 2027 10:00:00");
    }
    std::filesystem::remove_all(settings);
}

// The long value goes into the settings directly, past the cut in setSaveTime, so the reading side
// has to limit 200 characters to 127 itself.
TEST_F(DialogTest, GameInfoReadsAStoredTimeTo127Characters) {
    {
        CRegKey key;
        key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Quorlane\\Orrindel\\Dialogs\\Dialog1");
        key.setDword("Top", 5);
        key.setString("DateTime", std::string(200, 'd').c_str());
    }
    g().dlgGameInfo->create();
    EXPECT_EQ(g().dlgGameInfo->saveTime, std::string(127, 'd'));
}

TEST_F(DialogTest, AnAutoSaveShowsItsTimeOnlyWhileGameInfoIsOpen) {
    CDlgGameInfo& d = *g().dlgGameInfo;
    f.view->autoSave(0);
    EXPECT_EQ(d.saveTime, "");
    d.create();
    f.view->autoSave(0);
    EXPECT_FALSE(d.saveTime.empty());
    // English month names whatever the desktop's language.
    static const char* const MONTHS[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    EXPECT_TRUE(std::any_of(std::begin(MONTHS), std::end(MONTHS), [&](const char* m) {
        return d.saveTime.rfind(m, 0) == 0;
    })) << d.saveTime;
}

TEST_F(DialogTest, KeyHelpPagesDifferInPictureAndTitleOnly) {
    CDLGKeys keys(0), icons(1);
    EXPECT_EQ(keys.doModal(), 1);  // headless: ended as Escape ends it
    EXPECT_EQ(keys.title(), std::string("Game Key Help"));
    EXPECT_EQ(keys.dialogTemplate().background, 207);
    EXPECT_EQ(icons.doModal(), 1);
    EXPECT_EQ(icons.title(), std::string("Game Icon Help"));
    EXPECT_EQ(icons.dialogTemplate().background, 212);
    EXPECT_EQ(keys.dialogTemplate().widthPixels(), icons.dialogTemplate().widthPixels());
    EXPECT_EQ(frameGolden("dialog_keys.png", keys), "");
    EXPECT_EQ(frameGolden("dialog_icons.png", icons), "");
}

TEST_F(DialogTest, EveryDialogsFrameMatchesItsGolden) {
    Quest quest;
    quest.giverName = "Mira";
    const std::pair<const char*, DialogFrame*> dialogs[] = {
        {"dialog_spell_selection.png", g().dlgSpellSelection.get()},
        {"dialog_chat.png", g().dlgChat.get()},
        {"dialog_options.png", g().dlgOptions.get()},
        {"dialog_game_info.png", g().dlgGameInfo.get()},
        {"dialog_char_game_info.png", g().dlgCharGameInfo.get()},
        {"dialog_change_class.png", g().dlgChangeCharClass.get()},
        {"dialog_family.png", g().dlgFamily.get()},
        {"dialog_gold.png", g().dlgGoldAmount.get()},
        {"dialog_password.png", g().dlgPassword.get()},
        {"dialog_riddle.png", g().dlgRiddle.get()},
        {"dialog_reaver.png", g().dlgReaverCheck.get()},
        {"dialog_teleport.png", g().dlgTeleport.get()},
    };
    // A null pointer stops the test before it is used, and the pictures are checked first so that
    // a failed load is told apart from a changed frame.
    for (auto [name, d] : dialogs) {
        ASSERT_NE(d, nullptr) << name;
        EXPECT_TRUE(d->picturesLoaded()) << name;
        d->create();
        EXPECT_EQ(frameGolden(name, *d), "") << name;
    }
    // Both quest windows share one frame; the chat's Send held down.
    for (int mode : {CDlgQuetAssign::MODE_OFFER, CDlgQuetAssign::MODE_CURRENT}) {
        g().dlgQuestAssign->setQuest("Find my lantern.", quest, mode);
        g().dlgQuestAssign->create();
        EXPECT_EQ(frameGolden("dialog_quest.png", *g().dlgQuestAssign), "") << mode;
        // Closed between the modes, so that create() opens the window anew with the other one.
        g().dlgQuestAssign->destroyWindow();
    }
    // The chat is still open from the loop above, so only the button's state changes.
    g().dlgChat->setPressed(CDlgChat::SEND, true);
    EXPECT_EQ(frameGolden("dialog_chat_send_down.png", *g().dlgChat), "");
}

}  // namespace
