// What the in-game screens share: pictures by table and number, texts on labels, text labels
// built in one call, the outgoing messages of plain ints, the button sound, the information
// window, and the scope in which a screen changes its widgets on the game-screens window.
#pragma once

#include <initializer_list>

#include "qel/graphics/QEL_Color.h"

class MGL_Font;
class QEL_Shape;
class QEL_TextLabel;
class QEL_Widget;

namespace screen_kit {

// Picture `index` of shape table `table`; null for a negative index or without tables. The
// current graphics system stays what it was.
QEL_Shape* picture(int table, int index);
// A text label's (or text button's) text.
void setText(QEL_Widget* label, const char* text);
const char* textOf(const QEL_Widget* label);
// Appends one message of ints to the outgoing buffer and sends it at once.
void sendInts(int type, std::initializer_list<int> values);
// "sounds\interface\button.wav".
void playButtonSound();
// Shows a text in the information window unless that window is open already.
void showInformation(const char* caption, const char* text);
// Selects the window's graphics system and asks for the widget's redraw there.
void redrawOn(int window, QEL_Widget* widget);

struct LabelLook {
    MGL_Font* font = nullptr;
    const QEL_Color* color = nullptr;
    int alignX = 0, alignY = 0;
    int marginY = 0;
};
// A transparent text label of a size at (x, y) of its parent (0, 0 inside a row-column).
QEL_TextLabel* textLabel(QEL_Widget* parent, int x, int y, int width, int height, const LabelLook& look);

// The game screens change their widgets with the game-screens window's system current, so that
// the redraws they ask for are queued there (a widget queued on another system is not queued
// again); the system current before comes back at the end.
class ScreensWindowScope {
public:
    ScreensWindowScope();
    ~ScreensWindowScope();
    ScreensWindowScope(const ScreensWindowScope&) = delete;
    ScreensWindowScope& operator=(const ScreensWindowScope&) = delete;

private:
    int previous_;
};

}  // namespace screen_kit
