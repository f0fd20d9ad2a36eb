// A headless client in the world for the screens' tests: the asset generator's string table and
// the pictures of the screens' tables written into the temporary base, the start-up run, systems
// 1 and 2 on windows of their own, and pointer input through a system as the windows deliver it.
#pragma once

#include "tests/OrrinClient/ClientFixture.h"

class QEL_Widget;

class ScreensFixture : public ClientFixture {
public:
    explicit ScreensFixture(bool singlePlayer = false);
    ~ScreensFixture();

    ScrMain& panel() { return *g().scrMain; }
    ScrHero& hero() { return *g().scrHero; }
    ScrBackpack& pack() { return *g().scrBackpack; }

    // A highlight's ATTR_EFFECT (the widget is a filter effect).
    static int effectOf(const QEL_Widget* highlight);
    // A widget's middle in surface coordinates.
    static void middle(const QEL_Widget* w, int& x, int& y);
    // A left click (press and release) on the widget's middle through the window's system.
    void click(int window, const QEL_Widget* w);
    // The pointer moved onto the widget's middle.
    void hover(int window, const QEL_Widget* w);
    // Draws the window's queued relayouts and redraws into its render surface.
    void drawWindow(int window);
};
