/*
 * Builds a modal dialog of numbered spell buttons and closes it when one is clicked. The
 * constructor nests a row inside a scroll window inside a 500 × 79 board, fills the row, then lays
 * out the whole tree once. Widget callbacks are plain functions with no object, so a click reaches
 * onButton, which forwards it through the static instance_ to onSpellButton, which pops the dialog
 * down. The constructor sets instance_ and the destructor clears it, so a click with no live
 * dialog does nothing.
 */
#include "client/screens/DlgSpellSelect.h"

#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

DlgSpellSelect* DlgSpellSelect::instance_ = nullptr;

DlgSpellSelect::DlgSpellSelect() {
    screen_kit::ScreensWindowScope onScreensWindow;
    instance_ = this;
    ClientGlobals& g = clientGlobals();
    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                              {{ATTR_WIDTH, 500}, {ATTR_HEIGHT, 79}, {ATTR_BACKGROUND, *g.colIvory3}});
    QEL_Widget* scroll = createWidget(WIDGET_SCROLL_WINDOW, topWidget_,
                                      {{ATTR_PARENT_X, 2},
                                       {ATTR_PARENT_Y, 0},
                                       {ATTR_WIDTH, 496},
                                       {ATTR_HEIGHT, 79},
                                       {ATTR_BACKGROUND, *g.colBlack},
                                       {ATTR_FOREGROUND, *g.colGold},
                                       {ATTR_SCROLLBAR_COLOR, *g.colBlack}});
    QEL_Widget* row = createWidget(WIDGET_ROW_COL, scroll,
                                   {{ATTR_ORIENTATION, 0},
                                    {ATTR_SPACING, 2},
                                    {ATTR_MARGIN_X, 2},
                                    {ATTR_MARGIN_Y, 2},
                                    {ATTR_BACKGROUND, *g.colIvory3}});
    // Labels count from 1 while the array counts from 0: buttons_[0] reads "Spell 1" and
    // buttons_[14] "Spell 15". Fifteen buttons of 60 need at least 900 pixels against the window's
    // 496, hence the scrolling.
    for (int n = 0; n < BUTTONS; ++n) {
        const std::string label = "Spell " + std::to_string(n + 1);
        buttons_[n] =
            static_cast<QEL_TextLabel*>(createWidget(WIDGET_TEXT_LABEL, row,
                                                     {{ATTR_WIDTH, 60},
                                                      {ATTR_HEIGHT, 60},
                                                      {ATTR_LABEL, label.c_str()},
                                                      {ATTR_TRANSPARENT, 0},
                                                      {ATTR_BACKGROUND, *g.colBlack},
                                                      {ATTR_FOREGROUND, *g.colWhite},
                                                      {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms15)},
                                                      {ATTR_ALIGN_X, 2},
                                                      {ATTR_ALIGN_Y, 0},
                                                      {ATTR_ACTIVATE_CALLBACK, onButton},
                                                      {ATTR_USER_DATA, 0}}));
    }
    // One layout after the last child is in place, so the row and the scroll window are sized for
    // all the buttons.
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

DlgSpellSelect::~DlgSpellSelect() {
    // Cleared only when it still points here: a dialog built later has taken instance_ over and
    // must keep getting its clicks.
    if (instance_ == this) instance_ = nullptr;
    delete topWidget_;
}

void DlgSpellSelect::onButton(QEL_Widget* w, int userData, int) {
    if (instance_) instance_->onSpellButton(w, userData);
}

// Each button carries user data 0, so the widget pointer, not the number, tells which one was
// clicked. A non-zero number returns before popDown and leaves the dialog open.
void DlgSpellSelect::onSpellButton(QEL_Widget* button, int userData) {
    if (userData != 0) return;
    // The control-window panel has no label for the chosen spell: its text goes nowhere.
    if (target_ && button) {
        const QEL_String& text = static_cast<QEL_TextLabel*>(button)->getText();
        target_->setString(ATTR_LABEL, &text);
    }
    popDown();
}
