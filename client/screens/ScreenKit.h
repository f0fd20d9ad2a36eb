// What the in-game screens share: pictures by table and number, texts on labels, the outgoing
// messages of plain ints, the button sound and the information window.
#pragma once

#include <initializer_list>

class QEL_Shape;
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

}  // namespace screen_kit
