// A pile of gold pieces; its price is its amount.
#pragma once

#include "server/heroes/items/Treasure.h"

constexpr int GOLD_PILE_LIMIT = 15000;

class Gold : public Treasure {
public:
    // Draws the amount for the treasure class.
    Gold(int treasureClass, TreasureRegion* region, int cell);
    // A loose pile of exactly that amount (owned by the caller).
    static Gold* pile(int amount);
    void setGraphic() override;
    int getAmount() const override { return amount_; }
    ModifierItem* getModifierItem() override { return nullptr; }
    Gold* asGold() override { return this; }
    int getValue() override { return amount_; }
    void setAmount(int a) { amount_ = a; }

private:
    int amount_;
};
