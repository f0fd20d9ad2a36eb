// What the stat-point and skill-point screens share: the board of shape table 204 with its done
// and switch buttons and the points line, and a scroll window of rows (a name plate, a value
// plate, a plus button above a minus button), each button under a filter that brightens it
// under the pointer. Both select the game-screens window's graphics system before they change
// their widgets.
#pragma once

#include <string>
#include <vector>

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_FilterEffect;
class QEL_ScrollWindow;
class QEL_TextLabel;
class QEL_Widget;

class PointScreen : public QEL_Screen {
public:
    static constexpr int POINT_TABLE = 204, CSTAT_TABLE = 183;
    static constexpr int MAX_VALUE = 999;

    ~PointScreen() override;
    void screenHook() override {}

    // Plus (minus 0) or minus (minus 1) on a row.
    virtual void addPoint(int row, int minus) = 0;
    virtual void finish() = 0;
    virtual void switchScreens() = 0;

    QEL_TextLabel* pointsLabel() const { return pointsLabel_; }
    QEL_TextLabel* rowValue(int row) const;
    QEL_ScrollWindow* scrollWindow() const { return scroll_; }
    // The row's plus or minus button on the surface, for pointer scripts.
    QEL_Widget* rowButton(int row, int minus) const;
    QEL_Widget* doneButton() const { return done_; }
    QEL_Widget* switchButton() const { return switch_; }

protected:
    PointScreen();
    void buildBoard(int background, int switchNormal, int switchPressed);
    void buildScrollWindow();
    // A row of the scroll window; its buttons carry the row's number.
    void addRowWidgets(int row, int namePicture, const char* name, const char* value);
    void setPointsLine(int left);
    void setValue(int row, const char* text);
    void markRow(int row, bool spent);
    // One screen's view of the pool.
    struct PoolView {
        int& left;
        int& spent;
        int available;
    };
    // A plus (minus 0) or minus on a row whose spent counter is rowSpent: the pool and the
    // counter move by one when they can, and the step to send comes back (1, -1, or 0 when the
    // pool had nothing to give or take). A minus on a row without spent points sends nothing:
    // false.
    static bool stepPoint(PoolView pool, int& rowSpent, int minus, int& step);
    // APPLY_POINTS with the level-ups and leftover points that remain once spent is taken from
    // the hero's pool; spent goes back to 0 and the panel shows the new numbers.
    static void applySpent(int& spent);
    // The plus and minus filters light only while the row's value may still rise.
    virtual bool mayLight(int row) const = 0;
    void redrawAll();
    static void selectWindow();

    struct Row {
        QEL_TextLabel* value = nullptr;
        QEL_FilterEffect* plus = nullptr;
        QEL_FilterEffect* minus = nullptr;
    };
    // Indexed by the row's number (a statistic's index on the stat screen).
    std::vector<Row> rows_;
    QEL_ScrollWindow* scroll_ = nullptr;
    QEL_Widget* column_ = nullptr;
    QEL_TextLabel* pointsLabel_ = nullptr;
    QEL_Widget* done_ = nullptr;
    QEL_Widget* switch_ = nullptr;

private:
    static PointScreen* ownerOf(QEL_Widget* w);
    static void onPlus(QEL_Widget* w, int row, int);
    static void onMinus(QEL_Widget* w, int row, int);
    static void onButtonEnter(QEL_Widget* w, int row, int);
    static void onButtonLeave(QEL_Widget* w, int row, int);
    static void onDone(QEL_Widget* w, int, int);
    static void onSwitch(QEL_Widget* w, int, int);
    static void onBoardButtonEnter(QEL_Widget* w, int, int);
    static void onBoardButtonLeave(QEL_Widget* w, int, int);
    static std::vector<PointScreen*>& live();
};
