// The Items page without the toolkit: its copy of "table\uniqueItems.txt" (named items with a
// picture and three stat modifiers), the rows of its list view and the controls of a new item.
// Load Items replaces the table with the file's items; Save Items writes the table, numbered
// 1 .. n by position, through AtomicFile. Each record is read from the defaults (no name,
// graphic 0, the slots Str, Dex, Acc at 0); of its modifier lines the first three are kept.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"

namespace item_ids {
constexpr int LIST = 1038, NAME = 1008, MOD_TYPE1 = 1045, MOD_TYPE2 = 1046, MOD_TYPE3 = 1047, AMOUNT1 = 1010,
              AMOUNT2 = 1011, AMOUNT3 = 1012, SLIDER = 1015, GRAPHIC_LABEL = 1055;
constexpr int ADD = 1039, DELETE = 1043, DELETE_ALL = 1044, LOAD = 1040, SAVE = 1041;
constexpr int GRAPHIC_MIN = 1, GRAPHIC_MAX = 130;
constexpr int MODIFIER_TYPES = 9;
}  // namespace item_ids

struct ModifierSlot {
    int type = 0;
    int amount = 0;
};

struct UniqueItemEntry {
    std::string name;
    int graphic = 0;
    std::array<ModifierSlot, 3> slots{ModifierSlot{0, 0}, ModifierSlot{1, 0}, ModifierSlot{2, 0}};
};

// The nine modifier types in order: the lists' choices, the list view's names, the keywords.
const char* modifierChoice(int type);
const char* modifierName(int type);
const char* modifierKeyword(int type);

struct UniqueItemsFile {
    static constexpr const char* NAME = "table\\uniqueItems.txt";
    // As many items as the file has ITEM# lines; an item cut off by the end of the file is
    // dropped. False when the file cannot be opened.
    static bool read(const std::string& name, std::vector<UniqueItemEntry>& out);
    static std::string format(const std::vector<UniqueItemEntry>& items);
    static bool write(const std::string& name, const std::vector<UniqueItemEntry>& items);
};

class ItemsPageModel {
public:
    // The first activation fills the page and loads the file; later ones change nothing.
    void activate(PageControls& c);
    // The slider moved: the graphic label follows it.
    void sliderMoved(PageControls& c);
    // An item without a name is refused with a box: the world would stop loading there.
    void addItem(PageControls& c);
    void deleteItem(PageControls& c);
    void deleteAll(PageControls& c);
    // "Load Error" box when the file cannot be opened.
    void loadItems(PageControls& c);
    // True when the file was replaced; otherwise the "Save Error" box.
    bool saveItems();

    const std::vector<UniqueItemEntry>& items() const { return items_; }
    // The list view's rows: Item#, name, graphic, then name and amount of each slot.
    const std::vector<std::array<std::string, 9>>& rows() const { return rows_; }

    std::string fileName = UniqueItemsFile::NAME;

private:
    void fillRows(PageControls& c);

    std::vector<UniqueItemEntry> items_;
    std::vector<std::array<std::string, 9>> rows_;
    bool filled_ = false;
};
