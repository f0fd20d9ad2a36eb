// "Game Info": the current map's name, the own hero's fine cell and the time of the last
// character save. The window's rectangle (its client area, so that it reopens exactly there
// whatever the desktop's frames) and the save time are stored (dialog position 1), so a
// restarted client opens it where it was, showing the last save. The members outlive the
// window; writers change them only while it is open.
//
// "Game Key Help": a modal window showing the keys (page 0) or the icons (page 1).
// User-interface thread only.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"
#include "client/dialogs/DialogRect.h"

class CDlgGameInfo : public DialogFrame {
public:
    static constexpr int POSITION_NUMBER = 1;
    // The longest save time kept (the stored text may be longer).
    static constexpr size_t SAVE_TIME_MAX = 127;
    static constexpr int MAP_EDIT = 1004, X_EDIT = 1011, Y_EDIT = 1012, TIME_EDIT = 1005;

    CDlgGameInfo();
    static const DialogTemplate& dialogTemplateOf();

    void setSaveTime(const std::string& text) { saveTime = text.substr(0, SAVE_TIME_MAX); }
    // The members into the window while it is open.
    void refresh();
    // Stores the window's rectangle and the save time, then refresh.
    void saveToRegistry();
    void destroyWindow() override;

    std::string mapName;
    int mapX = 0, mapY = 0;
    std::string saveTime;
    // Where the window's client area stands on the screen, as stored: the one it opened at, or
    // where the player moved it when it closes.
    DialogRect windowRect;
    int revision = 0;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
};

class CDLGKeys : public DialogFrame {
public:
    static constexpr int KEYS_PICTURE = 207, ICONS_PICTURE = 212;
    explicit CDLGKeys(int page = 0);
    static const DialogTemplate& dialogTemplateOf(int page);
    const char* pageTitle() const { return page == 1 ? "Game Icon Help" : "Game Key Help"; }
    int picture() const { return page == 1 ? ICONS_PICTURE : KEYS_PICTURE; }
    // OK, Cancel and the close box all end it with 1.
    void onOk() override { endDialog(1); }
    void onCancel() override { endDialog(1); }
    const int page;

protected:
    void onInitDialog() override { setTitle(pageTitle()); }
};
