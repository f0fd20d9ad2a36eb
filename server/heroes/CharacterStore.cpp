#include "server/heroes/CharacterStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/files/AtomicFile.h"
#include "platform/log/Diag.h"
#include "server/heroes/items/Gold.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

namespace {

int fileVersion() {
    GameServer* server = GameServer::instance();
    return server ? server->version : 124;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Keeps an occupied slot's character beside the new one. False when the copy could not be made.
bool keepOldCharacter(const AccountSession& session, int slot) {
    const std::string path = accountStore().slotPath(session, slot);
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) return true;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (ferror(f.get())) return false;
    return writeFileAtomically(accountStore().backupPath(session, slot), bytes.data(), bytes.size());
}

// Character table columns of a new character, in the order of the record's base values.
constexpr int BASE_COLUMNS[8] = {0, 7, 1, 5, 2, 4, 3, 6};  // Body, Mana, Strength, Concentration,
                                                           // Dexterity, Accuracy, Defense, Will Power

}  // namespace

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
    if (path.empty()) return false;
    return writeCharacterFile(path, record, fileVersion());
}

bool createCharacter(const AccountSession& session, const NewCharacter& request) {
    const std::string path = accountStore().slotPath(session, request.slot);
    if (path.empty()) return false;
    CharacterRecord record;
    record.ownsItems = true;
    record.name = request.name;
    record.gender = request.gender;
    record.heroClass = request.heroClass;
    record.creationChoice = request.creationChoice;
    const int c = request.heroClass;
    for (int k = 0; k < 8; ++k) record.base[k] = DataTableVal(CHARACTER_TABLE, c, BASE_COLUMNS[k]);
    record.base[8] = DataTableVal(CHARACTER_TABLE, c, 19);
    record.base[9] = request.magicSkill;
    record.maxSpells = DataTableVal(CHARACTER_TABLE, c, 20);
    record.magicSkillPerSpell = DataTableVal(CHARACTER_TABLE, c, 21);
    record.levelsUp = DataTableVal(CHARACTER_TABLE, c, 31);
    record.level = 1;
    int gold = DataTableVal(CHARACTER_TABLE, c, 32);
    diagOut("Starting gold = %d\n", gold);
    if (gold > STARTING_GOLD_MAX) gold = STARTING_GOLD_MAX;
    for (int slot = 0; slot < CharacterRecord::BACKPACK && gold > 0; ++slot) {
        const int amount = gold > GOLD_PILE_MAX ? GOLD_PILE_MAX : gold;
        Gold* pile = new Gold(0, nullptr, 0);
        pile->setAmount(amount);
        record.backpack[slot] = pile;
        gold -= amount;
    }
    if (fileExists(path) && !keepOldCharacter(session, request.slot)) {
        diagOut("Could not keep the old character of slot %d; the new one is not created\n", request.slot);
        return false;
    }
    return writeCharacterFile(path, record, fileVersion());
}
