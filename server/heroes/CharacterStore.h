// The characters of an account: listing, creating, saving and loading the character files of
// the account a session has logged in to (AccountStore). Every file is replaced atomically; a
// slot that already holds a character keeps the old file beside the new one ("<slot>.dat.old")
// when a new character is created into it, because the client offers creation on any slot.
#pragma once

#include "qel/foundation/QEL_String.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/CharacterFile.h"

// What the character list shows of one slot.
struct CharacterSummary {
    int level = 0;
    int heroClass = 0;
    int creationChoice = 0;
    QEL_String name;
};

// The fields of a creation request after the account.
struct NewCharacter {
    int slot = 0;
    QEL_String name;
    int gender = 0;
    int heroClass = 0;
    int creationChoice = 0;
    int magicSkill = 0;
};

// Starting gold is given in piles of at most this much, and never more than STARTING_GOLD_MAX.
constexpr int GOLD_PILE_MAX = 15000;
constexpr int STARTING_GOLD_MAX = 300000;

// False when the slot holds no readable character.
bool readCharacterSummary(const AccountSession& session, int slot, CharacterSummary& summary);

// Builds the new character from the class's row of the Character table, its starting gold and
// its class kit, and writes it to the slot. True only when the file was written.
bool createCharacter(const AccountSession& session, const NewCharacter& request);

// The record of a slot's file (items included). False when there is none or it is damaged.
bool loadCharacterRecord(const AccountSession& session, int slot, CharacterRecord& record);
// Replaces a slot's file with the record (the server's current file version is written).
// True only when the new file is in place.
bool saveCharacterRecord(const AccountSession& session, int slot, const CharacterRecord& record);
