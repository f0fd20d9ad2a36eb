// The windows the in-world screens are drawn in: the control window (graphics system 1) and the
// game-screens window (system 2). Each is made when it is opened and goes when it is closed (OK
// with Enter, cancel with Escape or the close box); its graphics system is attached to it at its
// first paint and released when it closes. Mouse input goes to the window's system with the
// window's own coordinates; keys are not handed to the system.
//
// A closed window is hidden and kept until the next opening, because it may be closing from
// inside one of its own event handlers. User-interface thread only.
#pragma once

#include <memory>

#include "platform/ui/HostEvents.h"

class HostWindow;

class ScreenWindowHost : public HostEvents {
public:
    ScreenWindowHost(const char* title, int system, int width, int height);
    ~ScreenWindowHost() override;
    ScreenWindowHost(const ScreenWindowHost&) = delete;
    ScreenWindowHost& operator=(const ScreenWindowHost&) = delete;

    // Makes and shows the window when it is not open; false when it was open already or no
    // window could be made (it then stays closed).
    bool create();
    void close();
    bool isOpen() const { return open_; }
    bool isAttached() const { return attached_; }
    // The window's paint: the first one attaches the graphics system and draws the surface; the
    // window repaints itself from its last image afterwards.
    void paint();
    HostWindow* window() const { return window_.get(); }
    int system() const { return system_; }

    // HostEvents.
    void keyDown(int virtualKey, int flags) override;
    void keyUp(int, int) override {}
    void charInput(int, int) override {}
    void leftButtonDown(int x, int y) override;
    void leftButtonUp(int x, int y) override;
    void rightButtonDown(int x, int y) override;
    void rightButtonUp(int x, int y) override;
    void mouseMove(int x, int y) override;
    void closeRequested() override { close(); }
    void painted() override { paint(); }

protected:
    // After the system is attached, before its first drawing.
    virtual void attachedHook() {}
    // Before the system is released.
    virtual void closingHook() {}
    // A key other than Enter and Escape.
    virtual void hotKey(int virtualKey) { (void)virtualKey; }
    // The system the buttons go to (the control window leaves the current one as it is).
    virtual void routeButtons() const;

private:
    const char* title_;
    int system_, width_, height_;
    bool open_ = false, attached_ = false;
    std::unique_ptr<HostWindow> window_, closed_;
};

// The control window: 152 × 506, the panel shown at its first paint; no keys of its own.
class CDlgControl : public ScreenWindowHost {
public:
    CDlgControl();

protected:
    void attachedHook() override;
    void routeButtons() const override {}
};

// The game-screens window: 646 × 506, showing the hero (0), backpack (1) or stats (2) screen;
// keys B, H and S switch between them or close the window on its own screen, M hands the keyboard
// back to the main window. Pending stat and skill points are applied when it closes and before
// B leaves the stats screen.
class CDlgScreens : public ScreenWindowHost {
public:
    static constexpr int HERO = 0, BACKPACK = 1, STATS = 2;
    CDlgScreens();
    // The screen the window shows, as whoever showed it set it.
    int page = HERO;

protected:
    void closingHook() override;
    void hotKey(int virtualKey) override;

private:
    void toggle(int screen);
};
