/*
 * Small helpers that the game screens call to load pictures, set texts, send messages and build
 * labels. Widget work depends on which graphics system is current, a state shared by the whole
 * client. picture and ScreensWindowScope put the earlier system back, while redrawOn leaves its
 * window selected.
 */
#include "client/screens/ScreenKit.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetCodes.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace screen_kit {

QEL_Shape* picture(int table, int index) {
    ClientGlobals& g = clientGlobals();
    if (index < 0 || !g.shapeTables) return nullptr;
    // The table manager loads on the main view's system.
    const int window = currentWindowType();
    // Loading may switch the current system, so it is noted before this call and restored after
    // it; otherwise the caller's next widget work could land on the wrong window.
    QEL_Shape* shape = g.shapeTables->getShape(table, index);
    setGraphicsSystem(window);
    return shape;
}

void setText(QEL_Widget* label, const char* text) {
    if (!label) return;
    const QEL_String s(text ? text : "");
    label->setString(ATTR_LABEL, &s);
}

// The cast yields null for a null pointer and for a widget that is not a text label; both give an
// empty text.
const char* textOf(const QEL_Widget* label) {
    const auto* l = dynamic_cast<const QEL_TextLabel*>(label);
    return l ? l->getText().getText() : "";
}

// The type goes first as one byte, then the ints in the order given, which is the order the
// receiver has to read them in.
void sendInts(int type, std::initializer_list<int> values) {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(type);
    for (int v : values) out.pushInt(v);
    out.send();
}

void playButtonSound() {
    ClientGlobals& g = clientGlobals();
    if (g.sound) g.sound->play(fullPath("sounds\\interface\\button.wav").c_str());
}

void showInformation(const char* caption, const char* text) {
    ClientGlobals& g = clientGlobals();
    if (g.dlgInformation) g.dlgInformation->show(caption, text);
}

void redrawOn(int window, QEL_Widget* widget) {
    setGraphicsSystem(window);
    if (widget) widget->requestRedraw();
}

QEL_TextLabel* textLabel(QEL_Widget* parent, int x, int y, int width, int height, const LabelLook& look) {
    return static_cast<QEL_TextLabel*>(
        createWidget(WIDGET_TEXT_LABEL, parent,
                     {{ATTR_PARENT_X, x},
                      {ATTR_PARENT_Y, y},
                      {ATTR_WIDTH, width},
                      {ATTR_HEIGHT, height},
                      {ATTR_FONT, static_cast<QEL_Font*>(look.font)},
                      {ATTR_FOREGROUND, look.color ? *look.color : QEL_Color()},
                      {ATTR_TRANSPARENT, 1},
                      {ATTR_ALIGN_Y, look.alignY},
                      {ATTR_ALIGN_X, look.alignX},
                      {ATTR_MARGIN_Y, look.marginY}}));
}

// The old system is noted before the switch, so scopes nest: from system 0 the outer one stores 0,
// an inner one stores 2 and restores 2, and the outer end brings back 0. Early returns restore it
// too.
ScreensWindowScope::ScreensWindowScope() : previous_(currentWindowType()) {
    setGraphicsSystem(2);
}

ScreensWindowScope::~ScreensWindowScope() {
    setGraphicsSystem(previous_);
}

}  // namespace screen_kit
