// The front screens' values, kept for the whole run whichever screen objects come and go: the
// account's five character slots as the server lists them, the selected slot and the play
// request (the slot and creation screens show and change them), the creation screen's class,
// face and browser flags, and the credits page. With the sends of the character list, the
// creation of a character and the play request.
#pragma once

#include "qel/foundation/QEL_String.h"

struct CharacterSlots {
    static constexpr int SLOTS = 5;
    QEL_String names[SLOTS] = {"Not Created Yet", "Not Created Yet", "Not Created Yet", "Not Created Yet",
                               "Not Created Yet"};
    QEL_String classNames[SLOTS];
    int created[SLOTS] = {};
    int levels[SLOTS] = {};
    int classes[SLOTS] = {};
    int selectedSlot = 0;
    int playRequested = 0;
    int returningFromCreation = 0;
    int loginSent = 0;
    // The creation screen: the selected class button (0..7), its class number, the chosen face,
    // whether the face browser is shown and whether its row waits out of sight to go.
    int classButton = 0;
    int chosenClass = 0;
    int portraitIndex = 0;
    int browsingPortraits = 0;
    int browseRowHidden = 0;
    // The credits page shown last (0..5).
    int creditsPage = 0;
    // The last class defaults the server sent (body points .. number of spells).
    int classDefaults[9] = {};
    int classDefaultsReceived = 0;

    // What a listed character fills in; a slot outside 0..4 is refused (false).
    bool setSlot(int slot, int createdFlag, const QEL_String& name, int level, int classNumber);
    // "Knight" .. "Mrem"; null for a class without a name (3 and any outside 0..9).
    static const char* className(int classNumber);
};

// The account's characters again (the slot screen's activation).
void sendListCharacters();
// A new character in the slot; marks the slot created.
void sendCreateCharacter(int slot, const QEL_String& name, int sex, int classNumber, int portrait);
// Plays the character of the slot: selects it, asks for it once per run, and leaves the log-in
// command for the end of the map download.
void playCharacter(int slot);
