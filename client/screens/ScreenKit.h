// Small pieces the game screens share: pictures by table and number, text labels built in one
// call, and a message of ints sent at once through the client's outgoing buffer.
#pragma once

#include <initializer_list>

#include "qel/graphics/QEL_Color.h"

class MGL_Font;
class QEL_BaseShape;
class QEL_TextLabel;
class QEL_Widget;

namespace screen_kit {

// Null when the table or the picture is missing (a negative index included). The current
// graphics system stays what it was (the table manager makes the main view's current).
QEL_BaseShape* picture(int table, int index);

// The game screens change their widgets with the game-screens window's system current, so that
// the redraws they ask for are queued there; the system current before comes back at the end.
class ScreensWindowScope {
public:
    ScreensWindowScope();
    ~ScreensWindowScope();
    ScreensWindowScope(const ScreensWindowScope&) = delete;
    ScreensWindowScope& operator=(const ScreensWindowScope&) = delete;

private:
    int previous_;
};

struct LabelLook {
    MGL_Font* font = nullptr;
    const QEL_Color* color = nullptr;
    int alignX = 0, alignY = 0;
    int marginY = 0;
};
// A transparent text label of a size at (x, y) of its parent (0, 0 inside a row-column).
QEL_TextLabel* textLabel(QEL_Widget* parent, int x, int y, int width, int height, const LabelLook& look);

void setText(QEL_TextLabel* label, const char* text);

// Appends the type and the ints to the outgoing buffer and sends.
void sendMessage(int type, std::initializer_list<int> values);

}  // namespace screen_kit
