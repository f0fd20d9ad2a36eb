/*
 * Switches what a graphics system shows and which object gets its hot keys. A screen becomes the
 * root widget and the hot-key set together, while a dialog takes the modal place and keeps the
 * previous hot-key set for popDown() to restore. Showing a screen and closing a dialog both drop
 * the keyboard focus first.
 */
#include "qel/graphics/widgets/QEL_Screen.h"

#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Widget.h"

namespace {
void dropFocusAndPopup(GraphicsSystem& gs) {
    if (QEL_Widget* focus = gs.getFocusWidget()) focus->loseFocus();
    gs.showPopupText(PopupText());
    gs.setFocusWidget(nullptr);
}
}  // namespace

int QEL_Screen::handleKey(int, int, int) {
    return 0;
}

void QEL_Screen::activate() {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs || gs->getRootWidget() == topWidget_) return;
    show();
}

void QEL_Screen::activateOn(int window) {
    setGraphicsSystem(window);
    if (currentGraphicsSystem()) show();
}

void QEL_Screen::show() {
    GraphicsSystem& gs = *currentGraphicsSystem();
    dropFocusAndPopup(gs);
    gs.setRootWidget(topWidget_);
    gs.setHotKeySet(this);
    if (topWidget_) topWidget_->requestRedraw();
    onActivate();
}

int QEL_Dialog::handleKey(int, int, int) {
    return 0;
}

void QEL_Dialog::popUp(int x, int y) {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    // Read before the dialog installs itself, or it would restore itself later.
    saved_ = gs->getHotKeySet();
    gs->setHotKeySet(this);
    gs->setModalWidget(topWidget_, x, y);
}

void QEL_Dialog::popDown() {
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    dropFocusAndPopup(*gs);
    gs->setModalWidget(nullptr, 0, 0);
    gs->setHotKeySet(saved_);
    saved_ = nullptr;
}
