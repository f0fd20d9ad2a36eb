// The dialogs about the player's character:
// - CDlgCharGameInfo ("Game Information"): picture buttons that ask for the current quest, open
//   the class change or open the family dialog; each closes this window first.
// - CDlgChangeCharClass ("Change Character Class"): one class chosen among seven boxes, sent
//   as CHANGE_CLASS; a hero of level 20 or less, or of class 9, can choose none. The level rule
//   is the client's: the server decides what a change costs.
// - CDlgFamily ("Change Family"): the hero's family and the cost of leaving it; Yes leaves.
// User-interface thread only.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class CDlgCharGameInfo : public DialogFrame {
public:
    static constexpr int BUTTON_QUEST = 1006, BUTTON_LOG = 1008, BUTTON_CHANGE = 1009, BUTTON_FAMILY = 1010;
    CDlgCharGameInfo();
    static const DialogTemplate& dialogTemplateOf();
    void buttonClicked(int id);
    void onCommand(int id) override { buttonClicked(id); }
    void onOk() override { destroyWindow(); }
};

class CDlgChangeCharClass : public DialogFrame {
public:
    static constexpr int BOXES = 8;
    // Boxes in the template's order with their classes; the last ("Mrem") never takes a click.
    static constexpr int BOX_IDS[BOXES] = {1075, 1076, 1077, 1080, 1079, 1078, 1082, 1081};
    static constexpr int BOX_CLASSES[BOXES] = {0, 1, 2, 4, 5, 6, 8, 9};
    static constexpr const char* BOX_TEXTS[BOXES] = {"Knight",     "Paladin",  "Reaver", "Fire Mage",
                                                     "Earth Mage", "Air Mage", "Mentor", "Mrem"};
    static constexpr int ACTIVE_BOXES = 7;
    static constexpr int MREM = 9, MIN_LEVEL = 21;

    static constexpr int OK_BUTTON = 1003, CANCEL_BUTTON = 1006, WARNING = 1024;
    CDlgChangeCharClass();
    static const DialogTemplate& dialogTemplateOf();
    // The box of that id clicked, now checked or not.
    void boxClicked(int id, bool nowChecked);
    void ok();
    void cancel() { destroyWindow(); }
    void onOk() override { ok(); }
    void onCommand(int id) override;
    static int boxIndex(int id);

    int newClass = -1;
    bool checked[BOXES] = {};
    bool enabled[BOXES] = {};
    std::string warningText;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
};

class CDlgFamily : public DialogFrame {
public:
    static constexpr int YES = 1005, NO = 1007, FAMILY_EDIT = 1015, COST = 1022, WARNING = 1024;
    CDlgFamily();
    static const DialogTemplate& dialogTemplateOf();
    void yes();
    void no() { destroyWindow(); }
    void onOk() override { yes(); }
    void onCommand(int id) override;
    std::string familyText, costText;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};
