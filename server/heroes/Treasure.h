// An item: what heroes and monsters carry, what lies on map cells and what merchants offer. The
// class tree of items is built on this base; the region needs only its kind and cell, and the
// quest item its name.
#pragma once

#include "qel/foundation/QEL_String.h"

class Region;

// Item kinds (tType).
enum TreasureKind {
    T_EDGED = 0,
    T_BLUNT = 1,
    T_MISSILE = 2,
    T_SPEAR = 3,
    T_AXE = 4,
    T_ARMOR = 5,
    T_SHIELD = 6,
    T_BELT = 7,
    T_BOOT = 8,
    T_HELM = 9,
    T_RING = 10,
    T_NECKLACE = 11,
    T_POTION = 12,
    T_GEM = 13,
    T_GOLD = 14,
    T_CLOAK = 15,
    T_NO_CLASS = 16,
    T_QUEST_ITEM = 17,
    T_HERB = 18,
    T_KEY = 19,
    T_NO_TREASURE = 20,
};

class Treasure {
public:
    explicit Treasure(int type) : tType_(type) {}
    virtual ~Treasure() = default;
    Treasure(const Treasure&) = delete;
    Treasure& operator=(const Treasure&) = delete;

    int getType() const { return tType_; }
    // Cell index within its region while it lies on the ground.
    int getCell() const { return cell_; }
    Region* getRegion() const { return region_; }
    void setGround(Region* region, int cell) {
        region_ = region;
        cell_ = cell;
    }

private:
    Region* region_ = nullptr;
    int cell_ = 0;
    int tType_;
};

class QuestItem : public Treasure {
public:
    QuestItem() : Treasure(T_QUEST_ITEM) {}
    const QEL_String& getQuestItemName() const { return questItemName_; }
    void setQuestItemName(const QEL_String& name) { questItemName_ = name; }

private:
    QEL_String questItemName_;
};
