/*
 * Records the characters the server lists and sends the requests to list, create and play them.
 * The sends work on the shared state of clientGlobals(): its account name and password, its hero
 * record, its outgoing buffer and its slots. A slot number is tested before it indexes the arrays,
 * and playCharacter falls back on the slot selected earlier.
 */
#include "OrrinClient/CharacterSlots.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/view/ClientMap.h"
#include "platform/log/Diag.h"
#include "qel/foundation/ClientMsgTypes.h"

namespace {
constexpr int PENDING_ENTER_WORLD = 142;
}  // namespace

const char* CharacterSlots::className(int classNumber) {
    // The null keeps the later names at their own numbers: 4 is "Fire Mage", 3 has no name.
    static const char* const NAMES[10] = {"Knight",     "Paladin",  "Reaver", nullptr,  "Fire Mage",
                                          "Earth Mage", "Air Mage", "Elf",    "Mentor", "Mrem"};
    return classNumber >= 0 && classNumber < 10 ? NAMES[classNumber] : nullptr;
}

bool CharacterSlots::setSlot(int slot, int createdFlag, const QEL_String& name, int level, int classNumber) {
    if (slot < 0 || slot >= SLOTS) {
        diagOut("CHARACTER_SLOT - slot %d is not 0..4; dropped\n", slot);
        return false;
    }
    created[slot] = createdFlag;
    classes[slot] = classNumber;
    // A class without a name leaves the earlier text in place, since there is no string to assign.
    if (const char* cls = className(classNumber)) classNames[slot] = cls;
    names[slot] = name;
    levels[slot] = level;
    return true;
}

void sendListCharacters() {
    ClientGlobals& g = clientGlobals();
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::LIST_CHARACTERS);
    out.pushString(g.userName);
    out.pushString(g.password);
    out.send();
}

void sendCreateCharacter(int slot, const QEL_String& name, int sex, int classNumber, int portrait) {
    ClientGlobals& g = clientGlobals();
    if (slot < 0 || slot >= CharacterSlots::SLOTS) return;
    g.heroEffectAnimation.reset();
    // Cleared before the message is built, so the magic skill pushed last below is 0.
    g.hero->magicSkill = g.hero->maxSpells = g.hero->magicSkillPerSpell = 0;
    g.slots.selectedSlot = slot;
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::CREATE_CHARACTER);
    out.pushString(g.userName);
    out.pushString(g.password);
    out.pushInt(slot);
    out.pushString(name);
    out.pushInt(sex);
    out.pushInt(classNumber);
    out.pushInt(portrait);
    out.pushInt(g.hero->magicSkill);
    out.send();
    // Marked as soon as the request is sent, without waiting for an answer.
    g.slots.created[slot] = 1;
}

void playCharacter(int slot) {
    ClientGlobals& g = clientGlobals();
    CharacterSlots& s = g.slots;
    // A second call, such as from a double click, sends nothing while a request stands or the hero
    // is in the game.
    if (s.playRequested || g.inGame == 1) return;
    // A number out of range keeps the earlier choice: with slot 2 selected, playCharacter(9) plays
    // slot 2.
    if (slot >= 0 && slot < CharacterSlots::SLOTS) s.selectedSlot = slot;
    g.heroEffectAnimation.reset();
    // An open game-info window shows the map the client has now, until the download names its own.
    if (g.dlgGameInfo && g.dlgGameInfo->isOpen()) {
        g.dlgGameInfo->mapName = clientMap().getMapName().getText();
        g.dlgGameInfo->refresh();
    }
    g.characterSlot = s.selectedSlot;
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::PLAY_CHARACTER);
    out.pushInt(s.levels[s.selectedSlot]);
    out.send();
    g.pendingAction = PENDING_ENTER_WORLD;
    s.playRequested = 1;
}
