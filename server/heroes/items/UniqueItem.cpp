/*
 * Reads unique item definitions from a text table, keeps them in one list in memory and finds or
 * appends them by number. loadUniqueItems has UniqueItem::read parse one record after another from
 * the same open file until one comes back not valid. kindFromGraphic works the other way round
 * from the weapon tables: it derives an item's kind and subtype from its picture number. The list
 * and the count of added definitions are shared state and are emptied together.
 */
#include "server/heroes/items/UniqueItem.h"

#include <climits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "qel/foundation/KeywordReader.h"
#include "server/heroes/items/ItemTypes.h"

namespace {

// Each definition has its own heap allocation, so a pointer from findUniqueItem survives the
// vector growing. It dies with resetUniqueItems.
std::vector<std::unique_ptr<UniqueItem>>& uniqueList() {
    static std::vector<std::unique_ptr<UniqueItem>> list;
    return list;
}

// One line of at most 1023 characters.
constexpr int UNIQUE_LINE_LIMIT = 1024;

// Definitions addUniqueItem appended since the list was last emptied.
int addedCount = 0;

}  // namespace

// Lines may come in any order before END, and lines with an unknown key are skipped. valid stays 0
// on every way out except a complete END, which is how the loader learns that it must stop.
void UniqueItem::read(FILE* f) {
    *this = UniqueItem();
    bool haveNumber = false;
    bool haveGraphic = false;
    bool haveName = false;
    KeywordReader reader(f);
    std::string line;
    struct ModifierKey {
        const char* key;
        int UniqueItem::*field;
    };
    static const ModifierKey MODIFIERS[] = {
        {"STR_MOD", &UniqueItem::strength},  {"DEX_MOD", &UniqueItem::dexterity},
        {"ACC_MOD", &UniqueItem::accuracy},  {"DEF_MOD", &UniqueItem::defense},
        {"WIL_MOD", &UniqueItem::willPower}, {"CON_MOD", &UniqueItem::concentration},
        {"MANA_MOD", &UniqueItem::mana},     {"DAMAGE_MOD", &UniqueItem::damage},
    };
    while (reader.readLine(line, UNIQUE_LINE_LIMIT)) {
        if (lineStartsWith(line, "ITEM#")) {
            // A number that can't be read ends the record at once with valid still 0, so loading
            // stops here too.
            if (!readNumberAt(line, 5, number)) return;
            haveNumber = true;
            continue;
        }
        if (lineStartsWith(line, "GRAPHIC#")) {
            readNumberAt(line, 8, graphic);
            haveGraphic = true;
            continue;
        }
        bool matched = false;
        for (const ModifierKey& m : MODIFIERS) {
            if (lineStartsWith(line, m.key)) {
                // The number is looked for right behind the key: for STR_MOD that is index 7. The
                // member pointer selects the field to fill.
                readNumberAt(line, std::string(m.key).size(), this->*m.field);
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (lineStartsWith(line, "END")) {
            // Number, graphic and name are required; modifiers that were not given stay 0.
            valid = haveNumber && haveGraphic && haveName ? 1 : 0;
            return;
        }
        if (lineStartsWith(line, "THEFT_MOD")) {
            readNumberAt(line, 9, theft);
        } else if (lineStartsWith(line, "ITEM_NAME")) {
            std::string text;
            // Index 10 is one past the nine letters of ITEM_NAME and the character after them. An
            // empty or too long text does not count as a name, so without another name line the
            // record is incomplete at END.
            if (readTextAt(line, 10, text) && !text.empty() &&
                text.size() < static_cast<size_t>(QEL_String::MAX_SIZE)) {
                name = text.c_str();
                haveName = true;
            }
        }
    }
    // The file ended inside the record.
}

void UniqueItem::kindFromGraphic(int& tType, int& subtype) const {
    // Ranges of graphic numbers; subtypes, where given, by graphic - first.
    struct GraphicKind {
        int first, last, kind;
        std::initializer_list<int> subtypes;  // empty: the subtype is left alone
    };
    // The ranges do not overlap, so their order does not matter. A subtype list that is not empty
    // needs last - first + 1 entries, because it is indexed without a further check.
    static const GraphicKind KINDS[] = {
        {0, 3, T_AXE, {1, 2, 3, 0}},
        {4, 10, T_MISSILE, {0, 1, 2, 3, 4, 5, 6}},
        {11, 15, T_SHIELD, {0, 0, 0, 0, 0}},
        {16, 21, T_RING, {}},
        {22, 26, T_NECKLACE, {}},
        {27, 32, T_POTION, {}},
        {38, 42, T_NO_CLASS, {}},
        {43, 47, T_HELM, {}},
        {48, 52, T_GOLD, {}},
        {53, 56, T_BELT, {}},
        {57, 61, T_BOOT, {}},
        {65, 69, T_ARMOR, {0, 0, 0, 0, 0}},
        {70, 72, T_CLOAK, {}},
        {80, 90, T_EDGED, {0, 3, 4, 1, 6, 7, 2, 9, 8, 10, 10}},
        {91, 98, T_SPEAR, {0, 2, 2, 1, 1, 5, 6, 6}},
        {99, 104, T_BLUNT, {2, 3, 0, 0, 1, 1}},
        {115, 121, T_HERB, {}},
        {122, 130, T_KEY, {}},
    };
    for (const GraphicKind& k : KINDS) {
        if (graphic < k.first || graphic > k.last) continue;
        tType = k.kind;
        // Graphic 83 falls in 80..90, so index 3 of that list gives an edged weapon of subtype 1.
        if (k.subtypes.size() != 0) subtype = k.subtypes.begin()[graphic - k.first];
        return;
    }
    // A graphic in no range, such as 33, becomes an edged weapon of subtype 0; here the caller's
    // preset subtype is overwritten.
    tType = T_EDGED;
    subtype = 0;
}

void loadUniqueItems(const char* path) {
    FILE* f = openTableFile(path);
    if (!f) return;
    // End of file also shows up as a record that is not valid, so this one test ends the loop. A
    // broken record in the middle hides all records after it. Loading appends, so a second call
    // without a reset would store the definitions twice.
    for (;;) {
        auto item = std::make_unique<UniqueItem>();
        item->read(f);
        if (!item->valid) break;
        uniqueList().push_back(std::move(item));
    }
    std::fclose(f);
}

const UniqueItem* findUniqueItem(int number) {
    // A linear scan in list order; with duplicate numbers the later definitions are never
    // returned.
    for (const auto& item : uniqueList()) {
        if (item->number == number) return item.get();
    }
    return nullptr;
}

int addUniqueItem(int graphic, const QEL_String& name, int strength, int dexterity, int accuracy, int defense,
                  int willPower, int concentration, int mana, int damage, int theft) {
    int highest = 0;
    for (size_t i = 0; i < uniqueList().size(); ++i) {
        const int n = uniqueList()[i]->number;
        // Starting from the first entry instead of 0 keeps the rule for negative numbers: a list
        // holding only -5 gives -4, while 3, 9, 4 gives 10.
        if (i == 0 || n > highest) highest = n;
    }
    // No number above the largest int exists: nothing is added.
    if (highest == INT_MAX) return 0;
    auto item = std::make_unique<UniqueItem>();
    // No record is read here, so the flag that read would set at END is set by hand.
    item->valid = 1;
    item->number = highest + 1;
    item->graphic = graphic;
    item->name = name;
    item->strength = strength;
    item->dexterity = dexterity;
    item->accuracy = accuracy;
    item->defense = defense;
    item->willPower = willPower;
    item->concentration = concentration;
    item->mana = mana;
    item->damage = damage;
    item->theft = theft;
    uniqueList().push_back(std::move(item));
    addedCount++;
    return highest + 1;
}

int uniqueItemCount() {
    return static_cast<int>(uniqueList().size());
}

int addedUniqueItemCount() {
    return addedCount;
}

void resetUniqueItems() {
    // List and counter are cleared together, or the added count could exceed the size of the list.
    uniqueList().clear();
    addedCount = 0;
}
