// The Skills page without the toolkit: its copy of "table\skills.txt", the type boxes and the
// three target lists (weapons, monsters, spells) whose names come from the console's string
// table. The page reads the file with the world's own record reader, so each record starts from
// the world's defaults and a skill without minor or sub type keeps type 0 and its key across a
// Save. Save writes through AtomicFile and numbers the skills 1 .. n by position.
//
// The check-box handlers take the controls as they were before the click and set the box
// themselves; which boxes and lists are enabled is kept here (enabled()).
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"

namespace skill_ids {
constexpr int LIST = 1019, NAME = 1008, DESCRIPTION = 1009, MIN_LEVEL = 1010, MULTIPLIER = 1011;
constexpr int ATTACK = 1045, DEFENSE = 1083, ABILITY = 1084, POWER = 1085;
constexpr int TO_HIT = 1037, DAMAGE = 1038, PARRY = 1039, DODGE = 1040, CAPACITY = 1041, COST = 1042,
              STRENGTH = 1043, DURATION = 1044;
constexpr int WEAPONS = 1021, MONSTERS = 1020, SPELLS = 1024;
constexpr int ADD = 1056, MODIFY = 1057, DELETE = 1058, RELOAD = 1054, SAVE = 1055;
constexpr int NAME_LIMIT = 18, DESCRIPTION_LIMIT = 200;
// Minor boxes by minor type - 2, sub boxes by sub type - 6, class boxes in class order.
constexpr int MINOR_BOXES[4] = {ATTACK, DEFENSE, ABILITY, POWER};
constexpr int SUB_BOXES[8] = {TO_HIT, DAMAGE, PARRY, DODGE, CAPACITY, COST, STRENGTH, DURATION};
constexpr int CLASS_BOXES[8] = {1075, 1076, 1077, 1080, 1079, 1078, 1081, 1082};
constexpr int MONSTER_ROWS = 110, SPELL_ROWS = 324;
constexpr int RESET_MODE = 99;
}  // namespace skill_ids

struct SkillEntry {
    std::string name;
    int majorType = 0;
    int minorType = 0;  // 0: none
    int subType = 0;    // 0: none
    std::array<int, 8> classes{};
    int level = 0;
    int spellType = 999;
    int monsterType = 999;
    int weaponType = 999;
    int weaponClass = 999;
    int multiplier = 0;
    std::string description;
};

struct SkillsFile {
    static constexpr const char* NAME = "table\\skills.txt";
    // The complete records in file order; the world's leading blank of each name is dropped.
    // False ("Failed to open %s\n") when the file cannot be opened.
    static bool read(const std::string& name, std::vector<SkillEntry>& out);
    static std::string format(const std::vector<SkillEntry>& skills);
    static bool write(const std::string& name, const std::vector<SkillEntry>& skills);
};

class SkillsPageModel {
public:
    // Entry of a string subtable (from 1); "nothing" for every entry when not set.
    using NameSource = std::function<std::string(int subtable, int entry)>;
    explicit SkillsPageModel(NameSource names = {});

    // The first activation fills the page; later ones change nothing.
    void activate(PageControls& c);
    void selectSkill(PageControls& c);
    void add(PageControls& c);
    void modify(PageControls& c);
    void remove(PageControls& c);
    void reload(PageControls& c);
    bool save(PageControls& c);

    // 0 Attack, 1 Defense, 2 Ability, 3 Power, 99 reset.
    void setTypeMode(int mode, PageControls& c);
    void clickMinor(int boxId, PageControls& c);
    void clickSub(int boxId, PageControls& c);
    void clickClass(int boxId, PageControls& c);
    // A selection in one target list clears the other two.
    void targetSelected(int listId, PageControls& c);

    bool enabled(int id) const { return disabled_.count(id) == 0; }
    const std::vector<SkillEntry>& skills() const { return skills_; }
    int current() const { return current_; }
    std::string fileName = SkillsFile::NAME;

private:
    void fill(PageControls& c);
    void fillLists(PageControls& c);
    void fillSkillList(PageControls& c) const;
    void showSkill(int index, PageControls& c);
    void showTargets(PageControls& c);
    void build(const PageControls& c, SkillEntry& s) const;
    bool applyToCurrent(PageControls& c);
    void enable(int id, bool on);

    NameSource names_;
    std::vector<SkillEntry> skills_;
    std::vector<int> weaponKeys_;
    int current_ = 0;
    bool filled_ = false;
    std::set<int> disabled_;
};
