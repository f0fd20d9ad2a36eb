// The item a quest asks for: a name the quest compares with and its own picture.
#pragma once

#include "server/heroes/items/Treasure.h"

class QuestItem : public Treasure {
public:
    QuestItem(int treasureClass, TreasureRegion* region, int cell);
    void setGraphic() override { graphic_ = questGraphic_; }
    ModifierItem* getModifierItem() override { return nullptr; }
    QuestItem* asQuestItem() override { return this; }

    void setQuestItemName(const QEL_String& name) { questItemName_ = name; }
    // Completes the item: its name "Quest Item" and its picture.
    void init(int graphic);
    const QEL_String& getQuestItemName() const { return questItemName_; }
    int getQuestGraphic() const { return questGraphic_; }
    void setQuestGraphic(int g) { questGraphic_ = g; }

private:
    QEL_String questItemName_;
    int questGraphic_ = 0;
};
