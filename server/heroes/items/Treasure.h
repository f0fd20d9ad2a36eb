// The base of every item: what a hero or monster carries, what lies on a map cell, what a
// merchant offers. Items ask each other for the class they need through typed downcasts
// (asWeapon, asGold, ...) instead of testing their kind.
//
// An item lies in a region (region and cell set, no holder), is carried (holder set) or is
// loose (neither). Deleting it takes it out of its region's list, tells its holder to let go
// and tells every guard that still points to it. World thread only.
#pragma once

#include <cstdio>
#include <vector>

#include "qel/foundation/QEL_String.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/heroes/items/ModifierItem.h"

class AI_Group;
class Entity;
class MsgBuffer;
class Weapon;
class MeleeWeapon;
class MissileWeapon;
class EdgedWeapon;
class BluntWeapon;
class Spear;
class Axe;
class BodyItem;
class Armor;
class Shield;
class Belt;
class Boot;
class Helm;
class Ring;
class Necklace;
class Cloak;
class Gold;
class Key;
class Gem;
class QuestItem;

// An item's description in messages to the client, in push order.
struct ItemRecord {
    static constexpr int INTS = 17;
    int tType = 0;
    int variety = 0;  // a gem's spell, else the subtype
    int row = -1;
    int grade = 0;  // a gem's spell school, else the quality
    int uniqueNumber = 0;
    int modifiers[10] = {};  // body, strength, dexterity, accuracy, defense, willPower,
                             // concentration, mana, damage, theft
    int amount = 0;
    int value = 0;
    QEL_String text;

    void push(MsgBuffer& buffer) const;
};

class Treasure {
public:
    Treasure(int treasureClass, TreasureRegion* region, int cell);
    virtual ~Treasure();
    Treasure(const Treasure&) = delete;
    Treasure& operator=(const Treasure&) = delete;

    // Virtual operations in their slot order.
    virtual void setGraphic() {}
    virtual int getAmount() const { return 0; }
    virtual void emptyHook() {}
    // The block that acts on a carrier: weapons and worn items only.
    virtual ModifierItem* getModifierItem() = 0;
    virtual MissileWeapon* asMissileWeapon() { return nullptr; }
    virtual Weapon* asReservedWeapon() { return nullptr; }
    virtual MeleeWeapon* asMeleeWeapon() { return nullptr; }
    virtual Armor* asArmor() { return nullptr; }
    virtual Shield* asShield() { return nullptr; }
    virtual Belt* asBelt() { return nullptr; }
    virtual Boot* asBoot() { return nullptr; }
    virtual Helm* asHelm() { return nullptr; }
    virtual Ring* asRing() { return nullptr; }
    virtual Necklace* asNecklace() { return nullptr; }
    virtual Weapon* asWeapon() { return nullptr; }
    virtual EdgedWeapon* asEdgedWeapon() { return nullptr; }
    virtual BluntWeapon* asBluntWeapon() { return nullptr; }
    virtual Spear* asSpear() { return nullptr; }
    virtual Axe* asAxe() { return nullptr; }
    virtual BodyItem* asBodyItem() { return nullptr; }
    virtual Cloak* asCloak() { return nullptr; }
    virtual Gold* asGold() { return nullptr; }
    virtual Key* asKey() { return nullptr; }
    virtual Gem* asGem() { return nullptr; }
    virtual QuestItem* asQuestItem() { return nullptr; }
    // The price in gold pieces.
    virtual int getValue() { return 0; }

    // Factories; each returns the new item (owned by the caller, or by the region when one
    // was given) or null.
    // A random map treasure; null when the draw says no treasure.
    static Treasure* create(int treasureClass, TreasureRegion* region, int cell);
    // A random treasure beside a monster source; monsterType is the type of the last monster
    // spawned (its Monsters table column 1 is the drop level). body is not used.
    static Treasure* createDrop(int treasureClass, TreasureRegion* region, int cell, int body,
                                int monsterType);
    // The object for a stored item record, to be filled by read.
    static Treasure* createFromFile(int treasureClass, TreasureRegion* region, int cell, int unused, int kind,
                                    int subtype, int uniqueNumber);
    static Treasure* createOfType(int treasureClass, TreasureRegion* region, int cell, int quality, int kind,
                                  int subtype);
    static Treasure* createQuestItem(int treasureClass, TreasureRegion* region, int cell,
                                     const QEL_String& name, int graphic);
    // Unique item number n; null when there is no such definition.
    static Treasure* createUnique(int treasureClass, TreasureRegion* region, int cell, int n);

    // Stored record (after the kind, subtype and unique number the character file writes).
    bool write(FILE* f) const;
    // Reads a stored record into this item. A record whose kind does not fit this object is
    // read past and refused (false, item unchanged, with a diagnostic), so the rest of the
    // file stays readable.
    bool read(FILE* f);

    // The one-time kind bonus of the item's block, by its kind, subtype and quality; nothing
    // for an item without a block or one that has its bonus already.
    void fixKindBonus();
    // The description, with the kind bonus fixed first when the item's block has none yet.
    ItemRecord describe();
    // Appends the description to the message being built, without releasing it.
    void writeDescription(MsgBuffer& buffer);
    // writeDescription, then release.
    void sendDescription(MsgBuffer& buffer);

    // Guards. setGuardGroup makes the group the item's guard group (null clears it) and lets it
    // know when the item goes; addGuard only registers a guard that keeps a pointer (a source,
    // a group whose source set it as its guarded treasure). Every registered guard is told.
    void setGuardGroup(AI_Group* group);
    AI_Group* getGuardGroup() const { return guardGroup_; }
    void addGuard(TreasureGuard* guard);
    // A guard that goes first: the item forgets it (and clears its guard group when it is it).
    void dropGuard(TreasureGuard* guard);
    // The item leaves the world: every guard is told and forgotten. The destructor calls it;
    // code that takes an item out of the world without deleting it calls it too.
    void leaveGuards();

    int getType() const { return tType_; }
    int getSubtype() const { return subtype_; }
    int getQuality() const { return quality_; }
    void setQuality(int q) { quality_ = q; }
    int getGraphic() const { return graphic_; }
    int getCell() const { return cell_; }
    TreasureRegion* getRegion() const { return region_; }
    bool notInRegion() const { return region_ == nullptr; }
    Entity* getHolder() const { return holder_; }
    void setHolder(Entity* h) { holder_ = h; }
    // Places the item in a region (or none) without registering it; the ground code does that.
    void setGround(TreasureRegion* region, int cell) {
        region_ = region;
        cell_ = cell;
    }
    const QEL_String& getDisplayName() const { return displayName_; }
    const QEL_String& getName() const { return name_; }
    void setName(const QEL_String& name) { name_ = name; }
    int getReserved() const { return reserved_; }
    int getSellPercent() const { return sellPercent_; }
    void setSellPercent(int p) { sellPercent_ = p; }
    int getUniqueNumber() const { return uniqueNumber_; }
    void setUniqueNumber(int n) { uniqueNumber_ = n; }

protected:
    // The block an item stores in its record (weapons, worn items and keys; null otherwise).
    virtual ModifierItem* storedBlock() { return nullptr; }

    Entity* holder_ = nullptr;
    TreasureRegion* region_;
    int cell_;
    QEL_String displayName_;
    QEL_String name_;
    int reserved_ = -1;
    int tType_ = 0;
    int subtype_ = 0;
    int quality_ = 0;
    int graphic_ = 0;
    int sellPercent_ = -1;
    AI_Group* guardGroup_ = nullptr;
    int uniqueNumber_ = 0;

private:
    std::vector<TreasureGuard*> guards_;
};
