// The stats screen and the two point screens on surface 2: what they show of the hero's record,
// and what each point and each finish sends.
#include <gtest/gtest.h>

#include <memory>

#include "client/screens/HeroNumbers.h"
#include "client/screens/ScrCharStats.h"
#include "client/screens/SkillStatScr.h"
#include "client/screens/StatSkillScr.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/Skill.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "tests/client/screens/ScreenFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

namespace C = ClientMsgType;

std::string text(QEL_Widget* label) {
    return label ? static_cast<QEL_TextLabel*>(label)->getText().getText() : "<none>";
}

void place(QEL_Widget* w, int& x, int& y) {
    // A missing widget reports -1,-1, which no expected place in these tests equals.
    x = y = -1;
    if (w) w->getPosition(x, y);
}

class StatScreensTest : public ::testing::Test {
protected:
    // The skill lists are static, so skills left by another test would show up as rows here; they
    // are cleared before and after each test.
    void SetUp() override { CSkill::clearLists(); }
    void TearDown() override { CSkill::clearLists(); }
    ClientGlobals& g() { return f.g(); }
    ClientHero& hero() { return *g().hero; }
    ScrCharStats& stats() { return *g().scrCharStats; }
    StatSkillScr& statPoints() { return *g().statSkillScr; }
    SkillStatScr& skillPoints() { return *g().skillStatScr; }
    // A received skill; the class values default to every class allowed.
    CSkill* skill(const char* name, int key, int level = 1, int multiplier = 1,
                  std::vector<int> classes = {}) {
        // The list takes ownership of the skill, so the returned pointer holds until the lists are
        // cleared.
        auto s = std::make_unique<CSkill>();
        s->name = name;
        s->key = key;
        s->level = level;
        s->multiplier = multiplier;
        // A class list that is not empty must have CLASS_COUNT entries, as each one is read
        // without a bounds check.
        for (int c = 0; c < CSkill::CLASS_COUNT; ++c)
            s->classAllowed[c] = classes.empty() ? 1 : classes[static_cast<size_t>(c)];
        CSkill* raw = s.get();
        CSkill::addReceived(std::move(s));
        // The client keeps its own count of skills, which has to follow the list after each
        // addition.
        g().skillCount = CSkill::count(CSkill::RECEIVED);
        return raw;
    }
    // Key and value are parallel arrays: the same slot index must be used in both.
    void giveSkill(int slot, int key, int value) {
        hero().skillKeys[slot] = key;
        hero().skillLevels[slot] = value;
    }
    // A level-up is worth three points, and leftover ones are added: pool(2, 1) gives 7 points and
    // pool(1, 0) gives 3.
    void pool(int levelUps, int leftover) { hero_numbers::setLevelUps(hero(), levelUps, leftover); }
    // Clicks the widget's middle through surface 2. The widget must exist, since its size is read
    // without a null check.
    void click(QEL_Widget* w) {
        int x, y;
        place(w, x, y);
        f.click(x + w->getWidth() / 2, y + w->getHeight() / 2);
    }

    ScreenFixture f;
};

TEST_F(StatScreensTest, TheStatsScreenBeforeAnyHeroDataAndItsPlaces) {
    // Built at start-up with a magic skill per spell of 0: the spells row is the base alone.
    hero().magicSkill = 45;
    g().showScreen(&stats(), 2);
    f.frame();
    // A magic skill of 45 adds nothing while the skill per spell is 0, so the base of 10 stands.
    EXPECT_EQ(text(stats().valueLabel(8)), "10");
    EXPECT_EQ(text(stats().valueLabel(1)), "50");
    int x, y;
    place(stats().nameLabel(), x, y);
    EXPECT_EQ(x, 169);
    EXPECT_EQ(y, 411);
    // The shadow sits one pixel right of and one below the name.
    place(stats().nameShadow(), x, y);
    EXPECT_EQ(x, 170);
    EXPECT_EQ(y, 412);
    place(stats().skillWindow(), x, y);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 92);
    EXPECT_EQ(text(stats().skillName(0)), "You Have no Skills");
    // No level-ups: the points button stays out of sight, also with leftover points.
    pool(0, 2);
    g().showScreen(&stats(), 2);
    place(stats().pointsFilter(), x, y);
    // The button's hiding place is 700,700; one level-up brings it to 28,20 below.
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, 700);
    pool(1, 0);
    // Going to another screen and back shows the stats screen anew, now with a level-up to spend.
    g().showScreen(&statPoints(), 2);
    g().showScreen(&stats(), 2);
    place(stats().pointsFilter(), x, y);
    EXPECT_EQ(x, 28);
    EXPECT_EQ(y, 20);

    hero().magicSkillPerSpell = 20;
    // The sum is 10 + 45 / 20 = 12.25, and this screen shows the whole part.
    stats().updateStats();
    EXPECT_EQ(text(stats().valueLabel(8)), "12");
}

TEST_F(StatScreensTest, SkillsAreListedInReceivedOrderRaisedOnesInNavyBlue) {
    skill("Parry", 11);
    skill("Fire", 22);
    skill("Dodge", 33);
    g().showScreen(&stats(), 2);
    // The row count follows the three received skills, though the hero has none of them yet and
    // the first row says so.
    EXPECT_EQ(stats().skillRowCount(), 3);
    EXPECT_EQ(text(stats().skillName(0)), "You Have no Skills");

    // The hero's slots hold Dodge before Parry; the rows follow the received list.
    giveSkill(0, 33, 0);
    giveSkill(1, 11, 4);
    g().showScreen(&statPoints(), 2);
    g().showScreen(&stats(), 2);
    // Fire is received but not the hero's, so it takes no row: Parry and Dodge close up into rows
    // 0 and 1, and row 2 stays empty.
    EXPECT_EQ(text(stats().skillName(0)), "Parry");
    EXPECT_EQ(text(stats().skillValue(0)), "4");
    EXPECT_EQ(text(stats().skillName(1)), "Dodge");
    EXPECT_EQ(text(stats().skillName(2)), "");
    auto color = [&](int r) {
        return static_cast<QEL_TextLabel*>(stats().skillName(r))->getForeground().getValue();
    };
    // Parry at 4 counts as raised and is navy blue with filter 1; Dodge at 0 stays black with
    // filter 0.
    EXPECT_EQ(color(0), g().colNavyBlue->getValue());
    EXPECT_EQ(color(1), g().colBlack->getValue());
    EXPECT_EQ(stats().skillNameFilter(0)->getFilter(), 1);
    EXPECT_EQ(stats().skillNameFilter(1)->getFilter(), 0);
}

TEST_F(StatScreensTest, MoreThanTwoHundredSkillsStopAtTwoHundredRowsWithOneDiagnostic) {
    for (int k = 0; k < 230; ++k) skill(("S" + std::to_string(k)).c_str(), 100 + k);
    // The skills have keys 100 to 329, and the 200 slots take the last 200 of them, 130 to 329.
    // The first 30 received skills are therefore not the hero's.
    for (int slot = 0; slot < 200; ++slot) giveSkill(slot, 100 + slot + 30, 1);
    DiagCapture diag;
    g().showScreen(&stats(), 2);
    EXPECT_EQ(stats().skillRowCount(), 200);
    // The last row, 199, shows key 100 + 199 + 30 = 329, which is S229. Skills the hero lacks have
    // used up no rows.
    EXPECT_EQ(text(stats().skillName(199)), "S229");
    g().showScreen(&statPoints(), 2);
    g().showScreen(&skillPoints(), 2);
    EXPECT_EQ(skillPoints().rowCount(), 200);
    g().showScreen(&statPoints(), 2);
    g().showScreen(&skillPoints(), 2);
    // The limit is met in three showings, one of the stats screen and two of the skill screen, yet
    // two diagnostics are counted: showing a screen again doesn't repeat its message.
    EXPECT_EQ(diag.count("200"), 2);
}

TEST_F(StatScreensTest, SpendingFourOfSevenAndFinishingAppliesOneLevelUp) {
    // Two level-ups and one leftover point: 2 * 3 + 1 = 7 points.
    pool(2, 1);
    g().showScreen(&stats(), 2);
    f.frame();
    // Drops earlier messages, so the four counted below are the four points spent.
    f.sent();
    stats().openStatPoints();
    EXPECT_EQ(statPoints().getAvailable(), 7);
    EXPECT_EQ(g().points.pointsLeft, 7);
    int x, y;
    place(statPoints().scrollWindow(), x, y);
    EXPECT_EQ(x, 85);
    EXPECT_EQ(y, 94);
    f.frame();
    // The first point goes through a real click on the plus button, the other three through the
    // method it leads to. Together they leave 7 - 4 = 3.
    click(statPoints().rowButton(1, 0));
    for (int k = 0; k < 3; ++k) statPoints().addPoint(1, 0);
    EXPECT_EQ(g().points.pointsLeft, 3);
    EXPECT_EQ(text(statPoints().pointsLabel()), "3 Points Left");
    EXPECT_EQ(statPoints().rowValue(1)->getForeground().getValue(), g().colGreen->getValue());
    std::vector<SentMessage> sent = f.sent();
    ASSERT_EQ(sent.size(), 4u);
    for (const SentMessage& m : sent) {
        EXPECT_EQ(m.type, C::ADD_STAT_POINT);
        // Each point is its own message; the second number is the row and the third the step.
        EXPECT_EQ(m.ints, (std::vector<int>{1, 1, 1}));
    }

    // Points left: No keeps everything as it was.
    f.ui.answer(BoxAnswer::No);
    // Unspent points make the button ask first. After No, nothing is sent and the points already
    // spent stay spent.
    click(statPoints().doneButton());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].caption, "Stat Points Left");
    EXPECT_TRUE(f.sent().empty());
    f.ui.answer(BoxAnswer::Yes);
    statPoints().finish();
    sent = f.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, C::APPLY_POINTS);
    // The pairs are level-ups and leftover points: first the pool as it was, 2 and 1, then what
    // remains. Three points left make 3 / 3 = 1 level-up and 0 left over.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{2, 1}));
    EXPECT_EQ(sent[1].ints, (std::vector<int>{1, 0}));
    EXPECT_EQ(hero_numbers::levelUps(hero()), 1);
    // Finishing clears the count of points spent on the row, so its value goes from green back to
    // sienna.
    EXPECT_EQ(statPoints().spentOn(1), 0);
    EXPECT_EQ(statPoints().rowValue(1)->getForeground().getValue(), g().colSienna->getValue());
    // A finished point screen hands surface 2 back to the stats screen.
    EXPECT_EQ(graphicsSystemFor(2)->getRootWidget(), stats().getWidget());
}

TEST_F(StatScreensTest, PlusWithoutPointsMinusWithoutSpendingAndTheMaximum) {
    // A single leftover point and no level-up, so the second plus below finds the pool empty.
    pool(0, 1);
    stats().openStatPoints();
    f.sent();
    statPoints().addPoint(3, 1);
    EXPECT_TRUE(f.sent().empty()) << "minus on a row without spent points";
    statPoints().addPoint(3, 0);
    statPoints().addPoint(3, 0);
    std::vector<SentMessage> sent = f.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].ints, (std::vector<int>{1, 3, 0})) << "no points left: step 0";
    EXPECT_EQ(g().points.pointsLeft, 0);
    // Taking the point back returns it to the pool, which goes from 0 to 1.
    statPoints().addPoint(3, 1);
    EXPECT_EQ(f.sent()[0].ints, (std::vector<int>{1, 3, -1}));
    EXPECT_EQ(g().points.pointsLeft, 1);

    // At 999 both plus and minus are answered with the box and send nothing. One point is still
    // free here, so it is the maximum and not an empty pool that stops the plus.
    hero().stats[2] = 999;
    statPoints().addPoint(2, 0);
    statPoints().addPoint(2, 1);
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    for (const auto& box : f.ui.boxes) EXPECT_EQ(box.caption, "Maximum Stat reached");
    // The spells row stops at the most spells.
    hero().maxSpells = 10;
    // The base of 10 spells already reaches the lowered maximum of 10, so this brings the third
    // box.
    statPoints().addPoint(StatSkillScr::SPELLS_ROW, 0);
    EXPECT_EQ(f.ui.boxes.size(), 3u);
    EXPECT_TRUE(f.sent().empty());
}

TEST_F(StatScreensTest, TheSpellsText) {
    hero().stats[ClientHero::BASE_SPELLS] = 10;
    // The text is the base plus magic skill over skill per spell, with two decimals: 10 + 41 / 20
    // = 12.05 and 10 + 49 / 20 = 12.45. A divisor of 0 or below adds nothing, so both last cases
    // give 10.00.
    const struct {
        int magicSkill, perSpell;
        const char* text;
    } cases[] = {
        {41, 20, "12.05"}, {49, 20, "12.45"}, {40, 20, "12.00"}, {45, 0, "10.00"}, {45, -3, "10.00"}};
    for (const auto& c : cases) {
        hero().magicSkill = c.magicSkill;
        hero().magicSkillPerSpell = c.perSpell;
        statPoints().updateStats();
        EXPECT_EQ(text(statPoints().rowValue(StatSkillScr::SPELLS_ROW)), c.text)
            << c.magicSkill << "/" << c.perSpell;
    }
}

TEST_F(StatScreensTest, ClassRulesOverEveryClass) {
    // Class values 1..8 of a skill: only value v is set.
    const int valueFor[10] = {1, 2, 3, 0, 4, 5, 6, 0, 8, 7};
    // Each round allows a single class value, so a class that reads the wrong entry is caught.
    // Note the table's end: class 8 maps to value 8 and class 9 to value 7.
    for (int v = 1; v <= 8; ++v) {
        CSkill s;
        s.classAllowed[v - 1] = 1;
        for (int cls = 0; cls <= 10; ++cls) {
            // Classes 3, 7 and those above 9 may learn whatever the skill allows; their zeros in
            // the table are never a value of v.
            const bool always = cls == 3 || cls == 7 || cls > 9;
            // For class 10 the left side is already true, so the ten-entry table isn't read past
            // its end.
            EXPECT_EQ(SkillStatScr::classMayLearn(s, cls), always || valueFor[cls] == v ? 1 : 0)
                << "value " << v << " class " << cls;
        }
    }
}

TEST_F(StatScreensTest, SkillRowsByClassAndLevelOnceEachAndThePointsTheySend) {
    // Of the four skills below one gets a row. Shield Bash has 0 at the fourth class value, Meteor
    // needs level 6 while the hero is at 5, and the second Fireball repeats key 10.
    hero().heroClass = 4;  // value 4
    hero().stats[ClientHero::LEVEL] = 5;
    skill("Fireball", 10, 5, 3);
    skill("Shield Bash", 20, 1, 1, {1, 1, 1, 0, 0, 0, 0, 0});
    skill("Meteor", 30, 6, 1);
    skill("Fireball again", 10, 1, 1);
    // One below the maximum of 999, so a plus is still accepted.
    giveSkill(0, 10, 998);
    pool(1, 0);
    stats().openStatPoints();
    statPoints().toSkills();
    ASSERT_EQ(skillPoints().rowCount(), 1);
    EXPECT_EQ(text(skillPoints().rowValue(0)), "998");
    EXPECT_EQ(text(skillPoints().pointsLabel()), "3 Points Left");
    f.sent();
    skillPoints().addPoint(0, 0);
    skillPoints().addPoint(0, 1);
    std::vector<SentMessage> sent = f.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, C::ADD_SKILL_POINT);
    // The message names the skill by its key, not its row, and the step is the skill's multiplier:
    // 3 up, -3 down.
    EXPECT_EQ(sent[0].ints, (std::vector<int>{1, 10, 3}));
    EXPECT_EQ(sent[1].ints, (std::vector<int>{1, 10, -3}));
    // At 999 the plus is refused with a box.
    hero().skillLevels[0] = 999;
    skillPoints().addPoint(0, 0);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].caption, "Maximum Skill reached");

    // A higher level brings the next skill; nothing is listed twice or removed.
    hero().stats[ClientHero::LEVEL] = 6;
    // Passing through the stat screen enters the skill screen again, which now adds Meteor as row
    // 1 with value 0, since the hero has no slot for it.
    g().showScreen(&statPoints(), 2);
    statPoints().toSkills();
    EXPECT_EQ(skillPoints().rowCount(), 2);
    EXPECT_EQ(text(skillPoints().rowValue(1)), "0");

    // Spent on the skill screen, done there: the stat apply first, the skill apply last.
    hero().skillLevels[0] = 5;
    // One of the three points goes to Meteor, which leaves two.
    skillPoints().addPoint(1, 0);
    f.sent();
    f.ui.answer(BoxAnswer::Yes);
    skillPoints().finish();
    sent = f.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ints, (std::vector<int>{1, 0}));
    // Two points are less than a level-up's three, so they remain as 0 level-ups and 2 leftover.
    EXPECT_EQ(sent[1].ints, (std::vector<int>{0, 2}));
    // The last box is checked because the list still holds the earlier one about the maximum.
    EXPECT_EQ(f.ui.boxes.back().caption, "Skill Points Left");
}

}  // namespace
