/*
 * Runs the world's periodic work from five timer requests that share one callback, where the
 * request's code selects both the work and its period. The constructor queues all five, and each
 * code is queued again only after its work has run, so a slow pass delays its successor instead of
 * overlapping it. Hero passes store the new value first and then report it to the hero's client.
 */
#include "server/world/CRegen.h"

#include <algorithm>

#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/foundation/Random.h"
#include "server/ai/AI_Monster.h"
#include "server/heroes/Hero.h"
#include "server/net/ServedClient.h"
#include "server/world/GameServer.h"
#include "server/world/Monster.h"
#include "server/world/Region.h"

namespace {

// Monster passes wait their period give or take a few seconds, never under this.
constexpr int MIN_MOVE_SECONDS = 5;

void tellOwnClient(Hero& hero, int type, int value) {
    ServedClient* client = hero.getClient();
    if (!client) return;
    MsgBuffer* b = client->msgBuffer();
    b->putByte(type);
    b->pushInt(value);
    b->send();
}

// The step to the next item is taken after visit returns, so visit must not unlink the region it
// is given.
template <class Visit>
void forEachRegion(Visit visit) {
    for (PtrListItem* n = Region::all().first(); n; n = n->next())
        visit(*static_cast<Region*>(n->getPointer()));
}

}  // namespace

CRegen::CRegen(int manaSeconds, int bodySeconds, int moveSeconds1, int moveSeconds2, int cleanupSeconds)
    : periods_{manaSeconds, bodySeconds, moveSeconds1, moveSeconds2, cleanupSeconds} {
    for (int code = 0; code < REGEN_EVENTS; code++) scheduleIn(code, periods_[code]);
}

void CRegen::scheduleIn(int code, int seconds) {
    QEL_Time when;
    when.setSeconds(seconds);
    requests_[code].schedule(when, this, code);
}

void CRegen::callback(int code) {
    if (code >= REGEN_MANA && code <= REGEN_MONSTER_MOVE2) {
        runPass(code);
    } else if (code == REGEN_MAP_CLEANUP) {
        // The clean-up is queued again even when there is no server instance, so the event
        // survives such a turn.
        if (GameServer* server = GameServer::instance()) server->cleanUpRegions();
        scheduleIn(code, periods_[code]);
    }
}

void CRegen::runPass(int code) {
    if (code == REGEN_MANA || code == REGEN_BODY) {
        forEachRegion([code](Region& region) {
            PtrListItem* cursor = nullptr;
            for (Hero* h = region.firstHero(cursor); h; h = region.nextHero(cursor)) {
                if (code == REGEN_MANA)
                    regenMana(*h);
                else
                    regenBody(*h);
            }
        });
        scheduleIn(code, periods_[code]);
    } else if (code == REGEN_MONSTER_MOVE1 || code == REGEN_MONSTER_MOVE2) {
        forEachRegion([](Region& region) {
            PtrListItem* cursor = nullptr;
            for (Monster* m = region.firstMonster(cursor); m; m = region.nextMonster(cursor)) {
                // One chance in three per pass.
                if (QEL_Random::range(0, 2) == 0 && m->getBrain()) m->getBrain()->wander();
            }
        });
        // A period of 10 gives 7 to 12 seconds. A period of 6 could give 3, which is raised to 5.
        scheduleIn(code, std::max(MIN_MOVE_SECONDS, periods_[code] + QEL_Random::range(-3, 2)));
    }
}

void CRegen::regenMana(Hero& hero) {
    if (hero.isDead()) return;
    const int m = hero.getManaPoints();
    const int maximum = hero.effective().mana;
    // A hero without mana has nothing to regain.
    if (maximum <= 0 || maximum <= m) return;
    // Evaluated left to right in whole numbers: with 70 of 200, 3500 / 200 is 17, times 200 is
    // 3400, and / 100 gives 34, so the hero ends at 104. At 0 mana the gain comes out as 0 and is
    // raised to 1.
    long long gain = static_cast<long long>(m) * 50 / maximum * maximum / 100;
    if (gain <= 0) gain = 1;
    const int now = static_cast<int>(std::min<long long>(maximum, m + gain));
    hero.setManaPoints(now);
    tellOwnClient(hero, MsgType::MANA, now);
}

void CRegen::regenBody(Hero& hero) {
    const int b = hero.getBodyPoints();
    // Body points at or below 0 are never raised here, even if the hero is not flagged dead.
    if (hero.isDead() || b <= 0) return;
    const int maximum = hero.getMaxBodyPoints();
    if (maximum <= b) return;
    // Strength 30 with a maximum of 120 gives 150 / 50 = 3 points; sums below 50 give the minimum
    // of 1. The wide type keeps the sum from overflowing.
    long long gain = (static_cast<long long>(hero.getStrength()) + maximum) / 50;
    if (gain <= 0) gain = 1;
    const int now = static_cast<int>(std::min<long long>(maximum, b + gain));
    hero.setBodyPoints(now);
    tellOwnClient(hero, MsgType::HIT_POINTS, now);
    hero.broadcastBodyPoints();
}
