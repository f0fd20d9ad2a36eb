/*
 * Holds the logic of three windows built on DialogFrame, whose initDialog runs their onInitDialog
 * and then copies the members into the controls through exchange. Clicks arrive in onCommand,
 * which turns the picture buttons into actions and leaves other ids to the base class. The hero
 * and the output buffer come from ClientGlobals. A request is one type byte, its values if it has
 * some, then send. The hero itself is not changed here.
 */
#include "client/dialogs/CharacterDialogs.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/dialogs/DialogTooltips.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
// Shared by onInitDialog and yes() of the family dialog, so both show the same words.
constexpr const char* NO_FAMILY = "No Family Joined";
}

// --- Game Information ---

const DialogTemplate& CDlgCharGameInfo::dialogTemplateOf() {
    using namespace ctl_style;
    // Static because DialogFrame keeps a reference to the template, not a copy; it must outlive
    // the dialog objects.
    static const DialogTemplate t = {
        188,
        "Game Information",
        151,
        109,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Dark,
        {{BUTTON_QUEST, "QUEST"}, {BUTTON_CHANGE, "CHANGE"}, {BUTTON_FAMILY, "FAMILY"}},
        {},
        Placement::GameWindow,
        "CharGameInfo.txt",
        charGameInfoTooltipKeys(),
        // The log button is hidden: no picture, no click.
        {{BUTTON_QUEST, ControlType::PictureButton, "Quest", 19, 5, 113, 28},
         {BUTTON_LOG, ControlType::PictureButton, "Log", 0, 0, 0, 0, DISABLED},
         {BUTTON_CHANGE, ControlType::PictureButton, "Change", 19, 39, 113, 28},
         {BUTTON_FAMILY, ControlType::PictureButton, "Family", 19, 73, 113, 28}},
    };
    return t;
}

CDlgCharGameInfo::CDlgCharGameInfo() : DialogFrame(dialogTemplateOf()) {}

// Handles the ids that onCommand passes on. Apart from IDCANCEL, each id closes the window first,
// so the class or family dialog is created after this one has gone. An id without a branch, such
// as IDOK, just closes it.
void CDlgCharGameInfo::buttonClicked(int id) {
    ClientGlobals& g = clientGlobals();
    if (id == IDCANCEL) {
        onCancel();
        return;
    }
    destroyWindow();
    if (id == BUTTON_QUEST) {
        g.outBuffer.putByte(ClientMsgType::REQUEST_QUEST_STATUS);
        g.outBuffer.send();
    } else if (id == BUTTON_CHANGE) {
        // With no dialog object the click has no effect beyond closing this window.
        if (g.dlgChangeCharClass) g.dlgChangeCharClass->create();
    } else if (id == BUTTON_FAMILY) {
        if (g.dlgFamily) g.dlgFamily->create();
    }
}

// --- Change Character Class ---

const DialogTemplate& CDlgChangeCharClass::dialogTemplateOf() {
    using namespace ctl_style;
    constexpr int PLAIN = 0, HEADING = 1;
    static const DialogTemplate t = {
        189,
        "Change Character Class",
        153,
        158,
        {"Elixir", 10},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Dark,
        {{OK_BUTTON, "OK1", true}, {CANCEL_BUTTON, "CANCEL1", true}},
        {{"Book Antiqua", 10}, {"Elixir", 14}},
        Placement::GameWindow,
        nullptr,
        {},
        {{1023, ControlType::Label, "New Class Types", 10, 4, 133, 12, 0, HEADING},
         {1075, ControlType::CheckBox, "Knight", 16, 18, 120, 10},
         {1076, ControlType::CheckBox, "Paladin", 16, 28, 120, 10},
         {1077, ControlType::CheckBox, "Reaver", 16, 38, 120, 10},
         {1080, ControlType::CheckBox, "Fire Mage", 16, 48, 120, 10},
         {1079, ControlType::CheckBox, "Earth Mage", 16, 58, 120, 10},
         {1078, ControlType::CheckBox, "Air Mage", 16, 68, 120, 10},
         {1082, ControlType::CheckBox, "Mentor", 16, 78, 120, 10},
         {1081, ControlType::CheckBox, "Mrem", 16, 88, 120, 10, DISABLED},
         {WARNING, ControlType::Label, "", 10, 100, 133, 34, MULTI_LINE, PLAIN},
         {OK_BUTTON, ControlType::PictureButton, "OK", 14, 138, 38, 14},
         {CANCEL_BUTTON, ControlType::PictureButton, "Cancel", 98, 138, 38, 14}},
    };
    return t;
}

CDlgChangeCharClass::CDlgChangeCharClass() : DialogFrame(dialogTemplateOf()) {}

// Works one way. The ticks are kept by boxClicked, so there is nothing to read back on save; on
// show, the arrays overwrite whatever click() left in the controls.
void CDlgChangeCharClass::exchange(bool save) {
    if (save) return;
    for (int i = 0; i < BOXES; ++i) {
        control(BOX_IDS[i]).check = checked[i] ? 1 : 0;
        control(BOX_IDS[i]).enabled = enabled[i];
    }
    control(WARNING).text = warningText;
}

// click() has already toggled the tick when this runs, so control(id).check is the new state that
// boxClicked expects.
void CDlgChangeCharClass::onCommand(int id) {
    if (id == OK_BUTTON)
        ok();
    else if (id == CANCEL_BUTTON)
        cancel();
    else if (boxIndex(id) >= 0)
        boxClicked(id, control(id).check != 0);
    else
        DialogFrame::onCommand(id);
}

// The index found here is used for checked, enabled and BOX_CLASSES alike. The ids do not run in
// class order: 1078 is index 5, which is class 6. Returns -1 for an id that is no box.
int CDlgChangeCharClass::boxIndex(int id) {
    for (int i = 0; i < BOXES; ++i)
        if (BOX_IDS[i] == id) return i;
    return -1;
}

// Resets the choice at each opening, so nothing ticked earlier carries over. No updateData is
// needed, since initDialog calls it right after this.
void CDlgChangeCharClass::onInitDialog() {
    const ClientHero& hero = *clientGlobals().hero;
    const int heroClass = hero.heroClass;
    // Level 20 is still too low (20 < 21); level 21 is the first that may choose.
    const bool tooLow = hero.stats[ClientHero::LEVEL] < MIN_LEVEL;
    for (int i = 0; i < BOXES; ++i) {
        checked[i] = false;
        // The hero's own class stays disabled: a hero of class 4 cannot tick "Fire Mage".
        enabled[i] = i < ACTIVE_BOXES && !tooLow && heroClass != MREM && BOX_CLASSES[i] != heroClass;
    }
    if (tooLow)
        warningText = "WARNING \n \nYou must be at least 20th level to change class.";
    else if (heroClass == MREM)
        warningText = "WARNING \n \nMrem can not change class do to thier race.";
    else
        warningText =
            "WARNING \n \nYou will lose 10 Levels, all of your enscribed spells and abilites of you current "
            "character class.";
    newClass = -1;
    ++revision;
}

// Keeps at most one box ticked by disabling the others rather than unticking them. Example:
// ticking id 1080 gives index 3, sets newClass to 4 and leaves just that box enabled; to pick
// another class the player must untick it first. Clicks on disabled boxes and on the last box are
// ignored.
void CDlgChangeCharClass::boxClicked(int id, bool nowChecked) {
    const int index = boxIndex(id);
    if (index < 0 || index >= ACTIVE_BOXES || !enabled[index]) return;
    const int heroClass = clientGlobals().hero->heroClass;
    checked[index] = nowChecked;
    if (nowChecked) {
        for (int i = 0; i < ACTIVE_BOXES; ++i) enabled[i] = i == index;
        newClass = BOX_CLASSES[index];
    } else {
        for (int i = 0; i < ACTIVE_BOXES; ++i) enabled[i] = heroClass == MREM || BOX_CLASSES[i] != heroClass;
        // Back to "nothing chosen", so that ok() sends no message.
        newClass = -1;
    }
    ++revision;
    // Needed because the other boxes' enabled states changed as well, not just the clicked one.
    updateData(false);
}

void CDlgChangeCharClass::ok() {
    ClientGlobals& g = clientGlobals();
    // newClass is -1 when nothing is ticked, so OK then closes the window without sending.
    if (g.hero->heroClass != MREM && newClass != -1) {
        g.outBuffer.putByte(ClientMsgType::CHANGE_CLASS);
        g.outBuffer.pushInt(newClass);
        g.outBuffer.send();
    }
    destroyWindow();
}

// --- Change Family ---

const DialogTemplate& CDlgFamily::dialogTemplateOf() {
    using namespace ctl_style;
    constexpr int PLAIN = 0, LARGE = 1;
    static const DialogTemplate t = {
        198,
        "Change Family",
        146,
        151,
        {"Elixir", 10},
        123,
        true,
        dlg_colours::ROSE_GREY,
        ColourScheme::Dark,
        {{YES, "YES1"}, {NO, "NO1"}},
        {{"Book Antiqua", 10}, {"Elixir", 12}},
        Placement::GameWindow,
        nullptr,
        {},
        {{1019, ControlType::Label, "You Currently have joined the Family", 8, 5, 130, 20, MULTI_LINE, LARGE},
         {FAMILY_EDIT, ControlType::Edit, "", 8, 27, 130, 14, READ_ONLY | BORDER, PLAIN},
         {WARNING, ControlType::Label, "WARNING \n \nTo Leave this family. It will cost you :", 8, 46, 130,
          38, MULTI_LINE, LARGE},
         {COST, ControlType::Label, "20000 Gold", 8, 86, 130, 12, 0, LARGE},
         {1021, ControlType::Label, "Leave this family?", 8, 101, 130, 12, 0, LARGE},
         {YES, ControlType::PictureButton, "Yes", 12, 120, 38, 14},
         {NO, ControlType::PictureButton, "No", 92, 120, 38, 14}},
    };
    return t;
}

CDlgFamily::CDlgFamily() : DialogFrame(dialogTemplateOf()) {}

// ctlColor asks here before it uses the scheme. The two labels get their own text colours and a
// hollow brush, which lets the background picture show through; other controls return nullopt and
// follow the scheme.
std::optional<ControlColours> CDlgFamily::namedColours(int id, ControlKind) const {
    if (id == COST) return ControlColours{true, DlgRgb{64, 0, 64}, std::nullopt, BrushKind::Hollow};
    if (id == WARNING) return ControlColours{true, DlgRgb{200, 45, 45}, std::nullopt, BrushKind::Hollow};
    return std::nullopt;
}

// The cost label is bound like a field, so the amount from onInitDialog replaces the "20000 Gold"
// of the template.
void CDlgFamily::exchange(bool save) {
    exchangeText(save, FAMILY_EDIT, familyText);
    exchangeText(save, COST, costText);
}

void CDlgFamily::onCommand(int id) {
    if (id == YES)
        yes();
    else if (id == NO)
        no();
    else
        DialogFrame::onCommand(id);
}

void CDlgFamily::onInitDialog() {
    ClientGlobals& g = clientGlobals();
    costText = std::to_string(g.familyLeaveCost) + " Gold";
    // familyName counts just when familyValue is 1; for other values the name is not looked at.
    familyText = g.hero->familyValue == 1 ? g.hero->familyName.getText() : NO_FAMILY;
    ++revision;
}

// Shows the hero as without a family before the server has answered; hero is left untouched.
void CDlgFamily::yes() {
    ClientGlobals& g = clientGlobals();
    familyText = NO_FAMILY;
    ++revision;
    updateData(false);
    // Cleared after updateData, so the field keeps the shown text while the member is empty. The
    // next opening fills it again in onInitDialog.
    familyText.clear();
    g.outBuffer.putByte(ClientMsgType::FAMILY_ACTION);
    g.outBuffer.pushString("");
    g.outBuffer.pushInt(0);
    g.outBuffer.send();
    destroyWindow();
}
