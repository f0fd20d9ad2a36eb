/*
 * Lays out five character slots as four columns and keeps them in step with the slot tables in the
 * client's state. onActivate asks for the list, and each setSlot stores one entry in the tables
 * before it rewrites that row's labels. A click on a toggle records the chosen slot, and
 * updateSlotPanel then reads the tables to decide where the play button stands. The slot callbacks
 * are static, so they reach the screen through a file-level pointer.
 */
#include "client/screens/ScrCharLoad.h"

#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/FrontKit.h"
#include "client/screens/ScrCharChoice.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {
constexpr int TABLE = 198;  // "Misc\CharLoad"
constexpr int BACKGROUND = 0, NAME_BACK = 1, CLASS_BACK = 2, SLOT_OPEN = 3, SLOT_SELECTED = 4, CREATE = 5,
              CREATE_LIT = 6, PLAY = 7, PLAY_LIT = 8, LEVEL_BACK = 9;
constexpr int KEY_DOWN = 256, KEY_F1 = 0x70, KEY_F2 = 0x71;
constexpr int EFFECT_AMOUNT = 25;

ScrCharLoad* latest = nullptr;

QEL_String classText(int classNumber) {
    const char* name = CharacterSlots::className(classNumber);
    return name ? name : "";
}

QEL_String levelText(int level) {
    return std::to_string(level).c_str();
}
}  // namespace

ScrCharLoad* ScrCharLoad::current() {
    return latest;
}

ScrCharLoad::ScrCharLoad() {
    ClientGlobals& g = clientGlobals();
    const CharacterSlots& s = g.slots;
    topWidget_ = front::board(TABLE, BACKGROUND, true);
    QEL_Widget* row =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 50}, {ATTR_PARENT_Y, 55}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 0}});
    QEL_Widget* columns[4];
    for (QEL_Widget*& column : columns)
        column = createWidget(WIDGET_ROW_COL, row, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 0}});
    // ATTR_LABEL is handed the address of the text. For the class and level columns that text is a
    // temporary, which lives only until the label() call ends.
    auto label = [&](QEL_Widget* column, int background, const QEL_String& text) {
        return static_cast<QEL_TextLabel*>(createWidget(WIDGET_TEXT_LABEL, column,
                                                        {{ATTR_SHAPE, front::picture(TABLE, background)},
                                                         {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms22)},
                                                         {ATTR_FOREGROUND, *g.colGold},
                                                         {ATTR_TRANSPARENT, 0},
                                                         {ATTR_MARGIN_X, 15},
                                                         {ATTR_ALIGN_Y, 0},
                                                         {ATTR_LABEL, &text}}));
    };
    for (int i = 0; i < SLOTS; ++i) {
        slotFilters_[i] = static_cast<QEL_FilterEffect*>(createWidget(
            WIDGET_FILTER_EFFECT, columns[0], {{ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, EFFECT_AMOUNT}}));
        // State 0, the off shape, is the selected look and 1 the open one. Clicking an open slot
        // turns its toggle off and fires selectSlot; clicking the selected slot turns it on and
        // fires keepSlotSelected, which sets it back to 0.
        toggles_[i] = static_cast<QEL_ShapeToggle*>(
            createWidget(WIDGET_SHAPE_TOGGLE, slotFilters_[i],
                         {{ATTR_ON_SHAPE, front::picture(TABLE, SLOT_OPEN)},
                          {ATTR_OFF_SHAPE, front::picture(TABLE, SLOT_SELECTED)},
                          {ATTR_STATE, 1},
                          {ATTR_ON_CALLBACK, keepSlotSelected},
                          {ATTR_ON_DATA, i},
                          {ATTR_OFF_CALLBACK, selectSlot},
                          {ATTR_OFF_DATA, i},
                          {ATTR_ENTER_CALLBACK, front::brightenParent},
                          {ATTR_ENTER_DATA, i},
                          {ATTR_LEAVE_CALLBACK, front::dimParent},
                          {ATTR_LEAVE_DATA, i}}));
        names_[i] = label(columns[1], NAME_BACK, s.names[i]);
        classes_[i] = label(columns[2], CLASS_BACK, classText(s.classes[i]));
        levels_[i] = label(columns[3], LEVEL_BACK, levelText(s.levels[i]));
    }
    auto button = [&](int x, int y, int normal, int lit, QEL_WidgetCallback activate) {
        return static_cast<QEL_FilterEffect*>(
            front::filteredButton(topWidget_, x, y, TABLE, normal, lit, activate));
    };
    createFilter_ = button(485, 380, CREATE, CREATE_LIT, openCreation);
    const bool listed = s.created[s.selectedSlot] == 1;
    playFilter_ =
        button(listed ? PLAY_X : HIDDEN_X, listed ? PLAY_Y : HIDDEN_Y, PLAY, PLAY_LIT, playCharacter);
    // selectedSlot indexes the five-entry arrays here directly, so it must already lie in 0..4
    // when the screen is built.
    toggles_[s.selectedSlot]->setValue(ATTR_STATE, 0);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    latest = this;
}

ScrCharLoad::~ScrCharLoad() {
    // A newer screen may have been built before this one goes; its pointer must survive.
    if (latest == this) latest = nullptr;
    delete topWidget_;
}

int ScrCharLoad::handleKey(int message, int key, int) {
    if (message != KEY_DOWN || (key != KEY_F1 && key != KEY_F2)) return 0;
    placePlayFilter(key == KEY_F1);
    redraw();
    return 0;
}

void ScrCharLoad::onActivate() {
    ClientGlobals& g = clientGlobals();
    CharacterSlots& s = g.slots;
    front::noteShown("ScrCharLoad");
    sendListCharacters();
    // The flag works once: the visit after creation only places the play button anew, and the
    // labels are left to the setSlot calls that follow.
    if (s.returningFromCreation == 1) {
        updateSlotPanel();
        s.returningFromCreation = 0;
        return;
    }
    for (int i = 0; i < SLOTS; ++i) {
        names_[i]->setString(ATTR_LABEL, &s.names[i]);
        const QEL_String level = levelText(s.levels[i]);
        levels_[i]->setString(ATTR_LABEL, &level);
    }
    redraw();
}

// The tables take the entry first, and a refused slot leaves the labels untouched. The class text
// is then read from the tables, while name and level come from the arguments.
void ScrCharLoad::setSlot(int slot, int created, const QEL_String& name, int level, int classNumber) {
    CharacterSlots& s = clientGlobals().slots;
    if (!s.setSlot(slot, created, name, level, classNumber)) return;
    names_[slot]->setString(ATTR_LABEL, &name);
    const QEL_String levelLine = levelText(level);
    levels_[slot]->setString(ATTR_LABEL, &levelLine);
    classes_[slot]->setString(ATTR_LABEL, &s.classNames[slot]);
    updateSlotPanel();
}

void ScrCharLoad::updateSlotPanel() {
    const CharacterSlots& s = clientGlobals().slots;
    placePlayFilter(s.created[s.selectedSlot] == 1);
    redraw();
}

// Hiding is a move to (800, 800), not a removal, so the widget and its callback stay in place. The
// caller must redraw afterwards.
void ScrCharLoad::placePlayFilter(bool shown) {
    playFilter_->setValue(ATTR_PARENT_X, shown ? PLAY_X : HIDDEN_X);
    playFilter_->setValue(ATTR_PARENT_Y, shown ? PLAY_Y : HIDDEN_Y);
}

void ScrCharLoad::redraw() {
    front::relayoutAndRedraw(topWidget_);
}

// Choosing slot 2 leaves the toggles at 1, 1, 0, 1, 1. The number goes to both selectedSlot and
// characterSlot so that the two agree; updateSlotPanel reads the first, so it runs last.
void ScrCharLoad::selectSlot(QEL_Widget*, int slot, int) {
    ScrCharLoad* screen = latest;
    if (!screen || slot < 0 || slot >= SLOTS) return;
    ClientGlobals& g = clientGlobals();
    for (int i = 0; i < SLOTS; ++i) screen->toggles_[i]->setValue(ATTR_STATE, i == slot ? 0 : 1);
    g.slots.selectedSlot = slot;
    g.characterSlot = slot;
    screen->updateSlotPanel();
}

// The click has already turned the toggle on, so it is set back to 0; otherwise no slot would look
// selected.
void ScrCharLoad::keepSlotSelected(QEL_Widget*, int slot, int) {
    ScrCharLoad* screen = latest;
    if (!screen || slot < 0 || slot >= SLOTS) return;
    ClientGlobals& g = clientGlobals();
    screen->toggles_[slot]->setValue(ATTR_STATE, 0);
    g.slots.selectedSlot = slot;
    g.characterSlot = slot;
}

void ScrCharLoad::openCreation(QEL_Widget*, int, int) {
    ClientGlobals& g = clientGlobals();
    if (g.inGame == 1 || g.slots.playRequested == 1) return;
    g.setCurrentScreen(g.scrCharChoice.get());
}

// The leading :: calls the free function; without it the name would find this static member, which
// takes a widget and two ints.
void ScrCharLoad::playCharacter(QEL_Widget*, int, int) {
    ClientGlobals& g = clientGlobals();
    ::playCharacter(g.slots.selectedSlot);
    if (latest) latest->redraw();
}
