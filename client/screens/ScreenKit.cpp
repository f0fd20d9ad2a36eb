#include "client/screens/ScreenKit.h"

#include "OrrinClient/ClientGlobals.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace screen_kit {

QEL_BaseShape* picture(int table, int index) {
    ClientGlobals& g = clientGlobals();
    if (!g.shapeTables || index < 0) return nullptr;
    const int window = currentWindowType();
    QEL_BaseShape* shape = g.shapeTables->getShape(table, index);
    setGraphicsSystem(window);
    return shape;
}

ScreensWindowScope::ScreensWindowScope() : previous_(currentWindowType()) {
    setGraphicsSystem(2);
}

ScreensWindowScope::~ScreensWindowScope() {
    setGraphicsSystem(previous_);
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

void setText(QEL_TextLabel* label, const char* text) {
    if (!label) return;
    const QEL_String s(text ? text : "");
    label->setString(ATTR_LABEL, &s);
}

void sendMessage(int type, std::initializer_list<int> values) {
    MsgBuffer& out = clientGlobals().outBuffer;
    out.putByte(type);
    for (int v : values) out.pushInt(v);
    out.send();
}

}  // namespace screen_kit
