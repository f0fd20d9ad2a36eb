/*
 * Moves one hero's values between the world and the dialog's controls, and carries the operator's
 * actions to the world. open() reads the hero, fills the controls and sets up the statistics grid,
 * so it has to succeed before apply() can read that grid back. Service results pass through
 * done(), which turns a failure into a box and sets ended_ when the hero is gone. heroClass_ links
 * the two directions: open() sets it, apply() falls back on it and renews it after a successful
 * write.
 */
#include "OrrinServer/ControlCharacterModel.h"

#include <utility>

#include "OrrinServer/GridControl.h"
#include "platform/ui/OperatorUi.h"

using namespace control_character_ids;

namespace {

constexpr const char* CAPTION = "Control Character";

// A name of 70 bytes ends at offset 70, and the number after it is aligned to 72, which gives the
// 76 bytes of STAT_RECORD_SIZE.
const GridLayout& statsLayout() {
    static const GridLayout layout = namesAndNumbers("Stat Name", {"Value"}, 70);
    return layout;
}

}  // namespace

const char* const ControlCharacterModel::CLASS_NAMES[CLASS_POSITIONS] = {
    "Knight", "Paladin", "Reaver", "Fire Mage", "Earth Mage", "Air Mage", "Mentor", "Mrem"};
// Runs parallel to CLASS_NAMES. The codes skip 3 and 7, so a list position is not a class code:
// "Fire Mage" is position 3 but code 4.
const int ControlCharacterModel::CLASS_CODES[CLASS_POSITIONS] = {0, 1, 2, 4, 5, 6, 8, 9};

ControlCharacterModel::ControlCharacterModel(ConsoleServices& services, int clientId, std::string startMap,
                                             int startX, int startY)
    : services_(services),
      clientId_(clientId),
      startMap_(std::move(startMap)),
      startX_(startX),
      startY_(startY) {}

int ControlCharacterModel::classPosition(int classCode) {
    for (int p = 0; p < CLASS_POSITIONS; ++p)
        if (CLASS_CODES[p] == classCode) return p;
    return -1;
}

int ControlCharacterModel::buttonOf(CharacterAction action) {
    switch (action) {
        case CharacterAction::DropEquipment:
            return DROP_ITEMS;
        case CharacterAction::Kill:
            return KILL;
        case CharacterAction::GiveGold:
            return GIVE_GOLD;
        case CharacterAction::Disconnect:
            return DISCONNECT;
        case CharacterAction::Save:
            return FORCE_SAVE;
    }
    return -1;
}

// The refused text is shown for Refused alone; the other failures have fixed texts. NoHero is the
// one result that sets ended_ here, so after a refusal or a timeout the operator can try again.
bool ControlCharacterModel::done(ServiceResult r, const char* refused) {
    switch (r) {
        case ServiceResult::Done:
            return true;
        case ServiceResult::NoHero:
            ended_ = true;
            operatorUi().messageBox("This player has left the game; the dialog closes.", CAPTION,
                                    BoxButtons::Ok, BoxIcon::Information);
            return false;
        case ServiceResult::Refused:
            operatorUi().messageBox(refused, CAPTION, BoxButtons::Ok, BoxIcon::Warning);
            return false;
        case ServiceResult::TimedOut:
            operatorUi().messageBox("The world did not answer in time; nothing was changed.", CAPTION,
                                    BoxButtons::Ok, BoxIcon::Warning);
            return false;
    }
    return false;
}

bool ControlCharacterModel::open(PageControls& c, GridControl& stats) {
    CharacterValues v;
    if (!done(services_.readCharacter(clientId_, v), "")) {
        ended_ = true;  // a dialog that could not read its hero has nothing to show
        return false;
    }
    heroClass_ = v.characterClass;
    c.text[NAME] = v.name;
    c.text[FAMILY] = v.familyName;
    c.text[MAP_NAME] = startMap_;
    c.text[MAP_X] = std::to_string(startX_);
    c.text[MAP_Y] = std::to_string(startY_);
    c.checked[ON_QUEST] = 0;  // shown unticked; its state is not used
    c.entries[CLASS].assign(CLASS_NAMES, CLASS_NAMES + CLASS_POSITIONS);
    c.entries[GENDER] = {"Male", "Female"};
    c.choose(CLASS, classPosition(v.characterClass));
    // A gender other than 0 or 1 has no entry in the list and shows no selection.
    c.choose(GENDER, v.gender == 0 || v.gender == 1 ? v.gender : -1);

    const GridLayout& layout = statsLayout();
    setUpGrid(stats, layout);
    for (int row = 0; row < CHARACTER_VALUES; ++row) {
        GridRecord rec(layout.columns);
        rec.text(CHARACTER_VALUE_LABELS[row]).integer(v.values[row]);
        stats.setCursor(row, -2);
        stats.setRowData(rec.data());
    }
    return true;
}

void ControlCharacterModel::apply(const PageControls& c, GridControl& stats) {
    CharacterValues v;
    v.name = c.textOf(NAME);
    v.familyName = c.textOf(FAMILY);
    auto sel = c.selection.find(CLASS);
    const int position = sel == c.selection.end() ? -1 : sel->second;
    // With no valid position selected, the class read by open() is sent back, so a hero whose
    // class is not listed keeps it.
    v.characterClass = position >= 0 && position < CLASS_POSITIONS ? CLASS_CODES[position] : heroClass_;
    sel = c.selection.find(GENDER);
    // No selection is written as 0, the position of "Male".
    v.gender = sel == c.selection.end() || sel->second < 0 ? 0 : sel->second;
    // Ends a cell edit still in progress, so that the loop below reads the value just typed and
    // not the one before it.
    stats.finishEditing(2);
    for (int row = 0; row < CHARACTER_VALUES; ++row) {
        // Here the cursor is (column, row): column 1 holds the value, column 0 its label.
        // getCellValue(0, ...) then reads the cell at that cursor.
        stats.setCursor(1, row);
        stats.getCellValue(0, &v.values[row]);
    }
    // heroClass_ follows the write only when it succeeded; after a failure the next Apply still
    // falls back on the class the hero really has.
    if (done(services_.writeCharacter(clientId_, v),
             "The character was not changed: it needs a name of at most 64 characters, a family name of at "
             "most 64 and one of the listed classes."))
        heroClass_ = v.characterClass;
}

void ControlCharacterModel::teleport(const PageControls& c) {
    done(services_.teleport(clientId_, c.textOf(MAP_NAME), leadingNumber(c.textOf(MAP_X)),
                            leadingNumber(c.textOf(MAP_Y))),
         "The map name is too long.");
}

void ControlCharacterModel::act(CharacterAction action) {
    const char* refused = action == CharacterAction::Save       ? "The character could not be saved."
                          : action == CharacterAction::GiveGold ? "The character has no room for the gold."
                                                                : "The world refused the action.";
    done(services_.act(clientId_, action), refused);
}
