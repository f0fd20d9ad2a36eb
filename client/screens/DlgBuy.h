// The YES / NO question before a purchase (mode 0, the merchant screen confirms) or a sale
// (mode 1, the sell screen confirms). Modal on the game-screens window while it is up; Enter
// takes it down without a deal.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_FilterEffect;
class QEL_TextLabel;
class QEL_Widget;

class DlgBuy : public QEL_Dialog {
public:
    static constexpr int DIALOG_TABLE = 189, ICON_TABLE = 195;
    static constexpr int CHOICE_NO = 2, CHOICE_YES = 3;

    DlgBuy();
    ~DlgBuy() override;
    int handleKey(int message, int key, int flags) override;
    void popUp(int x, int y) override;

    void setTexts(const char* first, const char* second);
    void setMode(int m) { mode_ = m; }
    int getMode() const { return mode_; }
    bool isUp() const;

    // The widgets' answers: k 0 the NO side, anything else the YES side.
    void highlightChoice(int k);
    void unhighlightChoice(int k);
    void onChoice(int choice);

    QEL_TextLabel* firstLine() const { return first_; }
    QEL_TextLabel* secondLine() const { return second_; }
    QEL_FilterEffect* noHighlight() const { return noLight_; }
    QEL_FilterEffect* yesHighlight() const { return yesLight_; }

private:
    static DlgBuy* instance_;
    static void onEnter(QEL_Widget*, int k, int);
    static void onLeave(QEL_Widget*, int k, int);
    static void onActivate(QEL_Widget*, int choice, int);

    QEL_TextLabel* first_ = nullptr;
    QEL_TextLabel* second_ = nullptr;
    QEL_FilterEffect* noLight_ = nullptr;
    QEL_FilterEffect* yesLight_ = nullptr;
    int mode_ = 0;
};
