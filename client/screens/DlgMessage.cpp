/*
 * Shows a few lines of text on a panel with a close button beside it in the same row-column. The
 * lines are set one by one with setLine; the button's enter, leave and activate events arrive in
 * one static callback, which passes their code to onEvent on the current instance. onEvent swaps
 * the button's picture and, on activation, takes the dialog down and empties the lines. Enter
 * takes it down too.
 */
#include "client/screens/DlgMessage.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {

constexpr int KEY_CHAR_MESSAGE = 258, KEY_ENTER = 13;
constexpr int CLOSE_NORMAL = 2, CLOSE_PRESSED = 3;

QEL_BaseShape* dialogPicture(int index) {
    return screen_kit::picture(DlgMessage::DIALOG_TABLE, index);
}

// Takes the black of whichever window's system is selected at the call, so the constructor has to
// select the screens window first. Without a system or a black it falls back to a default
// QEL_Color.
QEL_Color currentBlack() {
    const MGL_GraphicsSystem* gs = graphicsSystemFor(currentWindowType());
    const MGL_Color* black = gs ? gs->getBlack() : nullptr;
    return black ? QEL_Color(black->getValue()) : QEL_Color();
}

}  // namespace

DlgMessage* DlgMessage::instance_ = nullptr;

DlgMessage::DlgMessage() {
    screen_kit::ScreensWindowScope onScreensWindow;
    instance_ = this;
    ClientGlobals& g = clientGlobals();
    // The row-column places the panel and the button, which is why neither is given a position.
    topWidget_ = createWidget(WIDGET_ROW_COL, nullptr, {{ATTR_ORIENTATION, 1}});
    panel_ = createWidget(WIDGET_BULLETIN_BOARD, topWidget_,
                          {{ATTR_WIDTH, 375},
                           {ATTR_HEIGHT, 115},
                           {ATTR_TRANSPARENT, 0},
                           {ATTR_BACKGROUND, currentBlack()},
                           {ATTR_SHAPE, dialogPicture(1)}});
    QEL_Widget* column = createWidget(WIDGET_ROW_COL, panel_,
                                      {{ATTR_PARENT_X, 84}, {ATTR_PARENT_Y, 64}, {ATTR_ORIENTATION, 1}});
    // The loop variable is a reference to the pointer, so the new labels land in lines_ itself.
    // They are all made at (0, 0), and the column sets them apart.
    for (QEL_TextLabel*& line : lines_)
        line = screen_kit::textLabel(column, 0, 0, 375, 20, {g.fontTms22, g.colBlack, 2, 0});
    // Both pictures are kept, because onEvent swaps them at each enter and leave.
    closeNormal_ = dialogPicture(CLOSE_NORMAL);
    closePressed_ = dialogPicture(CLOSE_PRESSED);
    // One callback serves the three events; the data given with each is the code that onEvent
    // switches on.
    close_ = createWidget(WIDGET_SHAPE_BUTTON, topWidget_,
                          {{ATTR_SHAPE, closeNormal_},
                           {ATTR_SHAPE2, closePressed_},
                           {ATTR_ENTER_CALLBACK, onButton},
                           {ATTR_ENTER_DATA, POINTER_ENTERS},
                           {ATTR_LEAVE_CALLBACK, onButton},
                           {ATTR_LEAVE_DATA, POINTER_LEAVES},
                           {ATTR_ACTIVATE_CALLBACK, onButton},
                           {ATTR_USER_DATA, BUTTON_RELEASED}});
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

DlgMessage::~DlgMessage() {
    // A newer dialog may have taken over instance_, and keeps it.
    if (instance_ == this) instance_ = nullptr;
    delete topWidget_;
}

void DlgMessage::onButton(QEL_Widget*, int code, int) {
    if (instance_) instance_->onEvent(code);
}

void DlgMessage::setLine(int n, const char* text) {
    // onEvent calls this with a scope of its own already open, so the scopes have to nest.
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(line(n), text);
}

void DlgMessage::onEvent(int code) {
    screen_kit::ScreensWindowScope onScreensWindow;
    switch (code) {
        case POINTER_ENTERS:
            close_->setShape(ATTR_SHAPE, closePressed_);
            break;
        case POINTER_LEAVES:
            close_->setShape(ATTR_SHAPE, closeNormal_);
            break;
        case BUTTON_RELEASED:
            // The pointer is still on the button when it is activated, so the picture shown there
            // is the pressed one; it is put back here in case no leave event follows once the
            // dialog is down.
            close_->setShape(ATTR_SHAPE, closeNormal_);
            popDown();
            // Emptied after the dialog is down, so that a later message with fewer lines does not
            // show what is left of this one.
            for (int n = 0; n < LINES; ++n) setLine(n, "");
            break;
        default:
            break;
    }
}

// Returns 1 only for the character message of Enter, which takes the dialog down; other input
// gives 0 and changes nothing.
int DlgMessage::handleKey(int message, int key, int) {
    if (message != KEY_CHAR_MESSAGE || key != KEY_ENTER) return 0;
    popDown();
    return 1;
}
