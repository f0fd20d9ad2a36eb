// The world's clock-driven events: heroes regain mana and body points, idle monsters wander (two
// passes with jittered periods) and idle regions are cleaned up. Built when the world starts from
// the settings of that moment; each event reschedules itself on the world thread.
#pragma once

#include "qel/foundation/TimeReq.h"

class Hero;

enum RegenEvent {
    REGEN_MANA = 0,
    REGEN_BODY = 1,
    REGEN_MONSTER_MOVE1 = 2,
    REGEN_MONSTER_MOVE2 = 3,
    REGEN_MAP_CLEANUP = 4,
    REGEN_EVENTS = 5,
};

// The clean-up period setting counts in these.
constexpr int CLEANUP_PERIOD_UNIT_SECONDS = 300;

class CRegen : public QEL_Callback {
public:
    // Periods in seconds; request i is first due one period i from now.
    CRegen(int manaSeconds, int bodySeconds, int moveSeconds1, int moveSeconds2, int cleanupSeconds);
    ~CRegen() override = default;
    CRegen(const CRegen&) = delete;
    CRegen& operator=(const CRegen&) = delete;

    void callback(int code) override;
    // The work of codes 0..3 with their rescheduling.
    void runPass(int code);
    static void regenMana(Hero& hero);
    static void regenBody(Hero& hero);

    int period(int code) const { return code >= 0 && code < REGEN_EVENTS ? periods_[code] : 0; }
    const QEL_TimeReq& request(int code) const { return requests_[code]; }

private:
    void scheduleIn(int code, int seconds);

    QEL_TimeReq requests_[REGEN_EVENTS];
    int periods_[REGEN_EVENTS];
};
