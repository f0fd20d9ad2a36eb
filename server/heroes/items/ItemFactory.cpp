/*
 * Makes every kind of item for the map, monster drops, saved records, quests, uniques and shops.
 * The ways in differ in how they choose the kind; most then share one switch that picks the class,
 * and afterwards add quality, modifiers or a name as their case needs. Where an item is shown on
 * the map, the tile goes out last, once the item is complete. Each new item is handed to the
 * caller as a bare pointer, and some calls can return null.
 */
#include "server/heroes/items/ItemFactory.h"

#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"
#include "server/heroes/items/BodyItem.h"
#include "server/heroes/items/Gem.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/ItemDraws.h"
#include "server/heroes/items/Key.h"
#include "server/heroes/items/QuestItem.h"
#include "server/heroes/items/TreasureSettings.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/heroes/items/Weapon.h"
#include "server/world/DataTable.h"

namespace {

// A null subtype selects the constructor that draws one itself; a given subtype is passed on as it
// is.
template <class C>
Treasure* withSubtype(int tc, TreasureRegion* region, int cell, const int* subtype) {
    return subtype ? new C(tc, region, cell, *subtype) : new C(tc, region, cell);
}

// Sets the tile through the region. Without a region nothing is shown, and only callers that
// expect one ask for the diagnostic line.
void showOnMap(Treasure* item, TreasureRegion* region, int cell, bool reportMissing) {
    if (region) {
        const int table = item->getType() == T_QUEST_ITEM ? QUEST_ITEM_SHAPE_TABLE : ITEM_SHAPE_TABLE;
        region->updateTile(cell, ITEM_OBJECT_LAYER, table, item->getGraphic(), 1);
    } else if (reportMissing) {
        diagOut("cannot send MAP_TILE_UPDATE in Treasure::create()...\n");
    }
}

// Quality draw and shop roll of a shop item.
Treasure* stockShopItem(Treasure* item, int treasureClass) {
    // In 65 of 100 cases the quality is plainly 0; the other 35 draw by treasure class, which can
    // give 0 as well.
    const int quality = QEL_Random::range(0, 99) >= 35 ? 0 : drawQuality(treasureClass);
    item->setQuality(quality);
    // The modifier block keeps its own copy of the quality, so both are set, and before the shop
    // roll.
    if (ModifierItem* m = item->getModifierItem()) {
        m->setQualityCopy(quality);
        m->rollShop(item->getType(), item->getSubtype());
    }
    return item;
}

}  // namespace

// The result is never null: an unknown kind, or a quest item or key that the flags do not allow,
// becomes a gold pile. Callers that need the real kind must ask the item, not reuse the kind they
// passed. The subtype matters only for weapons, armour and shields; the other classes ignore it.
Treasure* buildItemOfKind(int kind, int tc, TreasureRegion* region, int cell, const int* subtype,
                          bool questItems, bool keys) {
    switch (kind) {
        case T_EDGED:
            return withSubtype<EdgedWeapon>(tc, region, cell, subtype);
        case T_BLUNT:
            return withSubtype<BluntWeapon>(tc, region, cell, subtype);
        case T_MISSILE:
            return withSubtype<MissileWeapon>(tc, region, cell, subtype);
        case T_SPEAR:
            return withSubtype<Spear>(tc, region, cell, subtype);
        case T_AXE:
            return withSubtype<Axe>(tc, region, cell, subtype);
        case T_ARMOR:
            return withSubtype<Armor>(tc, region, cell, subtype);
        case T_SHIELD:
            return withSubtype<Shield>(tc, region, cell, subtype);
        case T_BELT:
            return new Belt(tc, region, cell);
        case T_BOOT:
            return new Boot(tc, region, cell);
        case T_HELM:
            return new Helm(tc, region, cell);
        case T_RING:
            return new Ring(tc, region, cell);
        case T_NECKLACE:
            return new Necklace(tc, region, cell);
        case T_POTION:
        case T_GEM:
        case T_HERB:
            // One class serves all three kinds, so the kind is passed on; the spell is drawn, not
            // taken from subtype.
            return new Gem(tc, region, cell, kind);
        case T_CLOAK:
            return new Cloak(tc, region, cell);
        case T_QUEST_ITEM:
            if (questItems) return new QuestItem(tc, region, cell);
            break;
        case T_KEY:
            if (keys) return new Key(tc, region, cell);
            break;
        default:
            break;
    }
    return new Gold(tc, region, cell);
}

Treasure* Treasure::create(int treasureClass, TreasureRegion* region, int cell) {
    const int kind = drawWeighted(treasureSettings().mapDistribution, TREASURE_KINDS);
    // The map distribution may choose no treasure at all, so callers have to expect null.
    if (kind == T_NO_TREASURE) return nullptr;
    Treasure* item = buildItemOfKind(kind, treasureClass, region, cell, nullptr);
    item->setQuality(drawQuality(treasureClass));
    showOnMap(item, region, cell, true);
    return item;
}

Treasure* Treasure::createDrop(int treasureClass, TreasureRegion* region, int cell, int, int monsterType) {
    int kind = drawWeighted(treasureSettings().monsterDistribution, TREASURE_KINDS);
    // Unlike a map item, a drop always exists: the no-treasure result turns into gold.
    if (kind == T_NO_TREASURE) kind = T_GOLD;
    Treasure* item = buildItemOfKind(kind, treasureClass, region, cell, nullptr, false, false);
    // For a class outside 1 to 3 the item keeps the quality its constructor left.
    if (treasureClass >= 1 && treasureClass <= 3) item->setQuality(drawQuality(treasureClass));
    // Relies on the numeric order of the kinds: everything from T_EDGED to T_NECKLACE gets the
    // drop roll, while potions, gems, herbs, cloaks and gold do not.
    if (kind >= T_EDGED && kind <= T_NECKLACE) {
        if (ModifierItem* m = item->getModifierItem()) {
            // The roll also takes column 1 of the monster's table row, so the kind of monster
            // influences the modifiers.
            m->rollDrop(kind, item->getSubtype(), DataTableVal(MONSTER_TABLE, monsterType, 1));
        }
    }
    showOnMap(item, region, cell, true);
    return item;
}

// Quality is not set and no tile is sent here; a caller that needs either has to do it after the
// item is returned.
Treasure* Treasure::createFromFile(int treasureClass, TreasureRegion* region, int cell, int, int kind,
                                   int subtype, int) {
    return buildItemOfKind(kind, treasureClass, region, cell, &subtype, true);
}

// The quality is taken as given, without a draw or range check, and a null region is accepted
// silently.
Treasure* Treasure::createOfType(int treasureClass, TreasureRegion* region, int cell, int quality, int kind,
                                 int subtype) {
    Treasure* item = buildItemOfKind(kind, treasureClass, region, cell, &subtype);
    item->setQuality(quality);
    showOnMap(item, region, cell, false);
    return item;
}

// The name and graphic are set before the picture is chosen and shown. Without a region setGraphic
// is not called here, so the caller must do so if it needs the picture later.
Treasure* Treasure::createQuestItem(int treasureClass, TreasureRegion* region, int cell,
                                    const QEL_String& name, int graphic) {
    auto* item = new QuestItem(treasureClass, region, cell);
    item->setQuestItemName(name);
    item->init(graphic);
    if (region) {
        item->setGraphic();
        showOnMap(item, region, cell, false);
    }
    return item;
}

// An unknown number gives null. The definition's graphic decides the kind and subtype, from which
// an ordinary item is built first.
Treasure* Treasure::createUnique(int treasureClass, TreasureRegion* region, int cell, int n) {
    const UniqueItem* d = findUniqueItem(n);
    if (!d) return nullptr;
    int kind = 0;
    int subtype = 0;
    d->kindFromGraphic(kind, subtype);
    Treasure* item = buildItemOfKind(kind, treasureClass, region, cell, &subtype);
    // These values overwrite what the constructor rolled; any block field not listed here keeps
    // its rolled value. A kind without a block, such as gold, skips the step.
    if (ModifierItem* m = item->getModifierItem()) {
        m->strength = d->strength;
        m->dexterity = d->dexterity;
        m->accuracy = d->accuracy;
        m->defense = d->defense;
        m->willPower = d->willPower;
        m->concentration = d->concentration;
        m->mana = d->mana;
        m->damage = d->damage;
        m->theft = d->theft;
    }
    // Name and number come after the build, because the constructors set the ordinary name. No
    // tile is sent for the item.
    item->setName(d->name);
    item->setUniqueNumber(n);
    return item;
}

Treasure* makeShopArmor(int treasureClass) {
    const int pick = QEL_Random::range(0, 2);
    // The casts give the branches one common pointer type, which the conditional operator needs.
    // Shop items lie in no region, hence the null region and cell 0.
    Treasure* item = pick == 0   ? static_cast<Treasure*>(new Armor(treasureClass, nullptr, 0))
                     : pick == 1 ? static_cast<Treasure*>(new Shield(treasureClass, nullptr, 0))
                                 : static_cast<Treasure*>(new Helm(treasureClass, nullptr, 0));
    return stockShopItem(item, treasureClass);
}

// Boots, belts and cloaks are equally likely, and each goes through the same quality draw and shop
// roll as armour.
Treasure* makeShopClothing(int treasureClass) {
    const int pick = QEL_Random::range(0, 2);
    Treasure* item = pick == 0   ? static_cast<Treasure*>(new Boot(treasureClass, nullptr, 0))
                     : pick == 1 ? static_cast<Treasure*>(new Belt(treasureClass, nullptr, 0))
                                 : static_cast<Treasure*>(new Cloak(treasureClass, nullptr, 0));
    return stockShopItem(item, treasureClass);
}

Treasure* makeShopJewellery(int treasureClass) {
    // A ring and a necklace each have an even chance.
    Treasure* item = QEL_Random::range(0, 1) == 0
                         ? static_cast<Treasure*>(new Ring(treasureClass, nullptr, 0))
                         : static_cast<Treasure*>(new Necklace(treasureClass, nullptr, 0));
    return stockShopItem(item, treasureClass);
}

Treasure* makeShopGem(int treasureClass) {
    const int b = QEL_Random::range(0, 10);
    // Of the eleven values, 0 to 3 give a potion, 4 and 5 a spell gem and 6 to 10 a herb. There is
    // no shop roll, since a gem offers no modifier block.
    const int kind = b == 4 || b == 5 ? T_GEM : b >= 6 ? T_HERB : T_POTION;
    return new Gem(treasureClass, nullptr, 0, kind);
}

Treasure* makeShopWeapon(int treasureClass) {
    static constexpr int KINDS[5] = {T_EDGED, T_BLUNT, T_MISSILE, T_SPEAR, T_AXE};
    int pick = QEL_Random::range(0, 4);
    // Keeps the index inside KINDS even if the random source answers outside the asked range; such
    // an answer gives an edged weapon.
    if (pick < 0 || pick > 4) pick = 0;
    // The null subtype lets the weapon class draw its own.
    return stockShopItem(buildItemOfKind(KINDS[pick], treasureClass, nullptr, 0, nullptr), treasureClass);
}
