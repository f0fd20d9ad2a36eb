/*
 * Reads and writes the text table of named items and carries out the page's operations on an
 * in-memory list of them. UniqueItemsFile turns lines into entries and back, while ItemsPageModel
 * holds items_ and rebuilds the display rows through fillRows after each change. Both rely on one
 * modifier table, whose index is the type number kept in a slot. Edits stay in memory until
 * saveItems runs, and loadItems discards unsaved ones.
 */
#include "OrrinServer/ItemsPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "OrrinServer/TableFiles.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/KeywordReader.h"

namespace {

using namespace item_ids;

struct ModifierType {
    const char* choice;
    const char* name;
    const char* keyword;
};

// The position here is the type number: the default slots count on 0 to 2, and addItem takes a
// list's selected position as the type. Saved files hold the keywords instead, so a new order
// would change the numbers in memory but not the meaning of a saved line.
const ModifierType TYPES[MODIFIER_TYPES] = {
    {"Strength", "Str", "STR_MOD"}, {"Dexterity", "Dex", "DEX_MOD"},    {"Accuracy", "Acc", "ACC_MOD"},
    {"Defense", "Def", "DEF_MOD"},  {"Will Power", "Will", "WIL_MOD"},  {"Concen", "Con", "CON_MOD"},
    {"Mana", "Mana", "MANA_MOD"},   {"Damage", "Damage", "DAMAGE_MOD"}, {"Theft", "Theft", "THEFT_MOD"},
};

// Clamping keeps the lookup inside the table whatever number a slot carries: -1 gives Strength and
// 12 gives Theft.
const ModifierType& typeOf(int type) {
    return TYPES[std::clamp(type, 0, MODIFIER_TYPES - 1)];
}

constexpr int ITEM_LINE_LIMIT = 1024;
constexpr int TYPE_LISTS[3] = {MOD_TYPE1, MOD_TYPE2, MOD_TYPE3};
constexpr int AMOUNTS[3] = {AMOUNT1, AMOUNT2, AMOUNT3};

// A first pass that gives read its upper limit of records. A file that cannot be opened counts as
// 0, and read reports the failure from its own attempt.
int countItems(const std::string& name) {
    FILE* f = openTableFile(name.c_str());
    if (!f) return 0;
    KeywordReader r(f);
    std::string line;
    int n = 0;
    while (r.readLine(line, ITEM_LINE_LIMIT))
        if (lineStartsWith(line, "ITEM#")) ++n;
    std::fclose(f);
    return n;
}

// A control with no stored selection gives -1, the same as one with nothing selected.
int selectionOf(const PageControls& c, int id) {
    auto it = c.selection.find(id);
    return it == c.selection.end() ? -1 : it->second;
}

}  // namespace

const char* modifierChoice(int type) {
    return typeOf(type).choice;
}
const char* modifierName(int type) {
    return typeOf(type).name;
}
const char* modifierKeyword(int type) {
    return typeOf(type).keyword;
}

// Appends to out without clearing it, so loadItems empties the list first.
bool UniqueItemsFile::read(const std::string& name, std::vector<UniqueItemEntry>& out) {
    int count = countItems(name);
    FILE* f = openTableFile(name.c_str());
    if (!f) return false;
    KeywordReader r(f);
    std::string line;
    bool atEnd = false;
    for (int i = 0; i < count && !atEnd; ++i) {
        UniqueItemEntry item;
        std::vector<ModifierSlot> mods;
        bool ended = false;
        while (!ended) {
            if (!r.readLine(line, ITEM_LINE_LIMIT)) {
                atEnd = true;
                break;
            }
            int n = 0;
            if (lineStartsWith(line, "ITEM#")) {
                // The number itself is dropped, because items are numbered by position; when
                // readNumberAt returns false the record ends here.
                ended = !readNumberAt(line, 5, n);
            } else if (lineStartsWith(line, "ITEM_NAME")) {
                readTextAt(line, 10, item.name);
            } else if (lineStartsWith(line, "GRAPHIC#")) {
                readNumberAt(line, 8, item.graphic);
            } else if (lineStartsWith(line, "END")) {
                ended = true;
            } else {
                // The matching index becomes the slot's type. A line that fits no keyword, such as
                // the blank one after END, is skipped.
                for (int t = 0; t < MODIFIER_TYPES; ++t) {
                    if (!lineStartsWith(line, TYPES[t].keyword)) continue;
                    readNumberAt(line, std::strlen(TYPES[t].keyword), n);
                    mods.push_back({t, n});
                    break;
                }
            }
        }
        if (!ended) break;
        // Slots without a modifier line keep their defaults: a lone "MANA_MOD 5" gives Mana 5, Dex
        // 0, Acc 0.
        for (size_t k = 0; k < 3 && k < mods.size(); ++k) item.slots[k] = mods[k];
        out.push_back(std::move(item));
    }
    std::fclose(f);
    return true;
}

std::string UniqueItemsFile::format(const std::vector<UniqueItemEntry>& items) {
    std::string s;
    for (size_t k = 0; k < items.size(); ++k) {
        const UniqueItemEntry& it = items[k];
        s += "ITEM# " + std::to_string(k + 1) + "\n";
        s += "ITEM_NAME " + singleLine(it.name) + "\n";
        s += "GRAPHIC#  " + std::to_string(it.graphic) + "\n";
        // All three slots are written, even at amount 0, so their types and order survive the next
        // read.
        for (const ModifierSlot& m : it.slots)
            s += std::string(modifierKeyword(m.type)) + " " + std::to_string(m.amount) + "\n";
        s += "END\n\n";
    }
    return s;
}

bool UniqueItemsFile::write(const std::string& name, const std::vector<UniqueItemEntry>& items) {
    return replaceTableFile(name, format(items));
}

void ItemsPageModel::fillRows(PageControls& c) {
    rows_.clear();
    for (size_t k = 0; k < items_.size(); ++k) {
        const UniqueItemEntry& it = items_[k];
        std::array<std::string, 9> row{std::to_string(k + 1), it.name, std::to_string(it.graphic)};
        // Slot s fills cells 3 + 2s and 4 + 2s, so the last slot lands in 7 and 8.
        for (int s = 0; s < 3; ++s) {
            row[3 + 2 * s] = modifierName(it.slots[s].type);
            row[4 + 2 * s] = std::to_string(it.slots[s].amount);
        }
        rows_.push_back(std::move(row));
    }
    // Positions may have shifted, so the old selection is dropped; deleteItem does nothing at -1.
    c.selection[LIST] = -1;
}

void ItemsPageModel::activate(PageControls& c) {
    if (filled_) return;
    filled_ = true;
    // Must be set before sliderMoved below, which builds the label from it.
    c.selection[SLIDER] = GRAPHIC_MIN;
    std::vector<std::string> choices;
    for (const ModifierType& t : TYPES) choices.push_back(t.choice);
    for (int k = 0; k < 3; ++k) {
        c.entries[TYPE_LISTS[k]] = choices;
        c.choose(TYPE_LISTS[k], k);
        c.text[AMOUNTS[k]] = "0";
    }
    c.text[NAME] = "Default Item";
    loadItems(c);
    sliderMoved(c);
}

void ItemsPageModel::sliderMoved(PageControls& c) {
    c.text[GRAPHIC_LABEL] = "Item Graphic #" + std::to_string(selectionOf(c, SLIDER));
}

void ItemsPageModel::addItem(PageControls& c) {
    UniqueItemEntry it;
    it.name = singleLine(c.textOf(NAME));
    // The world stops loading at an item without a name, losing every item after it.
    if (it.name.empty()) {
        operatorUi().messageBox("A special item needs a name.", "Item Error", BoxButtons::Ok,
                                BoxIcon::Warning);
        return;
    }
    // With no slider position the -1 becomes GRAPHIC_MIN.
    it.graphic = std::clamp(selectionOf(c, SLIDER), GRAPHIC_MIN, GRAPHIC_MAX);
    for (int k = 0; k < 3; ++k) {
        int type = selectionOf(c, TYPE_LISTS[k]);
        // A list with nothing selected falls back to its own index, the same type that activate
        // preselects.
        it.slots[k] = {type < 0 ? k : type, leadingNumber(c.textOf(AMOUNTS[k]))};
    }
    items_.push_back(std::move(it));
    fillRows(c);
}

void ItemsPageModel::deleteItem(PageControls& c) {
    int row = selectionOf(c, LIST);
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    // The selected row serves directly as an index into items_, because fillRows makes one row per
    // item in the same order.
    items_.erase(items_.begin() + row);
    fillRows(c);
}

void ItemsPageModel::deleteAll(PageControls& c) {
    items_.clear();
    fillRows(c);
}

void ItemsPageModel::loadItems(PageControls& c) {
    // Emptied before the file is tried, so after a failed load the page shows no items.
    items_.clear();
    if (!UniqueItemsFile::read(fileName, items_))
        operatorUi().messageBox("Failed to open UniqueItems", "Load Error", BoxButtons::Ok);
    fillRows(c);
}

bool ItemsPageModel::saveItems() {
    if (UniqueItemsFile::write(fileName, items_)) return true;
    showSaveError();
    return false;
}
