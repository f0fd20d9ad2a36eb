// Character files: a hero saved and loaded again, old files without the second and third marked
// place, damaged files, failed saves, and new characters with their gold and class kit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <set>
#include <vector>

#include "qel/foundation/ByteOrder.h"
#include "qel/foundation/Quest.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/HeroQuests.h"
#include "server/heroes/Treasure.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// A character file built by hand, field by field.
class FileBytes {
public:
    // Appends four bytes, high byte first: 124 becomes 00 00 00 7C and -1 becomes FF FF FF FF. The
    // explicit length in append matters because the bytes may contain zeros, which would end a C
    // string early.
    FileBytes& i(int v) {
        unsigned char b[4];
        storeBE32(static_cast<uint32_t>(v), b);
        bytes.append(reinterpret_cast<char*>(b), 4);
        return *this;
    }
    // The stored length counts the closing zero byte. "Old" is written as length 4 and four bytes,
    // and an empty string still takes five bytes: length 1 and the zero.
    FileBytes& s(const std::string& text) {
        i(static_cast<int>(text.size()) + 1);
        bytes += text;
        bytes += '\0';
        return *this;
    }
    // The count is in integers, not bytes, so zeros(47) appends 188 bytes.
    FileBytes& zeros(int n) {
        for (int k = 0; k < n; k++) i(0);
        return *this;
    }
    std::string bytes;
};

// Fields 1..37 of a male Knight named Old with the given version.
FileBytes head(int version) {
    FileBytes f;
    f.s("Old").s("").i(0).i(0).i(0);
    // The running numbers differ from each other, so a field that is skipped or swapped on the way
    // through load and save shows up in a byte comparison.
    for (int k = 0; k < 22; k++) f.i(k + 1);
    f.s("StartMap").i(19).i(47);
    for (int k = 0; k < 6; k++) f.i(100 + k);
    // The version tells the reader whether the second and third marks follow. A caller that passes
    // 124 must append them before calling tail, while a 120 file goes straight on to the skills.
    f.i(version);
    return f;
}

// Fields 44..52 with no items and the given counts at the end.
void tail(FileBytes& f, int spellbookCount, int foundCount) {
    // The 200 skill slots, each a pair of id and level.
    for (int k = 0; k < 200; k++) f.i(999).i(0);
    f.i(0);            // no quest
    f.zeros(11 + 36);  // empty equipment and backpack
    // No entries are written behind either count, so the file is complete only when both are 0.
    // The damaged file test uses this to promise entries that do not exist.
    f.i(spellbookCount);
    f.i(foundCount);
}

class CharacterFile : public HeroFixture {
protected:
    CharacterFile() {
        // Zero memory and passes ask for the cheapest password hashing, which keeps the login in
        // each test quick.
        AccountSettings cheap;
        cheap.hashMemoryBytes = 0;
        cheap.hashPasses = 0;
        resetAccountStore(cheap);
        // A constructor cannot use the ASSERT macros, because they return a value-less result from
        // the function, so a failed login is reported by EXPECT and the test still runs.
        EXPECT_EQ(accountStore().login(session, "10.0.0.1", "acct", "pw", true), AccountResult::CREATED);
    }
    ~CharacterFile() override {
        // The account store and the quest table outlive the fixture; without this reset the next
        // test would start with the cheap settings and leftover quests.
        resetAccountStore();
        clearSpecialQuests();
    }
    // The folder is the account name in hexadecimal ASCII: a, c, c, t are 61, 63, 63, 74.
    std::string slotFile(int slot) { return "characters/61636374/" + std::to_string(slot) + ".dat"; }
    std::string fileBytes(int slot) { return world.readFile(slotFile(slot)); }

    AccountSession session;
};

// Walks the book from its first entry to its last, so comparing two results also compares the
// order of the gems.
std::vector<int> spellsOf(const Hero& h) {
    std::vector<int> spells;
    for (PtrListItem* n = h.spellbook().first(); n; n = n->next())
        spells.push_back(static_cast<Gem*>(n->getPointer())->getSpell());
    return spells;
}

TEST_F(CharacterFile, AHeroComesBackWithItsFieldsItemsAndSpellbookOrder) {
    // The quest table has to be loaded before the quest is assigned and before the hero is loaded,
    // since both look for quest 0 in it. The file is written with a slash and opened with a
    // backslash, so the path conversion is exercised as well.
    world.writeFile("table/quests.txt",
                    "QUEST#0\nITEM_NAME Amulet\nTAKER_NAME Sage\nREWARD 300\nSTART_TEXT\nGo.\nEND_TEXT\n"
                    "SUCCESS_START_TEXT\nDone.\nSUCCESS_END_TEXT\n");
    loadSpecialQuests("table\\quests.txt");
    ASSERT_EQ(specialQuestCount(), 1);

    HeroPlayer& p = addPlayer(5, 5, CLASS_KNIGHT);
    Hero& h = *p.hero;
    h.setName("Brom");
    h.setFamily("Stone", 1);
    h.setGender(1);
    h.base() = HeroValues{1200, 80, 60, 40, 70, 65, 55, 30};
    h.setBaseNumSpells(4);
    h.setBaseMagicSkill(9);
    h.setLevel(7);
    h.setExperience(12345);
    h.setKills(33);
    h.setPlayerKills(2);
    h.setLevelsUp(3);
    h.setPendingPoints(1);
    h.setNextLevel(15000);
    h.setCreationChoice(5);
    // Marks 0 and 2 are set and mark 1 is left out. It must come back as an empty map at -1
    // instead of letting mark 2 move up.
    h.mark(0) = HeroMark{"StartMap", 3, 4};
    h.mark(2) = HeroMark{"DarkWood", 8, 9};
    for (int k = 0; k < 6; k++) h.clientValues()[k] = 10 * k + 1;
    // Using the first and the last of the 200 slots shows that the whole array is stored, not just
    // its beginning.
    h.skillIds()[0] = 17;
    h.skillLevels()[0] = 4;
    h.skillIds()[199] = 3;
    h.skillLevels()[199] = 250;
    assignQuest(h, 0, QUEST_REATTACH);
    h.foundQuestItems().push_back("Old Key");

    // The pieces stand in the order of CHARACTER_EQUIPMENT_ORDER, which the loop after
    // takeTreasure confirms. Two rings are needed because each ring slot has its own place in that
    // order.
    Treasure* pieces[] = {new Ring(0, nullptr, 0),           new Ring(0, nullptr, 0),
                          new Helm(0, nullptr, 0),           new Necklace(0, nullptr, 0),
                          new Cloak(0, nullptr, 0),          new Armor(0, nullptr, 0, 0),
                          new EdgedWeapon(0, nullptr, 0, 0), new MissileWeapon(0, nullptr, 0, 0),
                          new Belt(0, nullptr, 0),           new Boot(0, nullptr, 0),
                          new Shield(0, nullptr, 0, 0)};
    for (Treasure* t : pieces) h.takeTreasure(t);
    for (int k = 0; k < CharacterRecord::EQUIPMENT; k++)
        ASSERT_EQ(h.getEquipment(CHARACTER_EQUIPMENT_ORDER[k]), pieces[k]) << k;
    Gold* gold = new Gold(0, nullptr, 0);
    gold->setAmount(4000);
    // Slots 1 to 4 stay empty between the gold and the helm, so a loader that closed gaps would be
    // noticed.
    ASSERT_TRUE(h.placeBackpackItem(gold, 0));
    ASSERT_TRUE(h.placeBackpackItem(new Helm(0, nullptr, 0), 5));
    // The spells come from another class than the hero's, and the fourteen gems give the order
    // check something to work on: adding them at the wrong end while loading would reverse the
    // book.
    h.addKitSpells(classKitSpells(CLASS_FIRE_MAGE, true));
    h.addKitSpells(RECALL_SPELLS);
    ASSERT_EQ(h.spellbook().getCount(), 14);

    ASSERT_TRUE(saveHero(h, session, 1));
    // The receiving hero starts as a paladin, so the knight class seen below can only have come
    // from the file.
    HeroPlayer& q = addPlayer(6, 6, CLASS_PALADIN);
    Hero& g = *q.hero;
    ASSERT_TRUE(loadHero(g, session, 1));

    EXPECT_EQ(g.getName(), "Brom");
    EXPECT_EQ(g.getFamilyName(), "Stone");
    EXPECT_EQ(g.getFamilyFlag(), 1);
    EXPECT_EQ(g.getCharacterClass(), CLASS_KNIGHT);
    EXPECT_EQ(g.getGender(), 1);
    EXPECT_EQ(g.base(), h.base());
    EXPECT_EQ(g.getBaseNumSpells(), 4);
    EXPECT_EQ(g.getBaseMagicSkill(), 9);
    // Only the first pair names its type; the compiler deduces the list from it and converts the
    // other braces. The version was not set on the hero, yet 124 is expected, because saving
    // writes the current version.
    for (auto [a, b] : {std::pair{g.getLevel(), 7},
                        {g.getExperience(), 12345},
                        {g.getKills(), 33},
                        {g.getPlayerKills(), 2},
                        {g.getLevelsUp(), 3},
                        {g.getPendingPoints(), 1},
                        {g.getNextLevel(), 15000},
                        {g.getCreationChoice(), 5},
                        {g.getFileVersion(), 124}})
        EXPECT_EQ(a, b);
    EXPECT_EQ(g.mark(0).map, "StartMap");
    EXPECT_EQ(g.mark(0).y, 4);
    EXPECT_EQ(g.mark(1).map, "");
    EXPECT_EQ(g.mark(1).x, -1);
    EXPECT_EQ(g.mark(2).map, "DarkWood");
    EXPECT_EQ(g.mark(2).x, 8);
    EXPECT_EQ(std::vector<int>(g.clientValues(), g.clientValues() + 6),
              (std::vector<int>{1, 11, 21, 31, 41, 51}));
    EXPECT_EQ(g.skillIds()[199], 3);
    EXPECT_EQ(g.skillLevels()[199], 250);
    EXPECT_EQ(g.skillLevels()[0], 4);
    EXPECT_EQ(g.getCurrentQuest(), getSpecialQuest(0));
    EXPECT_EQ(g.foundQuestItems(), (std::vector<QEL_String>{"Old Key"}));
    for (int k = 0; k < CharacterRecord::EQUIPMENT; k++) {
        // Loading creates new objects, so the pieces are compared by type and subtype and not by
        // pointer.
        Treasure* t = g.getEquipment(CHARACTER_EQUIPMENT_ORDER[k]);
        ASSERT_TRUE(t) << k;
        EXPECT_EQ(t->getType(), pieces[k]->getType());
        EXPECT_EQ(t->getSubtype(), pieces[k]->getSubtype());
    }
    ASSERT_TRUE(g.getInventoryItem(0) && g.getInventoryItem(0)->asGold());
    EXPECT_EQ(g.getInventoryItem(0)->getAmount(), 4000);
    ASSERT_TRUE(g.getInventoryItem(5) && g.getInventoryItem(5)->asHelm());
    EXPECT_EQ(spellsOf(g), spellsOf(h));
    // A loaded hero starts with its body points at the maximum.
    EXPECT_EQ(g.getBodyPoints(), g.getMaxBodyPoints());
}

TEST_F(CharacterFile, AVersion120FileIsWrittenBackAs124WithAllThreeMarks) {
    FileBytes old = head(120);
    tail(old, 0, 0);
    ASSERT_TRUE(world.writeFile(slotFile(0), old.bytes));
    HeroPlayer& p = addPlayer(5, 5);
    ASSERT_TRUE(loadHero(*p.hero, session, 0));
    EXPECT_EQ(p.hero->mark(0).map, "StartMap");
    EXPECT_EQ(p.hero->mark(1).map, "");
    EXPECT_EQ(p.hero->mark(2).y, -1);
    ASSERT_TRUE(saveHero(*p.hero, session, 3));

    // The expected file differs from the old one in the version and in two empty marks of 13 bytes
    // each: 5 for the empty string and 4 for each coordinate. Every other byte must survive the
    // load and the save.
    FileBytes upgraded = head(124);
    upgraded.s("").i(-1).i(-1).s("").i(-1).i(-1);
    tail(upgraded, 0, 0);
    EXPECT_EQ(fileBytes(3), upgraded.bytes);
}

TEST_F(CharacterFile, DamagedCountsAreRefusedAtOnceAndShortFilesGiveWhatTheyHold) {
    DiagCapture diag;
    HeroPlayer& p = addPlayer(5, 5);
    // Each case breaks one limit: a huge spellbook count, a huge count of found items, and 1001
    // spells. The 900 further down is accepted, so the limit lies between the two.
    for (auto [spells, found] : {std::pair{0x7fffffff, 0}, {0, 0x7fffffff}, {1001, 0}}) {
        FileBytes f = head(124);
        f.s("").i(-1).i(-1).s("").i(-1).i(-1);
        tail(f, spells, found);
        ASSERT_TRUE(world.writeFile(slotFile(0), f.bytes));
        // The time limit catches a reader that loops or allocates by the count before checking it.
        // The steady clock does not jump when the system time is set.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(loadHero(*p.hero, session, 0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The name is still the default and not "Old", so the file is judged before anything in it
        // reaches the hero.
        EXPECT_EQ(p.hero->getName(), "Default");
    }
    EXPECT_TRUE(diag.contains("is damaged"));
    // A count within bounds but a file that ends: read up to its end.
    FileBytes cut = head(124);
    cut.s("").i(-1).i(-1).s("").i(-1).i(-1);
    tail(cut, 900, 0);
    // Cutting four bytes removes the count of found items, so the file ends right after the 900.
    // Otherwise those zeros would be read as the start of a first spell entry.
    cut.bytes.resize(cut.bytes.size() - 4);
    ASSERT_TRUE(world.writeFile(slotFile(0), cut.bytes));
    EXPECT_TRUE(loadHero(*p.hero, session, 0));
    EXPECT_EQ(p.hero->getName(), "Old");
    EXPECT_EQ(p.hero->spellbook().getCount(), 0);
}

TEST_F(CharacterFile, AFailedSaveLeavesTheOldFileAndConfirmsNothing) {
    HeroPlayer& p = addPlayer(5, 5);
    p.hero->setName("First");
    ASSERT_TRUE(saveHeroAndConfirm(*p.hero, session, 0, 1));
    EXPECT_EQ(p.sent.allPayloads(), (std::vector<unsigned char>{MsgType::CHARACTER_SAVED}));
    p.sent.clear();
    const std::string before = fileBytes(0);

    // Writes beyond a small file size fail (EFBIG instead of the signal).
    p.hero->setName("Second");
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{}, small{};
    getrlimit(RLIMIT_FSIZE, &old);
    small = old;
    // Lowering only the soft limit lets the test raise it again without privileges. The 200 skill
    // pairs alone take 1600 bytes, so a save cannot fit into 256.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = saveHeroAndConfirm(*p.hero, session, 0, 1);
    // The limit holds for every file this process writes, a redirected test log included, so it is
    // lifted before the checks can print anything.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(p.sent.allPayloads().empty());
    EXPECT_EQ(fileBytes(0), before);

    // A hero without a client is not saved.
    Hero offline;
    EXPECT_FALSE(saveHero(offline, session, 4));
    EXPECT_TRUE(fileBytes(4).empty());
}

TEST_F(CharacterFile, ANewFireMageGetsItsKitAndGoldInPiles) {
    DiagCapture diag;
    // Entry 32 is the starting gold, entry 0 the body and entry 7 the mana, as the checks below
    // show. They must be set before the character is created from them.
    setCharacter(CLASS_FIRE_MAGE, 32, 31000);
    setCharacter(CLASS_FIRE_MAGE, 0, 700);
    setCharacter(CLASS_FIRE_MAGE, 7, 250);
    NewCharacter request;
    request.slot = 2;
    request.name = "Ash";
    request.heroClass = CLASS_FIRE_MAGE;
    request.gender = 1;
    request.creationChoice = 4;
    ASSERT_TRUE(createCharacter(session, request));
    EXPECT_TRUE(diag.contains("Starting gold = 31000\n"));

    HeroPlayer& p = addPlayer(5, 5);
    ASSERT_TRUE(loadHero(*p.hero, session, 2));
    Hero& h = *p.hero;
    EXPECT_EQ(spellsOf(h), (std::vector<int>{323, 322, 321, 320, 319, 318, 29, 22, 192, 8, 49, 56, 31, 5}));
    // 31000 is split into piles of at most 15000: two full ones and a rest of 1000, in the first
    // three slots.
    for (auto [slot, amount] : {std::pair{0, 15000}, {1, 15000}, {2, 1000}}) {
        ASSERT_TRUE(h.getInventoryItem(slot) && h.getInventoryItem(slot)->asGold()) << slot;
        EXPECT_EQ(h.getInventoryItem(slot)->getAmount(), amount);
    }
    EXPECT_FALSE(h.getInventoryItem(3));
    EXPECT_EQ(h.base().body, 700);
    EXPECT_EQ(h.base().mana, 250);
    EXPECT_EQ(h.getLevel(), 1);
    EXPECT_EQ(h.getNextLevel(), h.experienceForLevel(2));
    EXPECT_EQ(h.getGraphic(), heroSpriteGraphic(1, CLASS_FIRE_MAGE, 0));

    // A knight without starting gold: no pile. Creating into the taken slot keeps the old file.
    const std::string mage = fileBytes(2);
    request.heroClass = CLASS_KNIGHT;
    request.name = "Bolt";
    ASSERT_TRUE(createCharacter(session, request));
    EXPECT_EQ(world.readFile(slotFile(2) + ".old"), mage);
    HeroPlayer& k = addPlayer(6, 6);
    ASSERT_TRUE(loadHero(*k.hero, session, 2));
    EXPECT_EQ(k.hero->getName(), "Bolt");
    EXPECT_FALSE(k.hero->getInventoryItem(0));
    EXPECT_EQ(spellsOf(*k.hero), (std::vector<int>{323, 322, 321, 320, 319, 318, 27, 3}));
}

// Each creation into a taken slot keeps the character it replaces in a backup of its own, never
// over an earlier one; once every backup is taken the slot stays as it is. The files are the
// server's user's alone.
TEST_F(CharacterFile, CreatingIntoATakenSlotKeepsEveryOldCharacter) {
    DiagCapture diag;
    NewCharacter request;
    request.slot = 1;
    std::vector<std::string> made;
    // Runs BACKUPS + 1 times: the first creation fills an empty slot, and each of the next ten
    // pushes one character into a backup. Backup k therefore holds made[k], and the slot itself
    // holds the last.
    for (int k = 0; k <= AccountStore::BACKUPS; ++k) {
        request.name = ("Hero" + std::to_string(k)).c_str();
        ASSERT_TRUE(createCharacter(session, request)) << k;
        made.push_back(fileBytes(1));
    }
    const std::string backups[] = {".old",  ".old2", ".old3", ".old4", ".old5",
                                   ".old6", ".old7", ".old8", ".old9", ".old10"};
    // If BACKUPS changes, the build stops here instead of the loop below reading past the list of
    // names.
    static_assert(std::size(backups) == AccountStore::BACKUPS);
    for (int k = 0; k < AccountStore::BACKUPS; ++k)
        EXPECT_EQ(world.readFile(slotFile(1) + backups[k]), made[k]) << backups[k];
    request.name = "OneTooMany";
    EXPECT_FALSE(createCharacter(session, request));
    EXPECT_EQ(fileBytes(1), made.back());
    EXPECT_TRUE(diag.contains("Slot 1 keeps 10 old characters already\n"));
    for (const std::string& file : {slotFile(1), slotFile(1) + ".old", slotFile(1) + ".old10"}) {
        // The word struct is required because the function stat hides the type of the same name.
        // The mask 0777 drops the file type bits, leaving 0600: read and write for the owner.
        struct stat st {};
        ASSERT_EQ(::stat(world.path(file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST_F(CharacterFile, StoredGoldMergesAndRefusedEquipmentKeepsItsPlace) {
    // Gold of slots 0 and 5 becomes one pile; a shield that a mentor may not wear goes to a free
    // backpack slot instead of being lost.
    HeroPlayer& p = addPlayer(5, 5, CLASS_KNIGHT);
    Hero& h = *p.hero;
    Gold* a = new Gold(0, nullptr, 0);
    a->setAmount(4000);
    Gold* b = new Gold(0, nullptr, 0);
    b->setAmount(3000);
    ASSERT_TRUE(h.placeBackpackItem(a, 0));
    ASSERT_TRUE(h.placeBackpackItem(b, 5));
    // With gold in slot 0 and a helm in slot 1, the first free slot is 2, where the shield is
    // expected later.
    ASSERT_TRUE(h.placeBackpackItem(new Helm(0, nullptr, 0), 1));
    auto* shield = new Shield(0, nullptr, 0, 0);
    h.takeTreasure(shield);
    ASSERT_EQ(h.getEquipment(EQUIP_SHIELD), shield);
    ASSERT_TRUE(saveHero(h, session, 0));

    CharacterRecord record;
    ASSERT_TRUE(loadCharacterRecord(session, 0, record));
    // Changing the class in the stored record creates a state that play would not: a mentor whose
    // file says that he wears a shield.
    record.heroClass = CLASS_MENTOR;
    ASSERT_TRUE(saveCharacterRecord(session, 0, record));
    HeroPlayer& q = addPlayer(6, 6);
    ASSERT_TRUE(loadHero(*q.hero, session, 0));
    Hero& g = *q.hero;
    ASSERT_TRUE(g.getInventoryItem(0) && g.getInventoryItem(0)->asGold());
    // 4000 + 3000 end up in the first pile, which leaves slot 5 empty.
    EXPECT_EQ(g.getInventoryItem(0)->getAmount(), 7000);
    EXPECT_TRUE(g.getInventoryItem(1) && g.getInventoryItem(1)->asHelm());
    EXPECT_FALSE(g.getInventoryItem(5));
    EXPECT_FALSE(g.getEquipment(EQUIP_SHIELD));
    EXPECT_TRUE(g.getInventoryItem(2) && g.getInventoryItem(2)->asShield());
}

// The spell numbers of the spell gems a hero holds, in the spellbook and in the backpack.
std::multiset<int> gemSpellsHeld(const Hero& h) {
    // A multiset counts a spell twice when two gems carry it, and it ignores order, since a gem
    // may move from the book to the backpack.
    std::multiset<int> spells;
    for (int s : spellsOf(h)) spells.insert(s);
    for (int k = 0; k < CharacterRecord::BACKPACK; k++)
        if (Treasure* t = h.getInventoryItem(k); t && t->asGem()) spells.insert(t->asGem()->getSpell());
    return spells;
}

TEST_F(CharacterFile, SpellbookEntriesTheBookRefusesGoToTheBackpack) {
    // A second gem of a spell the book holds, and a 36th entry: neither may vanish on loading.
    struct Case {
        const char* what;
        std::vector<int> spells;
        int inBook;
    };
    std::vector<int> full;
    for (int s = 100; s < 136; s++) full.push_back(s);
    // Of 12, 40, 12 the book takes two gems and the second 12 goes to the backpack. Of the 36
    // different spells 100 to 135 it takes 35, leaving one.
    for (const Case& c : {Case{"a spell twice", {12, 40, 12}, 2}, Case{"36 entries", full, 35}}) {
        SCOPED_TRACE(c.what);
        HeroPlayer& p = addPlayer(5, 5, CLASS_KNIGHT);
        // The helm occupies the first slot, so a gem moved to the backpack must find another one
        // and not push out a stored item.
        ASSERT_TRUE(p.hero->placeBackpackItem(new Helm(0, nullptr, 0), 0));
        ASSERT_TRUE(saveHero(*p.hero, session, 0));
        CharacterRecord record;
        ASSERT_TRUE(loadCharacterRecord(session, 0, record));
        // The gems are added to the record, because a hero's own book would refuse the extra one
        // and the file could not be made by saving a hero.
        for (int s : c.spells) record.spellbook.push_back(new Gem(0, nullptr, 0, T_GEM, s));
        ASSERT_TRUE(saveCharacterRecord(session, 0, record));

        HeroPlayer& q = addPlayer(6, 6);
        ASSERT_TRUE(loadHero(*q.hero, session, 0));
        const std::multiset<int> stored(c.spells.begin(), c.spells.end());
        EXPECT_EQ(gemSpellsHeld(*q.hero), stored);
        EXPECT_EQ(q.hero->spellbook().getCount(), c.inBook);
        EXPECT_TRUE(q.hero->getInventoryItem(0) && q.hero->getInventoryItem(0)->asHelm());
        // Saved again, the extra gem is kept in the backpack.
        ASSERT_TRUE(saveHero(*q.hero, session, 0));
        HeroPlayer& r = addPlayer(7, 7);
        ASSERT_TRUE(loadHero(*r.hero, session, 0));
        EXPECT_EQ(gemSpellsHeld(*r.hero), stored);
    }
}

TEST_F(CharacterFile, ARefusedSpellbookEntryWithoutABackpackSlotKeepsTheFile) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_KNIGHT);
    // Filling every backpack slot leaves the second gem of spell 12 with nowhere to go.
    for (int k = 0; k < CharacterRecord::BACKPACK; k++)
        ASSERT_TRUE(p.hero->placeBackpackItem(new Helm(0, nullptr, 0), k));
    ASSERT_TRUE(saveHero(*p.hero, session, 0));
    CharacterRecord record;
    ASSERT_TRUE(loadCharacterRecord(session, 0, record));
    for (int s : {12, 12}) record.spellbook.push_back(new Gem(0, nullptr, 0, T_GEM, s));
    ASSERT_TRUE(saveCharacterRecord(session, 0, record));
    const std::string before = fileBytes(0);

    DiagCapture diag;
    HeroPlayer& q = addPlayer(6, 6);
    // Loading fails as a whole instead of dropping the gem, since a later save of that hero would
    // remove it from the file for good.
    EXPECT_FALSE(loadHero(*q.hero, session, 0));
    EXPECT_TRUE(diag.contains("found no place"));
    EXPECT_EQ(fileBytes(0), before);
}

}  // namespace
