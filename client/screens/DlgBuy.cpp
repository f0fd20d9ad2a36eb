/*
 * Asks for a NO or YES before a deal and hands a YES to the sell or merchant screen, as the mode
 * says. Each side can be clicked on a bare area or on its word; both report through static
 * callbacks to the one instance, which lights the side's word while the pointer is on it. A caller
 * sets the mode and the texts, then pops the dialog up; a choice takes it down first and confirms
 * afterwards. Work on the widgets is done with the game-screens window's graphics system selected.
 */
#include "client/screens/DlgBuy.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {

constexpr int SCREENS_WINDOW = 2;
constexpr int KEY_CHAR_MESSAGE = 258, KEY_ENTER = 13;
constexpr int CHOICE_SIDE_NO = 0, CHOICE_SIDE_YES = 1;

}  // namespace

DlgBuy* DlgBuy::instance_ = nullptr;

DlgBuy::DlgBuy() {
    // Held for the whole constructor, because the pictures and widgets below are made for this
    // window's system.
    screen_kit::ScreensWindowScope onScreensWindow;
    instance_ = this;
    ClientGlobals& g = clientGlobals();
    topWidget_ =
        createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_SHAPE, screen_kit::picture(DIALOG_TABLE, 0)}});
    // The two clickable areas and the two words share their callbacks; enter and leave tell the
    // sides apart by their data, activate by its user data.
    auto choice = [&](QEL_Widget* w, int side, int data) {
        // For the YES side, side is 1 and data is 3: the pointer entering leads to
        // highlightChoice(1), a click to onChoice(3).
        w->setCallback(ATTR_ACTIVATE_CALLBACK, onActivate);
        w->setValue(ATTR_USER_DATA, data);
        w->setCallback(ATTR_ENTER_CALLBACK, onEnter);
        w->setValue(ATTR_ENTER_DATA, side);
        w->setCallback(ATTR_LEAVE_CALLBACK, onLeave);
        w->setValue(ATTR_LEAVE_DATA, side);
    };
    // A transparent label without text: it only catches the pointer over the dialog's picture.
    choice(createWidget(WIDGET_TEXT_LABEL, topWidget_,
                        {{ATTR_PARENT_X, 57},
                         {ATTR_PARENT_Y, 71},
                         {ATTR_WIDTH, 28},
                         {ATTR_HEIGHT, 30},
                         {ATTR_TRANSPARENT, 1}}),
           CHOICE_SIDE_NO, CHOICE_NO);
    choice(createWidget(WIDGET_TEXT_LABEL, topWidget_,
                        {{ATTR_PARENT_X, 395},
                         {ATTR_PARENT_Y, 71},
                         {ATTR_WIDTH, 28},
                         {ATTR_HEIGHT, 30},
                         {ATTR_TRANSPARENT, 1}}),
           CHOICE_SIDE_YES, CHOICE_YES);
    const screen_kit::LabelLook line{g.fontTms15, g.colWhite, 2, 0};
    first_ = screen_kit::textLabel(topWidget_, 93, 110, 290, 20, line);
    second_ = screen_kit::textLabel(topWidget_, 93, 135, 290, 20, line);
    // Each word sits inside a filter effect, at (0, 0) relative to it, so that switching
    // ATTR_EFFECT on the filter lights or dims the word. The filter is returned because the
    // highlight methods need it, not the label.
    auto word = [&](int x, const char* text, int side, int data) {
        auto* light = static_cast<QEL_FilterEffect*>(createWidget(
            WIDGET_FILTER_EFFECT, topWidget_,
            {{ATTR_PARENT_X, x}, {ATTR_PARENT_Y, 199}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 160}}));
        QEL_TextLabel* label = screen_kit::textLabel(light, 0, 0, 30, 20, line);
        screen_kit::setText(label, text);
        choice(label, side, data);
        return light;
    };
    noLight_ = word(113, "NO", CHOICE_SIDE_NO, CHOICE_NO);
    yesLight_ = word(333, "YES", CHOICE_SIDE_YES, CHOICE_YES);
    QEL_BaseShape* icon = screen_kit::picture(ICON_TABLE, 50);
    createWidget(WIDGET_SHAPE_LABEL, topWidget_,
                 {{ATTR_PARENT_X, 220}, {ATTR_PARENT_Y, 183}, {ATTR_SHAPE, icon}});
    // Comes last, when the children are all in place.
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

DlgBuy::~DlgBuy() {
    // Cleared first, so that callbacks during the rest of the teardown find no instance; a newer
    // dialog keeps its place.
    if (instance_ == this) instance_ = nullptr;
    // The graphics system holds topWidget_ as its modal widget while the dialog is up, so it has
    // to be taken down before the widget is deleted.
    if (isUp()) {
        setGraphicsSystem(SCREENS_WINDOW);
        popDown();
    }
    delete topWidget_;
}

void DlgBuy::onEnter(QEL_Widget*, int k, int) {
    if (instance_) instance_->highlightChoice(k);
}
void DlgBuy::onLeave(QEL_Widget*, int k, int) {
    if (instance_) instance_->unhighlightChoice(k);
}
void DlgBuy::onActivate(QEL_Widget*, int choice, int) {
    if (instance_) instance_->onChoice(choice);
}

// Asks the graphics system instead of keeping a flag, so it is also right after another widget has
// become the modal one. Without a system the dialog counts as down.
bool DlgBuy::isUp() const {
    MGL_GraphicsSystem* gs = graphicsSystemFor(SCREENS_WINDOW);
    return gs && gs->getModalWidget() == topWidget_;
}

void DlgBuy::setTexts(const char* first, const char* second) {
    screen_kit::ScreensWindowScope onScreensWindow;
    screen_kit::setText(first_, first);
    screen_kit::setText(second_, second);
}

void DlgBuy::popUp(int x, int y) {
    setGraphicsSystem(SCREENS_WINDOW);
    // A click takes the dialog down while the pointer is still on the side it chose, and onChoice
    // does not put the light out; without this reset that side could come up lit the next time.
    noLight_->setValue(ATTR_EFFECT, 0);
    yesLight_->setValue(ATTR_EFFECT, 0);
    QEL_Dialog::popUp(x, y);
    topWidget_->requestRedraw();
}

void DlgBuy::highlightChoice(int k) {
    screen_kit::ScreensWindowScope onScreensWindow;
    // Takes the side, 0 or 1, not the CHOICE_ values 2 and 3, which would both light YES.
    QEL_FilterEffect* light = k != CHOICE_SIDE_NO ? yesLight_ : noLight_;
    light->setValue(ATTR_EFFECT, 1);
    light->setValue(ATTR_EFFECT_AMOUNT, 160);
    topWidget_->requestRedrawOn(SCREENS_WINDOW);
}

void DlgBuy::unhighlightChoice(int k) {
    screen_kit::ScreensWindowScope onScreensWindow;
    (k != CHOICE_SIDE_NO ? yesLight_ : noLight_)->setValue(ATTR_EFFECT, 0);
    topWidget_->requestRedrawOn(SCREENS_WINDOW);
}

void DlgBuy::onChoice(int choice) {
    // Checked before the dialog is taken down, so an unknown code leaves it up.
    if (choice != CHOICE_NO && choice != CHOICE_YES) return;
    setGraphicsSystem(SCREENS_WINDOW);
    // The dialog is already down when the sale or purchase is confirmed below.
    popDown();
    if (choice == CHOICE_YES) {
        ClientGlobals& g = clientGlobals();
        // Any mode other than 0 is a sale. If the screen concerned does not exist, the dialog just
        // closes and no deal is made.
        if (mode_ != 0) {
            if (g.scrSell) g.scrSell->confirmSale();
        } else if (g.scrMerchant) {
            g.scrMerchant->confirmBuy();
        }
    }
    // Redraws the whole window from its root, after a NO as well as a YES, since the dialog
    // covered part of it.
    if (GraphicsSystem* gs = graphicsSystemFor(SCREENS_WINDOW); gs && gs->getRootWidget())
        gs->getRootWidget()->requestRedrawOn(SCREENS_WINDOW);
}

// Returns 1 when it has acted on the key and 0 for anything but the character message of Enter. It
// does not go through onChoice, so neither screen is asked to confirm.
int DlgBuy::handleKey(int message, int key, int) {
    if (message != KEY_CHAR_MESSAGE || key != KEY_ENTER) return 0;
    setGraphicsSystem(SCREENS_WINDOW);
    popDown();
    return 1;
}
