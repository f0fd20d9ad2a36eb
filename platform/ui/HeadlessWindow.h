// A window without a display: the presented image lives in memory, the key state is whatever a
// test sets, and the message pump has nothing to do. Golden-image tests read the image back.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/HostWindow.h"
#include "platform/ui/MenuModel.h"

class HeadlessWindow : public HostWindow {
public:
    HeadlessWindow(int width, int height);

    void clientSize(int& width, int& height) const override;
    void position(int& x, int& y) const override;
    void move(int x, int y, int width, int height, bool repaint) override;
    void present(const uint16_t* image, int stride, int x, int y, int width, int height) override;
    void invalidate() override { ++invalidations_; }
    void pumpMessages() override { ++pumps_; }
    bool isKeyDown(int virtualKey) const override;
    void show() override { shown_ = true; }
    void setTitle(const char* title) override { title_ = title ? title : ""; }
    void setMenuBar(const MenuBar* bar) override;
    void enableMenu(int position, bool enabled) override;
    void setCursorKind(int kind) override { cursorKind_ = kind; }
    void setFullScreen(bool on) override { fullScreen_ = on; }
    void raise() override { ++raises_; }

    const std::string& title() const { return title_; }
    bool hasMenuBar() const { return hasMenu_; }
    const MenuBar& menuBar() const { return menu_; }
    // False for a greyed pop-up (and for one that does not exist).
    bool isMenuEnabled(int position) const;
    int menuBarsSet() const { return menuBarsSet_; }
    int cursorKind() const { return cursorKind_; }
    bool isFullScreen() const { return fullScreen_; }
    int raiseCount() const { return raises_; }

    void setKeyDown(int virtualKey, bool down);
    // The image as presented so far: width × height RGB 5:6:5 pixels, row by row.
    const std::vector<uint16_t>& image() const { return image_; }
    int presentCount() const { return presents_; }
    int invalidateCount() const { return invalidations_; }
    int pumpCount() const { return pumps_; }
    bool isShown() const { return shown_; }

private:
    int x_ = 0, y_ = 0, width_, height_;
    std::vector<uint16_t> image_;
    bool keys_[256] = {};
    int presents_ = 0, invalidations_ = 0, pumps_ = 0;
    bool shown_ = false;
    std::string title_;
    bool hasMenu_ = false;
    MenuBar menu_;
    std::vector<bool> menuEnabled_;
    int menuBarsSet_ = 0;
    int cursorKind_ = 0;
    bool fullScreen_ = false;
    int raises_ = 0;
};

// The desktop size headless windows report and centre against; tests may change it.
void setHeadlessDesktopSize(int width, int height);
