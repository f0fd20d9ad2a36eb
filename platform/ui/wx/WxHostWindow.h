// A desktop host window on wxWidgets (GTK). Stands in for the top-level windows the client's
// three graphics systems draw into: one frame per system whose client area is a plain wxWindow.
// What the graphics system presents is converted once, RGB 5:6:5 to 24-bit through a lookup
// table, into a persistent bitmap; the paint handler repaints its update region from that
// bitmap alone, so a window that is uncovered or mapped again shows its last frame without a
// redraw. Keys arrive as virtual-key codes (WxKeys.h), key state comes from wxGetKeyState.
//
// WxSession starts wxWidgets without running its main loop: the client's own frame step pumps
// the pending events (pumpMessages). Everything here runs on the one user-interface thread.
// A top-level host takes a menu bar with accelerators from a menu model (HostWindow::setMenuBar)
// and reports chosen items as HostEvents::command; its close box asks HostEvents::closeRequested
// and closes nothing itself.
// It does not do: window decorations of its own, palettes, or multiple displays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/HostEvents.h"
#include "platform/ui/HostWindow.h"

class wxBitmap;
class wxFrame;
class wxWindow;
class WxClientArea;

class WxSession {
public:
    // Starts wxWidgets (once per process); false when there is no display.
    static bool start();
    static bool isStarted();
    // Handles every pending event, then returns.
    static void pump();
    // Waits until an event arrives, wake() is called (from any thread) or ms pass.
    static void waitForEvents(uint32_t ms);
    static void wake();
    static void stop();
};

class WxHostWindow : public HostWindow {
public:
    // A top-level window whose client area is width × height; hidden until show().
    WxHostWindow(const char* title, int width, int height);
    ~WxHostWindow() override;

    void clientSize(int& width, int& height) const override;
    void position(int& x, int& y) const override;
    void move(int x, int y, int width, int height, bool repaint) override;
    void present(const uint16_t* image, int stride, int x, int y, int width, int height) override;
    void invalidate() override;
    void pumpMessages() override { WxSession::pump(); }
    bool isKeyDown(int virtualKey) const override;
    void show() override;
    void hide() override;
    void setTitle(const char* title) override;
    void setMenuBar(const MenuBar* bar) override;
    void enableMenu(int position, bool enabled) override;
    void setCursorKind(int kind) override;
    void setFullScreen(bool on) override;
    void raise() override;
    void outerSize(int& width, int& height) const override;
    void moveOuter(int x, int y, int width, int height) override;
    // A frame of fixed size: caption, system menu, minimise and maximise boxes, no sizing border.
    void setFixedFrame();
    bool isMenuEnabled(int position) const;
    std::string title() const;

    // Where input goes; null drops it.
    void setEvents(HostEvents* events) override { events_ = events; }
    HostEvents* events() const { return events_; }
    // Paint events handled so far (tests wait on it).
    int paintCount() const { return paints_; }
    int presentCount() const { return presents_; }
    // The client area's top-left on the screen.
    void clientOrigin(int& x, int& y) const override;
    // What the window shows now, read back from the screen as 0x00RRGGBB, row by row.
    bool capture(uint32_t* pixels, int width, int height) const;
    wxWindow* clientWindow() const;

    // The 24-bit colour a 5:6:5 pixel shows as (each channel widened to the full range).
    static uint32_t rgb888(uint16_t pixel);
    // Converts a rectangle of 5:6:5 pixels into 24-bit rows (3 bytes a pixel, red first).
    static void convertRect(const uint16_t* image, int stride, int width, int height, uint8_t* out,
                            int outStride);

private:
    friend class WxClientArea;
    void paint();
    // Keeps the shown image as large as the client area.
    void fitDisplay(int width, int height);

    wxFrame* frame_ = nullptr;
    WxClientArea* area_ = nullptr;
    std::unique_ptr<wxBitmap> display_;
    HostEvents* events_ = nullptr;
    int paints_ = 0, presents_ = 0;
    static constexpr int FIRST_MENU_ID = 6000;
    std::vector<int> menuIds_;  // the model's command id of wx id FIRST_MENU_ID + i
};

// Makes createHostWindow build WxHostWindows (starts the session).
void useWxHostWindows();
