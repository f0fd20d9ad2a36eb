// Hero items: what taking an item sends, the class and requirement boxes, moves between the
// backpack and the equipment with the client's numbers checked, drops, the recalculation, the
// figure that follows the weapon, and who owns which item.
#include <gtest/gtest.h>

#include <array>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Six texts, as the "ssssss" layout demands. The empty ones must stay, because messages are
// compared with their whole text lists.
const std::vector<std::string> CLASS_BOX = {
    "This item is not permitted by your character class.", "", "", "", "", "Class Restrictions"};

// Adds a snapshot of everything a hero holds. Snapshots compare pointers, so they show an item
// moved, lost or replaced, but not one whose fields changed.
class HeroItems : public HeroFixture {
protected:
    // Every slot's item, equipment 0..14 then backpack 0..35.
    std::vector<Treasure*> slots(const Hero& h) const {
        std::vector<Treasure*> out;
        // The bound is inclusive because the last equipment slot is 14. With 36 backpack slots the
        // snapshot has 51 entries, empty slots included as null.
        for (int s = 0; s <= EQUIPMENT_SLOTS; s++) out.push_back(h.getEquipment(s));
        for (int s = 0; s < BACKPACK_SLOTS; s++) out.push_back(h.getInventoryItem(s));
        return out;
    }
};

// Covers both ends of takeTreasure for one class: a permitted weapon is worn at once, a forbidden
// one goes to the backpack after a box. The raw pointers stay usable for checks after the hero has
// taken the items.
TEST_F(HeroItems, AFireMageEquipsADaggerAndRefusesASword) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_FIRE_MAGE);
    Hero& h = *p.hero;
    // Even at these low values the dagger, subtype 10, is accepted, so its requirements can't be
    // what separates it from the sword below.
    h.base().strength = 0;
    h.base().dexterity = 5;
    auto* dagger = new EdgedWeapon(0, nullptr, 0, 10);
    EXPECT_EQ(h.takeTreasure(dagger), 1);
    EXPECT_EQ(h.getEquipment(EQUIP_WEAPON), dagger);
    auto msgs = p.received();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].type, MsgType::EQUIPMENT_ITEM);
    // In an "iiR" message the graphic and the slot come first, so ints[2] is already the first int
    // of the item record, its type.
    EXPECT_EQ(msgs[0].ints[0], dagger->getGraphic());
    EXPECT_EQ(msgs[0].ints[1], EQUIP_WEAPON);
    EXPECT_EQ(msgs[0].ints[2], T_EDGED);
    EXPECT_EQ(msgs[1].type, MsgType::HERO_PLACED);
    // The figure follows the dagger: male Fire Mage, weapon kind 2.
    EXPECT_EQ(h.getSpriteGraphic(), 24);
    EXPECT_EQ(typesOf(msgs).back(), MsgType::HERO_PLACED);  // after the recalculation's stats

    HeroPlayer& q = addPlayer(7, 7, CLASS_FIRE_MAGE);
    auto* sword = new EdgedWeapon(0, nullptr, 0, 0);
    // The result is 1 here too, although the sword is not worn. It says the item was taken, not
    // where it went, so the slot is checked separately.
    EXPECT_EQ(q.hero->takeTreasure(sword), 1);
    EXPECT_EQ(q.hero->getInventoryItem(0), sword);
    msgs = q.received();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], (HeroMsg{MsgType::MESSAGE_BOX, {}, CLASS_BOX}));
    EXPECT_EQ(msgs[1].type, MsgType::BACKPACK_ITEM);
    // Compares the graphic, the backpack slot and the equipment slot the item belongs to, and
    // leaves out the item record that follows them.
    EXPECT_EQ(std::vector<int>(msgs[1].ints.begin(), msgs[1].ints.begin() + 3),
              (std::vector<int>{sword->getGraphic(), 0, EQUIP_WEAPON}));
}

// Separates the two refusals: too little Strength gives a box with the numbers in it, a forbidden
// class gives the fixed class box. Either way the item ends up in the backpack.
TEST_F(HeroItems, WeakHeroesGetTheRequirementBox) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_KNIGHT);
    Hero& h = *p.hero;
    // One below the 40 that armour of subtype 4 asks for, so this tests the edge of the
    // comparison.
    h.base().strength = 39;
    auto* armour = new Armor(0, nullptr, 0, 4);
    h.takeTreasure(armour);
    EXPECT_EQ(h.getEquipment(EQUIP_ARMOR), nullptr);
    EXPECT_EQ(h.getInventoryItem(0), armour);
    const auto msgs = p.received();
    ASSERT_GE(msgs.size(), 2u);
    // The numbers open the following text and don't close the one before: "40 and a minimum
    // Dexterity of " is a single entry.
    EXPECT_EQ(msgs[0], (HeroMsg{MsgType::MESSAGE_BOX,
                                {},
                                {"You need a minimum Strength of ", "40 and a minimum Dexterity of ",
                                 "0 before you can use this type of armor.", "", "", "Stat Requirements"}}));
    EXPECT_EQ(msgs[1].type, MsgType::BACKPACK_ITEM);

    // A Mentor is refused armour by class, whether it is given or equipped from the backpack.
    HeroPlayer& m = addPlayer(7, 7, CLASS_MENTOR);
    auto* shield = new Shield(0, nullptr, 0, 0);
    m.hero->takeTreasure(shield);
    EXPECT_EQ(m.received()[0], (HeroMsg{MsgType::MESSAGE_BOX, {}, CLASS_BOX}));
    EXPECT_EQ(m.hero->canUseByClass(shield), 0);
    // The refusal must also hold on the way from the backpack, or a player could wear by a second
    // step what was refused in the first. The shield stays in slot 0.
    EXPECT_EQ(m.hero->equipFromInventory(1, 0, 0, 0, EQUIP_SHIELD), 0);
    EXPECT_EQ(m.hero->getInventoryItem(0), shield);
}

// The first two rings fill the two ring slots in order and the third goes to backpack slot 0.
TEST_F(HeroItems, RingsFillTwoSlotsThenTheBackpack) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    Ring* rings[3] = {new Ring(0, nullptr, 0), new Ring(0, nullptr, 0), new Ring(0, nullptr, 0)};
    for (Ring* r : rings) h.takeTreasure(r);
    EXPECT_EQ(h.getEquipment(EQUIP_RING), rings[0]);
    EXPECT_EQ(h.getEquipment(EQUIP_RING2), rings[1]);
    EXPECT_EQ(h.getInventoryItem(0), rings[2]);
    // The slot code is at index 1 in an equipment message but at index 2 in a backpack message,
    // which has the backpack slot in between. The third ring carries code 2 although it is not
    // worn.
    std::vector<int> codes;
    for (const HeroMsg& m : p.received())
        if (m.type == MsgType::EQUIPMENT_ITEM)
            codes.push_back(m.ints[1]);
        else if (m.type == MsgType::BACKPACK_ITEM)
            codes.push_back(m.ints[2]);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 2}));
}

// The base values all differ, so two fields swapped in the message would show.
TEST_F(HeroItems, HeroStatsCarryTheirValuesInOrder) {
    HeroPlayer& p = addPlayer(5, 5, CLASS_ELF);
    Hero& h = *p.hero;
    // The message does not keep this order: it sends the third, fifth, seventh, fourth, eighth,
    // first, second and sixth value. The group stands at indices 0 to 7 and again at 15 to 22,
    // equal in both places because no item or bonus changes anything.
    h.base() = HeroValues{1000, 200, 11, 12, 13, 14, 15, 16};
    h.setBaseNumSpells(4);
    h.setBaseMagicSkill(5);
    h.setMaxSpellsValue(6);
    h.setMagicPerSpell(7);
    h.setLevel(3);
    h.setNextLevel(300);
    h.recalcStats(0);
    const auto msgs = p.received();
    ASSERT_FALSE(msgs.empty());
    // After recalcStats(0) the stats are the last message; the recalculation with 1 in the next
    // test is followed by HERO_PLACED.
    EXPECT_EQ(msgs.back().type, MsgType::HERO_STATS);
    EXPECT_EQ(msgs.back().ints,
              (std::vector<int>{11, 13,   15, 12, 16, 1000, 200, 14,   3,   300, 4, 5,        6,
                                7,  2000, 11, 13, 15, 12,   16,  1000, 200, 14,  4, CLASS_ELF}));
}

// Item modifiers are percentages added to 100. The Strength bonus goes in before the division by
// 100, so 30 adds less than a point and 60.3 becomes 60. The body bonus is added after it and
// counts in full.
TEST_F(HeroItems, TheRecalculationAddsModifiersAndBonusesAndLimitsThePoints) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    h.setManaPoints(75);
    auto* ring = new Ring(0, nullptr, 0);
    ring->strength = 20;
    ring->body = 10;
    h.bonus().strength = 30;
    h.bonus().body = 30;
    h.takeTreasure(ring);
    EXPECT_EQ(h.getStrength(), 60);         // (120 x 50 + 30) / 100
    EXPECT_EQ(h.getMaxBodyPoints(), 1020);  // 990 + 30

    // Clears the messages from taking the ring, so that the list checked below comes from the
    // recalculation alone.
    p.received();
    // The worn ring is changed behind the hero's back; the new values count once recalcStats runs.
    ring->body = -50;
    ring->mana = -50;
    h.recalcStats(1);
    // The maximum falls to half of 900 plus the bonus of 30, and the current 900 points are cut to
    // that 480. Mana is cut from 75 to 37, half rounded down.
    EXPECT_EQ(h.getBodyPoints(), 480);
    EXPECT_EQ(h.getManaPoints(), 37);
    EXPECT_EQ(typesOf(p.received()),
              (std::vector<int>{MsgType::HIT_POINTS, MsgType::MANA, MsgType::SPRITE_HIT_POINTS,
                                MsgType::WALK_SPEED, MsgType::HERO_STATS, MsgType::HERO_PLACED}));

    // heroSpeed 250, Dexterity 200, level 1: 51 ms, raised to 100.
    h.base().dexterity = 200;
    h.recalcStats(0);
    EXPECT_EQ(h.getMoveDelay().getMillis(), 100u);
}

// Each case puts one weapon in the hands of a fresh hero and reads the figure. Pairs of cases
// differ in few fields, so a failure points to gender, class, weapon kind or hand.
TEST_F(HeroItems, TheFigureFollowsGenderClassAndWeapon) {
    struct Case {
        int gender, characterClass, kind, subtype, hand, figure;
    };
    // The same Knight's missile weapon gives 40 with the missile hand and 30 with the weapon hand,
    // and a held sword gives 0 when unarmed. The active hand matters as much as the weapon.
    const Case cases[] = {
        {1, CLASS_REAVER, T_EDGED, 10, HAND_WEAPON, 72},   {0, CLASS_MENTOR, T_EDGED, 0, HAND_WEAPON, 88},
        {0, CLASS_MENTOR, T_SPEAR, 0, HAND_WEAPON, 88},    {0, CLASS_MENTOR, T_AXE, 0, HAND_WEAPON, 8},
        {0, CLASS_KNIGHT, T_BLUNT, 4, HAND_WEAPON, 50},    {1, CLASS_FIRE_MAGE, T_BLUNT, 4, HAND_WEAPON, 155},
        {0, CLASS_KNIGHT, T_MISSILE, 0, HAND_MISSILE, 40}, {0, CLASS_KNIGHT, T_MISSILE, 0, HAND_WEAPON, 30},
        {0, CLASS_KNIGHT, T_EDGED, 0, HAND_UNARMED, 0},
    };
    for (const Case& c : cases) {
        // The player count moves each hero one cell along, so the nine heroes stand side by side
        // and not on one cell.
        HeroPlayer& p = addPlayer(5 + static_cast<int>(players.size()), 20, c.characterClass);
        Hero& h = *p.hero;
        h.setGender(c.gender);
        // High enough for the requirement check in swapEquipment, which would otherwise refuse the
        // weapon and stop the test.
        h.base().strength = h.base().dexterity = 100;
        Treasure* w = nullptr;
        switch (c.kind) {
            case T_EDGED:
                w = new EdgedWeapon(0, nullptr, 0, c.subtype);
                break;
            case T_BLUNT:
                w = new BluntWeapon(0, nullptr, 0, c.subtype);
                break;
            case T_SPEAR:
                w = new Spear(0, nullptr, 0, c.subtype);
                break;
            case T_AXE:
                w = new Axe(0, nullptr, 0, c.subtype);
                break;
            // Stands for T_MISSILE, the one kind in the cases without a label of its own.
            default:
                w = new MissileWeapon(0, nullptr, 0, c.subtype);
                break;
        }
        ASSERT_TRUE(h.placeBackpackItem(w, 0));
        // The swap checks requirements only, so every class can hold it for its figure.
        ASSERT_EQ(h.swapEquipment(c.kind == T_MISSILE ? EQUIP_MISSILE : EQUIP_WEAPON, 0), 1);
        h.setActiveHand(0, c.hand);
        EXPECT_EQ(h.getSpriteGraphic(), c.figure) << c.gender << " " << c.characterClass << " " << c.kind;
    }
    // Called directly, a second argument of 10 or a third of 7 gives figure 0.
    EXPECT_EQ(heroSpriteGraphic(0, 10, 0), 0);
    EXPECT_EQ(heroSpriteGraphic(0, 0, 7), 0);
}

// Sends out-of-range slots, empty slots, wrong targets and a flag of 0 through the moving methods.
// Each must return 0, leave all slots alone and send nothing, since these numbers come from the
// client.
TEST_F(HeroItems, NumbersFromTheClientThatDoNotFitChangeNothing) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    h.base().strength = h.base().dexterity = 100;
    auto* helm = new Helm(0, nullptr, 0);
    auto* sword = new EdgedWeapon(0, nullptr, 0, 0);
    auto* ring = new Ring(0, nullptr, 0);
    ASSERT_TRUE(h.placeBackpackItem(helm, 0));
    ASSERT_TRUE(h.placeBackpackItem(sword, 1));
    ASSERT_TRUE(h.placeBackpackItem(ring, 2));
    ASSERT_EQ(h.equipFromInventory(1, 2, 0, 0, EQUIP_RING), 1);
    // Taken after the ring is worn and before the refused calls; the message queue is emptied at
    // the same point, so both checks below start from here.
    const auto before = slots(h);
    p.received();

    struct Move {
        const char* what;
        int result;
    };
    // The calls run in order while the array is built, before any result is checked. They all
    // start from the same state only because each one is refused; a call that wrongly succeeds
    // also spoils the ones after it.
    const Move moves[] = {
        {"equip: backpack slot -1", h.equipFromInventory(1, -1, 0, 0, EQUIP_HELM)},
        {"equip: backpack slot 36", h.equipFromInventory(1, 36, 0, 0, EQUIP_HELM)},
        {"equip: equipment slot 0", h.equipFromInventory(1, 0, 0, 0, 0)},
        {"equip: equipment slot 15", h.equipFromInventory(1, 0, 0, 0, 15)},
        {"equip: slot 6", h.equipFromInventory(1, 0, 0, 0, EQUIP_UNUSED)},
        {"equip: slot 13", h.equipFromInventory(1, 0, 0, 0, EQUIP_NEVER)},
        {"equip: helm into the weapon slot", h.equipFromInventory(1, 0, 0, 0, EQUIP_WEAPON)},
        {"equip: empty backpack slot", h.equipFromInventory(1, 5, 0, 0, EQUIP_HELM)},
        {"equip: flag 0", h.equipFromInventory(0, 0, 0, 0, EQUIP_HELM)},
        {"equip: onto the worn ring", h.equipFromInventory(1, 2, 0, 0, EQUIP_RING)},
        {"swap: sword into the helm slot", h.swapEquipment(EQUIP_HELM, 1)},
        {"swap: slot 13", h.swapEquipment(EQUIP_NEVER, 0)},
        {"swap: backpack slot 40", h.swapEquipment(EQUIP_HELM, 40)},
        {"swap: both empty", h.swapEquipment(EQUIP_BOOTS, 7)},
        {"move: onto itself", h.moveInventoryItem(1, 0, 0)},
        {"move: onto an item", h.moveInventoryItem(1, 0, 1)},
        {"move: from an empty slot", h.moveInventoryItem(1, 9, 10)},
        {"move: to slot 36", h.moveInventoryItem(1, 0, 36)},
        {"move: from slot -1", h.moveInventoryItem(1, -1, 3)},
        {"move: flag 0", h.moveInventoryItem(0, 0, 3)},
        {"clear: slot 36", h.clearInventorySlot(1, 36) != nullptr},
        {"clear: flag 0", h.clearInventorySlot(0, 0) != nullptr},
    };
    for (const Move& m : moves) EXPECT_EQ(m.result, 0) << m.what;
    EXPECT_EQ(slots(h), before);
    EXPECT_TRUE(p.received().empty());

    // The same kinds of request that fit do what they say.
    EXPECT_EQ(h.moveInventoryItem(1, 0, 3), 1);
    EXPECT_EQ(h.getInventoryItem(3), helm);
    EXPECT_EQ(h.equipFromInventory(1, 3, 7, 8, EQUIP_HELM), 1);
    // The two numbers 7 and 8 from the request come back unchanged, followed by the equipment slot
    // and the backpack slot.
    EXPECT_EQ(p.received()[0], (HeroMsg{MsgType::ITEM_EQUIPPED, {7, 8, EQUIP_HELM, 3}, {}}));
    // Backpack slot 3 is empty by now, so the swap simply takes the helm off. One empty side is
    // allowed; two were refused above.
    EXPECT_EQ(h.swapEquipment(EQUIP_HELM, 3), 1);  // back into the backpack
    EXPECT_EQ(h.getInventoryItem(3), helm);
    EXPECT_EQ(h.getEquipment(EQUIP_HELM), nullptr);
    // Clearing a slot gives the item to the caller: its holder is null and the test has to delete
    // it.
    Treasure* taken = h.clearInventorySlot(1, 3);
    EXPECT_EQ(taken, helm);
    EXPECT_EQ(helm->getHolder(), nullptr);
    delete taken;
}

// An item with no free place is still accepted with result 1, but lands in the region. The item,
// the region and the map cell must then agree on where it is.
TEST_F(HeroItems, AFullBackpackPutsTheItemOnTheGroundAndSaysSo) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    // placeBackpackItem puts a belt exactly where it is told; takeTreasure would have worn the
    // first one and left a slot free.
    for (int s = 0; s < BACKPACK_SLOTS; s++) ASSERT_TRUE(h.placeBackpackItem(new Belt(0, nullptr, 0), s));
    h.takeTreasure(new Belt(0, nullptr, 0));  // the belt slot takes this one
    p.received();
    auto* extra = new Helm(0, nullptr, 0);
    auto* more = new Helm(0, nullptr, 0);
    h.takeTreasure(extra);  // worn
    EXPECT_EQ(h.takeTreasure(more), 1);
    EXPECT_EQ(more->getHolder(), nullptr);
    ASSERT_EQ(more->getRegion(), region.get());
    EXPECT_EQ(region->findTreasureAt(more->getCell()), more);
    EXPECT_EQ(map.cell(more->getCell()).getTable(ITEM_OBJECT_LAYER), ITEM_SHAPE_TABLE);
    std::vector<HeroMsg> tile, full;
    // Filtered by type because the worn helm produces messages as well. The cell change and the
    // notice are each expected once.
    for (const HeroMsg& m : p.received()) {
        if (m.type == MsgType::MAP_CELL_CHANGE) tile.push_back(m);
        if (m.type == MsgType::BACKPACK_FULL) full.push_back(m);
    }
    ASSERT_EQ(tile.size(), 1u);
    EXPECT_EQ(tile[0].ints[3], more->getCell());
    EXPECT_EQ(full,
              (std::vector<HeroMsg>{{MsgType::BACKPACK_FULL, {}, {"You can't carry anymore treasure."}}}));
}

// Follows items out of the hero in three ways: released to the caller, dropped on the ground, and
// deleted from outside.
TEST_F(HeroItems, ReleasedAndDroppedItemsLeaveTheirSlots) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    auto* boots = new Boot(0, nullptr, 0);
    auto* cloak = new Cloak(0, nullptr, 0);
    h.takeTreasure(boots);
    h.takeTreasure(cloak);
    p.received();
    EXPECT_EQ(h.releaseTreasure(boots), 1);
    EXPECT_EQ(h.getEquipment(EQUIP_BOOTS), nullptr);
    EXPECT_EQ(p.received()[0], (HeroMsg{MsgType::ITEM_SLOT_CLEARED, {0, EQUIP_BOOTS}, {}}));
    // A second release finds nothing and returns 0. The test owns the boots after the first one,
    // so it deletes them.
    EXPECT_EQ(h.releaseTreasure(boots), 0);
    delete boots;

    h.dropEquipmentAndRefresh(EQUIP_CLOAK);
    EXPECT_EQ(h.getEquipment(EQUIP_CLOAK), nullptr);
    EXPECT_EQ(cloak->getRegion(), region.get());
    EXPECT_EQ(region->findTreasureAt(cloak->getCell()), cloak);

    // An item deleted from outside is forgotten by the hero.
    auto* belt = new Belt(0, nullptr, 0);
    h.takeTreasure(belt);
    // Deleting a worn item must clear its slot, or the hero would be left with a dangling pointer.
    delete belt;
    EXPECT_EQ(h.getEquipment(EQUIP_BELT), nullptr);
    auto* gem = new Gem(0, nullptr, 0, T_GEM, 8);
    ASSERT_EQ(h.addSpellGem(gem), 1);
    h.selectSpell(8);
    p.received();
    // The gem is both a spellbook entry and the selection, so its deletion has to clear two
    // references. The client is told the position of the entry, 0.
    delete gem;
    EXPECT_EQ(h.spellbook().getCount(), 0);
    EXPECT_EQ(h.getSelectedSpell(), nullptr);
    EXPECT_EQ(p.received()[0], (HeroMsg{MsgType::SPELL_REMOVED, {0}, {}}));
}

// A quest item is kept in the backpack and its name is also recorded. Gold has no equipment slot,
// so sending it as equipment gives a diagnostic text.
TEST_F(HeroItems, ItemsWithoutAPlaceAreNotKept) {
    HeroPlayer& p = addPlayer(5, 5);
    Hero& h = *p.hero;
    auto* quest = new QuestItem(0, nullptr, 0);
    quest->setQuestItemName("Crown");
    h.takeTreasure(quest);
    EXPECT_EQ(h.getInventoryItem(0), quest);
    EXPECT_EQ(h.foundQuestItems(), (std::vector<QEL_String>{"Crown"}));

    DiagCapture diag;
    auto* gold = new Gold(0, nullptr, 0);
    h.sendEquipmentItem(gold);
    EXPECT_EQ(diag.out(), "default Item send held Error\n");
    // The hero was never given this pile, so it still belongs to the test.
    delete gold;
}

}  // namespace
