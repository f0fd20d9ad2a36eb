// The desktop form of the poster: each call becomes a wx event queued on a handler of its own
// (CallAfter) and runs when the user-interface thread handles its pending events, whether from
// wx's main loop or from WxSession::pump. Made and destroyed on the user-interface thread, after
// wx has started, never from inside one of its own calls; destroying it drops the calls not run
// yet, so a call never outlives what it was posted to.
#pragma once

#include <mutex>

#include "platform/ui/GuiPoster.h"

class wxEvtHandler;

class WxGuiPoster : public GuiPoster {
public:
    WxGuiPoster();
    ~WxGuiPoster() override;
    WxGuiPoster(const WxGuiPoster&) = delete;
    WxGuiPoster& operator=(const WxGuiPoster&) = delete;

    void post(std::function<void()> call) override;

private:
    std::mutex mutex_;  // a leaf: wx's own pending-event lock is the only one taken inside it
    wxEvtHandler* handler_;
};
