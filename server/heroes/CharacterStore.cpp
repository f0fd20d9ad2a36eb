/*
 * Carries a character between its file, a CharacterRecord and a live Hero. Loading reads the file
 * into a record, attaches the record to the hero and refreshes the derived values; saving goes the
 * other way through characterRecordOf, and creation builds a temporary Hero and writes it through
 * the same kind of record. Ownership depends on the direction: a record read from a file hands its
 * items to the hero, while a record made from a hero only points at them, so that hero must stay
 * alive until the record is written.
 */
#include "server/heroes/CharacterStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "platform/log/DiagGate.h"
#include "qel/foundation/Quest.h"
#include "server/heroes/Hero.h"
#include "server/heroes/HeroQuests.h"
#include "server/heroes/items/Gold.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

namespace {

// Loading, creating and saving characters, as often as clients ask.
DiagGate characterLines;
// A slot whose backups are all taken.
DiagGate backupLines;

// The version written into character files is the running server's; without a server instance it
// is 124.
int fileVersion() {
    GameServer* server = GameServer::instance();
    return server ? server->version : 124;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Keeps an occupied slot's character beside the new one, in the first backup not yet taken: the
// characters kept before stay as they are. False when the copy could not be made or every backup
// of the slot is taken.
bool keepOldCharacter(const AccountSession& session, int slot) {
    const std::string path = accountStore().slotPath(session, slot);
    // The deleter closes the file on each way out of the function.
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) return true;
    std::string backup;
    // The search ends at the first backup path with no file. When backup 0 exists and backup 1
    // does not, the copy goes to backup 1.
    for (int k = 0; k < AccountStore::BACKUPS && backup.empty(); ++k) {
        std::string candidate = accountStore().backupPath(session, slot, k);
        if (!fileExists(candidate)) backup = std::move(candidate);
    }
    if (backup.empty()) {
        backupLines.out("Slot %d keeps %d old characters already\n", slot, AccountStore::BACKUPS);
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike. Without this check a copy cut
    // short by a read error would pass as the whole character.
    if (ferror(f.get())) return false;
    return writeFileAtomically(backup, bytes.data(), bytes.size(), AccountStore::FILE_MODE);
}

}  // namespace

// Reads without the items, unlike loadCharacterRecord, which passes true. The summary is written
// only after a successful read, so a failure leaves the caller's values alone.
bool readCharacterSummary(const AccountSession& session, int slot, CharacterSummary& summary) {
    CharacterRecord record;
    if (!readCharacterFile(accountStore().slotPath(session, slot), record, false)) return false;
    summary.level = record.level;
    summary.heroClass = record.heroClass;
    summary.creationChoice = record.creationChoice;
    summary.name = record.name;
    return true;
}

bool loadCharacterRecord(const AccountSession& session, int slot, CharacterRecord& record) {
    return readCharacterFile(accountStore().slotPath(session, slot), record, true);
}

bool saveCharacterRecord(const AccountSession& session, int slot, const CharacterRecord& record) {
    const std::string path = accountStore().slotPath(session, slot);
    // An empty path means there is no file to write for this session and slot.
    if (path.empty()) return false;
    return writeCharacterFile(path, record, fileVersion(), AccountStore::FILE_MODE);
}

// Entry k names the hero slot behind equipment[k] of a record, so equipment[2] is the helm. Saving
// and loading both go through this table; reordering it would put the pieces of existing files
// into other slots.
const int CHARACTER_EQUIPMENT_ORDER[CharacterRecord::EQUIPMENT] = {
    EQUIP_RING,   EQUIP_RING2,   EQUIP_HELM, EQUIP_NECKLACE, EQUIP_CLOAK, EQUIP_ARMOR,
    EQUIP_WEAPON, EQUIP_MISSILE, EQUIP_BELT, EQUIP_BOOTS,    EQUIP_SHIELD};

void characterRecordOf(Hero& hero, CharacterRecord& r) {
    // The record's earlier items go first, while ownsItems still describes them. After that the
    // flag is false, because the pointers stored below stay the hero's, whose destructor destroys
    // them.
    r.destroyItems();
    r.ownsItems = false;
    r.name = hero.getName();
    r.familyName = hero.getFamilyName();
    r.heroClass = hero.getCharacterClass();
    // A transformation lasts only while the hero plays: the file keeps the hero's own figure.
    r.graphic = hero.getTransformed() ? hero.getSavedFigure() : hero.getGraphic();
    r.gender = hero.getGender();
    const HeroValues& b = hero.base();
    // The order is that of the record's base array, and attachCharacterRecord reads it back by
    // index: 0 to 7 are the HeroValues, 8 the number of spells and 9 the magic skill. A change
    // here needs the same change there.
    const int base[10] = {
        b.body,     b.mana,    b.strength,  b.concentration,         b.dexterity,
        b.accuracy, b.defense, b.willPower, hero.getBaseNumSpells(), hero.getBaseMagicSkill()};
    std::copy(base, base + 10, r.base);
    r.maxSpells = hero.getMaxSpellsValue();
    r.magicSkillPerSpell = hero.getMagicPerSpell();
    r.level = hero.getLevel();
    r.kills = hero.getKills();
    r.experience = hero.getExperience();
    hero.settledPoints(r.levelsUp, r.pendingPoints);
    r.nextLevel = hero.getNextLevel();
    r.activeHand = hero.getActiveHand();
    r.familyFlag = hero.getFamilyFlag();
    r.creationChoice = hero.getCreationChoice();
    r.playerKills = hero.getPlayerKills();
    for (int k = 0; k < CharacterRecord::MARKS; ++k) {
        r.marks[k].map = hero.mark(k).map;
        r.marks[k].x = hero.mark(k).x;
        r.marks[k].y = hero.mark(k).y;
    }
    std::copy(hero.clientValues(), hero.clientValues() + CharacterRecord::CLIENT_VALUES, r.clientValues);
    r.version = hero.getFileVersion();
    for (int k = 0; k < CharacterRecord::SKILLS; ++k) {
        r.skills[k][0] = hero.skillIds()[k];
        r.skills[k][1] = hero.skillLevels()[k];
    }
    // Only the quest's number is kept, not the quest itself; on loading, assignQuest gets that
    // number again.
    Quest* quest = hero.getCurrentQuest();
    r.questFlag = quest ? 1 : 0;
    r.questNumber = quest ? quest->questNumber : 0;
    for (int k = 0; k < CharacterRecord::EQUIPMENT; ++k)
        r.equipment[k] = hero.getEquipment(CHARACTER_EQUIPMENT_ORDER[k]);
    for (int k = 0; k < CharacterRecord::BACKPACK; ++k) r.backpack[k] = hero.getInventoryItem(k);
    // The book is stored from its head on. A book A, B, C is stored as A, B, C; loading adds C,
    // then B, then A at the head, which gives A, B, C again.
    for (PtrListItem* n = hero.spellbook().first(); n; n = n->next())
        r.spellbook.push_back(static_cast<Treasure*>(n->getPointer()));
    r.foundQuestItems = hero.foundQuestItems();
}

namespace {
// A piece the hero could not take: the hero is not to be played (the file still holds it).
bool noPlaceOnLoad(Treasure* item) {
    characterLines.out("A stored item of kind %d found no place; the character is not loaded\n",
                       item->getType());
    // The record has already released the piece and the hero did not take it, so nobody else would
    // free it. The false returned goes straight into the caller's placed flag.
    delete item;
    return false;
}

// Offers the item to each slot in turn until the hero accepts it. On false the item still belongs
// to the caller.
bool placeInFreeBackpackSlot(Hero& hero, Treasure* item) {
    for (int k = 0; k < CharacterRecord::BACKPACK; ++k)
        if (hero.placeBackpackItem(item, k)) return true;
    return false;
}
}  // namespace

// Plain values go in first, then the quest, the items and the active hand. A piece without a place
// does not stop the work: the remaining pieces are still handed over, so that none stays in the
// record, and false is returned at the end.
bool attachCharacterRecord(Hero& hero, CharacterRecord& r) {
    hero.setName(r.name);
    hero.setFamily(r.familyName, r.familyFlag);
    hero.setCharacterClass(r.heroClass);
    hero.setGraphic(r.graphic);
    hero.setGender(r.gender);
    HeroValues& b = hero.base();
    // The braces fill HeroValues by position, so its members must stay in the order
    // characterRecordOf stores: body, mana, strength, concentration, dexterity, accuracy, defense,
    // willPower.
    b = HeroValues{r.base[0], r.base[1], r.base[2], r.base[3], r.base[4], r.base[5], r.base[6], r.base[7]};
    hero.setBaseNumSpells(r.base[8]);
    hero.setBaseMagicSkill(r.base[9]);
    hero.setMaxSpellsValue(r.maxSpells);
    hero.setMagicPerSpell(r.magicSkillPerSpell);
    hero.setLevel(r.level);
    hero.setKills(r.kills);
    hero.setExperience(r.experience);
    hero.setLevelsUp(r.levelsUp);
    hero.setPendingPoints(r.pendingPoints);
    hero.setNextLevel(r.nextLevel);
    hero.setCreationChoice(r.creationChoice);
    hero.setPlayerKills(r.playerKills);
    for (int k = 0; k < CharacterRecord::MARKS; ++k) {
        hero.mark(k).map = r.marks[k].map;
        hero.mark(k).x = r.marks[k].x;
        hero.mark(k).y = r.marks[k].y;
    }
    std::copy(r.clientValues, r.clientValues + CharacterRecord::CLIENT_VALUES, hero.clientValues());
    hero.setFileVersion(r.version);
    for (int k = 0; k < CharacterRecord::SKILLS; ++k) {
        hero.skillIds()[k] = r.skills[k][0];
        hero.skillLevels()[k] = r.skills[k][1];
    }
    // The old quest is cleared in any case, so a record whose flag is not 1 leaves the hero
    // without a quest.
    clearQuest(hero);
    if (r.questFlag == 1) assignQuest(hero, r.questNumber, QUEST_REATTACH);

    bool placed = true;
    // A record made by characterRecordOf only borrows its pieces. Handing those over would give
    // two heroes the same pointers.
    if (r.ownsItems) {
        // The backpack in its own slots, the gold merged into piles after the other pieces.
        for (int k = 0; k < CharacterRecord::BACKPACK; ++k) {
            Treasure* item = r.backpack[k];
            // Gold is passed over here, so what is left in the record's backpack after this loop
            // is gold, and the next loop can take every entry that is not null.
            if (!item || item->asGold()) continue;
            // Taken out of the record before the hero gets it, so the piece never has two owners.
            r.release(r.backpack[k]);
            if (!hero.placeBackpackItem(item, k)) placed = noPlaceOnLoad(item);
        }
        for (Treasure*& slot : r.backpack)
            if (slot) hero.addGold(r.release(slot));
        for (int k = 0; k < CharacterRecord::EQUIPMENT; ++k) {
            if (!r.equipment[k]) continue;
            Treasure* item = r.release(r.equipment[k]);
            if (!hero.takeStoredPiece(item, CHARACTER_EQUIPMENT_ORDER[k])) placed = noPlaceOnLoad(item);
        }
        // The file holds the spellbook from its last entry; each entry goes in at the head. An
        // entry the book refuses (a second gem of a spell it holds, one past its limit, or no gem
        // at all) is still the player's: it goes into a free backpack slot.
        for (auto it = r.spellbook.rbegin(); it != r.spellbook.rend(); ++it) {
            Treasure* item = *it;
            *it = nullptr;
            // An empty entry or one the book accepted is finished here; only a refused gem goes on
            // to the backpack.
            if (!item || hero.addSpellGem(item)) continue;
            if (!placeInFreeBackpackSlot(hero, item)) placed = noPlaceOnLoad(item);
        }
        r.spellbook.clear();
    }
    // The active hand after the pieces, which set it as they are worn.
    hero.setActiveHand(EQUIP_WEAPON, r.activeHand);
    // The record's quest items are appended, so those the hero already has stay in the list.
    std::vector<QEL_String>& found = hero.foundQuestItems();
    found.insert(found.end(), r.foundQuestItems.begin(), r.foundQuestItems.end());
    return placed;
}

// recalcStats has to run first, since both points are copied from the effective values it sets. A
// loaded hero therefore starts with full body and mana.
void refreshLoadedValues(Hero& hero) {
    hero.recalcStats(0);
    hero.setBodyPoints(hero.effective().body);
    hero.setManaPoints(hero.effective().mana);
}

bool saveHero(Hero& hero, const AccountSession& session, int slot) {
    // Nothing is read or written for a hero without a client, so the slot's file stays as it is.
    if (!hero.getClient()) return false;
    CharacterRecord record;
    characterRecordOf(hero, record);
    return saveCharacterRecord(session, slot, record);
}

// When the file cannot be read, the attach step is skipped and the hero keeps its values. The
// refresh runs in both cases, so even then the current points match the effective values.
bool loadHero(Hero& hero, const AccountSession& session, int slot) {
    CharacterRecord record;
    bool loaded = loadCharacterRecord(session, slot, record);
    if (loaded) loaded = attachCharacterRecord(hero, record);
    refreshLoadedValues(hero);
    return loaded;
}

bool createCharacter(const AccountSession& session, const NewCharacter& request) {
    const std::string path = accountStore().slotPath(session, request.slot);
    if (path.empty()) return false;
    Hero hero;
    // An offline hero's destructor broadcasts no removal. This one is never shown to anybody and
    // is gone when the function returns.
    hero.setOffline(1);
    const int c = request.heroClass;
    hero.setName(request.name);
    hero.setGender(request.gender);
    hero.setCharacterClass(c);
    hero.setGraphic(heroSpriteGraphic(request.gender, c, hero.getWeaponKind()));
    hero.setCreationChoice(request.creationChoice);
    hero.setBaseMagicSkill(request.magicSkill);
    hero.setMaxSpellsValue(DataTableVal(CHARACTER_TABLE, c, 20));
    hero.setMagicPerSpell(DataTableVal(CHARACTER_TABLE, c, 21));
    HeroValues& b = hero.base();
    // The column numbers do not follow the order of the other tables of values: column 3 is
    // defense and column 4 accuracy.
    b.body = DataTableVal(CHARACTER_TABLE, c, 0);
    b.strength = DataTableVal(CHARACTER_TABLE, c, 1);
    b.dexterity = DataTableVal(CHARACTER_TABLE, c, 2);
    b.accuracy = DataTableVal(CHARACTER_TABLE, c, 4);
    b.defense = DataTableVal(CHARACTER_TABLE, c, 3);
    b.concentration = DataTableVal(CHARACTER_TABLE, c, 5);
    b.willPower = DataTableVal(CHARACTER_TABLE, c, 6);
    b.mana = DataTableVal(CHARACTER_TABLE, c, 7);
    hero.setBaseNumSpells(DataTableVal(CHARACTER_TABLE, c, 19));
    hero.setLevelsUp(DataTableVal(CHARACTER_TABLE, c, 31));
    int gold = DataTableVal(CHARACTER_TABLE, c, 32);
    hero.setPendingPoints(0);
    hero.setFileVersion(0);
    hero.setLevel(1);
    // A level 1 hero's next threshold is the experience needed for level 2.
    hero.setNextLevel(hero.experienceForLevel(2));
    characterLines.out("Starting gold = %d\n", gold);
    if (gold > STARTING_GOLD_MAX) gold = STARTING_GOLD_MAX;
    for (int slot = 0; slot < BACKPACK_SLOTS && gold > 0; ++slot) {
        // Each slot gets a full pile until less than a pile is left. Gold of two and a half piles
        // fills slots 0 and 1 to the limit and puts the half pile into slot 2.
        const int amount = gold > GOLD_PILE_LIMIT ? GOLD_PILE_LIMIT : gold;
        Gold* pile = new Gold(0, nullptr, 0);
        pile->setAmount(amount);
        if (!hero.placeBackpackItem(pile, slot)) delete pile;
        gold -= amount;
    }
    hero.addKitSpells(classKitSpells(c, true));
    // A kit list ends with -1, so a first entry of -1 is an empty kit. Only a class with kit
    // spells of its own also gets the recall spells.
    if (*classKitSpells(c, true) != -1) hero.addKitSpells(RECALL_SPELLS);

    CharacterRecord record;
    characterRecordOf(hero, record);
    // The old file must be copied before the write below, which replaces it. If the copy fails,
    // nothing is written and the slot keeps its old character.
    if (fileExists(path) && !keepOldCharacter(session, request.slot)) {
        characterLines.out("Could not keep the old character of slot %d; the new one is not created\n",
                           request.slot);
        return false;
    }
    return writeCharacterFile(path, record, fileVersion(), AccountStore::FILE_MODE);
}

bool saveHeroAndConfirm(Hero& hero, const AccountSession& session, int slot, int confirm) {
    const bool saved = saveHero(hero, session, slot);
    ServedClient* client = hero.getClient();
    // The client hears only of a save that succeeded and only when confirm is 1; the return value
    // is the same with or without the message.
    if (saved && confirm == 1 && client) {
        client->msgBuffer()->putByte(MsgType::CHARACTER_SAVED);
        client->msgBuffer()->send();
    }
    return saved;
}
