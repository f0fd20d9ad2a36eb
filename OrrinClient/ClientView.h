// The main view and the game loop. The view hosts graphics system 0 on the main window, forwards
// input to it, turns a set of keys into game commands and owns every timer of the game. The
// loop is the client's own (the window system's loop never runs): it waits for a window event,
// a wake of the message event (a time request queued from any thread, a received packet) or the
// next due time request, whichever comes first; then it pumps the window events, dispatches the
// received packets, runs the due time requests and draws windows 1, 2 and 0. The periodic timers
// (walk, auto-save, connection watch, dead-connection count) are time requests.
//
// User-interface thread only, except the message event, which any thread may set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync/Sync.h"
#include "platform/ui/HostEvents.h"
#include "qel/foundation/TimeReq.h"

class GraphicsSystem;
class HostWindow;
class MainFrame;

// Timer ids of the view.
constexpr int TIMER_FRAME = 1;
constexpr int TIMER_AUTOSAVE = 2;
constexpr int TIMER_WALK = 4;
constexpr int TIMER_CONNECTION_WATCH = 5;
constexpr int TIMER_DEAD_COUNT = 6;
constexpr int TIMER_RECEIVE = 8;

// Where the loop waits and whom it tells when the main frame goes. The headless form waits on
// the message event alone.
class LoopHost {
public:
    virtual ~LoopHost() = default;
    // Returns after at most ms, earlier when a window event or the message event arrives.
    virtual void waitForEvents(AutoResetEvent& messageEvent, uint32_t ms) { messageEvent.wait(ms); }
    virtual void pumpEvents() {}
};

class ClientView : public HostEvents {
public:
    ClientView(HostWindow* window, MainFrame* frame, LoopHost* host);
    ~ClientView() override;
    ClientView(const ClientView&) = delete;
    ClientView& operator=(const ClientView&) = delete;

    // The framework's initial update: the one-time start-up on the first call.
    void initialUpdate();
    bool isInitialised() const { return initialised_; }

    // The automatic save as the options ask: every AutoSaveTime minutes while AutoSaveOn is 1
    // and the time is above 0; otherwise no timer.
    void armAutoSave();
    // Opens the transport right before the connect frame goes (the flags' connection); tests
    // give the transport beforehand and leave it empty.
    std::function<void()> connect;
    // Arms (or re-arms) a timer with a period; kills it.
    void setTimer(int id, int periodMs);
    void killTimer(int id);
    bool isTimerArmed(int id) const;
    void onTimer(int id);

    // One turn of the loop, waiting at most maxWaitMs; false once the game has ended.
    bool frameStep(uint32_t maxWaitMs = 250);
    // A turn of the loop under a modal box or dialog: the game goes on, but the frame does not
    // go while the box is open (the outer turn ends the game afterwards). Without pump the window
    // events are left to the box's own loop.
    void nestedStep(uint32_t maxWaitMs, bool pump = true);
    // Turns of the loop until the game ends.
    void run();
    // Called at the end of every turn (the script driver reads its commands there).
    std::function<void()> stepHook;
    // Drawing of the three windows (timer 1's second half).
    void drawWindows();

    // The view's own work.
    void walkStep();
    void connectionWatch();
    void deadCountTick();
    void autoSave(int kind);
    void quickUse();
    // A key going down before the graphics system sees it.
    void hotKey(int virtualKey);
    void onSize(int cx, int cy);
    // The cursor the map asks for (1..4), else the default.
    void updateCursor();

    // The window goes: logs out and shuts the transport and graphics system 0 down.
    void destroy();

    // HostEvents: the main window's input.
    void keyDown(int virtualKey, int flags) override;
    void keyUp(int virtualKey, int flags) override;
    void charInput(int character, int flags) override;
    void leftButtonDown(int x, int y) override;
    void leftButtonUp(int x, int y) override;
    void rightButtonDown(int x, int y) override;
    void rightButtonUp(int x, int y) override;
    void mouseMove(int x, int y) override;
    void command(int id) override;
    void closeRequested() override;
    void resized(int width, int height) override { onSize(width, height); }
    void focusGained() override;

    AutoResetEvent& messageEvent() { return messageEvent_; }
    HostWindow* window() const { return window_; }
    int lastStepSent() const { return lastStepSent_; }
    // A request made from outside the loop (a signal): bring the window to the front.
    void requestRaise() { raiseRequested_ = 1; }

private:
    class Timer : public QEL_Callback {
    public:
        explicit Timer(int id) : id_(id) {}
        void arm(int periodMs);
        void kill() { request_.cancel(); }
        bool armed() const { return request_.isQueued(); }
        void callback(int) override;
        bool takeTick();
        int id() const { return id_; }

    private:
        int id_;
        bool ticked_ = false;
        int period_ = 0;
        QEL_TimeReq request_;
    };
    Timer* timer(int id);
    void runTicks();
    // A button event for graphics system 0, then the cursor the map asks for.
    void routeButton(void (GraphicsSystem::*press)(int, int), int x, int y);
    void initClient();
    void endGameNow();

    HostWindow* window_;
    MainFrame* frame_;
    LoopHost* host_;
    LoopHost defaultHost_;
    AutoResetEvent messageEvent_;
    std::unique_ptr<Timer> walk_, autoSave_, watch_, deadCount_;
    bool initialised_ = false;
    bool destroyed_ = false;
    bool watchBusy_ = false;
    int nested_ = 0;
    bool pumpNested_ = true;
    int lastStepSent_ = 0;
    volatile int raiseRequested_ = 0;
};

// Ends the process when the desktop is smaller than 800 × 600 (after a message box): false.
bool checkDisplayMode(int width, int height);
