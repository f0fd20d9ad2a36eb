/*
 * Joins the save requests of one session: request() writes at once or sets due_ for the rest of
 * the interval, and callback() or flush() then does the one waiting write.
 */
#include "server/net/SaveCoalescer.h"

#include "platform/clock/Clock.h"
#include "server/heroes/CharacterStore.h"
#include "server/heroes/Hero.h"
#include "server/net/NetSettings.h"
#include "server/net/ServedClient.h"

void SaveCoalescer::request(bool confirm) {
    // Kept until the write, so a later unconfirmed request does not cancel a confirmation.
    confirm_ = confirm_ || confirm;
    if (waiting_) return;
    const int interval = netSettings().saveIntervalMs;
    const int32_t since = tickDiff(tickCount(), lastWrite_);
    // With an interval of 1000, a request 300 ms after a write waits 700.
    if (!written_ || since >= interval || since < 0) {
        write();
        return;
    }
    waiting_ = true;
    due_.schedule(QEL_Time::delay(interval - since), this, 0);
}

void SaveCoalescer::flush() {
    if (waiting_) write();
}

void SaveCoalescer::callback(int) {
    flush();
}

void SaveCoalescer::write() {
    due_.cancel();
    waiting_ = false;
    const bool confirm = confirm_;
    confirm_ = false;
    written_ = true;
    lastWrite_ = tickCount();
    if (Hero* hero = client_.getHero())
        saveHeroAndConfirm(*hero, client_.handler.account, hero->getCharacterSlot(), confirm ? 1 : 0);
}
