// Hands work to the user-interface thread. Stands in for posting a window message: any thread
// gives a call to the poster and goes on at once; the user-interface thread runs the calls later,
// one at a time, in the order each thread posted them. Only that thread touches windows and the
// console's pages, so everything another thread wants of them goes through here.
//
// The desktop form is platform/ui/wx/WxGuiPoster; tests use a queue they drain themselves
// (tests/support/QueuedGuiPoster). A call must carry copies of what it needs: the poster returns
// before it runs, and the caller's buffers may be gone by then. Calls still waiting when the
// poster goes away are dropped.
#pragma once

#include <functional>

class GuiPoster {
public:
    virtual ~GuiPoster() = default;
    // Thread-safe; never waits for the user-interface thread.
    virtual void post(std::function<void()> call) = 0;
};
