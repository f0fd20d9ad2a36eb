// A player's figure in the world: an entity that a served client plays. The hero keeps its
// character (class, figure, statistics, level, gold, family), its items (equipment, backpack,
// spellbook) and its timed events (steps, missile and spell attacks, respawn), and it is the
// server's only way to talk to the client that plays it.
//
// Items. The hero owns every item in its equipment, backpack and spellbook; each item is in
// exactly one of those places. The selected spell is not a place of its own: it names an item
// that the spellbook (or, for a used potion, the backpack) holds, is checked against them on
// every use and is cleared when that item leaves.
//
// Slots and numbers that come from a client are checked against the hero's own state: a request
// that does not fit (a slot out of range, an occupied destination, a kind the slot does not take)
// changes nothing.
//
// The code lives in several files: Hero.cpp (lifecycle, events, walking, damage),
// HeroMessages.cpp (what the own client is sent about the world), HeroStats.cpp (statistics,
// levels, gold, spellbook, family), HeroItems.cpp (taking, equipping and releasing items,
// recalculation, figure, spell selection), HeroSelling.cpp (the sell list and sales) and
// HeroKit.cpp (figures and class kits).
//
// World thread only.
#pragma once

#include <string>
#include <vector>

#include "qel/foundation/List.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/QEL_String.h"
#include "server/heroes/HeroPoints.h"
#include "server/heroes/items/ItemTypes.h"
#include "server/net/ServedClient.h"
#include "server/world/Entity.h"

class Gem;
class Gold;
class MissileWeapon;
class Quest;
class ShapeMap;
class Weapon;

// Equipment slots 1..14; 6 and 13 are never filled.
enum EquipmentSlot {
    EQUIP_RING = 1,
    EQUIP_RING2 = 2,
    EQUIP_HELM = 3,
    EQUIP_WEAPON = 4,
    EQUIP_MISSILE = 5,
    EQUIP_UNUSED = 6,
    EQUIP_ARMOR = 7,
    EQUIP_SHIELD = 8,
    EQUIP_NECKLACE = 9,
    EQUIP_BOOTS = 10,
    EQUIP_BELT = 11,
    EQUIP_CLOAK = 12,
    EQUIP_NEVER = 13,
    EQUIP_EXTRA = 14,
};
constexpr int EQUIPMENT_SLOTS = 14;
constexpr int BACKPACK_SLOTS = 36;
constexpr int SPELLBOOK_LIMIT = 35;
constexpr int HERO_SKILL_SLOTS = 200;
constexpr int HERO_CLIENT_VALUES = 6;
constexpr int HERO_MARKS = 3;
constexpr int SELL_TABLE_SIZE = 56;

// Character classes; 3 is not used.
enum CharacterClass {
    CLASS_KNIGHT = 0,
    CLASS_PALADIN = 1,
    CLASS_REAVER = 2,
    CLASS_UNUSED = 3,
    CLASS_FIRE_MAGE = 4,
    CLASS_EARTH_MAGE = 5,
    CLASS_AIR_MAGE = 6,
    CLASS_ELF = 7,
    CLASS_MENTOR = 8,
    CLASS_MREM = 9,
};

// What the action request has pending.
enum HeroAction {
    ACTION_NONE = 0,
    ACTION_STEP = 1,
    ACTION_RESPAWN = 2,
    ACTION_MISSILE = 3,
    ACTION_PAID_SPELL = 4,
    ACTION_FREE_SPELL = 5,
    ACTION_SELF_CAST = 6,
};

// Active hand.
constexpr int HAND_WEAPON = 0;
constexpr int HAND_MISSILE = 1;
constexpr int HAND_UNARMED = 3;

// The eight values that base, effective and bonus figures share.
struct HeroValues {
    int body = 0;  // maximum body points for effective and bonus values
    int mana = 0;  // maximum mana points for effective and bonus values
    int strength = 0;
    int concentration = 0;
    int dexterity = 0;
    int accuracy = 0;
    int defense = 0;
    int willPower = 0;
    bool operator==(const HeroValues&) const = default;
};

// A place the hero marked for the recall spells.
struct HeroMark {
    QEL_String map;
    int x = -1;
    int y = -1;
};

class Hero : public Entity {
public:
    // The bare hero (listing and creating characters) when client is null; otherwise the
    // playing hero of that client.
    explicit Hero(ServedClient* client = nullptr, const Location& location = Location());
    Hero(const Location& location, ServedClient* client, int handedOver, Hero* controller);
    // Announces the removal to the region (unless offline), leaves the region's hero list and
    // destroys every item the hero holds, without messages.
    ~Hero() override;

    // ---- Entity operations.
    void callback(int code) override;
    int meleeToHit(Entity* target) override;
    int missileToHit(Entity* target) override;
    int spellToHit(Entity* target) override;
    int meleeDamage(Entity* target) override;
    int meleeDamageEstimate(Entity* target) override;
    int missileDamage(Entity* target) override;
    int spellDamage(Entity* target) override;
    int secondarySpellDamage(Entity* target) override;
    int missileDamageEstimate(Entity* target) override { return missileDamage(target); }
    int spellDamageEstimate(Entity* target) override { return spellDamage(target); }
    int takeDamage(int amount) override;
    Hero* asHero() override { return this; }
    void stopMoving() override;
    void stopAndClearPath() override;
    void continuePath() override;
    void startMoving() override;
    int takeTreasure(Treasure* item) override;
    int releaseTreasure(Treasure* item) override;
    int addGold(Treasure* item) override;
    int pickUpGold(Treasure* item) override;
    int addSpellGem(Treasure* item) override;
    int getAccuracy() override { return effective_.accuracy; }
    int getDefense() override { return effective_.defense; }
    int getStrength() override { return effective_.strength; }
    int getConcentration() override { return effective_.concentration; }
    int getDexterity() override { return effective_.dexterity; }
    int getWillPower() override { return effective_.willPower; }
    int getSpellNumber() override { return 0; }
    int getSpellGraphic() override { return 0; }
    int getBodyPoints() override { return bodyPoints_; }
    int getMaxBodyPoints() override { return effective_.body; }
    int outlastsWithMissiles(Entity* other) override;
    int meleeDefense(Entity* attacker) override;
    int missileDefense() override;
    int spellDefense() override { return effective_.concentration; }
    // Null while handed over.
    ServedClient* getClient() const override { return handedOver_ ? nullptr : client_; }
    // What getClient reads, fetched ahead by a walk over many heroes.
    void prefetchClient() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&client_);
        __builtin_prefetch(&handedOver_);
    }

    // ---- Identity and state.
    // The client the hero plays; the client lists the hero while it does (ServedClient::attachHero).
    void setClient(ServedClient* client);
    const QEL_String& getName() const { return name_; }
    void setName(const QEL_String& name) { name_ = name; }
    int getOffline() const { return offline_; }
    void setOffline(int offline) { offline_ = offline; }
    int getActionState() const { return actionState_; }
    int isHandedOver() const { return handedOver_; }
    // The hero this one handed its client to, while it is in a region; else null.
    Hero* getControllingHero() const;
    int getCharacterClass() const { return class_; }
    void setCharacterClass(int c) { class_ = c; }
    int getGender() const { return gender_; }
    void setGender(int g) { gender_ = g; }
    int getGraphic() const { return graphic_; }
    void setGraphic(int g) { graphic_ = g; }
    // A self-transformation: the flag while it lasts and the figure it takes back at its end.
    int getTransformed() const { return transformed_; }
    void setTransformed(int t) { transformed_ = t; }
    int getSavedFigure() const { return savedFigure_; }
    void setSavedFigure(int f) { savedFigure_ = f; }
    int getCreationChoice() const { return creationChoice_; }
    void setCreationChoice(int c) { creationChoice_ = c; }
    int getManaPoints() const { return manaPoints_; }
    void setManaPoints(int m) { manaPoints_ = m; }
    void setBodyPoints(int b) { bodyPoints_ = b; }
    int getWalkSpeedPercent() const { return walkSpeedPercent_; }
    void setWalkSpeedPercent(int p) { walkSpeedPercent_ = p; }
    int getNotifyCount() const { return notifyCount_; }
    uint32_t getLastMissileTime() const { return lastMissileTime_; }
    uint32_t getLastSpellTime() const { return lastSpellTime_; }
    int getArrivalX() const { return arrivalX_; }
    int getArrivalY() const { return arrivalY_; }
    void setArrival(int x, int y) {
        arrivalX_ = x;
        arrivalY_ = y;
    }
    int getMapChange() const { return mapChange_; }
    void setMapChange(int flag) { mapChange_ = flag; }
    int getFileVersion() const { return fileVersion_; }
    void setFileVersion(int v) { fileVersion_ = v; }
    int getCharacterSlot() const { return characterSlot_; }
    void setCharacterSlot(int s) { characterSlot_ = s; }
    Quest* getCurrentQuest() const { return currentQuest_; }
    void setCurrentQuest(Quest* q) { currentQuest_ = q; }
    int* clientValues() { return clientValues_; }
    HeroMark& mark(int i) { return marks_[i]; }
    // The monster figure and the spell element whose spells cannot touch the hero; -1: none.
    int getExemptGraphic() const { return -1; }
    int getExemptElement() const { return -1; }
    int getStoredSpell() const { return storedSpell_; }
    void setStoredSpell(int spell) { storedSpell_ = spell; }
    std::vector<QEL_String>& foundQuestItems() { return foundQuestItems_; }

    // ---- Statistics. Base values are what files store and the table gives; the effective
    // ones are derived by recalcStats.
    HeroValues& base() { return base_; }
    const HeroValues& effective() const { return effective_; }
    HeroValues& bonus() { return bonus_; }
    int getBaseNumSpells() const { return baseNumSpells_; }
    void setBaseNumSpells(int n) { baseNumSpells_ = n; }
    int getBaseMagicSkill() const { return baseMagicSkill_; }
    void setBaseMagicSkill(int m) { baseMagicSkill_ = m; }
    int getMaxSpellsValue() const { return maxSpells_; }
    void setMaxSpellsValue(int m) { maxSpells_ = m; }
    int getMagicPerSpell() const { return magicPerSpell_; }
    void setMagicPerSpell(int m) { magicPerSpell_ = m; }
    int getNumSpells() const { return numSpells_; }
    int getMagicSkill() const { return magicSkill_; }
    int getLevel() const { return level_; }
    void setLevel(int l) { level_ = l; }
    int getKills() const { return kills_; }
    void setKills(int k) { kills_ = k; }
    int getPlayerKills() const { return playerKills_; }
    void setPlayerKills(int k) { playerKills_ = k; }
    int getExperience() const { return experience_; }
    void setExperience(int e) { experience_ = e; }
    int getLevelsUp() const { return levelsUp_; }
    void setLevelsUp(int l) { levelsUp_ = l; }
    int getPendingPoints() const { return pendingPoints_; }
    void setPendingPoints(int p) { pendingPoints_ = p; }
    int getNextLevel() const { return nextLevel_; }
    void setNextLevel(int n) { nextLevel_ = n; }
    // The stat and skill points spent since the last APPLY_POINTS, and the pool they come from.
    PointSpending& pointSpending() { return pointSpending_; }
    int64_t pointPool() const { return static_cast<int64_t>(levelsUp_) * 3 + pendingPoints_; }
    // Levels Up and pending points as a character file keeps them: with the points spent and
    // not yet settled taken off, so that leaving before APPLY_POINTS gives nothing back.
    void settledPoints(int& levelsUp, int& pendingPoints) const;
    int getActiveHand() const { return activeHand_; }
    int* skillIds() { return skillIds_; }
    int* skillLevels() { return skillLevels_; }
    const QEL_String& getFamilyName() const { return familyName_; }
    int getFamilyFlag() const { return familyFlag_; }
    // Loading a character: the stored family, without the messages of joining or leaving.
    void setFamily(const QEL_String& name, int flag) {
        familyName_ = name;
        familyFlag_ = flag;
    }

    // ---- Timed events and walking.
    // The next missile event: at once, or 1500 ms after the last one.
    void scheduleMissileAttack(Entity* target);
    // value < 0 self-cast, 0 a spell without cost, > 0 a spell paid from mana now.
    void scheduleCast(Entity* target, int value);
    void addManaPoints(int amount);
    // The step list of WALK_PATH: occupied first points are dropped or cleared.
    void walkPath(QEL_Path& steps);
    // kind 0 appeared, 1 moved, 2 stopped: the region's monsters are told by distance.
    void notifyMonsters(int kind);
    // Gives the client to the hero of that sprite id in the region. Only a hero that plays its
    // client hands it on, and only to a hero that no other player has: none that plays another
    // client, none that another client owns.
    void handControlTo(int spriteId);
    void takeControl(ServedClient* client);

    // ---- Region changes and death (HeroTravel.cpp).
    // A change of region forgets the unlocked cells.
    void setLocation(const Location& location) override;
    void setLocationNoRefs(const Location& location) override;
    // Starts the journey to the named map: its download to the own client, or its loading for a
    // hero without one. The position on the new map is the arrival's business. Null when the
    // name is not a plain file name or the map has no file (nothing changes then) or when the
    // map could not be loaded.
    ShapeMap* moveToMap(const QEL_String& mapName, int x, int y);
    // As moveToMap after death or on the way back to the start; from the panic penalty level on
    // one equipped item, drawn at random, is left behind.
    ShapeMap* respawnOnMap(const QEL_String& mapName, int x, int y);
    // Death: the drops of the death rules, the announcement, the respawn 10 s later.
    void die();

    // ---- Selling to a merchant (HeroSelling.cpp).
    // SELL_LIST_BEGIN, an entry for each item the merchant of that role buys (equipment, then
    // backpack), SELL_LIST_END; each offered item gets a new sell percent, every other one none.
    void sendSellList(int role);
    // Sells the item of that position of the last list for gold; 1 when it was sold. Nothing
    // for a non-zero flag, a position outside the table or naming no item, or an item the last
    // list did not offer.
    int sellItem(int position, int flag);

    // ---- Players online and chat (HeroChat.cpp).
    // PLAYER_LIST_ENTRY about this hero to every other player; an entering hero (leaving 0)
    // also hears of each of them.
    void broadcastPlayerList(int leaving);
    // CHAT_MESSAGE to the player of that client id, or to every player for -1.
    void sendChat(int target, const QEL_String& text);

    // Cells of the current region the hero may pass: at most MAX_UNLOCKED_CELLS, and only cells
    // inside the region (any other is ignored).
    static constexpr size_t MAX_UNLOCKED_CELLS = 1000;
    void clearUnlockedCells() { unlockedCells_.clear(); }
    void unlockCell(int x, int y);
    void relockCell(int x, int y);
    bool isUnlockedCell(int x, int y) const;
    const std::vector<int>& unlockedCells() const { return unlockedCells_; }

    // ---- Messages to the own client (nothing without a client or while handed over).
    void sendLocation(int flag);
    void sendEntity(Entity* entity);
    // The SPRITE_APPEAR message of an entity, pushed without a send.
    static void pushEntity(MsgBuffer& out, Entity* entity);
    void sendRegionEntities();
    void sendMeleeAttack(Entity* attacker, Entity* target);
    void sendCombatRelease();
    void sendMissileAttack(Entity* attacker, Entity* target, int value);
    // MELEE_RESULT after a blow that missed, or hit a target that survived.
    void sendMeleeMiss(Entity* attacker, Entity* target) { sendMeleeResult(attacker, target, 1); }
    void sendMeleeHit(Entity* attacker, Entity* target) { sendMeleeResult(attacker, target, 0); }
    void sendEntityKilled(Entity* entity);
    void sendSpellAttack(Entity* caster, Entity* target, int value, int code);
    void sendSpellEffect(Entity* caster, Entity* target, int value, int code);
    void sendEquipmentItem(Treasure* item);
    // The first empty backpack slot takes the item (BACKPACK_ITEM). With none free the item goes
    // onto a free cell near the hero with its tile message and the player hears BACKPACK_FULL.
    // The slot, or -1 when the item went to the ground.
    int addToBackpack(Treasure* item);
    // While a character loads: an empty slot takes the item (BACKPACK_ITEM_LOADED). False when
    // the slot is out of range or taken; the caller keeps the item then.
    bool placeBackpackItem(Treasure* item, int slot);
    // While a character loads: a piece stored in an equipment slot is taken as takeTreasure
    // takes it, but never put on the ground. A piece the hero may no longer wear that finds no
    // free backpack slot stays in the slot it was stored in (the character wore it there), so
    // that the next save writes it back. False when neither is possible (a slot that cannot
    // hold the piece, or one taken already); the caller keeps the item then.
    bool takeStoredPiece(Treasure* item, int storedSlot);
    // The display code of an item's kind: the equipment slot it belongs in.
    int displayCode(Treasure* item, int otherCode) const;

    // ---- Statistics, levels, gold, spellbook, family.
    void sendStats();
    void sendHeroRecord();
    void sendSkills();
    void sendLevelInfo(int flag);
    int experienceForLevel(int level) const;
    void updateNextLevel();
    int countLevelsGained();
    void gainKillExperience(int monsterType);
    void gainKillExperienceFrom(int monsterType, Monster* monster);
    int getMaxSpells(int numberOfSpells, int magicSkill) const;
    int countGold() const;
    void takeGoldAmount(int amount);
    // Takes up to amount from the Gold pile in that backpack slot; the pieces it took.
    int takeGold(int amount, int slot);
    void mergeGold();
    int countSpells() const;
    void forgetSpell(int spell);
    int findSkillSlot(int skillId) const;
    void changeFamily(const QEL_String& name, int join);

    // ---- Items and equipment.
    // Slot 1..14 (none for 13 and outside); backpack 0..35.
    Treasure* getEquipment(int slot) const;
    Treasure* getInventoryItem(int slot) const;
    MissileWeapon* getMissileWeapon() const;
    Weapon* getWeapon() const;
    void setActiveHand(int slot, int hand);
    int canUseByClass(Treasure* item) const;
    void sendClassRestriction();
    int meetsStatRequirements(Treasure* item);
    int equipFromInventory(int flag, int backpackSlot, int value1, int value2, int equipmentSlot);
    int swapEquipment(int equipmentSlot, int backpackSlot);
    int moveInventoryItem(int flag, int from, int to);
    // The item leaves the backpack and is returned (the caller owns it), or null.
    Treasure* clearInventorySlot(int flag, int slot);
    void dropEquipment(int slot, int refresh);
    void dropEquipmentAndRefresh(int slot) { dropEquipment(slot, 1); }
    void recalcStats(int placed);
    void updateSprite();
    void changeSprite(int figure);
    void broadcastSpriteChange();
    void sendSpriteChange(Entity* entity);
    void broadcastBodyPoints();

    // ---- Spellbook.
    // The selected spell when the spellbook or the backpack still holds it, else null (and the
    // stale selection is dropped).
    Gem* getSelectedSpell();
    // Selects an item the hero holds in its spellbook or backpack; anything else clears it.
    void setSelectedSpell(Treasure* item);
    void selectSpell(int spell);
    void deselectSpell();
    Gem* findSpell(int school, int spell, int kind) const;
    // Takes the entry out of the spellbook (SPELL_REMOVED); the caller owns it then.
    void removeSpell(Gem* entry);
    // Destroys every spellbook entry (clearing a selection that named one).
    void clearSpellbook();
    const PtrList& spellbook() const { return spellbook_; }
    // Class kits: numbers end with -1. addKitSpells puts gems at the head directly,
    // addSpellGems offers them one by one (limit, duplicates, SPELL_ADDED).
    void addKitSpells(const int* spells);
    void addSpellGems(const int* spells);
    void resetSpellbook();
    // The weapon kind that picks the figure.
    int getWeaponKind() const;

private:
    // The buffer of the own client, or null when nothing is to be sent.
    MsgBuffer* out() const;
    void sendInt(int type, int value);
    void sendMeleeResult(Entity* attacker, Entity* target, int missed);
    void sendEmpty(int type);
    void sendMessageBox(const char* line1, const char* line2, const char* line3, const char* title);
    void schedule(int code, int delayMs, int state);
    void cancelAction(int state);
    // Puts an item the hero holds into the slot and takes ownership.
    void hold(Treasure*& slot, Treasure* item);
    // Forgets the item wherever the hero holds it; where 0 equipment, 1 backpack, -1 not held.
    int forget(Treasure* item, int& slot);
    // Onto a cell of the hero's region with the tile message; false without a region.
    bool dropOnGround(Treasure* item, int cell);
    // No entry of the gem's spell and room left.
    bool spellbookTakes(const Gem* gem) const;
    // The spellbook entry that is this item, or null.
    Gem* spellbookEntry(const Treasure* item) const;
    // At the head of the spellbook, owned from now on.
    void insertSpell(Gem* gem, int key);
    void equip(int slot, Treasure* item);
    int levelIncrement(int bracket) const;
    int mergeGoldPile(Gold* pile, bool destroyUsedUp);
    void destroyItems();

    ServedClient* client_ = nullptr;
    int offline_ = 0;
    int actionState_ = ACTION_NONE;
    int handedOver_ = 0;
    int controllerId_ = 0;        // sprite id of the controlling hero, 0 for none
    bool keepOffGround_ = false;  // a full backpack refuses instead of dropping (loading)
    int notifyCount_ = 0;
    int missileTarget_ = 0;
    int spellTarget_ = 0;
    uint32_t lastMissileTime_ = 0;
    uint32_t lastSpellTime_ = 0;
    std::vector<int> unlockedCells_;
    PointSpending pointSpending_;
    std::vector<QEL_String> foundQuestItems_;
    int mapChange_ = 0;
    int arrivalX_ = 0;
    int arrivalY_ = 0;
    int class_ = 0;
    int graphic_ = 100;
    int transformed_ = 0;
    int savedFigure_ = 0;
    QEL_String name_ = "Default";
    int gender_ = 0;
    int creationChoice_ = 0;
    HeroValues base_{900, 75, 50, 100, 80, 90, 10, 100};
    int baseNumSpells_ = 3;
    int baseMagicSkill_ = 0;
    int maxSpells_ = 0;
    int magicPerSpell_ = 0;
    HeroValues effective_;
    int numSpells_ = 0;
    int magicSkill_ = 0;
    HeroValues bonus_;
    int skillIds_[HERO_SKILL_SLOTS] = {};
    int skillLevels_[HERO_SKILL_SLOTS] = {};
    Quest* currentQuest_ = nullptr;
    int clientValues_[HERO_CLIENT_VALUES] = {};
    int fileVersion_ = 0;
    int walkSpeedPercent_ = 100;
    int statsConstant_ = 2000;
    int level_ = 1;
    int kills_ = 0;
    int playerKills_ = 0;
    int experience_ = 0;
    int levelsUp_ = 0;
    int pendingPoints_ = 0;
    int nextLevel_ = 0;
    int activeHand_ = HAND_WEAPON;
    QEL_String familyName_;
    int familyFlag_ = 0;
    int characterSlot_ = 0;
    HeroMark marks_[HERO_MARKS];
    Treasure* equipment_[EQUIPMENT_SLOTS + 1] = {};  // index 0 unused
    Gem* selectedSpell_ = nullptr;                   // not owned
    int storedSpell_ = 0;
    Treasure* backpack_[BACKPACK_SLOTS] = {};
    PtrList spellbook_;  // of Gem, owned
    int sellTable_[SELL_TABLE_SIZE] = {};
};

// The equipment slot that takes items of a kind; 0 for kinds only the extra slot takes. Rings
// give slot 1.
int equipmentSlotOfKind(int kind);
// The figure for gender, class and weapon kind; 0 outside the table.
int heroSpriteGraphic(int gender, int characterClass, int weaponKind);
// The class kit before the six recall spells, ending with -1 (an empty kit for classes without
// one); withCreationKit gives class 9 its creation kit.
const int* classKitSpells(int characterClass, bool withCreationKit);
// The six recall spells, ending with -1.
extern const int RECALL_SPELLS[7];
