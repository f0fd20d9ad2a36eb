// A modal message of five centred lines on a panel of shape table 189 with a close button under
// it. Enter takes it down and keeps the lines; the close button takes it down and empties them.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_BaseShape;
class QEL_TextLabel;
class QEL_Widget;

class DlgMessage : public QEL_Dialog {
public:
    static constexpr int LINES = 5;
    static constexpr int DIALOG_TABLE = 189;
    // The close button's events.
    static constexpr int POINTER_ENTERS = 0, POINTER_LEAVES = 1, BUTTON_RELEASED = 2;

    DlgMessage();
    ~DlgMessage() override;
    int handleKey(int message, int key, int flags) override;

    void setLine(int n, const char* text);
    QEL_TextLabel* line(int n) const { return n >= 0 && n < LINES ? lines_[n] : nullptr; }
    QEL_Widget* closeButton() const { return close_; }
    void onEvent(int code);

private:
    static DlgMessage* instance_;
    static void onButton(QEL_Widget*, int code, int);

    QEL_Widget* panel_ = nullptr;
    QEL_TextLabel* lines_[LINES] = {};
    QEL_Widget* close_ = nullptr;
    // Taken once: a picture asked of the table manager makes the main view's system current,
    // which a pointer event on this dialog's system must not do.
    QEL_BaseShape* closeNormal_ = nullptr;
    QEL_BaseShape* closePressed_ = nullptr;
};
