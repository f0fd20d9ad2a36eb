// A modal row of fifteen spell buttons ("Spell 1" .. "Spell 15") in a scroll window; a click
// takes it down. Nothing in the client shows the chosen label.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_TextLabel;
class QEL_Widget;

class DlgSpellSelect : public QEL_Dialog {
public:
    static constexpr int BUTTONS = 15;

    DlgSpellSelect();
    ~DlgSpellSelect() override;

    // User data 0 pops the dialog down; any other does nothing.
    void onSpellButton(QEL_Widget* button, int userData);
    QEL_TextLabel* button(int n) const { return n >= 0 && n < BUTTONS ? buttons_[n] : nullptr; }

private:
    static DlgSpellSelect* instance_;
    static void onButton(QEL_Widget* w, int userData, int);

    QEL_TextLabel* buttons_[BUTTONS] = {};
    // Where a chosen spell's label would go; the panel has no such label.
    QEL_TextLabel* target_ = nullptr;
};
