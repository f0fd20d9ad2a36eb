// The control window's panel (window 1): the teleport and game-information buttons, the
// body-point and mana gauges, the hero, backpack, chat and stats buttons with the total gold, the
// two hand buttons with the active-hand highlights, the experience block and the selected spell.
// The message handlers, the hero screen, the spell dialog and the hot keys keep it current; it
// sends SELECT_HAND and SELECT_SPELL itself.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class ClientGem;
class QEL_BaseShape;

class ScrMain : public QEL_Screen {
public:
    ScrMain();
    ~ScrMain() override;

    int handleKey(int, int, int) override { return 0; }
    void screenHook() override {}
    void onActivate() override;

    // The gauges from the hero record.
    void updateBodyPointsGauge();
    void updateManaGauge();
    // The gauge picture for current of maximum (a maximum of 0 or less shows the empty gauge).
    static int bodyGaugePicture(int current, int maximum);
    static int manaGaugePicture(int current, int maximum);

    // Hand pictures: shape table 195, -1 for none; the active hand follows and is sent.
    void setFirstHandItem(int picture);
    void setSecondHandItem(int picture);
    void setFirstHandShape(QEL_BaseShape* shape);
    void setSecondHandShape(QEL_BaseShape* shape);
    // Body slot six has no widget on the panel.
    void setSlotSixPicture(int) {}
    void setSlotSixShape(QEL_BaseShape*) {}

    // The backpack's total gold.
    void updateGold();
    void updateExperience();
    // A negative spell shows "No Spell Selected".
    void showSelectedSpell(int spell, int kind, int element);
    // Steps through the backpack's spellbook, wrapping at both ends.
    void selectNextSpell();
    void selectPreviousSpell();

    // Widget callbacks.
    void onButton(int data);
    void highlightButton(int n, bool on);
    void openSpellSelection();

    // What the panel shows (tests and the script driver).
    QEL_Widget* bodyGauge() const { return bodyGauge_; }
    QEL_Widget* manaGauge() const { return manaGauge_; }
    QEL_Widget* goldLabel() const { return goldLabel_; }
    QEL_Widget* spellFrame() const { return spellFrame_; }
    QEL_Widget* spellLine(int i) const { return spellLines_[i]; }
    QEL_Widget* experienceLine(int i) const { return experienceLines_[i]; }
    QEL_Widget* handButton(int hand) const { return hand ? secondHand_ : firstHand_; }
    QEL_Widget* handHighlight(int hand) const { return hand ? secondHighlight_ : firstHighlight_; }
    // The highlight around block button n (4 hero, 8 backpack, 5 chat, 6 stats); null otherwise.
    QEL_Widget* blockHighlight(int n) const;
    QEL_Widget* blockButton(int n) const;
    QEL_Widget* spellButton() const { return spellButton_; }
    QEL_Widget* teleportButton() const { return teleport_; }

private:
    enum class HandChange { Picture, Cleared, Shape };
    void handChanged(int hand, HandChange how);
    void selectSpell(ClientGem* gem);
    void step(int direction);
    void redraw();

    QEL_Widget* teleport_ = nullptr;
    QEL_Widget* bodyGauge_ = nullptr;
    QEL_Widget* manaGauge_ = nullptr;
    QEL_Widget* gaugeRow_ = nullptr;
    QEL_Widget* highlights_[4] = {};  // hero, backpack, chat, stats
    QEL_Widget* buttons_[4] = {};
    QEL_Widget* goldLabel_ = nullptr;
    QEL_Widget* experienceFrame_ = nullptr;
    QEL_Widget* experienceColumn_ = nullptr;
    QEL_Widget* experienceLines_[5] = {};
    QEL_Widget* spellFrame_ = nullptr;
    QEL_Widget* spellLines_[2] = {};
    QEL_Widget* firstHighlight_ = nullptr;
    QEL_Widget* secondHighlight_ = nullptr;
    QEL_Widget* firstHand_ = nullptr;
    QEL_Widget* secondHand_ = nullptr;
    QEL_Widget* spellButton_ = nullptr;
};
