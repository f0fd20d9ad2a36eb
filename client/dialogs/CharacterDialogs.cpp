#include "client/dialogs/CharacterDialogs.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
constexpr const char* NO_FAMILY = "No Family Joined";
}

// --- Game Information ---

void CDlgCharGameInfo::buttonClicked(int id) {
    ClientGlobals& g = clientGlobals();
    close();
    if (id == BUTTON_QUEST) {
        g.outBuffer.putByte(ClientMsgType::REQUEST_QUEST_STATUS);
        g.outBuffer.send();
    } else if (id == BUTTON_CHANGE) {
        if (g.dlgChangeCharClass) g.dlgChangeCharClass->create();
    } else if (id == BUTTON_FAMILY) {
        if (g.dlgFamily) g.dlgFamily->create();
    }
}

// --- Change Character Class ---

int CDlgChangeCharClass::boxIndex(int id) {
    for (int i = 0; i < BOXES; ++i)
        if (BOX_IDS[i] == id) return i;
    return -1;
}

void CDlgChangeCharClass::initDialog() {
    const ClientHero& hero = *clientGlobals().hero;
    const int heroClass = hero.heroClass;
    const bool tooLow = hero.stats[ClientHero::LEVEL] < MIN_LEVEL;
    for (int i = 0; i < BOXES; ++i) {
        checked[i] = false;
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
        newClass = -1;
    }
    ++revision;
}

void CDlgChangeCharClass::ok() {
    ClientGlobals& g = clientGlobals();
    if (g.hero->heroClass != MREM && newClass != -1) {
        g.outBuffer.putByte(ClientMsgType::CHANGE_CLASS);
        g.outBuffer.pushInt(newClass);
        g.outBuffer.send();
    }
    close();
}

// --- Change Family ---

void CDlgFamily::initDialog() {
    ClientGlobals& g = clientGlobals();
    costText = std::to_string(g.familyLeaveCost) + " Gold";
    familyText = g.hero->familyValue == 1 ? g.hero->familyName.getText() : NO_FAMILY;
    ++revision;
}

void CDlgFamily::yes() {
    ClientGlobals& g = clientGlobals();
    familyText = NO_FAMILY;
    ++revision;
    familyText.clear();
    g.outBuffer.putByte(ClientMsgType::FAMILY_ACTION);
    g.outBuffer.pushString("");
    g.outBuffer.pushInt(0);
    g.outBuffer.send();
    close();
}
