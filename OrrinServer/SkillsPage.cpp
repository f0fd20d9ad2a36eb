/*
 * Edits a list of skills through a page of controls, and reads and writes that list as keyword
 * records. Activating or reloading fills the page from the file; selecting a row copies that skill
 * into the controls, and build copies the controls back into a skill for add, modify and save.
 * skills_ is the working copy and current_ the row that modify and save overwrite, while
 * PageControls carries texts, check marks and selections between calls. Changes reach the file
 * only through save.
 */
#include "OrrinServer/SkillsPage.h"

#include <cstdio>

#include "OrrinServer/TableFiles.h"
#include "platform/log/Diag.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/KeywordReader.h"
#include "qel/foundation/Skill.h"

namespace {

using namespace skill_ids;

const char* const MINOR_WORDS[4] = {"ATTACK", "DEFENSE", "ABILITY", "POWER"};
const char* const SUB_WORDS[8] = {"TOHIT",    "DAMAGE", "PARRY",    "DODGE",
                                  "CAPACITY", "COST",   "STRENGTH", "DURATION"};
// Weapon kinds in order (edged, blunt, missile, spear, axe): their subtable and entry count.
constexpr int WEAPON_SUBTABLE = 35;
constexpr int WEAPON_COUNTS[5] = {11, 5, 7, 7, 4};
constexpr int MONSTER_SUBTABLE = 7, SPELL_SUBTABLE = 11;

// A list without a recorded selection gives -1, the same as one whose selection was cleared.
int selectionOf(const PageControls& c, int id) {
    auto it = c.selection.find(id);
    return it == c.selection.end() ? -1 : it->second;
}

int indexOf(const int* ids, int n, int id) {
    for (int i = 0; i < n; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

// Appends to out, so a caller that wants only the file's skills must clear it first. Each CSkill
// takes its record from the reader as it is constructed, and the first invalid one ends the loop;
// the entries before it are kept.
bool SkillsFile::read(const std::string& name, std::vector<SkillEntry>& out) {
    FILE* f = openPageTable(name);
    if (!f) return false;
    KeywordReader reader(f);
    for (;;) {
        CSkill s(reader);
        if (!s.isValid()) break;
        SkillEntry e;
        std::string n = s.name.getText();
        // An empty name is kept apart because substr(1) throws on an empty string.
        e.name = n.empty() ? n : n.substr(1);
        e.majorType = s.majorType;
        e.minorType = s.minorType;
        e.subType = s.subType;
        for (int i = 0; i < 8; ++i) e.classes[i] = s.classAllowed[i];
        e.level = s.level;
        e.spellType = s.spellType;
        e.monsterType = s.monsterType;
        e.weaponType = s.weaponType;
        e.weaponClass = s.weaponClass;
        e.multiplier = s.multiplier;
        e.description = s.description.getText();
        out.push_back(std::move(e));
    }
    std::fclose(f);
    return true;
}

std::string SkillsFile::format(const std::vector<SkillEntry>& skills) {
    std::string s;
    auto number = [&s](const char* key, int v) { s += std::string(key) + " " + std::to_string(v) + "\n"; };
    for (size_t k = 0; k < skills.size(); ++k) {
        const SkillEntry& e = skills[k];
        s += "SKILL#" + std::to_string(k + 1) + "\n";
        s += "SNAME " + singleLine(e.name) + "\n";
        s += std::string("MAJOR_TYPE ") + (e.majorType == CSkill::PSKILL ? "PSKILL" : "MSKILL") + "\n";
        // The range test keeps the index into MINOR_WORDS between 0 and 3. A type outside it, such
        // as 0 for none, gets no line at all; the sub type below works the same way.
        if (e.minorType >= CSkill::ATTACK && e.minorType <= CSkill::POWER)
            s += std::string("MINOR_TYPE ") + MINOR_WORDS[e.minorType - CSkill::ATTACK] + "\n";
        if (e.subType >= CSkill::TOHIT && e.subType <= CSkill::DURATION)
            s += std::string("SUB_TYPE ") + SUB_WORDS[e.subType - CSkill::TOHIT] + "\n";
        for (int i = 0; i < 8; ++i) number(("CLASS" + std::to_string(i + 1)).c_str(), e.classes[i]);
        number("LEVEL", e.level);
        number("SPELL_TYPE", e.spellType);
        number("MONSTER_TYPE", e.monsterType);
        number("WEAPON_TYPE", e.weaponType);
        number("WEAPON_CLASS", e.weaponClass);
        number("SKILL_MULT", e.multiplier);
        s += "START_TEXT\n" + e.description + "\nEND_TEXT\n";
    }
    return s;
}

bool SkillsFile::write(const std::string& name, const std::vector<SkillEntry>& skills) {
    return replaceTableFile(name, format(skills));
}

SkillsPageModel::SkillsPageModel(NameSource names) : names_(std::move(names)) {}

// Only disabled ids are stored, so an id that was never passed here counts as enabled.
void SkillsPageModel::enable(int id, bool on) {
    if (on)
        disabled_.erase(id);
    else
        disabled_.insert(id);
}

// Modes 0 to 3 leave one minor box and its two sub boxes enabled: mode 2 keeps ABILITY with
// SUB_BOXES[4] and SUB_BOXES[5], CAPACITY and COST. They never change a check mark, and they only
// disable target lists, so a list turned off by an earlier mode comes back only through
// RESET_MODE. The reset also clears the minor and sub boxes, but not the class boxes.
void SkillsPageModel::setTypeMode(int mode, PageControls& c) {
    if (mode == RESET_MODE) {
        for (int id : {WEAPONS, MONSTERS, SPELLS}) enable(id, true);
        for (int id : MINOR_BOXES) {
            enable(id, true);
            c.checked[id] = 0;
        }
        for (int id : SUB_BOXES) {
            enable(id, false);
            c.checked[id] = 0;
        }
        return;
    }
    if (mode < 0 || mode > 3) return;
    for (int m = 0; m < 4; ++m) {
        enable(MINOR_BOXES[m], m == mode);
        enable(SUB_BOXES[2 * m], m == mode);
        enable(SUB_BOXES[2 * m + 1], m == mode);
    }
    if (mode <= 1) {
        enable(SPELLS, false);
    } else {
        enable(WEAPONS, false);
        enable(MONSTERS, false);
    }
}

void SkillsPageModel::clickMinor(int boxId, PageControls& c) {
    int m = indexOf(MINOR_BOXES, 4, boxId);
    if (m < 0) return;
    // A second click on a checked box undoes the choice: the reset clears it and enables the other
    // minor boxes again.
    if (c.checkOf(boxId) == 1) {
        setTypeMode(RESET_MODE, c);
        return;
    }
    c.checked[boxId] = 1;
    setTypeMode(m, c);
}

void SkillsPageModel::clickSub(int boxId, PageControls& c) {
    int j = indexOf(SUB_BOXES, 8, boxId);
    if (j < 0) return;
    int on = c.checkOf(boxId) ? 0 : 1;
    c.checked[boxId] = on;
    // The sub boxes form pairs that exclude each other, and j ^ 1 is the partner's index: 4 gives
    // 5 and 5 gives 4. Checking one box disables its partner, and clearing it enables the partner
    // again.
    enable(SUB_BOXES[j ^ 1], on == 0);
}

void SkillsPageModel::clickClass(int boxId, PageControls& c) {
    c.checked[boxId] = c.checkOf(boxId) ? 0 : 1;
}

void SkillsPageModel::targetSelected(int listId, PageControls& c) {
    for (int id : {WEAPONS, MONSTERS, SPELLS})
        if (id != listId) c.selection[id] = -1;
}

void SkillsPageModel::fillLists(PageControls& c) {
    auto name = [this](int subtable, int entry) {
        return names_ ? names_(subtable, entry) : std::string("nothing");
    };
    std::vector<std::string>& weapons = c.entries[WEAPONS];
    weapons.clear();
    weaponKeys_.clear();
    for (int g = 0; g < 5; ++g) {
        for (int j = 0; j < WEAPON_COUNTS[g]; ++j) {
            weapons.push_back(name(WEAPON_SUBTABLE + g, j + 1));
            // The key records which weapon a row stands for, since the rows of all five kinds run
            // on in one list. Kind 2, entry 3 gets key 2003 and lands in row 11 + 5 + 3 = 19. The
            // names and the keys must be pushed together, or rows and keys drift apart.
            weaponKeys_.push_back(g * 1000 + j);
        }
    }
    std::vector<std::string>& monsters = c.entries[MONSTERS];
    monsters.clear();
    for (int r = 0; r < MONSTER_ROWS; ++r) monsters.push_back(name(MONSTER_SUBTABLE, r + 1));
    std::vector<std::string>& spells = c.entries[SPELLS];
    spells.clear();
    for (int r = 0; r < SPELL_ROWS; ++r) spells.push_back(name(SPELL_SUBTABLE, r + 1));
    for (int id : {WEAPONS, MONSTERS, SPELLS}) c.selection[id] = -1;
}

void SkillsPageModel::fillSkillList(PageControls& c) const {
    std::vector<std::string>& rows = c.entries[LIST];
    rows.clear();
    for (const SkillEntry& s : skills_) rows.push_back(s.name);
    c.selection[LIST] = -1;
}

void SkillsPageModel::fill(PageControls& c) {
    // The placeholders are set only while no name text exists, so a reload that finds no skills
    // leaves the texts as they were.
    if (c.text.find(NAME) == c.text.end()) {
        c.text[NAME] = "N/A";
        c.text[DESCRIPTION] = "n/A";
        c.text[MIN_LEVEL] = c.text[MULTIPLIER] = "0";
    }
    setTypeMode(RESET_MODE, c);
    fillLists(c);
    // The read appends, so the old skills must go first. Its result is not needed: a file that
    // cannot be opened just leaves the list empty.
    skills_.clear();
    SkillsFile::read(fileName, skills_);
    fillSkillList(c);
    if (!skills_.empty()) {
        showSkill(0, c);
        // showTargets works on current_, so the index has to be set before that call.
        current_ = 0;
        showTargets(c);
    }
}

void SkillsPageModel::activate(PageControls& c) {
    if (filled_) return;
    filled_ = true;
    fill(c);
}

void SkillsPageModel::showSkill(int index, PageControls& c) {
    if (index < 0 || index >= static_cast<int>(skills_.size())) return;
    const SkillEntry& s = skills_[index];
    c.text[NAME] = s.name;
    c.text[DESCRIPTION] = s.description;
    c.text[MIN_LEVEL] = std::to_string(s.level);
    c.text[MULTIPLIER] = std::to_string(s.multiplier);
    for (int i = 0; i < 8; ++i) c.checked[CLASS_BOXES[i]] = s.classes[i] != 0 ? 1 : 0;
    // The click handlers toggle, so the boxes must be cleared first or a box already checked would
    // be turned off. The minor type goes before the sub type, because setTypeMode enables both
    // boxes of a pair and would undo the disabling that clickSub does.
    setTypeMode(RESET_MODE, c);
    if (s.minorType >= CSkill::ATTACK && s.minorType <= CSkill::POWER)
        clickMinor(MINOR_BOXES[s.minorType - CSkill::ATTACK], c);
    if (s.subType >= CSkill::TOHIT && s.subType <= CSkill::DURATION)
        clickSub(SUB_BOXES[s.subType - CSkill::TOHIT], c);
}

void SkillsPageModel::showTargets(PageControls& c) {
    if (current_ < 0 || current_ >= static_cast<int>(skills_.size())) return;
    const SkillEntry& s = skills_[current_];
    c.selection[LIST] = current_;
    // The three blocks run in the order weapon, monster, spell, and each type that is set clears
    // the other two lists. If a skill carries more than one target, the last one wins: a spell
    // over a monster, a monster over a weapon.
    if (s.weaponType == CSkill::NONE) {
        c.selection[WEAPONS] = -1;
    } else {
        // The row is found by its key, class 2 and type 3 looking for 2003. A pair that no row has
        // leaves the list without a selection.
        int row = -1;
        for (size_t r = 0; r < weaponKeys_.size(); ++r)
            if (weaponKeys_[r] == s.weaponClass * 1000 + s.weaponType) row = static_cast<int>(r);
        c.selection[WEAPONS] = row;
        c.selection[MONSTERS] = c.selection[SPELLS] = -1;
    }
    if (s.monsterType == CSkill::NONE) {
        c.selection[MONSTERS] = -1;
    } else {
        c.selection[MONSTERS] = s.monsterType >= 0 && s.monsterType < MONSTER_ROWS ? s.monsterType : -1;
        c.selection[WEAPONS] = c.selection[SPELLS] = -1;
    }
    if (s.spellType == CSkill::NONE) {
        c.selection[SPELLS] = -1;
    } else {
        c.selection[SPELLS] = s.spellType >= 0 && s.spellType < SPELL_ROWS ? s.spellType : -1;
        c.selection[WEAPONS] = c.selection[MONSTERS] = -1;
    }
}

void SkillsPageModel::build(const PageControls& c, SkillEntry& s) const {
    s.majorType = c.checkOf(ATTACK) || c.checkOf(DEFENSE) ? CSkill::PSKILL : CSkill::MSKILL;
    // The first checked box in index order decides the type.
    for (int m = 0; m < 4; ++m) {
        if (c.checkOf(MINOR_BOXES[m])) {
            s.minorType = CSkill::ATTACK + m;
            break;
        }
    }
    for (int j = 0; j < 8; ++j) {
        if (c.checkOf(SUB_BOXES[j])) {
            s.subType = CSkill::TOHIT + j;
            break;
        }
    }
    for (int i = 0; i < 8; ++i) s.classes[i] = c.checkOf(CLASS_BOXES[i]) ? 1 : 0;
    s.name = singleLine(c.textOf(NAME));
    s.description = c.textOf(DESCRIPTION);
    s.level = leadingNumber(c.textOf(MIN_LEVEL));
    s.multiplier = leadingNumber(c.textOf(MULTIPLIER));
    int w = selectionOf(c, WEAPONS);
    if (w < 0 || w >= static_cast<int>(weaponKeys_.size())) {
        s.weaponType = s.weaponClass = CSkill::NONE;
    } else {
        // This splits the key that fillLists made: 4002 gives class 4002 / 1000 = 4 and type 4002
        // - 4000 = 2.
        s.weaponClass = weaponKeys_[w] / 1000;
        s.weaponType = weaponKeys_[w] - 1000 * s.weaponClass;
    }
    int sp = selectionOf(c, SPELLS);
    // Row 0 is stored as NONE, just like no selection; from row 1 on the row number itself is the
    // type. The monsters below follow the same rule.
    s.spellType = sp >= 1 ? sp : CSkill::NONE;
    int mo = selectionOf(c, MONSTERS);
    s.monsterType = mo >= 1 ? mo : CSkill::NONE;
}

void SkillsPageModel::selectSkill(PageControls& c) {
    int row = selectionOf(c, LIST);
    if (row < 0 || row >= static_cast<int>(skills_.size())) return;
    current_ = row;
    showSkill(row, c);
    showTargets(c);
}

void SkillsPageModel::add(PageControls& c) {
    std::string name = singleLine(c.textOf(NAME));
    for (const SkillEntry& s : skills_) {
        if (s.name == name) {
            operatorUi().messageBox("You Already Have a skill of this name", "Name Error", BoxButtons::Ok);
            return;
        }
    }
    SkillEntry s;
    // The text is checked before anything is added, because a line starting with END_TEXT would
    // close the block early when the file is read back.
    if (!textFitsBlock(c.textOf(DESCRIPTION), "END_TEXT")) return;
    build(c, s);
    skills_.push_back(std::move(s));
    fillSkillList(c);
    // fillSkillList has cleared the selection, and selectSkill takes its row from there, so the
    // new last row is selected first. That call also makes the new skill the current one.
    c.selection[LIST] = static_cast<int>(skills_.size()) - 1;
    selectSkill(c);
}

bool SkillsPageModel::applyToCurrent(PageControls& c) {
    // An empty list has nothing to apply, which counts as success so that save can still write it.
    if (skills_.empty()) return true;
    if (!textFitsBlock(c.textOf(DESCRIPTION), "END_TEXT")) return false;
    if (current_ >= static_cast<int>(skills_.size())) current_ = 0;
    build(c, skills_[current_]);
    c.selection[LIST] = current_;
    showSkill(current_, c);
    return true;
}

void SkillsPageModel::modify(PageControls& c) {
    applyToCurrent(c);
}

void SkillsPageModel::remove(PageControls& c) {
    int row = selectionOf(c, LIST);
    if (row < 0 || row >= static_cast<int>(skills_.size())) {
        diagOut("Error in Sel = %d\n", -1);
        return;
    }
    skills_.erase(skills_.begin() + row);
    // Every row after the erased one has moved up, so the list is rebuilt and the first skill
    // becomes the current one. When none is left, the texts and check marks stay on the page.
    fillSkillList(c);
    if (skills_.empty()) return;
    current_ = 0;
    showSkill(0, c);
    showTargets(c);
}

void SkillsPageModel::reload(PageControls& c) {
    fill(c);
}

bool SkillsPageModel::save(PageControls& c) {
    // What stands in the controls goes into the current skill before the write, even without a
    // modify. A refused description stops the save here, and its own box has already told the
    // operator why.
    if (!applyToCurrent(c)) return false;
    if (SkillsFile::write(fileName, skills_)) return true;
    showSaveError();
    return false;
}
