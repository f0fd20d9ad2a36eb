// The numbers a player watches: statistics, experience and levels, gold, the spellbook, skills
// and the family, with the messages that report them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qel/foundation/Quest.h"
#include "qel/foundation/Random.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"

namespace {

constexpr int LEVEL_BRACKETS = 10;
// The last level of brackets 0..8; above the last, bracket 9.
constexpr int BRACKET_LAST_LEVEL[LEVEL_BRACKETS - 1] = {5, 10, 15, 20, 30, 40, 60, 80, 100};

// The limits are inclusive: level 5 is in bracket 0, level 6 in bracket 1, level 100 in bracket 8
// and level 101 in bracket 9.
int bracketOfLevel(int level) {
    for (int k = 0; k < LEVEL_BRACKETS - 1; k++)
        if (level <= BRACKET_LAST_LEVEL[k]) return k;
    return LEVEL_BRACKETS - 1;
}

// Sums are built in 64 bits and pass through here, so a huge total stops at the int limits instead
// of wrapping.
int clampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

int characterValue(int characterClass, int column) {
    return DataTableVal(CHARACTER_TABLE, characterClass, column);
}

}  // namespace

// ---- Statistics messages.

void Hero::sendStats() {
    MsgBuffer* b = out();
    if (!b) return;
    const HeroValues& e = effective_;
    b->putByte(MsgType::HERO_STATS);
    // The values go out without labels, so their order is the message format: eight effective
    // statistics, the level and spell figures, then the base values. A change here needs the same
    // change in the reader.
    for (int v : {e.strength,
                  e.dexterity,
                  e.defense,
                  e.concentration,
                  e.willPower,
                  e.body,
                  e.mana,
                  e.accuracy,
                  level_,
                  nextLevel_,
                  numSpells_,
                  magicSkill_,
                  maxSpells_,
                  magicPerSpell_,
                  statsConstant_,
                  base_.strength,
                  base_.dexterity,
                  base_.defense,
                  base_.concentration,
                  base_.willPower,
                  base_.body,
                  base_.mana,
                  base_.accuracy,
                  baseNumSpells_,
                  class_})
        b->pushInt(v);
    b->send();
}

// Sends the whole record in one message and then the skills as messages of their own. A hero
// without a quest reports quest number -1.
void Hero::sendHeroRecord() {
    MsgBuffer* b = out();
    if (!b) return;
    b->putByte(MsgType::HERO_RECORD);
    b->pushString(name_);
    b->pushString(familyName_);
    for (int v : {class_,          bodyPoints_,    manaPoints_,
                  base_.body,      base_.strength, base_.dexterity,
                  base_.accuracy,  base_.defense,  base_.concentration,
                  base_.willPower, base_.mana,     level_,
                  baseNumSpells_,  experience_,    kills_,
                  levelsUp_,       pendingPoints_, nextLevel_,
                  activeHand_,     familyFlag_,    baseMagicSkill_,
                  maxSpells_,      magicPerSpell_, currentQuest_ ? currentQuest_->questNumber : -1,
                  gender_,         creationChoice_})
        b->pushInt(v);
    for (int v : clientValues_) b->pushInt(v);
    b->send();
    sendSkills();
}

void Hero::sendSkills() {
    MsgBuffer* b = out();
    if (!b) return;
    // Every slot is reported, whatever it holds, and one send after the loop follows them all.
    for (int i = 0; i < HERO_SKILL_SLOTS; i++) {
        b->hold();
        b->putByte(MsgType::SKILL_VALUES);
        b->pushInt(i);
        b->pushInt(skillIds_[i]);
        b->pushInt(skillLevels_[i]);
        b->release();
    }
    b->send();
}

// The flag is passed on to the client as it is; gainKillExperience sets it to 1 when the kill
// brought a level and to 0 otherwise.
void Hero::sendLevelInfo(int flag) {
    MsgBuffer* b = out();
    if (!b) return;
    b->putByte(MsgType::EXPERIENCE);
    for (int v : {experience_, kills_, level_, levelsUp_, pendingPoints_, nextLevel_, flag}) b->pushInt(v);
    b->send();
}

// ---- Experience and levels.

int Hero::levelIncrement(int bracket) const {
    // Brackets 0..9 are columns 9..18 of the class's row.
    return characterValue(class_, 9 + bracket);
}

// Adds up the increments of the levels below the given one, so level 1 needs 0. Level 7 needs five
// increments of bracket 0 (levels 1 to 5) and one of bracket 1 (level 6).
int Hero::experienceForLevel(int level) const {
    int64_t need = 0;
    int increments[LEVEL_BRACKETS];
    for (int k = 0; k < LEVEL_BRACKETS; k++) increments[k] = levelIncrement(k);
    // The increments were read once above, so this loop does no table lookup for each level.
    for (int l = 1; l < level; l++) need += increments[bracketOfLevel(l)];
    return clampToInt(need);
}

void Hero::updateNextLevel() {
    const int need = experienceForLevel(level_);
    // Experience below the floor of the current level is lifted to one above it, so the total and
    // the level agree before levels are counted.
    if (experience_ < need) experience_ = need + 1;
    nextLevel_ = experienceForLevel(level_ + 1);
}

// Counts the levels the present experience pays for, without changing level_ or experience_; the
// caller adds the result. With every increment at 100, a hero of level 1 with 250 experience needs
// 100: 250 falls to 150 and then to 50, which makes two levels.
int Hero::countLevelsGained() {
    int inc[LEVEL_BRACKETS];
    for (int k = 0; k < LEVEL_BRACKETS; k++) inc[k] = levelIncrement(k);
    // Experience totals at the ends of brackets 0..8.
    static constexpr int BRACKET_LEVELS[LEVEL_BRACKETS - 1] = {5, 5, 5, 5, 10, 10, 20, 20, 20};
    int64_t totals[LEVEL_BRACKETS - 1];
    int64_t sum = 0;
    // A running sum: with increments of 100 and 200 in the first two brackets, the totals begin
    // 500 and 1500.
    for (int k = 0; k < LEVEL_BRACKETS - 1; k++) totals[k] = sum += int64_t{BRACKET_LEVELS[k]} * inc[k];

    const int need = experienceForLevel(level_ + 1);
    int64_t e = experience_;
    int n = 0;
    while (e >= need) {
        int k = 0;
        while (k < LEVEL_BRACKETS - 1 && e >= totals[k]) k++;
        // An increment that is not positive would never bring e below need.
        if (inc[k] <= 0) break;
        // Only the local copy shrinks; the hero's experience stays a lifetime total.
        e -= inc[k];
        n++;
    }
    // level_ has not been raised yet, so n is added here. In the example above the next goal is
    // experienceForLevel(4), which is 300.
    if (n >= 1) nextLevel_ = experienceForLevel(level_ + n + 1);
    return n;
}

// The reward depends on table column 4: 80 gives 160, 90 gives 180 + 45 = 225, 101 gives 101 and
// 102 gives 408. A positive column 11 doubles it.
void Hero::gainKillExperience(int monsterType) {
    const int b = DataTableVal(MONSTER_TABLE, monsterType, 4);
    const int s = DataTableVal(MONSTER_TABLE, monsterType, 11);
    int64_t xp;
    if (b <= 80) {
        xp = 2 * int64_t{b};
    } else if (b <= 100) {
        xp = 2 * int64_t{b} + b / 2;
    } else if (b == 101) {
        xp = b;
    } else {
        xp = 4 * int64_t{b};
    }
    if (s > 0) xp *= 2;
    experience_ = clampToInt(experience_ + xp);
    kills_++;
    // Must run before the count, which works on the corrected experience. It also sets nextLevel_,
    // which countLevelsGained replaces if a level was gained.
    updateNextLevel();
    const int n = countLevelsGained();
    if (n > 0) {
        levelsUp_ += n;
        level_ += n;
    }
    // Sent after the level has been raised, so that the client gets the new figures.
    sendLevelInfo(n > 0 ? 1 : 0);
}

void Hero::gainKillExperienceFrom(int monsterType, Monster* monster) {
    // The monster may be null; the experience depends on its type alone.
    if (monster) monster->clearAttackList();
    gainKillExperience(monsterType);
}

// The table caps the result. With a cap of 10, a divisor of 20, 6 spells and a magic skill of 50,
// the skill adds 2 and the result is 8. A divisor of 0 adds nothing.
int Hero::getMaxSpells(int numberOfSpells, int magicSkill) const {
    const int divisor = characterValue(class_, 21);
    const int fromSkill = divisor != 0 ? magicSkill / divisor : 0;
    return std::min(characterValue(class_, 20), numberOfSpells + fromSkill);
}

// ---- Gold.

int Hero::countGold() const {
    int64_t total = 0;
    for (Treasure* t : backpack_)
        if (Gold* g = t ? t->asGold() : nullptr) total += g->getAmount();
    return clampToInt(total);
}

// Pours the pile into the backpack's gold piles that are below the limit, in slot order. Returns 1
// when it is used up, and 0 when a rest was handed to takeTreasure.
int Hero::mergeGoldPile(Gold* pile, bool destroyUsedUp) {
    int a = pile->getAmount();
    for (int slot = 0; slot < BACKPACK_SLOTS && a > 0; slot++) {
        Gold* g = backpack_[slot] ? backpack_[slot]->asGold() : nullptr;
        // The pile itself may already lie in the backpack and must not be merged with itself.
        if (!g || g == pile || g->getAmount() >= GOLD_PILE_LIMIT) continue;
        int64_t b = int64_t{g->getAmount()} + a;
        a = 0;
        if (b > GOLD_PILE_LIMIT) {
            // What does not fit goes on to the next slot: 30 gold meeting a pile 10 short of the
            // limit fills it and carries on with 20.
            a = clampToInt(b - GOLD_PILE_LIMIT);
            b = GOLD_PILE_LIMIT;
        }
        g->setAmount(static_cast<int>(b));
        if (MsgBuffer* m = out()) {
            m->putByte(MsgType::GOLD_PILE);
            m->pushInt(static_cast<int>(b));
            m->pushInt(slot);
            m->send();
        }
    }
    if (a == 0) {
        if (destroyUsedUp) delete pile;
        return 1;
    }
    pile->setAmount(a);
    takeTreasure(pile);
    return 0;
}

// A used-up pile is deleted, so the caller gives up its pointer to any gold it passes. An item
// that is not gold, or null, returns 0 and is left alone.
int Hero::addGold(Treasure* item) {
    Gold* pile = item ? item->asGold() : nullptr;
    return pile ? mergeGoldPile(pile, true) : 0;
}

// Unlike addGold, this does not delete a used-up pile: on a result of 1 the object still exists
// and is the caller's to deal with.
int Hero::pickUpGold(Treasure* item) {
    Gold* pile = item ? item->asGold() : nullptr;
    return pile ? mergeGoldPile(pile, false) : 0;
}

namespace {
void sendGoldPile(MsgBuffer* b, int amount, int slot) {
    if (!b) return;
    b->putByte(MsgType::GOLD_PILE);
    b->pushInt(amount);
    b->pushInt(slot);
    b->send();
}
}  // namespace

// Takes from the piles in slot order: 60 out of piles of 30 and 50 removes the first and leaves 20
// in the second. A shortfall is not reported, so a caller that needs the full sum checks countGold
// first, as changeFamily does.
void Hero::takeGoldAmount(int amount) {
    if (amount < 1) return;
    for (int slot = 0; slot < BACKPACK_SLOTS && amount > 0; slot++) {
        Gold* g = backpack_[slot] ? backpack_[slot]->asGold() : nullptr;
        if (!g) continue;
        if (amount < g->getAmount()) {
            g->setAmount(g->getAmount() - amount);
            sendGoldPile(out(), g->getAmount(), slot);
            amount = 0;
        } else {
            // An amount of 0 tells the client that this slot's pile is gone.
            sendGoldPile(out(), 0, slot);
            amount -= g->getAmount();
            backpack_[slot] = nullptr;
            g->setHolder(nullptr);
            delete g;
        }
    }
}

// Takes from one slot only and returns what was really taken, which is less than asked when the
// pile is smaller.
int Hero::takeGold(int amount, int slot) {
    if (amount < 1 || slot < 0 || slot >= BACKPACK_SLOTS) return 0;
    Gold* g = backpack_[slot] ? backpack_[slot]->asGold() : nullptr;
    if (!g) return 0;
    if (g->getAmount() > amount) {
        g->setAmount(g->getAmount() - amount);
        sendGoldPile(out(), g->getAmount(), slot);
        return amount;
    }
    // Read before the pile is deleted.
    const int taken = g->getAmount();
    sendGoldPile(out(), 0, slot);
    backpack_[slot] = nullptr;
    g->setHolder(nullptr);
    delete g;
    return taken;
}

void Hero::mergeGold() {
    // The total must be taken before the loop destroys the piles it counts.
    const int total = countGold();
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++) {
        Gold* g = backpack_[slot] ? backpack_[slot]->asGold() : nullptr;
        if (!g) continue;
        releaseTreasure(g);
        delete g;
    }
    Gold* pile = new Gold(0, nullptr, 0);
    pile->setAmount(total);
    // No old pile is left to merge with, so the new one goes to takeTreasure as a whole; with a
    // total of 0 it is deleted instead.
    addGold(pile);
    recalcStats(0);
}

// ---- Spellbook and skills.

int Hero::countSpells() const {
    int n = 0;
    for (PtrListItem* c = spellbook_.first(); c; c = c->next())
        if (static_cast<Gem*>(c->getPointer())->getType() == T_GEM) n++;
    return n;
}

// Refuses a spell the book already has and any gem once the book is full.
bool Hero::spellbookTakes(const Gem* gem) const {
    for (PtrListItem* c = spellbook_.first(); c; c = c->next())
        if (static_cast<Gem*>(c->getPointer())->getSpell() == gem->getSpell()) return false;
    return spellbook_.getCount() < SPELLBOOK_LIMIT;
}

void Hero::insertSpell(Gem* gem, int key) {
    int slot;
    // The gem is detached from its old place first, so that it is not held in two places. The slot
    // that comes back is not needed.
    forget(gem, slot);
    if (TreasureRegion* region = gem->getRegion()) region->removeTreasure(gem);
    gem->setGround(nullptr, 0);
    gem->setHolder(this);
    gem->setSpellbookKey(key);
    spellbook_.addHead(gem);
}

// Returns 0 without touching the gem when the book refuses it; the caller then still has to deal
// with it. On 1 the spellbook holds it.
int Hero::addSpellGem(Treasure* item) {
    Gem* gem = item ? item->asGem() : nullptr;
    if (!gem || !spellbookTakes(gem)) return 0;
    const int countBefore = spellbook_.getCount();
    // With 3 spells in the book and a roll of 2 the key is 3 + 72 - 1 = 74. The smallest possible
    // key is 35.
    const int key = countBefore + QEL_Random::range(1, 1000) * 36 - 1;
    gem->setKindCopy(gem->getType());
    insertSpell(gem, key);
    if (MsgBuffer* b = out()) {
        const int spell = gem->getSpell();
        // Both columns count by their size without sign, and the product is formed before the
        // division: -10 and 5 give 15 * 2 / 3 = 10.
        const int c10 = DataTableVal(SPELL_TABLE, spell, 10);
        const int c11 = DataTableVal(SPELL_TABLE, spell, 11);
        b->putByte(MsgType::SPELL_ADDED);
        for (int v : {gem->getGraphic(), spell, DataTableVal(SPELL_TABLE, spell, 0),
                      DataTableVal(SPELL_TABLE, spell, 2), gem->kindCopy, DataTableVal(SPELL_TABLE, spell, 3),
                      (std::abs(c11) + std::abs(c10)) * 2 / 3, key, countBefore})
            b->pushInt(v);
        b->send();
    }
    return 1;
}

void Hero::forgetSpell(int spell) {
    // The entries that stay keep their own kind and charges: they are taken out and offered
    // again after the recall spells.
    std::vector<Gem*> kept;
    // Remembered here because adding the gem again clears selectedSpell_.
    Gem* selected = selectedSpell_;
    while (!spellbook_.isEmpty()) {
        Gem* gem = static_cast<Gem*>(spellbook_.removeHead());
        // Entries whose kindCopy is 4 go as well, whatever their spell.
        if (gem->getSpell() != spell && gem->kindCopy != 4 &&
            static_cast<int>(kept.size()) < SPELLBOOK_LIMIT) {
            kept.push_back(gem);
            continue;
        }
        if (selected == gem) selected = nullptr;
        if (selectedSpell_ == gem) selectedSpell_ = nullptr;
        gem->setHolder(nullptr);
        delete gem;
    }
    sendEmpty(MsgType::SPELLBOOK_RESET);
    addSpellGems(RECALL_SPELLS);
    sendEmpty(MsgType::SPELLBOOK_END);
    for (Gem* gem : kept) {
        gem->setHolder(nullptr);
        // Taking the gem in again drops a selection that named it; it is the same entry still.
        if (addSpellGem(gem)) {
            if (gem == selected) selectedSpell_ = gem;
        } else {
            if (selectedSpell_ == gem) selectedSpell_ = nullptr;
            // A refused gem is in no list any more, so it has to be deleted here.
            delete gem;
        }
    }
}

int Hero::findSkillSlot(int skillId) const {
    for (int i = 0; i < HERO_SKILL_SLOTS; i++)
        if (skillIds_[i] == skillId) return i;
    // Not a valid index: callers must test for it before using the result.
    return -99;
}

// ---- Family.

void Hero::changeFamily(const QEL_String& name, int join) {
    GameServer* gs = GameServer::instance();
    const int gift = gs ? gs->joinFamilyReward : 10000;
    // Leaving needs a family name and the full cost in gold; both are checked before anything
    // changes.
    const int cost = gs ? gs->leaveFamilyCost : 20000;
    if (join == 0 && familyName_.length() == 0) {
        sendMessageBox("You don't have a family.", "", "", "Family Information");
        return;
    }
    if (join == 0 && countGold() < cost) {
        sendMessageBox("You need more gold to leave the family.", "", "", "Family Information");
        return;
    }
    // Read before the flag is overwritten, since the gift below depends on the old state.
    const int wasInFamily = familyFlag_;
    if (join != 0) {
        familyFlag_ = 1;
        familyName_ = name;
    } else {
        familyFlag_ = 0;
        familyName_ = "";
    }
    // The gift is for joining, not for naming the family again.
    if (join == 1 && !wasInFamily) {
        Gold* pile = new Gold(0, nullptr, 0);
        pile->setAmount(gift);
        addGold(pile);
    } else if (join == 0) {
        takeGoldAmount(cost);
    }
    if (MsgBuffer* b = out()) {
        b->putByte(MsgType::FAMILY);
        b->pushString(name);
        b->pushInt(familyFlag_);
        b->send();
    }
}
