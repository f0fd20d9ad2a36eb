// The hero's items a merchant buys, on the game-screens window: 18 rows of item, count line and
// price, a marked item in the marking colour. The tree is built on first use. A click on a row
// that shows an item asks DlgBuy; YES sends SELL_ITEM with the row. The switch button asks for
// the merchant's stock again.
#pragma once

#include "OrrinClient/ClientTreasure.h"
#include "client/screens/TradeScreen.h"

class ScrSell : public TradeScreen {
public:
    ScrSell();
    ~ScrSell() override;
    void activate() override;
    void activateOn(int window) override;
    QEL_Widget* getWidget() override;
    void onActivate() override;

    void clearRows();
    // Nothing unless 0 <= i <= 17. marked 1 draws the name and count lines in the marking colour.
    void setRow(int i, int picture, const ClientTreasure& item, const char* count, const char* price,
                int marked);
    void setGold(int n);
    void updateGold(int n);

    void onRowClick(int first, int i) override;
    void switchList() override { requestStock(); }
    void confirmSale();
    void requestStock();

protected:
    bool rowLightable(int i) const override;

private:
    void ensureBuilt();
};
