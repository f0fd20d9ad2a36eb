// The merchant's stock on the game-screens window: 18 rows of item, description and price. A row
// the hero cannot use is darkened a little (and may still be bought); a row dearer than the gold
// the hero carries is darkened more, greyed and inert. A click asks DlgBuy; YES sends BUY_ITEM
// with the merchant's cell and the row. The switch button asks for the sell list.
#pragma once

#include "OrrinClient/ClientTreasure.h"
#include "client/screens/TradeScreen.h"

class ScrMerchant : public TradeScreen {
public:
    ScrMerchant();
    ~ScrMerchant() override;
    void onActivate() override;

    void setMerchantCell(int x, int y) {
        merchantX_ = x;
        merchantY_ = y;
    }
    int getMerchantX() const { return merchantX_; }
    int getMerchantY() const { return merchantY_; }
    // Nothing unless 0 <= i <= 17. The name is the record's; the price text is read as a number
    // against the gold.
    void setRow(int i, int picture, const ClientTreasure& item, const char* description, const char* price,
                int usable);
    // Nothing while the game-screens window is closed; otherwise the gold line and every row's
    // affordability (a row's greying stays until the row is filled again).
    void updateGold(int n);

    // The widgets' answers.
    void onRowClick(int first, int i) override;
    void switchList() override { requestSellList(); }
    void confirmBuy();
    void requestSellList();

    bool isFilled(int i) const { return inRange(i) && filled_[i] != 0; }
    bool isUsable(int i) const { return inRange(i) && usable_[i] != 0; }
    bool isUnaffordable(int i) const { return inRange(i) && unaffordable_[i] != 0; }

protected:
    bool rowLightable(int i) const override;

private:
    int usable_[ROWS] = {};
    int unaffordable_[ROWS] = {};
    int filled_[ROWS] = {};
    int merchantX_ = 0, merchantY_ = 0;
};
