// The bases of what the client shows: a screen (a hot-key set owning a top widget that becomes
// a graphics system's root) and a toolkit dialog (a hot-key set owning a top widget that pops
// up as the modal widget, captures mouse and keys, and pops down again). Neither waits: the
// dialog's own callbacks act on the choice and whatever closes it calls popDown().
#pragma once

#include "qel/graphics/QEL_HotKeySet.h"

class QEL_Widget;

class QEL_Screen : public QEL_HotKeySet {
public:
    int handleKey(int message, int key, int flags) override;
    // The top widget is the concrete screen's to delete.
    ~QEL_Screen() override = default;
    virtual QEL_Widget* getWidget() { return topWidget_; }
    // Shows the screen on the current system; nothing when it is shown already.
    virtual void activate();
    // Makes the window's system current, then shows the screen there (also when shown).
    virtual void activateOn(int window);
    virtual void screenHook() = 0;
    virtual void onActivate() {}

protected:
    QEL_Widget* topWidget_ = nullptr;

private:
    void show();
};

class QEL_Dialog : public QEL_HotKeySet {
public:
    int handleKey(int message, int key, int flags) override;
    ~QEL_Dialog() override = default;
    // Becomes the hot-key set and shows the top widget as the modal widget at (x, y).
    virtual void popUp(int x, int y);
    // Releases the modal widget and restores the hot-key set saved at the pop-up.
    virtual void popDown();

    QEL_Widget* getTopWidget() const { return topWidget_; }

protected:
    QEL_HotKeySet* saved_ = nullptr;
    QEL_Widget* topWidget_ = nullptr;
};
