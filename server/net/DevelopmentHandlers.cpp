// The messages of a character's development (stat and skill points, class change, family),
// quests and NPC talk, riddles and skill rolls, and the hero's list of unlocked cells.
//
// Points come from the server's own counts (PointSpending): a client spends what the hero's pool
// holds and nothing more. A class change takes the rules of the client's dialog: one of its
// seven classes, not the hero's own, from Level 21 on, never for a Mrem. BOOST_HERO is a cheat
// and waits for the operator's debug setting. The messages the client sends at a click on an NPC
// (taking and handing in a quest, an NPC's text, joining a family) need an NPC of the hero's map
// that leads the client to that message, standing near the hero (NpcReach.h); otherwise they
// are dropped with a line.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "platform/log/DiagGate.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Random.h"
#include "qel/foundation/Skill.h"
#include "server/heroes/Hero.h"
#include "server/heroes/HeroQuests.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/NpcReach.h"
#include "server/net/ServedClient.h"
#include "server/world/DataTable.h"
#include "server/world/GameServer.h"

namespace {

// Character table columns of the stat raises.
constexpr int COLUMN_BODY = 22;
constexpr int COLUMN_STRENGTH = 23;
constexpr int COLUMN_DEXTERITY = 24;
constexpr int COLUMN_DEFENSE = 25;
constexpr int COLUMN_ACCURACY = 26;
constexpr int COLUMN_CONCENTRATION = 27;
constexpr int COLUMN_WILL_POWER = 28;
constexpr int COLUMN_MANA = 29;
constexpr int STAT_MAGIC_SKILL = 9;
// SKILL_POINTS when the step was not done: the client tells the player the skills are full.
constexpr int SKILL_POINTS_FULL = 99;
// A class change costs ten levels and needs this level.
constexpr int CLASS_CHANGE_LEVEL = 21;
constexpr int CLASS_CHANGE_LEVELS_LOST = 10;
constexpr int BOOST_VALUE = 455;
constexpr int BOOST_SPELLS = 20;
constexpr int BOOST_LOW_BODY = 20;
constexpr int QUEST_STATUS_OFFER_MODE = 999;
// A clue instead of the NPC's text when a quest is held: a draw of 1..100 below this.
constexpr int CLUE_CHANCE = 30;
constexpr int SKILL_ROLL_NEEDED = 75;
// NPC roles by what the client does at a click on one: quest takers (QUEST_TURN_IN with the
// NPC's name), merchants, family NPCs (FAMILY_ACTION to join), quest givers (QUEST_TALK with the
// role less QUEST_GIVER_FIRST) but the peace keeper; the other roles below FAMILY_FIRST ask for
// their text (REQUEST_NPC_TEXT with the role).
constexpr int QUEST_TAKER_LAST = 16;
constexpr int MERCHANT_LAST = 21;
constexpr int FAMILY_FIRST = 2000;
constexpr int FAMILY_LAST = 3000;
constexpr int QUEST_GIVER_FIRST = 5000;
constexpr int PEACE_KEEPER = 9999;

DiagGate farNpcLines;

int clampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void raise(int& value, int64_t by) {
    value = clampToInt(value + by);
}

int characterValue(int characterClass, int column) {
    return DataTableVal(CHARACTER_TABLE, characterClass, column);
}

// What a Body point is worth less than the table's figure, by class and level.
int bodyReduction(int characterClass, int level) {
    switch (characterClass) {
        case CLASS_KNIGHT:
            return level < 11 ? 0 : level <= 20 ? 1 : 2;
        case CLASS_PALADIN:
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
        case CLASS_MREM:
            return level > 21 ? 1 : 0;
        default:
            return 0;
    }
}

// The base value each stat row raises and the column that gives one point's worth; Body (row 0)
// and Magic Skill (row 9) have rules of their own, row 8 has no stat.
struct StatRow {
    int HeroValues::*value;
    int column;
};
constexpr StatRow STAT_ROWS[] = {
    {&HeroValues::body, COLUMN_BODY},
    {&HeroValues::strength, COLUMN_STRENGTH},
    {&HeroValues::dexterity, COLUMN_DEXTERITY},
    {&HeroValues::accuracy, COLUMN_ACCURACY},
    {&HeroValues::defense, COLUMN_DEFENSE},
    {&HeroValues::concentration, COLUMN_CONCENTRATION},
    {&HeroValues::willPower, COLUMN_WILL_POWER},
    {&HeroValues::mana, COLUMN_MANA},
};

// Raises stat row i by `amount` points.
void raiseStat(Hero& hero, int row, int amount) {
    if (row == STAT_MAGIC_SKILL) {
        int magic = hero.getBaseMagicSkill();
        raise(magic, amount);
        hero.setBaseMagicSkill(magic);
        return;
    }
    if (row < 0 || row >= static_cast<int>(std::size(STAT_ROWS))) return;
    const int cls = hero.getCharacterClass();
    int worth = characterValue(cls, STAT_ROWS[row].column);
    if (row == 0) worth -= bodyReduction(cls, hero.getLevel());
    raise(hero.base().*STAT_ROWS[row].value, static_cast<int64_t>(amount) * worth);
}

// The client's rule of which skills a class is offered: the skill's class value for the class
// is not 0. Classes without a value of their own may learn every skill.
bool classMayLearn(const CSkill& skill, int characterClass) {
    int value;
    switch (characterClass) {
        case CLASS_KNIGHT:
        case CLASS_PALADIN:
        case CLASS_REAVER:
            value = characterClass;
            break;
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
            value = characterClass - 1;
            break;
        case CLASS_MREM:
            value = 6;
            break;
        case CLASS_MENTOR:
            value = 7;
            break;
        default:
            return true;
    }
    return skill.classAllowed[value] != 0;
}

// The classes of the client's class-change dialog.
bool classChangeTarget(int characterClass) {
    switch (characterClass) {
        case CLASS_KNIGHT:
        case CLASS_PALADIN:
        case CLASS_REAVER:
        case CLASS_FIRE_MAGE:
        case CLASS_EARTH_MAGE:
        case CLASS_AIR_MAGE:
        case CLASS_MENTOR:
            return true;
        default:
            return false;
    }
}

bool debugCommands() {
    GameServer* server = GameServer::instance();
    return server && server->debugCommands != 0;
}

void sendInts(MsgBuffer* b, int type, std::initializer_list<int> ints) {
    if (!b) return;
    b->putByte(type);
    for (int v : ints) b->pushInt(v);
    b->send();
}

}  // namespace

// ---- Stat and skill points.

int ClientMsgHandler::onAddStatPoint(MsgCursor& c) {
    int type = 0, pointsLeft = 0, row = 0, amount = 0;
    c.readByte(type);
    c.readInt(pointsLeft);
    c.readInt(row);
    if (!c.readInt(amount)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero) return c.result();
    // A step that the pool or the row's own spending does not cover changes nothing; the client
    // still hears the stats as they stand.
    if (amount != 0 && row >= 0 && row < PointSpending::STAT_ROWS && row != 8 &&
        hero->pointSpending().spendOnStat(row, amount, hero->pointPool()))
        raiseStat(*hero, row, amount);
    hero->recalcStats(0);
    sendInts(msgBuffer_, MsgType::STAT_POINTS, {pointsLeft});
    return c.result();
}

int ClientMsgHandler::onAddSkillPoint(MsgCursor& c) {
    int type = 0, pointsLeft = 0, key = 0, amount = 0;
    c.readByte(type);
    c.readInt(pointsLeft);
    c.readInt(key);
    if (!c.readInt(amount)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    // Key 0 marks a free slot, never a skill.
    const CSkill* skill = key != 0 ? CSkill::at(CSkill::indexOfKey(key, 0), 0) : nullptr;
    if (!hero || !skill) return c.result();
    if (!classMayLearn(*skill, hero->getCharacterClass()) || hero->getLevel() < skill->level)
        return c.result();
    // The client steps by the skill's multiplier; each step is one point.
    const int multiplier = skill->multiplier > 0 ? skill->multiplier : 1;
    if (amount % multiplier != 0) return c.result();
    const int points = amount / multiplier;

    int* ids = hero->skillIds();
    int* levels = hero->skillLevels();
    int slot = hero->findSkillSlot(key);
    if (slot < 0) {
        if (amount <= 0) return c.result();
        slot = hero->findSkillSlot(0);
    }
    bool done = false;
    bool covered = true;
    if (slot >= 0) {
        covered = hero->pointSpending().spendOnSkill(key, points, hero->pointPool());
        if (covered) {
            ids[slot] = key;
            raise(levels[slot], amount);
            done = true;
        }
    }
    for (int i = 0; i < HERO_SKILL_SLOTS; i++)
        if (levels[i] == 0) ids[i] = 0;
    hero->sendSkills();
    // A step the points do not cover is answered as one that changed nothing, not as full slots.
    sendInts(msgBuffer_, MsgType::SKILL_POINTS, {done || !covered ? pointsLeft : SKILL_POINTS_FULL});
    return c.result();
}

int ClientMsgHandler::onApplyPoints(MsgCursor& c) {
    int type = 0, levelsUp = 0, pending = 0;
    c.readByte(type);
    c.readInt(levelsUp);
    if (!c.readInt(pending)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || levelsUp < 0 || pending < 0) return c.result();
    const int64_t newPool = static_cast<int64_t>(levelsUp) * 3 + pending;
    if (!hero->pointSpending().settle(hero->pointPool(), newPool)) return c.result();
    hero->setLevelsUp(levelsUp);
    hero->setPendingPoints(pending);
    hero->recalcStats(0);
    return c.result();
}

// ---- Class and family.

int ClientMsgHandler::onChangeClass(MsgCursor& c) {
    int type = 0, newClass = 0;
    c.readByte(type);
    if (!c.readInt(newClass)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero) return c.result();
    if (!classChangeTarget(newClass) || newClass == hero->getCharacterClass() ||
        hero->getCharacterClass() == CLASS_MREM || hero->getLevel() < CLASS_CHANGE_LEVEL)
        return c.result();
    hero->setCharacterClass(newClass);
    hero->setLevel(hero->getLevel() - CLASS_CHANGE_LEVELS_LOST);
    hero->resetSpellbook();
    hero->recalcStats(1);
    hero->updateNextLevel();
    hero->setExperience(clampToInt(static_cast<int64_t>(hero->experienceForLevel(hero->getLevel())) + 1));
    const int figure = heroSpriteGraphic(hero->getGender(), newClass, hero->getWeaponKind());
    hero->sendStats();
    hero->sendLevelInfo(1);
    hero->setGraphic(figure);
    hero->changeSprite(figure);
    return c.result();
}

bool ClientMsgHandler::npcNear(const Hero& hero, const std::function<bool(const MapNpc&)>& matches,
                               const char* what) {
    if (npcInReach(hero, matches)) return true;
    int hx = 0, hy = 0;
    hero.getXY(hx, hy);
    farNpcLines.out("%s - client %d has no such NPC near cell (%d, %d); refused\n", what, client_->getId(),
                    hx, hy);
    return false;
}

int ClientMsgHandler::onFamilyAction(MsgCursor& c) {
    int type = 0, flag = 0;
    QEL_String family;
    c.readByte(type);
    c.readString(family);
    if (!c.readInt(flag)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero) return c.result();
    // Joining is asked at a family's NPC; leaving from the character's window, anywhere.
    const auto familyNpc = [](const MapNpc& npc) {
        return npc.getRole() >= FAMILY_FIRST && npc.getRole() <= FAMILY_LAST;
    };
    if (flag != 0 && !npcNear(*hero, familyNpc, "FAMILY_ACTION")) return c.result();
    hero->changeFamily(family, flag);
    hero->recalcStats(0);
    return c.result();
}

int ClientMsgHandler::onBoostHero(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || !debugCommands()) return c.result();
    HeroValues& b = hero->base();
    for (int* v : {&b.body, &b.mana, &b.strength, &b.dexterity, &b.accuracy, &b.defense, &b.concentration,
                   &b.willPower})
        raise(*v, BOOST_VALUE);
    int spells = b.body < BOOST_LOW_BODY ? 0 : hero->getBaseNumSpells();
    raise(spells, BOOST_SPELLS);
    hero->setBaseNumSpells(spells);
    hero->setBodyPoints(b.body);
    hero->setManaPoints(b.mana);
    hero->sendHeroRecord();
    hero->recalcStats(0);
    sendInts(msgBuffer_, MsgType::HIT_POINTS, {b.body});
    hero->broadcastBodyPoints();
    sendInts(msgBuffer_, MsgType::MANA, {b.mana});
    sendInts(msgBuffer_, MsgType::SPELLBOOK_RESET, {});
    hero->clearSpellbook();
    int offered[BOOST_SPELLS + 1];
    for (int k = 0; k < BOOST_SPELLS; k++) offered[k] = clampToInt(static_cast<int64_t>(spells) + k);
    offered[BOOST_SPELLS] = -1;
    hero->addSpellGems(offered);
    sendInts(msgBuffer_, MsgType::SPELLBOOK_END, {});
    return c.result();
}

// ---- Quests, texts, riddles, rolls.

int ClientMsgHandler::onQuestTalk(MsgCursor& c) {
    int type = 0, quest = 0;
    c.readByte(type);
    if (!c.readInt(quest)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    const auto giver = [quest](const MapNpc& npc) {
        return npc.getRole() >= QUEST_GIVER_FIRST && npc.getRole() != PEACE_KEEPER &&
               npc.getRole() - QUEST_GIVER_FIRST == quest;
    };
    if (hero && npcNear(*hero, giver, "QUEST_TALK")) assignQuest(*hero, quest, 0);
    return c.result();
}

int ClientMsgHandler::onQuestTurnIn(MsgCursor& c) {
    int type = 0;
    QEL_String npc;
    c.readByte(type);
    if (!c.readString(npc)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    const auto taker = [&npc](const MapNpc& record) {
        return record.getRole() >= 0 && record.getRole() <= QUEST_TAKER_LAST && record.getName() == npc;
    };
    if (hero && npcNear(*hero, taker, "QUEST_TURN_IN")) turnInQuest(*hero, npc);
    return c.result();
}

int ClientMsgHandler::onCancelQuest(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    if (Hero* hero = client_ ? client_->getHero() : nullptr) clearQuest(*hero);
    return c.result();
}

int ClientMsgHandler::onRequestQuestStatus(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero || !msgBuffer_) return c.result();
    if (Quest* quest = hero->getCurrentQuest()) {
        quest->sendMsg(*msgBuffer_, QUEST_STATUS_OFFER_MODE);
    } else {
        sendInts(msgBuffer_, MsgType::NO_QUEST, {});
    }
    return c.result();
}

int ClientMsgHandler::onRequestNpcText(MsgCursor& c) {
    int type = 0, number = 0;
    c.readByte(type);
    if (!c.readInt(number)) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    GameServer* server = GameServer::instance();
    if (!hero || !server || !msgBuffer_) return c.result();
    const auto speaker = [number](const MapNpc& npc) {
        const int role = npc.getRole();
        return role == number && role < FAMILY_FIRST && (role < 0 || role > MERCHANT_LAST);
    };
    if (!npcNear(*hero, speaker, "REQUEST_NPC_TEXT")) return c.result();
    QEL_String text;
    if (hasQuest(*hero) && QEL_Random::range(1, 100) < CLUE_CHANCE) {
        text = getQuestText(*hero, QEL_Random::range(1, 3));
    } else {
        text = server->npcTexts.getText(number);
    }
    msgBuffer_->sendLongText(0, text);
    return c.result();
}

int ClientMsgHandler::onRequestRiddle(MsgCursor& c) {
    int type = 0, number = 0, u = 0, v = 0;
    c.readByte(type);
    c.readInt(number);
    c.readInt(u);
    if (!c.readInt(v)) return c.result();
    GameServer* server = GameServer::instance();
    if (!server || !msgBuffer_) return c.result();
    // The answer goes along: the client checks the player's answer itself.
    msgBuffer_->putByte(MsgType::RIDDLE);
    msgBuffer_->pushString(server->riddles.getRiddle(number));
    msgBuffer_->pushString(server->riddles.getAnswer(number));
    msgBuffer_->pushInt(u);
    msgBuffer_->pushInt(v);
    msgBuffer_->send();
    return c.result();
}

int ClientMsgHandler::onSkillRoll(MsgCursor& c) {
    int type = 0, difficulty = 0, value = 0, u = 0, v = 0;
    c.readByte(type);
    c.readInt(difficulty);
    c.readInt(value);
    c.readInt(u);
    if (!c.readInt(v)) return c.result();
    const int64_t roll = value / 5 + static_cast<int64_t>(QEL_Random::range(1, 100)) - difficulty;
    sendInts(msgBuffer_, MsgType::SKILL_ROLL_RESULT, {roll > SKILL_ROLL_NEEDED ? 1 : 0, u, v});
    return c.result();
}

// ---- Unlocked cells.

int ClientMsgHandler::onClearUnlockedTiles(MsgCursor& c) {
    int type = 0;
    if (!c.readByte(type)) return c.result();
    if (Hero* hero = client_ ? client_->getHero() : nullptr) hero->clearUnlockedCells();
    return c.result();
}

int ClientMsgHandler::onUnlockTile(MsgCursor& c) {
    int type = 0, x = 0, y = 0;
    c.readByte(type);
    c.readInt(x);
    if (!c.readInt(y)) return c.result();
    if (Hero* hero = client_ ? client_->getHero() : nullptr) hero->unlockCell(x, y);
    return c.result();
}

int ClientMsgHandler::onRelockTile(MsgCursor& c) {
    int type = 0, x = 0, y = 0;
    c.readByte(type);
    c.readInt(x);
    if (!c.readInt(y)) return c.result();
    if (Hero* hero = client_ ? client_->getHero() : nullptr) hero->relockCell(x, y);
    return c.result();
}

int ClientMsgHandler::onQueryTile(MsgCursor& c) {
    int type = 0, x = 0, y = 0, e[4] = {};
    c.readByte(type);
    c.readInt(x);
    c.readInt(y);
    for (int& v : e) c.readInt(v);
    if (!c.ok()) return c.result();
    Hero* hero = client_ ? client_->getHero() : nullptr;
    if (!hero) return c.result();
    sendInts(msgBuffer_, MsgType::TILE_STATUS, {e[0], e[1], e[2], e[3], hero->isUnlockedCell(x, y) ? 1 : 0});
    return c.result();
}
