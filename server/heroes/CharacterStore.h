// The characters of an account: listing, creating, saving and loading the character files of
// the account a session has logged in to (AccountStore). Every file is replaced atomically; a
// slot that already holds a character keeps the old file beside the new one ("<slot>.dat.old",
// then ".old2" and on, never over an earlier one) when a new character is created into it,
// because the client offers creation on any slot. Once every backup of a slot is taken, no new
// character is created into it.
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

// Starting gold above this is cut to it; it is given in piles of GOLD_PILE_LIMIT.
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

class Hero;

// Equipment slots of the hero in the file's order.
extern const int CHARACTER_EQUIPMENT_ORDER[CharacterRecord::EQUIPMENT];

// The hero's character as a record to write; the record borrows the hero's items.
void characterRecordOf(Hero& hero, CharacterRecord& record);
// Gives the hero what a record read from a file holds. The backpack records go into their own
// slots first (gold merged into the piles), then the equipment is handed over: a piece the hero
// cannot wear goes into a free backpack slot, or else stays in the slot it was stored in. Last
// the spellbook: an entry the book refuses (a spell it holds already, a full book) goes into a
// free backpack slot. Nothing goes to the ground, so entering again never copies an item. The quest is
// attached silently. The record keeps no item afterwards. False when a piece found no place at all (a damaged
// file): that hero is not to be played, and the file still holds every piece.
bool attachCharacterRecord(Hero& hero, CharacterRecord& record);
// Sets the current body and mana points to the maxima derived from the base values.
void refreshLoadedValues(Hero& hero);

// A hero without a client is not saved (false). True only when the slot's new file is in place;
// otherwise the previous file is untouched.
bool saveHero(Hero& hero, const AccountSession& session, int slot);
// Reads the slot's file into the hero. False when there is none or it is damaged (the hero
// keeps its values), or when attachCharacterRecord found no place for a piece. The derived
// values are set either way.
bool loadHero(Hero& hero, const AccountSession& session, int slot);
// SAVE_CHARACTER's save: saveHero, then CHARACTER_SAVED to the hero's client when confirm is 1
// and the file is in place. Returns what saveHero returned.
bool saveHeroAndConfirm(Hero& hero, const AccountSession& session, int slot, int confirm);
