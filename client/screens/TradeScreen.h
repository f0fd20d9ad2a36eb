// What the merchant and sell screens share: the board of shape table 186 with its switch button,
// heading and gold lines, and two columns of nine rows (picture, name, a second line, price),
// each row under a filter effect that lights it under the pointer or darkens it. A row clicked
// and confirmed in DlgBuy becomes pending (darkened, inert) until the server's next list fills
// it again.
#pragma once

#include <string>

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_FilterEffect;
class QEL_ShapeLabel;
class QEL_TextLabel;

class TradeScreen : public QEL_Screen {
public:
    static constexpr int ROWS = 18;
    static constexpr int COLUMN_ROWS = 9;
    static constexpr int BUYSELL_TABLE = 186, ITEM_TABLE = 195;
    static constexpr int DIALOG_X = 75, DIALOG_Y = 100;

    TradeScreen();
    ~TradeScreen() override;
    int handleKey(int, int, int) override { return 0; }
    void screenHook() override {}

    // "You have <n> gold pieces."
    void setGold(int n);
    int getGold() const { return gold_; }
    void setHeading(const char* text);

    // What the tests and the script driver read.
    int getSelectedRow() const { return selected_; }
    bool isPending(int i) const { return inRange(i) && pending_[i] != 0; }
    // The row's filter: 0 none, 1 brighten, 2 darken, and its amount.
    int rowEffect(int i) const;
    int rowEffectAmount(int i) const;
    std::string rowName(int i) const;
    std::string rowDetail(int i) const;
    std::string rowPrice(int i) const;
    QEL_Color rowNameColor(int i) const;
    bool rowShowsPicture(int i) const;
    // The picture number the row was given (table 195), -1 none.
    int rowPicture(int i) const { return inRange(i) ? picture_[i] : -1; }
    // The row's place on the surface (its filter's area).
    void rowBounds(int i, int& x, int& y, int& width, int& height) const;
    QEL_Widget* headingLabel() const;
    QEL_Widget* goldLine() const;
    QEL_Widget* switchButton() const { return switch_; }
    QEL_FilterEffect* rowHighlight(int i) const { return inRange(i) ? rows_[i].highlight : nullptr; }

    static bool inRange(int i) { return i >= 0 && i < ROWS; }
    // A price text as a number: its leading decimal digits (with a sign), held to int's range;
    // 0 when it does not start with a number.
    static int priceValue(const char* text);

    // A row's activation (user data 1 and the row) and the switch button.
    virtual void onRowClick(int first, int i) = 0;
    virtual void switchList() = 0;

protected:
    // Builds the tree: the switch button's pictures and the heading's text.
    void build(int switchNormal, int switchPressed, const QEL_String& heading);
    // The picture (table 195, negative: none) and three texts of a row; pending 0, effect 0.
    void fillRow(int i, int picture, const char* name, const char* detail, const char* price);
    void setRowEffect(int i, int effect, int amount);
    void setRowTextColor(int i, const QEL_Color& color);
    // Under the pointer a row lights up (brighten 160) and goes dark again, unless
    // rowLightable says no; entering also remembers the row as the last lit one.
    void highlightRow(int i);
    void unhighlightRow(int i);
    virtual bool rowLightable(int i) const = 0;
    // Pops DlgBuy up over the row: "<verb> the <name>" / "for <price> gold pieces?", then the
    // last lit row goes dark and the dialog takes its mode.
    void askDeal(int i, const char* verb, int mode);
    void redraw();

    struct Row {
        QEL_FilterEffect* highlight = nullptr;
        QEL_ShapeLabel* picture = nullptr;
        QEL_TextLabel* name = nullptr;
        QEL_TextLabel* detail = nullptr;
        QEL_TextLabel* price = nullptr;
    };
    Row rows_[ROWS];
    int pending_[ROWS] = {};
    int picture_[ROWS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int selected_ = -1;
    int lastHighlighted_ = -1;
    int gold_ = 0;
    QEL_TextLabel* heading_ = nullptr;
    QEL_TextLabel* goldLabel_ = nullptr;
    QEL_Widget* switch_ = nullptr;

private:
    // The screen a widget belongs to, for the widgets' callbacks.
    static TradeScreen* ownerOf(QEL_Widget* w);
    static void onEnter(QEL_Widget* w, int i, int);
    static void onLeave(QEL_Widget* w, int i, int);
    static void onClick(QEL_Widget* w, int first, int i);
    static void onSwitch(QEL_Widget* w, int, int);
};
