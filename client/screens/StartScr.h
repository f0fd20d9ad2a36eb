// The first screen of the main window once the client is connected: a full-window picture, a
// one-line notice and two picture buttons, to the character slots and to the credits. The
// buttons wait outside the visible area until the game data is complete. The start screen also
// sends the two log-in requests that follow a passed version check.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_ShapeButton;
class QEL_Widget;

class StartScr : public QEL_Screen {
public:
    // Where the buttons wait (out of sight) and where they are shown; both at y 415.
    static constexpr int ENTER_HIDDEN_X = 828, CREDITS_HIDDEN_X = 1312;
    static constexpr int ENTER_SHOWN_X = 28, CREDITS_SHOWN_X = 512, BUTTON_Y = 415;

    StartScr();
    ~StartScr() override;

    // Any key pressed takes the enter button's highlight away; no key is consumed.
    int handleKey(int message, int key, int flags) override;
    void screenHook() override {}
    void onActivate() override;

    // The character list and the game data, in two frames, once per run of the client.
    static void sendLogin();
    // The game data is complete: the buttons come into sight.
    void showButtons();

    QEL_ShapeButton* getEnterButton() const { return enter_; }
    QEL_ShapeButton* getCreditsButton() const { return credits_; }

private:
    static void openCharacterSlots(QEL_Widget* widget, int first, int second);
    static void openCredits(QEL_Widget* widget, int first, int second);
    // Hover: the button shows the picture its data names.
    static void showPicture(QEL_Widget* widget, int picture, int second);

    QEL_ShapeButton* enter_ = nullptr;
    QEL_ShapeButton* credits_ = nullptr;
};
