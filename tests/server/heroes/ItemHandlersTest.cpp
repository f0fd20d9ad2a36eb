// The item, gold and spellbook messages of a player: what they change, and that cells, slots
// and numbers the client names are checked against the hero's own state first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/Treasure.h"
#include "server/heroes/items/UniqueItem.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/heroes/HeroFixture.h"
#include "tests/support/ScriptedClient.h"
#include "tests/support/TableFolder.h"

namespace {

// Each test sends client messages and checks the hero, the region and the replies. received()
// hands over what was sent since its last call, so a bare call discards older messages before the
// step being measured.
class ItemHandlersTest : public HeroFixture {
protected:
    // The unique-item list outlives a test, so it is cleared on both sides; the debug test relies
    // on its first item getting number 1.
    ItemHandlersTest() : player(addPlayer(10, 10)), hero(player.play()) { resetUniqueItems(); }
    ~ItemHandlersTest() override { resetUniqueItems(); }

    void send(int type, std::initializer_list<int> ints) { player.send(clientMsg(type, ints)); }
    Treasure* onCell(int x, int y) const { return region->findTreasureAt(region->cellIndex(x, y)); }
    // What lies on the cell an item dropped at (x, y) goes to.
    Treasure* droppedAt(int cell) const { return region->findTreasureAt(cell); }
    // Null both for an empty slot and for one that holds something other than gold.
    Gold* pileIn(int slot) const {
        Treasure* t = hero.getInventoryItem(slot);
        return t ? t->asGold() : nullptr;
    }
    static int tileUpdates(const std::vector<HeroMsg>& msgs) {
        int n = 0;
        for (const HeroMsg& m : msgs)
            n += m.type == MsgType::MAP_TILE_UPDATE || m.type == MsgType::MAP_CELL_CHANGE;
        return n;
    }

    // Members are initialised in declaration order and hero is taken from player, so player has to
    // come first.
    HeroPlayer& player;
    Hero& hero;
};

TEST_F(ItemHandlersTest, DropGoldPutsWhatItTookOnTheGround) {
    const struct {
        int pile, drop, left, onGround;
    } cases[] = {
        {300, 500, 0, 300},
        {800, 500, 300, 500},
    };
    int x = 14;
    for (const auto& c : cases) {
        ASSERT_TRUE(hero.placeBackpackItem(Gold::pile(c.pile), 4));
        player.received();
        // The cell is asked for before the drop, because the pile then lies on it and the search
        // could answer differently.
        const int cell = hero.findDropCell(x, 10);
        send(ClientMsgType::DROP_GOLD, {c.drop, 4, x, 10});
        const auto msgs = player.received();
        ASSERT_FALSE(msgs.empty());
        EXPECT_EQ(msgs[0], (HeroMsg{MsgType::GOLD_PILE, {c.left, 4}, {}}));
        EXPECT_EQ(tileUpdates(msgs), 1);
        Treasure* dropped = droppedAt(cell);
        ASSERT_NE(dropped, nullptr);
        ASSERT_NE(dropped->asGold(), nullptr);
        EXPECT_EQ(dropped->getAmount(), c.onGround);
        EXPECT_EQ(pileIn(4) ? pileIn(4)->getAmount() : 0, c.left);
        // The second case leaves 300 behind, which is taken out so that slot 4 ends up free.
        if (Gold* rest = pileIn(4)) hero.takeGold(rest->getAmount(), 4);
        x += 2;
    }
    // Nothing from a slot without gold, a slot outside the backpack or a cell off the map.
    ASSERT_TRUE(hero.placeBackpackItem(new Ring(1, nullptr, 0), 5));
    ASSERT_TRUE(hero.placeBackpackItem(Gold::pile(100), 6));
    const int treasures = region->treasureCount();
    player.received();
    send(ClientMsgType::DROP_GOLD, {50, 5, 20, 10});
    send(ClientMsgType::DROP_GOLD, {50, 36, 20, 10});
    send(ClientMsgType::DROP_GOLD, {50, 6, -1, 10});
    send(ClientMsgType::DROP_GOLD, {50, 6, 20, HEIGHT});
    // An amount of 0 is refused as well, so no empty pile appears on the map.
    send(ClientMsgType::DROP_GOLD, {0, 6, 20, 10});
    EXPECT_TRUE(player.received().empty());
    EXPECT_EQ(region->treasureCount(), treasures);
    EXPECT_EQ(pileIn(6)->getAmount(), 100);
}

TEST_F(ItemHandlersTest, ItemsArePickedUpWithinReachAndDroppedOnTheMap) {
    // Two cells away, then beside the hero.
    auto* far = new Ring(1, region.get(), region->cellIndex(12, 10));
    auto* near = new Necklace(1, region.get(), region->cellIndex(11, 10));
    // The hero stands at (10, 10), so the ring at x = 12 is out of reach and keeps its region. The
    // necklace at x = 11 is taken and goes straight into its equipment slot, not the backpack.
    send(ClientMsgType::PICK_UP_ITEM, {12, 10, 0, 0});
    EXPECT_EQ(far->getRegion(), region.get());
    send(ClientMsgType::PICK_UP_ITEM, {11, 10, 0, 0});
    EXPECT_EQ(near->getHolder(), &hero);
    EXPECT_EQ(hero.getEquipment(EQUIP_NECKLACE), near);

    // Hovering shows the tile to this client only, highlighted while the pointer is on it.
    player.received();
    send(ClientMsgType::TREASURE_HOVER_ON, {12, 10});
    send(ClientMsgType::TREASURE_HOVER_OFF, {12, 10});
    send(ClientMsgType::TREASURE_HOVER_ON, {12, -10});
    send(ClientMsgType::TREASURE_HOVER_ON, {13, 10});
    const int cell = region->cellIndex(12, 10);
    // Four messages give two replies: shape table 281 while the pointer is on the ring and 192
    // once it leaves. The cell at y = -10 is off the map and (13, 10) holds no item, so both stay
    // unanswered.
    EXPECT_EQ(player.received(),
              (std::vector<HeroMsg>{{MsgType::MAP_TILE_UPDATE, {cell, 1, 281, far->getGraphic(), 1}, {}},
                                    {MsgType::MAP_TILE_UPDATE, {cell, 1, 192, far->getGraphic(), 1}, {}}}));

    // Drops: equipment (where 0) and backpack (where 1) slots, nothing off the map or from an
    // empty or unknown slot.
    auto* sword = new EdgedWeapon(1, nullptr, 0, 0);
    ASSERT_TRUE(hero.placeBackpackItem(sword, 2));
    // Refused in turn are an x left of the map, an empty ring slot, equipment slot 99, backpack
    // slot 36, a place that is neither 0 nor 1, and an x just past the right edge. The necklace
    // and sword must not move.
    for (auto fields : {std::initializer_list<int>{-1, 10, 0, EQUIP_NECKLACE},
                        {5, 10, 0, EQUIP_RING},
                        {5, 10, 0, 99},
                        {5, 10, 1, 36},
                        {5, 10, 2, 2},
                        {5, WIDTH, 1, 2}})
        send(ClientMsgType::DROP_ITEM, fields);
    EXPECT_EQ(hero.getEquipment(EQUIP_NECKLACE), near);
    EXPECT_EQ(hero.getInventoryItem(2), sword);
    const int necklaceCell = hero.findDropCell(5, 10);
    send(ClientMsgType::DROP_ITEM, {5, 10, 0, EQUIP_NECKLACE});
    const int swordCell = hero.findDropCell(5, 16);
    send(ClientMsgType::DROP_ITEM, {5, 16, 1, 2});
    EXPECT_EQ(droppedAt(necklaceCell), near);
    EXPECT_EQ(droppedAt(swordCell), sword);
    EXPECT_EQ(hero.getEquipment(EQUIP_NECKLACE), nullptr);
    EXPECT_EQ(hero.getInventoryItem(2), nullptr);
}

TEST_F(ItemHandlersTest, BackpackSlotsAndHandsAreChecked) {
    auto* sword = new EdgedWeapon(1, nullptr, 0, 0);
    ASSERT_TRUE(hero.placeBackpackItem(sword, 2));
    // Clearing a slot would lose the item: it stays.
    send(ClientMsgType::CLEAR_BACKPACK_SLOT, {1, 2, 0});
    EXPECT_EQ(hero.getInventoryItem(2), sword);
    // The last two fields are the source and target slots. Target 36 and source -1 are refused
    // with the sword left in place, and the move from 2 to 3 then goes through.
    send(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 2, 36});
    send(ClientMsgType::MOVE_BACKPACK_ITEM, {1, -1, 3});
    EXPECT_EQ(hero.getInventoryItem(2), sword);
    send(ClientMsgType::MOVE_BACKPACK_ITEM, {1, 2, 3});
    EXPECT_EQ(hero.getInventoryItem(3), sword);
    // A sword does not go in the helm slot and slot 40 is outside the backpack, so the weapon hand
    // stays empty after both.
    send(ClientMsgType::EQUIP_ITEM, {1, 3, 0, 0, EQUIP_HELM});
    send(ClientMsgType::EQUIP_ITEM, {1, 40, 0, 0, EQUIP_WEAPON});
    EXPECT_EQ(hero.getEquipment(EQUIP_WEAPON), nullptr);
    send(ClientMsgType::EQUIP_ITEM, {1, 3, 7, 8, EQUIP_WEAPON});
    EXPECT_EQ(hero.getEquipment(EQUIP_WEAPON), sword);
    // Taking the sword off into slot 99 must not lose it: it stays in the hand until a slot of the
    // backpack is named.
    send(ClientMsgType::EQUIP_FROM_SLOT, {EQUIP_WEAPON, 99});
    EXPECT_EQ(hero.getEquipment(EQUIP_WEAPON), sword);
    send(ClientMsgType::EQUIP_FROM_SLOT, {EQUIP_WEAPON, 0});
    EXPECT_EQ(hero.getInventoryItem(0), sword);

    for (int hand : {2, -1, 3}) send(ClientMsgType::SELECT_HAND, {0, hand});
    EXPECT_EQ(hero.getActiveHand(), HAND_WEAPON);
    send(ClientMsgType::SELECT_HAND, {0, HAND_MISSILE});
    EXPECT_EQ(hero.getActiveHand(), HAND_MISSILE);
}

TEST_F(ItemHandlersTest, SpellbookTakesGemsFromTheBackpackAndDropsThemOnTheMap) {
    auto* gem = new Gem(1, nullptr, 0, T_GEM, 7);
    auto* ring = new Ring(1, nullptr, 0);
    ASSERT_TRUE(hero.placeBackpackItem(gem, 2));
    ASSERT_TRUE(hero.placeBackpackItem(ring, 4));
    const int spellsBefore = hero.countSpells();

    player.received();
    send(ClientMsgType::SPELLBOOK_SPACE_QUERY, {7, -8, 9});
    // The free count is worked out from the hero's own limit less the spells already in the book.
    // The three numbers of the query come back unchanged behind it, the negative one included.
    const int free = hero.getMaxSpells(hero.getBaseNumSpells(), hero.getBaseMagicSkill()) - spellsBefore;
    EXPECT_EQ(player.received(), (std::vector<HeroMsg>{{MsgType::SPELLBOOK_SPACE, {free, 7, -8, 9}, {}}}));

    // Slot 36 is outside the backpack and slot 4 holds a ring, so both are refused. Only the gem
    // in slot 2 moves, which empties its slot and adds one entry to the book.
    send(ClientMsgType::ADD_GEM_TO_SPELLBOOK, {36});
    send(ClientMsgType::ADD_GEM_TO_SPELLBOOK, {4});
    EXPECT_EQ(hero.getInventoryItem(4), ring);
    send(ClientMsgType::ADD_GEM_TO_SPELLBOOK, {2});
    EXPECT_EQ(hero.getInventoryItem(2), nullptr);
    EXPECT_EQ(hero.countSpells(), spellsBefore + 1);
    ASSERT_EQ(hero.findSpell(gem->getSpellSchool(), 7, T_GEM), gem);

    // Dropping: only with flag 1, on a cell of the map, for an entry the book has.
    const int school = gem->getSpellSchool();
    send(ClientMsgType::DROP_SPELL, {15, 15, 0, school, 7, T_GEM});
    send(ClientMsgType::DROP_SPELL, {-15, 15, 1, school, 7, T_GEM});
    send(ClientMsgType::DROP_SPELL, {15, 15, 1, school, 8, T_GEM});
    EXPECT_EQ(hero.findSpell(school, 7, T_GEM), gem);
    const int cell = hero.findDropCell(15, 15);
    send(ClientMsgType::DROP_SPELL, {15, 15, 1, school, 7, T_GEM});
    EXPECT_EQ(hero.findSpell(school, 7, T_GEM), nullptr);
    EXPECT_EQ(droppedAt(cell), gem);
}

TEST_F(ItemHandlersTest, DeletingTheSelectedSpellLeavesNoSelection) {
    auto* gem = new Gem(1, nullptr, 0, T_GEM, 9);
    ASSERT_TRUE(hero.addSpellGem(gem));
    send(ClientMsgType::SELECT_SPELL, {9});
    EXPECT_EQ(hero.getSelectedSpell(), gem);
    send(ClientMsgType::DESELECT_SPELL, {});
    EXPECT_EQ(hero.getSelectedSpell(), nullptr);
    send(ClientMsgType::SELECT_SPELL, {9});
    send(ClientMsgType::DELETE_SPELL, {9});
    // The selection is a pointer to the gem itself, so deleting the spell has to clear it, or it
    // would go on naming an entry the book no longer has.
    EXPECT_EQ(hero.getSelectedSpell(), nullptr);
    EXPECT_EQ(hero.findSpell(0, 9, T_GEM), nullptr);
}

TEST_F(ItemHandlersTest, SpellPicturesAndDescriptionsNeedNoHero) {
    setSpell(3, 8, 12);
    // This player's hero is removed below, so both requests must be answered from the server's
    // tables alone.
    HeroPlayer& nobody = *players.emplace_back(std::make_unique<HeroPlayer>(nullptr, 300, 0, 0));
    nobody.hero.reset();
    nobody.send(clientMsg(ClientMsgType::REQUEST_SPELL_PICTURES, {}));
    // One byte and then 111 numbers of four bytes each, 445 bytes in all.
    ASSERT_EQ(nobody.sent.allPayloads().size(), 1u + 111 * 4);
    const auto pictures = nobody.received();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].ints[0], 208);
    EXPECT_EQ(pictures[0].ints[3], 220);

    ASSERT_TRUE(world.writeFile("table/SpellDsc.txt", TableFolder::readSample("SpellDsc.txt")));
    // The file was written with a forward slash and is loaded with a backslash, so the loader has
    // to accept that separator.
    ASSERT_TRUE(server().spellDescriptions.load("table\\SpellDsc.txt"));
    nobody.send(clientMsg(ClientMsgType::REQUEST_SPELL_DESCRIPTION, {2}));
    const auto description = nobody.received();
    ASSERT_EQ(description.size(), 1u);
    EXPECT_EQ(description[0].type, MsgType::SPELL_DESCRIPTION);
    EXPECT_EQ(description[0].texts, (std::vector<std::string>{"A gust of wind. "}));
}

TEST_F(ItemHandlersTest, ItemUsableAnswersByClassAndRequirements) {
    // Neighbouring cases change one number to find a limit: axe 0 needs dexterity 10, so 9 fails,
    // and armour 1 needs strength 10. Where both are 99 the requirements are met, and a 0 comes
    // from the class or the subtype.
    const struct {
        int kind, subtype, characterClass, strength, dexterity, usable;
    } cases[] = {
        {T_AXE, 0, CLASS_MREM, 10, 10, 1},
        {T_AXE, 0, CLASS_MREM, 10, 9, 0},
        {T_EDGED, 0, CLASS_MREM, 99, 99, 0},
        // Class 8 and armour: the requirement table alone.
        {T_ARMOR, 1, CLASS_MENTOR, 10, 0, 1},
        {T_ARMOR, 1, CLASS_MENTOR, 9, 0, 0},
        {T_EDGED, 3, CLASS_MENTOR, 99, 99, 1},
        {T_SPEAR, 0, CLASS_MENTOR, 99, 99, 0},
        {T_BLUNT, 4, CLASS_FIRE_MAGE, 99, 99, 1},
        {T_EDGED, 10, CLASS_AIR_MAGE, 99, 99, 1},
        {T_EDGED, 0, CLASS_EARTH_MAGE, 99, 99, 0},
        {T_SPEAR, 0, CLASS_REAVER, 99, 99, 0},
        {T_BLUNT, 4, CLASS_KNIGHT, 99, 99, 0},
        {T_BLUNT, 0, CLASS_ELF, 99, 99, 1},
        // Outside the classes the class rules do not apply; outside its table a subtype names
        // no item.
        {T_BLUNT, 4, 12, 99, 99, 1},
        {T_EDGED, 11, CLASS_KNIGHT, 99, 99, 0},
        {T_SHIELD, -1, CLASS_KNIGHT, 99, 99, 0},
        {T_RING, 50, CLASS_MREM, 0, 0, 1},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The last field is returned beside the answer, so a different index per case shows that
        // each reply belongs to its own query.
        send(ClientMsgType::ITEM_USABLE_QUERY,
             {c.kind, c.subtype, c.characterClass, c.strength, c.dexterity, 0, index});
        EXPECT_EQ(player.received(), (std::vector<HeroMsg>{{MsgType::ITEM_USABLE, {c.usable, index}, {}}}))
            << "kind " << c.kind << " subtype " << c.subtype << " class " << c.characterClass;
        index++;
    }
}

// CREATE_ITEM: x, y, treasure class, graphic, name, nine modifiers.
std::vector<unsigned char> createItem(int x, int y, int graphic, const std::string& name) {
    std::vector<unsigned char> m = clientMsg(ClientMsgType::CREATE_ITEM, {x, y, 1, graphic});
    pushTestString(m, name);
    for (int v : {5, 0, 0, 0, 0, 0, 0, 0, 0}) pushTestInt(m, v);
    return m;
}

TEST_F(ItemHandlersTest, MakingGoldAndItemsNeedsTheDebugSetting) {
    // The same three requests run twice, first with the setting off, when nothing may change, and
    // then with it on.
    auto tryAll = [&] {
        send(ClientMsgType::GRANT_GOLD, {});
        player.send(createItem(20, 20, 80, "Blade"));
        send(ClientMsgType::CREATE_ITEM_BY_KIND, {22, 20, 1, 2, T_AXE, 1});
    };
    player.received();
    tryAll();
    EXPECT_TRUE(player.received().empty());
    EXPECT_EQ(hero.countGold(), 0);
    EXPECT_EQ(region->treasureCount(), 0);
    EXPECT_EQ(uniqueItemCount(), 0);

    server().debugCommands = 1;
    // Both cells are looked up before anything is made, while they are still free.
    const int uniqueCell = hero.findDropCell(20, 20);
    const int axeCell = hero.findDropCell(22, 20);
    tryAll();
    EXPECT_EQ(hero.countGold(), 5000);
    Treasure* unique = droppedAt(uniqueCell);
    ASSERT_NE(unique, nullptr);
    EXPECT_STREQ(unique->getName().getText(), "Blade");
    EXPECT_EQ(unique->getUniqueNumber(), 1);
    Treasure* axe = droppedAt(axeCell);
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(axe->getType(), T_AXE);
    EXPECT_EQ(axe->getSubtype(), 1);
    EXPECT_EQ(axe->getQuality(), 2);
    // One update for the blade and one for the axe; the gold goes to the hero and changes no tile.
    EXPECT_EQ(tileUpdates(player.received()), 2);

    // Items that no kind makes, and cells off the map, make nothing.
    const int treasures = region->treasureCount();
    // In turn: qualities 9 and -1, an axe subtype past its table, a negative subtype, the kind
    // without a class, the quest item kind, kind 21, and a y off the map. Each would otherwise be
    // a valid request, so each check is tried alone.
    for (auto fields : {std::initializer_list<int>{22, 22, 1, 9, T_AXE, 1},
                        {22, 22, 1, -1, T_AXE, 1},
                        {22, 22, 1, 0, T_AXE, 4},
                        {22, 22, 1, 0, T_EDGED, -1},
                        {22, 22, 1, 0, T_NO_CLASS, 0},
                        {22, 22, 1, 0, T_QUEST_ITEM, 0},
                        {22, 22, 1, 0, 21, 0},
                        {22, -2, 1, 0, T_RING, 0}})
        send(ClientMsgType::CREATE_ITEM_BY_KIND, fields);
    // A refused cell must not leave a unique definition behind either, so the count stays at 1.
    player.send(createItem(-1, 20, 80, "Off the map"));
    EXPECT_EQ(region->treasureCount(), treasures);
    EXPECT_EQ(uniqueItemCount(), 1);

    // Unique definitions made this way stop at a thousand.
    while (addedUniqueItemCount() < 1000) addUniqueItem(80, "Filler", 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The blade and the fillers make up the thousand, so this request must add neither a
    // definition nor an item on the map. Both counts agree here because the list began empty.
    player.send(createItem(24, 24, 80, "One too many"));
    EXPECT_EQ(uniqueItemCount(), 1000);
    EXPECT_EQ(region->treasureCount(), treasures);
}

}  // namespace
