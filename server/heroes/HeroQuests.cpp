/*
 * Runs a hero's quest from offer to reward through the one quest pointer the hero holds.
 * assignQuest attaches a quest and detaches it again if the hero may not take it, placeQuestItem
 * puts the wanted item in a region, and turnInQuest looks for it in the backpack and hands the
 * slot to completeQuest, which pays and detaches. The checks on found and carried items all read
 * the hero's current quest, so they answer false unless one is attached.
 */
#include "server/heroes/HeroQuests.h"

#include <algorithm>

#include "platform/log/Diag.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Quest.h"
#include "qel/foundation/Random.h"
#include "server/heroes/Hero.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/QuestItem.h"
#include "server/world/GameServer.h"
#include "server/world/Region.h"

namespace {

// Null when the hero has no client, so callers test the result before they write.
MsgBuffer* clientBuffer(const Hero& hero) {
    ServedClient* client = hero.getClient();
    return client ? client->msgBuffer() : nullptr;
}

// Five text lines (missing ones empty), then the title.
void questBox(const Hero& hero, std::initializer_list<QEL_String> lines) {
    MsgBuffer* b = clientBuffer(hero);
    if (!b) return;
    b->putByte(MsgType::MESSAGE_BOX);
    int n = 0;
    for (const QEL_String& line : lines) {
        b->pushString(line);
        n++;
    }
    // Nothing here cuts a longer list: callers must pass five lines at most, or the title is no
    // longer the sixth string.
    for (; n < 5; n++) b->pushString("");
    b->pushString("Quest Information");
    b->send();
}

QEL_String joined(const QEL_String& a, const char* b) {
    QEL_String s = a;
    s += b;
    return s;
}

bool found(const Hero& hero, const QEL_String& name) {
    // The cast only gets at the list through a const hero; the list is read, not changed.
    const auto& list = const_cast<Hero&>(hero).foundQuestItems();
    return std::any_of(list.begin(), list.end(), [&](const QEL_String& s) { return s == name; });
}

// Null for an empty slot, for an item of another kind and for a quest item of another name.
QuestItem* questItemIn(const Hero& hero, int slot, const QEL_String& name) {
    Treasure* item = hero.getInventoryItem(slot);
    QuestItem* q = item ? item->asQuestItem() : nullptr;
    return q && q->getQuestItemName() == name ? q : nullptr;
}

}  // namespace

void assignQuest(Hero& hero, int questNumber, int offerMode) {
    if (offerMode != QUEST_REATTACH && hero.getCurrentQuest()) {
        const Quest& q = *hero.getCurrentQuest();
        questBox(hero, {"You are currently on a Quest to find the ",
                        joined(q.itemName, " and present it to "), joined(q.takerName, ".")});
        return;
    }
    SpecialQuest* quest = getSpecialQuest(questNumber);
    // Attached before the checks below, because they read the current quest from the hero. Each
    // refusal must therefore detach it again. An unknown number leaves the hero with no quest,
    // even on a reattach.
    hero.setCurrentQuest(quest);
    if (!quest) {
        diagOut("Bad quest %d\n", questNumber);
        return;
    }
    if (offerMode == QUEST_REATTACH) return;
    // The literal name "None" marks a quest without a prerequisite.
    if (quest->requiredItemName == "None" || hasFoundRequiredItem(hero)) {
        if (hasFoundQuestItem(hero)) {
            questBox(hero, {"You have already found the ", joined(quest->itemName, " bother me no more. ")});
            hero.setCurrentQuest(nullptr);
        } else if (MsgBuffer* b = clientBuffer(hero)) {
            quest->sendMsg(*b, offerMode);
        }
        return;
    }
    questBox(hero, {"You need to find the ",
                    joined(quest->requiredItemName, " first before going on this quest. ")});
    hero.setCurrentQuest(nullptr);
}

void turnInQuest(Hero& hero, const QEL_String& npcName) {
    Quest* quest = hero.getCurrentQuest();
    if (!quest) {
        GameServer* gs = GameServer::instance();
        // Rolls 1, 2 and 3 each pick one of the server's three texts; without a server the box has
        // only empty lines.
        const int k = QEL_Random::range(1, 3);
        QEL_String text;
        if (gs) text = k == 1 ? gs->goAwayText : k == 2 ? gs->noBusinessText : gs->findQuestGiverText;
        questBox(hero, {text});
        return;
    }
    if (npcName != quest->takerName) {
        questBox(hero, {joined(quest->takerName, " is the one you need to see.")});
        return;
    }
    // The first matching slot ends the search, so one hand-in uses up one item even if the hero
    // carries two.
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++) {
        if (!questItemIn(hero, slot, quest->itemName)) continue;
        questBox(hero, {quest->successText});
        if (quest->levelReward == 1) {
            // Experience is set, not added to: a hero of level 4 gets experienceForLevel(5) + 1,
            // whatever the total was, and the next goal becomes experienceForLevel(6).
            const int level = hero.getLevel() + 1;
            hero.setExperience(hero.experienceForLevel(level) + 1);
            hero.setLevel(level);
            hero.setNextLevel(hero.experienceForLevel(level + 1));
            hero.setLevelsUp(hero.getLevelsUp() + 1);
            hero.sendLevelInfo(1);
        }
        // Comes last because it detaches the quest and deletes the item in the slot.
        completeQuest(hero, slot);
        return;
    }
    questBox(hero, {"Come back when you have found the ", joined(quest->itemName, ".")});
}

// The slot is not checked here: the caller must have found the quest item in it.
void completeQuest(Hero& hero, int slot) {
    Quest* quest = hero.getCurrentQuest();
    if (!quest) return;
    Gold* reward = new Gold(0, nullptr, 0);
    reward->setAmount(quest->reward);
    // addGold takes over the pile, so reward must not be used after this call.
    hero.addGold(reward);
    if (MsgBuffer* b = clientBuffer(hero)) {
        b->putByte(MsgType::BACKPACK_ITEM_REMOVED);
        b->pushInt(1);
        b->pushInt(slot);
        b->send();
    }
    delete hero.clearInventorySlot(1, slot);
    if (MsgBuffer* b = clientBuffer(hero)) {
        b->putByte(MsgType::QUEST_COMPLETED);
        b->pushString(quest->itemName);
        b->send();
    }
    // Detached only now, since the message above still takes the item name from the quest.
    hero.setCurrentQuest(nullptr);
}

void placeQuestItem(Hero& hero, Region* region) {
    Quest* quest = hero.getCurrentQuest();
    if (!quest || !region || region->hasQuestItem(quest->itemName)) return;
    const int cell = region->getQuestItemCell();
    // A negative cell means that the region has no place for a quest item.
    if (cell < 0) return;
    int x = 0, y = 0;
    region->indexToXY(cell, x, y);
    Treasure::createQuestItem(1, region, hero.findDropCell(x, y), quest->itemName, quest->itemGraphic);
}

void clearQuest(Hero& hero) {
    hero.setCurrentQuest(nullptr);
}

bool hasQuest(const Hero& hero) {
    return hero.getCurrentQuest() != nullptr;
}

QEL_String getQuestText(const Hero& hero, int kind) {
    const Quest* q = hero.getCurrentQuest();
    if (!q) return QEL_String();
    return kind == 2 ? q->clue2 : kind == 3 ? q->clue3 : q->clue1;
}

bool carriesQuestItem(const Hero& hero) {
    const Quest* q = hero.getCurrentQuest();
    if (!q) return false;
    for (int slot = 0; slot < BACKPACK_SLOTS; slot++)
        if (questItemIn(hero, slot, q->itemName)) return true;
    return false;
}

bool hasFoundQuestItem(const Hero& hero) {
    const Quest* q = hero.getCurrentQuest();
    return q && found(hero, q->itemName);
}

bool hasFoundRequiredItem(const Hero& hero) {
    const Quest* q = hero.getCurrentQuest();
    return q && found(hero, q->requiredItemName);
}
