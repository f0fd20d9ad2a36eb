/*
 * Lets another thread read and change the running world by handing the work to the world thread
 * and waiting for the answer. A service wraps its work in a lambda; onWorld passes it to
 * runOnWorldThread, which queues a WorldCall and blocks until the callback signals or the time
 * runs out. The lambda fills the caller's output by reference, using copies of names and numbers
 * instead of pointers into the world. Capturing locals by reference works because runOnWorldThread
 * returns only when the work has finished or can no longer start.
 */
#include "server/world/ConsoleServices.h"

#include <condition_variable>
#include <mutex>

#include "platform/log/Diag.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/TimeReq.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/heroes/items/Gold.h"
#include "server/net/ServedClient.h"
#include "server/net/hbServer.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/MonsterNames.h"
#include "server/world/Region.h"
#include "server/world/ShapeMap.h"
#include "server/world/SharedFrames.h"

namespace {

// The log drops its oldest line once it holds more than this many.
constexpr size_t CHAT_LOG_LINES = 50;
constexpr int CHAT_FROM_GAME_MASTER = -2;
constexpr int DISCONNECT_KICKED = 0;
// Worn slots that "drop all" empties, in order; 6 and 13 stay.
constexpr int DROPPED_SLOTS[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14};
// The classes the editor offers, and the highest class number there is.
constexpr int EDITOR_CLASSES[] = {CLASS_KNIGHT,     CLASS_PALADIN,  CLASS_REAVER, CLASS_FIRE_MAGE,
                                  CLASS_EARTH_MAGE, CLASS_AIR_MAGE, CLASS_MENTOR, CLASS_MREM};
// Counted in bytes, as std::string::size does: 64 passes and 65 is refused. It bounds hero names,
// family names and teleport map names.
constexpr size_t EDITOR_NAME_MAX = 64;

// A string without text yields a null pointer, from which std::string must not be built, so it
// becomes an empty string.
std::string textOf(const QEL_String& s) {
    return s.getText() ? std::string(s.getText()) : std::string();
}

// One service call waiting on the world thread.
class WorldCall : public QEL_Callback {
public:
    explicit WorldCall(const std::function<void()>& fn) : fn_(fn) {}
    void callback(int) override {
        fn_();
        // The lock is taken only after fn_ has returned, so a waiter that sees done_ also sees
        // everything fn_ wrote. Notifying under the lock keeps the waiter, whose stack holds this
        // object, from returning and destroying ran_ during the call.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        ran_.notify_all();
    }
    bool wait(int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers work that finished before the wait began, as well as spurious
        // wake-ups.
        return ran_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
    }
    bool done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }
    QEL_TimeReq request;

private:
    // A reference, not a copy: the function must outlive this object. runOnWorldThread guarantees
    // that, since both live until it returns.
    const std::function<void()>& fn_;
    std::mutex mutex_;
    std::condition_variable ran_;
    bool done_ = false;
};

// Null entries are skipped. The next item is read after visit returns, so visit must not unlink
// the current one.
template <class Visit>
void forEachPtr(const PtrList& list, Visit visit) {
    for (PtrListItem* n = list.first(); n; n = n->next())
        if (n->getPointer()) visit(n->getPointer());
}

// Cell index to map cells, as the Map Info page counts them.
void cellToXY(int cell, int width, int& x, int& y) {
    // Cells are numbered row by row: cell 25 on a map 10 wide is x 5, y 2. A width of 0, used when
    // the region has no map, gives 0, 0 instead of a division by zero.
    x = width > 0 ? cell % width : 0;
    y = width > 0 ? cell / width : 0;
}

// Must run on the world thread, because it walks the region's live lists. Names are copied into
// the row, so the result holds no pointer to a hero, monster or item that may later vanish.
MapInfoRegion describeRegion(Region& region) {
    MapInfoRegion r;
    r.name = textOf(region.getName());
    ShapeMap* map = region.getShapeMap();
    r.mapId = map ? map->getId() : 0;
    PtrListItem* c = nullptr;
    for (Hero* h = region.firstHero(c); h; h = region.nextHero(c))
        r.players.push_back(
            {textOf(h->getName()), h->isDead(), h->getLocation().getX(), h->getLocation().getY()});
    for (Monster* m = region.firstMonster(c); m; m = region.nextMonster(c)) {
        const MonsterType* type = m->getMonsterTypeRecord();
        r.monsters.push_back({m->getLocation().getX(), m->getLocation().getY(),
                              type ? textOf(type->getName()) : std::string(), m->getMonsterType()});
    }
    for (Treasure* t = region.firstTreasure(c); t; t = region.nextTreasure(c)) {
        MapInfoRegion::Item item;
        item.name = textOf(t->getDisplayName());
        cellToXY(t->getCell(), map ? map->getWidth() : 0, item.x, item.y);
        r.items.push_back(item);
    }
    // NPCs and links belong to the map, so a region without one is returned with those two lists
    // empty, map id 0 and its items at 0, 0.
    if (!map) return r;
    forEachPtr(map->npcs(), [&](void* p) {
        auto* npc = static_cast<MapNpc*>(p);
        r.npcs.push_back({textOf(npc->getName()), npcRoleLabel(npc->getRole()), npc->getX(), npc->getY()});
    });
    for (ListItem* i = map->links().first(); i; i = i->getNext()) {
        auto* link = static_cast<RegionMapLink*>(i);
        MapInfoRegion::Link row;
        row.name = textOf(link->getName());
        row.toMap = textOf(link->getDestMap());
        cellToXY(link->getCell(), map->getWidth(), row.x, row.y);
        r.links.push_back(row);
    }
    return r;
}

// The hero's values in the editor's grid order, and back.
int* editorValue(Hero& hero, int row) {
    // Returning a pointer into the base values lets reading and writing share one row order. Rows
    // outside 0 to 7 give null; both callers dereference without a check and so must stay within
    // that range.
    HeroValues& b = hero.base();
    switch (row) {
        case 0:
            return &b.body;
        case 1:
            return &b.mana;
        case 2:
            return &b.strength;
        case 3:
            return &b.concentration;
        case 4:
            return &b.dexterity;
        case 5:
            return &b.accuracy;
        case 6:
            return &b.defense;
        case 7:
            return &b.willPower;
        default:
            return nullptr;
    }
}

// Fills all 16 entries, so v must have room for CHARACTER_VALUES. The indexes must agree with
// writeValues and with CHARACTER_VALUE_LABELS; moving one alone would put a number under the wrong
// label or into the wrong field.
void readValues(Hero& hero, int* v) {
    for (int row = 0; row < 8; ++row) v[row] = *editorValue(hero, row);
    v[8] = hero.getBaseNumSpells();
    v[9] = hero.getBaseMagicSkill();
    v[10] = hero.getMaxSpellsValue();
    v[11] = hero.getLevel();
    v[12] = hero.getKills();
    v[13] = hero.getExperience();
    v[14] = hero.getLevelsUp();
    v[15] = hero.getNextLevel();
}

// Mirror of readValues, index for index. It only stores the numbers; the caller recalculates and
// sends the stats afterwards.
void writeValues(Hero& hero, const int* v) {
    for (int row = 0; row < 8; ++row) *editorValue(hero, row) = v[row];
    hero.setBaseNumSpells(v[8]);
    hero.setBaseMagicSkill(v[9]);
    hero.setMaxSpellsValue(v[10]);
    hero.setLevel(v[11]);
    hero.setKills(v[12]);
    hero.setExperience(v[13]);
    hero.setLevelsUp(v[14]);
    hero.setNextLevel(v[15]);
}

// Compares addresses only and never looks into item.
bool carries(Hero& hero, const Treasure* item) {
    for (int slot = 0; slot < BACKPACK_SLOTS; ++slot)
        if (hero.getInventoryItem(slot) == item) return true;
    return false;
}

// The current class passes first, so a hero whose class the editor does not offer can still have
// its other values written.
bool acceptableClass(int characterClass, int current) {
    if (characterClass == current) return true;
    for (int c : EDITOR_CLASSES)
        if (c == characterClass) return true;
    return false;
}

// The clients with a hero in the world that are not on their way out.
std::vector<ServedClient*> playingClients() {
    std::vector<ServedClient*> out;
    for (ServedClient* c : ServedClient::servedClients())
        if (c->getHero() && c->dead.load() != 1) out.push_back(c);
    return out;
}

// Builds the message once, so the same one can go to a single client or to many.
SharedMessage gameMasterLine(const QEL_String& gm, const QEL_String& text) {
    return SharedMessage([&](MsgBuffer& b) {
        b.putByte(MsgType::CHAT_MESSAGE);
        b.pushInt(CHAT_FROM_GAME_MASTER);
        b.pushString(gm);
        b.pushString(text);
    });
}

}  // namespace

void appendChatLine(GameServer& server, const QEL_String& line) {
    std::vector<QEL_String>& log = server.chatLog;
    if (log.size() > CHAT_LOG_LINES) log.erase(log.begin());
    log.push_back(line);
}

bool runOnWorldThread(const std::function<void()>& fn, int timeoutMs) {
    WorldCall call(fn);
    call.request.schedule(QEL_Time::delay(0), &call, 0);
    if (call.wait(timeoutMs)) return true;
    // Not run in time: it must not fire into a call that is gone.
    call.request.cancel();
    // A pass that took it just before the cancel still holds the queue lock while it runs it.
    std::lock_guard<CriticalSection> pass(QEL_TimeReq::queueLock());
    // The work may have run between the time-out and the cancel, in which case the call still
    // succeeds. Taking the queue lock first means a callback in progress has ended before done_ is
    // read and before call leaves the stack.
    return call.done();
}

const char* heroClassName(int characterClass) {
    static const char* const NAMES[] = {"Knight",     "Paladin",  "Reaver", "Error",  "Fire Mage",
                                        "Earth Mage", "Air Mage", "Elf",    "Mentor", "Mrem"};
    // The table needs an entry for every number up to CLASS_MREM; a higher class must extend both
    // the table and this bound.
    if (characterClass < 0 || characterClass > CLASS_MREM) return "Error";
    return NAMES[characterClass];
}

const char* const CHARACTER_VALUE_LABELS[CHARACTER_VALUES] = {
    "Body Points", "Mana Points",       "Strength",         "Concentration", "Dexterity",  "Accuracy",
    "Defense",     "Will Power",        "Number of Spells", "Magic Skill",   "Max Spells", "Level",
    "Kills",       "Experience Points", "Levels Up",        "Next Level"};

const char* npcRoleLabel(int role) {
    if (role >= 23 && role <= 1998) return "Text Giver";
    if (role >= 2000 && role <= 3000) return "Family Giver";
    // Tested before the open range from 5000 up, which would otherwise turn 9999 into a Quest
    // Giver. Numbers in the gaps, such as 22, 1999 or 4000, reach the switch and get an empty
    // label.
    if (role == 9999) return "Peace Keeper";
    if (role >= 5000) return "Quest Giver";
    switch (role) {
        case 0:
            return "Quest Taker";
        case 17:
            return "Armor";
        case 18:
            return "Weapon";
        case 19:
            return "Clothing";
        case 20:
            return "Jewelery";
        case 21:
            return "Magic";
        default:
            return "";
    }
}

ServiceResult ConsoleServices::onWorld(const std::function<ServiceResult()>& fn) {
    // fn overwrites this on the world thread. It is read below only after runOnWorldThread has
    // reported that fn ran, so the two threads never use it at the same time.
    ServiceResult result = ServiceResult::TimedOut;
    // A world asked to stop answers nothing more: no question waits for its time-out then.
    if (server_.stopRequested()) return ServiceResult::TimedOut;
    if (!runOnWorldThread([&] { result = fn(); }, timeoutMs_)) {
        diagOut("Console: the world did not answer within %d ms\n", timeoutMs_);
        return ServiceResult::TimedOut;
    }
    return result;
}

ServiceResult ConsoleServices::playerRows(std::vector<PlayerRow>& out) {
    return onWorld([&] {
        // Cleared inside the posted work, so after a time-out the caller's old rows are still
        // there.
        out.clear();
        for (ServedClient* c : ServedClient::servedClients()) {
            PlayerRow row;
            row.clientId = c->getId();
            row.address = c->peerAddress;
            row.userName = c->user;
            // A client without a heartbeat keeps the default ping of 0, and one without a hero
            // still gets a row, with hasHero false.
            if (hbServer* hb = c->getHeartbeat()) row.ping = hb->pingTime();
            if (Hero* h = c->getHero()) {
                row.hasHero = true;
                row.name = textOf(h->getName());
                row.className = heroClassName(h->getCharacterClass());
                row.level = h->getLevel();
                row.bodyPoints = h->getBodyPoints();
                row.experience = h->getExperience();
                row.nextLevel = h->getNextLevel();
                row.kills = h->getKills();
                row.playerKills = h->getPlayerKills();
                row.gold = h->countGold();
            }
            out.push_back(std::move(row));
        }
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::chatLog(std::vector<std::string>& out) {
    return onWorld([&] {
        out.clear();
        for (const QEL_String& line : server_.chatLog) out.push_back(textOf(line));
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::clearChatLog() {
    return onWorld([&] {
        server_.chatLog.clear();
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::gameMasterChat(int target, const std::string& text) {
    return onWorld([&] {
        const QEL_String words(text.c_str());
        QEL_String line = server_.gmName;
        line += "->";
        line += words;
        // Logged before the target is looked up, so the line stays in the chat log even when no
        // client has that id.
        appendChatLine(server_, line);
        const SharedMessage message = gameMasterLine(server_.gmName, words);
        if (target < 0) {
            message.sendToEach(playingClients());
            return ServiceResult::Done;
        }
        diagOut("Sending message to %d\n", target);
        // Only the client is looked up here: one that has not yet brought a hero into the world
        // also receives the line, while an unknown id answers NoHero.
        ServedClient* to = server_.findClient(target);
        if (!to) {
            diagOut("Could Not findCL for %d\n", target);
            return ServiceResult::NoHero;
        }
        message.sendTo(*to->msgBuffer());
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::broadcast(const std::string& text) {
    return onWorld([&] {
        const QEL_String words(text.c_str());
        const SharedMessage message([&](MsgBuffer& b) {
            b.putByte(MsgType::MESSAGE_BOX);
            b.pushString(words);
            for (int k = 0; k < 4; ++k) b.pushString(QEL_String(""));
            b.pushString(QEL_String("Message from Game Master"));
        });
        // Dead clients and those without a hero are left out by playingClients. An empty list
        // still answers Done.
        message.sendToEach(playingClients());
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::mapInfo(std::vector<MapInfoRegion>& out) {
    return onWorld([&] {
        out.clear();
        // Set for the whole walk and lowered afterwards. An early return added between the two
        // assignments would leave it set.
        server_.cleanupLocked = 1;
        forEachPtr(Region::all(), [&](void* p) { out.push_back(describeRegion(*static_cast<Region*>(p))); });
        server_.cleanupLocked = 0;
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::readCharacter(int clientId, CharacterValues& out) {
    return onWorld([&] {
        ServedClient* c = server_.findClient(clientId);
        Hero* h = c ? c->getHero() : nullptr;
        if (!h) return ServiceResult::NoHero;
        out.name = textOf(h->getName());
        out.characterClass = h->getCharacterClass();
        out.gender = h->getGender();
        out.familyName = textOf(h->getFamilyName());
        readValues(*h, out.values);
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::writeCharacter(int clientId, const CharacterValues& in) {
    return onWorld([&] {
        ServedClient* c = server_.findClient(clientId);
        Hero* h = c ? c->getHero() : nullptr;
        if (!h) return ServiceResult::NoHero;
        // Everything is checked before the first setter, so a refused write leaves the hero
        // exactly as it was. The family name may be empty, the hero's name may not.
        if (in.name.empty() || in.name.size() > EDITOR_NAME_MAX || in.familyName.size() > EDITOR_NAME_MAX ||
            !acceptableClass(in.characterClass, h->getCharacterClass()) || in.gender < 0 || in.gender > 1)
            return ServiceResult::Refused;
        h->setName(QEL_String(in.name.c_str()));
        h->setCharacterClass(in.characterClass);
        h->setGender(in.gender);
        // The figure depends on the weapon as well, which the editor does not change, so that part
        // is taken from the hero.
        h->changeSprite(heroSpriteGraphic(in.gender, in.characterClass, h->getWeaponKind()));
        // The hero's present family flag is passed back, so only the name comes from the editor.
        h->setFamily(QEL_String(in.familyName.c_str()), h->getFamilyFlag());
        writeValues(*h, in.values);
        // The base values have just changed, so the recalculation must come before the sends for
        // the client to receive matching numbers.
        h->recalcStats(1);
        h->sendStats();
        h->sendHeroRecord();
        h->recalcStats(1);
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::teleport(int clientId, const std::string& mapName, int x, int y) {
    // Needs nothing from the world, so an overlong name is refused at once, without posting or
    // waiting.
    if (mapName.size() > EDITOR_NAME_MAX) return ServiceResult::Refused;
    return onWorld([&] {
        ServedClient* c = server_.findClient(clientId);
        if (!c || !c->getHero()) return ServiceResult::NoHero;
        MsgBuffer* b = c->msgBuffer();
        b->putByte(MsgType::GM_TELEPORT);
        b->pushInt(x);
        b->pushInt(y);
        b->pushString(mapName.c_str());
        b->send();
        return ServiceResult::Done;
    });
}

ServiceResult ConsoleServices::act(int clientId, CharacterAction action) {
    return onWorld([&] {
        ServedClient* c = server_.findClient(clientId);
        Hero* h = c ? c->getHero() : nullptr;
        if (!h) return ServiceResult::NoHero;
        switch (action) {
            case CharacterAction::DropEquipment:
                // The hero stays in the world; slots are emptied in the order of the table.
                for (int slot : DROPPED_SLOTS) h->dropEquipment(slot, 1);
                break;
            case CharacterAction::Kill:
                h->die();
                break;
            case CharacterAction::GiveGold: {
                // Ownership depends on addGold. After 1 the pile is already deleted and must not
                // be touched, and the && then skips carries. After 0 a pile found in the backpack
                // belongs to the hero, and one found nowhere is still ours to delete.
                auto* pile = new Gold(0, nullptr, -1);
                pile->setAmount(GIFT_GOLD);
                // 1: merged into the piles carried (and deleted); 0: what is left of it is a pile
                // of its own, in the backpack when there was room.
                if (h->addGold(pile) == 0 && !carries(*h, pile)) {
                    delete pile;
                    return ServiceResult::Refused;
                }
                break;
            }
            case CharacterAction::Disconnect: {
                MsgBuffer* b = c->msgBuffer();
                // Only the message is sent; this action itself removes neither the client nor its
                // hero.
                b->putByte(MsgType::DISCONNECT);
                b->pushInt(DISCONNECT_KICKED);
                b->send();
                break;
            }
            case CharacterAction::Save:
                // A failed save is reported as Refused, the same answer as for a gold pile that
                // found no room.
                if (!saveHeroAndConfirm(*h, c->handler.account, h->getCharacterSlot(), 1))
                    return ServiceResult::Refused;
                break;
        }
        return ServiceResult::Done;
    });
}
