// The character slot screen: the account's five slots (name, class, level), a toggle that
// selects one, the create button (to the creation screen) and the play button, which is in
// sight only while the selected slot holds a character. The slot tables live in the client's
// state (CharacterSlots), so a fresh screen shows what earlier messages stored. The last screen
// built is the one its widgets' callbacks reach.
#pragma once

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_FilterEffect;
class QEL_ShapeToggle;
class QEL_TextLabel;

class ScrCharLoad : public QEL_Screen {
public:
    static constexpr int SLOTS = 5;
    static constexpr int PLAY_X = 50, PLAY_Y = 380, HIDDEN_X = 800, HIDDEN_Y = 800;

    ScrCharLoad();
    ~ScrCharLoad() override;
    // The last screen built; null when it has gone.
    static ScrCharLoad* current();

    // F1 shows the play button, F2 hides it; no key is consumed.
    int handleKey(int message, int key, int flags) override;
    void screenHook() override {}
    // Asks for the account's characters again and shows the tables.
    void onActivate() override;

    // A character the server lists. A slot outside 0..4 is dropped with a diagnostic.
    void setSlot(int slot, int created, const QEL_String& name, int level, int classNumber);
    // Play button in or out of sight by the selected slot.
    void updateSlotPanel();

    QEL_ShapeToggle* getToggle(int slot) const { return toggles_[slot]; }
    QEL_TextLabel* getNameLabel(int slot) const { return names_[slot]; }
    QEL_TextLabel* getClassLabel(int slot) const { return classes_[slot]; }
    QEL_TextLabel* getLevelLabel(int slot) const { return levels_[slot]; }
    QEL_FilterEffect* getSlotFilter(int slot) const { return slotFilters_[slot]; }
    QEL_FilterEffect* getCreateFilter() const { return createFilter_; }
    QEL_FilterEffect* getPlayFilter() const { return playFilter_; }

    // The widgets' callbacks.
    static void selectSlot(QEL_Widget* widget, int slot, int second);
    static void keepSlotSelected(QEL_Widget* widget, int slot, int second);
    static void openCreation(QEL_Widget* widget, int first, int second);
    static void playCharacter(QEL_Widget* widget, int first, int second);

private:
    void placePlayFilter(bool shown);
    void redraw();

    QEL_FilterEffect* slotFilters_[SLOTS] = {};
    QEL_ShapeToggle* toggles_[SLOTS] = {};
    QEL_TextLabel* names_[SLOTS] = {};
    QEL_TextLabel* classes_[SLOTS] = {};
    QEL_TextLabel* levels_[SLOTS] = {};
    QEL_FilterEffect* createFilter_ = nullptr;
    QEL_FilterEffect* playFilter_ = nullptr;
};
