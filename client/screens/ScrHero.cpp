/*
 * Builds the hero's equipment view once and afterwards only changes pictures, texts and effects on
 * its widgets. The state of a slot is spread over its record in items, the flags shown_ and
 * selected_ and two widgets, all indexed by the same slot number. Clicks toggle selected_; the
 * move and drop buttons then go through the selected slots, send a message for them and let the
 * selection go. A move also changes the backpack and the main panel's hands, and the panel asks
 * slotItemValue in turn, so shown_ must be up to date before it is called.
 */
#include "client/screens/ScrHero.h"

#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "client/view/ClientMap.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/widgets/WidgetFactory.h"

using namespace screen_kit;

namespace {

constexpr int WINDOW = 2;
constexpr int HERO_TABLE = 185, ITEM_TABLE = 195, FEMALE_FACES = 202, MALE_FACES = 203;

// The body slots with widgets in creation order: slot, container place, highlight place.
struct BodySlot {
    int slot, x, y, hx, hy;
};
// The slot number indexes containers_ and highlights_, so it must stay below SLOTS and appear
// once. Slots 0, 13, 15 and 16 have no entry, which leaves their pointers null and makes hasWidget
// false for them. Slots 5 and 6 share the place 71, 209.
constexpr BodySlot BODY[] = {
    {1, 71, 70, 61, 60},      {3, 132, 70, 122, 60},   {9, 195, 70, 185, 60},    {2, 257, 70, 247, 60},
    {12, 257, 139, 247, 129}, {7, 257, 209, 247, 199}, {4, 71, 139, 61, 129},    {5, 71, 209, 61, 199},
    {6, 71, 209, 61, 199},    {14, 71, 277, 61, 267},  {11, 132, 287, 122, 267}, {10, 195, 277, 185, 267},
    {8, 257, 277, 247, 267},
};

const char* const STAT_NAMES[10] = {"BodyPoints",    "Strength", "Dexterity", "Accuracy", "Defense",
                                    "Concentration", "Will",     "Mana",      "Spells",   "Level"};

// Looked up anew for each callback, so a widget event that comes while no hero screen is
// registered gives null and is ignored.
ScrHero* screen() {
    return clientGlobals().scrHero.get();
}
void clickCb(QEL_Widget*, int n, int) {
    if (ScrHero* s = screen()) s->onSlotClick(n);
}
void enterCb(QEL_Widget*, int data, int slot) {
    if (ScrHero* s = screen()) s->showSlotInfo(data, slot);
}
void leaveCb(QEL_Widget*, int, int) {
    if (ScrHero* s = screen()) s->clearSlotInfo();
}

// A missing colour falls back to a default MGL_Color, so callers can pass the global colours
// unchecked. The fixed height keeps the rows of the three table columns level with each other.
QEL_Widget* label(QEL_Widget* parent, int width, QEL_Font* font, const MGL_Color* colour, const char* text) {
    return createWidget(WIDGET_TEXT_LABEL, parent,
                        {{ATTR_WIDTH, width},
                         {ATTR_HEIGHT, 18},
                         {ATTR_FONT, font},
                         {ATTR_FOREGROUND, colour ? *colour : MGL_Color()},
                         {ATTR_TRANSPARENT, 1},
                         {ATTR_LABEL, text}});
}

}  // namespace

// The division drops the remainder: 3 spells and magic skill 25 at 10 per spell give 3 + 2 = 5.
// The test also keeps a zero divisor out.
int ScrHero::spellsValue(int spells, int magicSkill, int skillPerSpell) {
    // No skill per spell: no spells from magic skill.
    return spells + (skillPerSpell > 0 ? magicSkill / skillPerSpell : 0);
}

ScrHero::ScrHero() {
    ClientGlobals& g = clientGlobals();
    auto pic = [](int index) { return picture(HERO_TABLE, index); };
    QEL_Shape* root = pic(0);
    QEL_Shape* move = pic(7);
    QEL_Shape* movePressed = pic(8);
    QEL_Shape* drop = pic(5);
    QEL_Shape* dropPressed = pic(6);
    QEL_Shape* panel = pic(4);
    // Another window may be current while this screen is built, so it is remembered here and made
    // current again at the end.
    const int window = currentWindowType();
    setGraphicsSystem(WINDOW);
    // -1 means no picture, which agrees with the shown_ flags that all start false.
    for (ClientTreasure& item : items) item.picture = -1;

    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_SHAPE, root}});
    QEL_Widget* board =
        createWidget(WIDGET_BULLETIN_BOARD, topWidget_,
                     {{ATTR_PARENT_X, 335}, {ATTR_PARENT_Y, 50}, {ATTR_WIDTH, 400}, {ATTR_HEIGHT, 300}});
    QEL_Widget* columns[3];
    const int columnX[3] = {0, 126, 210};
    for (int i = 0; i < 3; ++i)
        columns[i] = createWidget(
            WIDGET_ROW_COL, board,
            {{ATTR_PARENT_X, columnX[i]}, {ATTR_PARENT_Y, 30}, {ATTR_ORIENTATION, 1}, {ATTR_SPACING, 2}});
    const char* headings[3] = {"Stat", "Base", "Modified"};
    const int headingX[3] = {0, 120, 180};
    for (int i = 0; i < 3; ++i) {
        QEL_Widget* h = label(board, 100, g.fontNcen22b, g.colCornsilk2, headings[i]);
        // label() takes no position, and the headings are children of the board and not of a
        // column, so they are placed by hand.
        h->setValue(ATTR_PARENT_X, headingX[i]);
        h->setValue(ATTR_PARENT_Y, 0);
    }
    for (int row = 0; row < 10; ++row) label(columns[0], 174, g.fontTms22, g.colIvory2, STAT_NAMES[row]);
    for (int row = 0; row < 10; ++row) base_[row] = label(columns[1], 50, g.fontTms22, g.colGold, "");
    for (int row = 0; row < 10; ++row) modified_[row] = label(columns[2], 50, g.fontTms22, g.colGreen, "");
    // These two captions follow the ten names in the first column just as bodyPoints_ and mana_
    // follow the ten values in the second. A label created in between would put captions and
    // values out of step.
    label(columns[0], 100, g.fontTms22, g.colIvory2, "Current BP's");
    label(columns[0], 130, g.fontTms22, g.colIvory2, "Current Mana");
    bodyPoints_ = label(columns[1], 80, g.fontTms22, g.colPlum1, "");
    mana_ = label(columns[1], 80, g.fontTms22, g.colPlum1, "");
    portrait_ = createWidget(WIDGET_SHAPE_LABEL, topWidget_, {{ATTR_PARENT_X, 135}, {ATTR_PARENT_Y, 137}});
    for (const BodySlot& b : BODY) {
        const int w = b.slot == 1 ? 45 : 36;
        // A body slot gives 0 as its first enter value and its slot number as the second, while a
        // button gives its own number as the first. showSlotInfo tells them apart by that first
        // value.
        containers_[b.slot] = createWidget(WIDGET_SHAPE_CONTAINER, topWidget_,
                                           {{ATTR_PARENT_X, b.x},
                                            {ATTR_PARENT_Y, b.y},
                                            {ATTR_WIDTH, w},
                                            {ATTR_HEIGHT, w},
                                            {ATTR_TRANSPARENT, 1},
                                            {ATTR_ACTIVATE_CALLBACK, clickCb},
                                            {ATTR_USER_DATA, b.slot},
                                            {ATTR_ENTER_CALLBACK, enterCb},
                                            {ATTR_ENTER_DATA, 0},
                                            {ATTR_ENTER_DATA2, b.slot},
                                            {ATTR_LEAVE_CALLBACK, leaveCb}});
        highlights_[b.slot] = createWidget(WIDGET_FILTER_EFFECT, topWidget_,
                                           {{ATTR_PARENT_X, b.hx},
                                            {ATTR_PARENT_Y, b.hy},
                                            {ATTR_WIDTH, 50},
                                            {ATTR_HEIGHT, 55},
                                            {ATTR_EFFECT, 0},
                                            {ATTR_EFFECT_AMOUNT, 150}});
    }
    QEL_Widget* bottom =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 65}, {ATTR_PARENT_Y, 355}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 0}});
    auto button = [&](QEL_Shape* normal, QEL_Shape* pressed, int data) {
        return createWidget(WIDGET_SHAPE_BUTTON, bottom,
                            {{ATTR_SHAPE, normal},
                             {ATTR_SHAPE2, pressed},
                             {ATTR_ACTIVATE_CALLBACK, clickCb},
                             {ATTR_USER_DATA, data},
                             {ATTR_ENTER_CALLBACK, enterCb},
                             {ATTR_ENTER_DATA, data},
                             {ATTR_LEAVE_CALLBACK, leaveCb}});
    };
    moveButton_ = button(move, movePressed, MOVE_BUTTON);
    // Created between the two buttons because the row takes its children in creation order.
    QEL_Widget* info = createWidget(WIDGET_BULLETIN_BOARD, bottom, {{ATTR_SHAPE, panel}});
    dropButton_ = button(drop, dropPressed, DROP_BUTTON);
    for (int i = 0; i < 3; ++i)
        info_[i] = createWidget(WIDGET_TEXT_LABEL, info,
                                {{ATTR_PARENT_X, 15},
                                 {ATTR_PARENT_Y, 14 + 26 * i},
                                 {ATTR_WIDTH, 276},
                                 {ATTR_HEIGHT, 22},
                                 {ATTR_FONT, static_cast<QEL_Font*>(g.fontNcen22)},
                                 {ATTR_FOREGROUND, g.colCornsilk2 ? *g.colCornsilk2 : MGL_Color()},
                                 {ATTR_ALIGN_Y, 0},
                                 {ATTR_ALIGN_X, 2},
                                 {ATTR_MARGIN_X, 1},
                                 {ATTR_TRANSPARENT, 1}});
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    setGraphicsSystem(window);
}

ScrHero::~ScrHero() {
    delete topWidget_;
}

void ScrHero::redraw() {
    redrawOn(WINDOW, topWidget_);
}

void ScrHero::onActivate() {
    ClientGlobals& g = clientGlobals();
    g.currentScreenName = "ScrHero";
    for (int& s : selected_) s = 0;
    // The hero is dereferenced without a test here and in updateStats, so it must be set before
    // the screen is activated.
    const ClientHero& h = *g.hero;
    QEL_Shape* face = picture(h.gender != 0 ? FEMALE_FACES : MALE_FACES, h.creationChoice);
    setGraphicsSystem(WINDOW);
    for (QEL_Widget* line : info_) setText(line, "");
    portrait_->setShape(ATTR_SHAPE, face);
    updateStats();
}

// Widget, shown_ flag and the record's picture change together here, which keeps slotItemValue in
// step with what is drawn. The other fields of the record are left to setSlotItem.
void ScrHero::setSlotGraphic(int slot, int pictureNumber) {
    if (!hasWidget(slot)) return;
    QEL_Shape* shape = picture(ITEM_TABLE, pictureNumber);
    setGraphicsSystem(WINDOW);
    containers_[slot]->setShape(ATTR_SHAPE, shape);
    shown_[slot] = pictureNumber >= 0;
    items[slot].picture = pictureNumber;
    redraw();
}

// Fills the record only. An item stored in a slot that shows nothing still counts as absent until
// setSlotGraphic is called with a picture, because shown_ is not touched here.
void ScrHero::setSlotItem(int slot, const ClientTreasure& item) {
    if (slot < 0 || slot >= SLOTS) return;
    items[slot] = item;
    items[slot].buildTexts();
    if (slot != FIRST_HAND && slot != SECOND_HAND) return;
    // Slot 4 gives hand 0 and slot 5 gives hand 1.
    const int hand = slot - FIRST_HAND;
    clientGlobals().hero->activeHand = hand;
    sendInts(ClientMsgType::SELECT_HAND, {slot, hand});
}

int ScrHero::slotItemValue(int slot) const {
    if (!hasWidget(slot) || !shown_[slot]) return 0;
    // Picture 0 is a real picture, but a result of 0 means an empty slot, so it is reported as 1.
    // Pictures 0 and 1 therefore look the same to callers, and the result suits a test better than
    // drawing.
    return items[slot].picture == 0 ? 1 : items[slot].picture;
}

int ScrHero::isSlotFree(int slot) const {
    return slotItemValue(slot) == 0 ? 1 : 0;
}

void ScrHero::updateStats() {
    const ClientHero& h = *clientGlobals().hero;
    setGraphicsSystem(WINDOW);
    auto number = [](QEL_Widget* w, int v) { setText(w, std::to_string(v).c_str()); };
    for (int row = 0; row < 8; ++row) {
        number(base_[row], h.modifiedStats[row]);
        number(modified_[row], h.stats[row]);
    }
    const int spells = spellsValue(h.stats[ClientHero::BASE_SPELLS], h.magicSkill, h.magicSkillPerSpell);
    // The last two rows have a single value each, which goes into both columns.
    for (QEL_Widget* w : {base_[8], modified_[8]}) number(w, spells);
    for (QEL_Widget* w : {base_[9], modified_[9]}) number(w, h.stats[ClientHero::LEVEL]);
    number(bodyPoints_, h.bodyPoints);
    number(mana_, h.manaPoints);
    redraw();
}

void ScrHero::setHighlight(int slot, int on) {
    if (!hasWidget(slot)) return;
    setGraphicsSystem(WINDOW);
    highlights_[slot]->setValue(ATTR_EFFECT, on);
}

// Has to run while selected_ still tells which hands were chosen, so the flags are cleared last.
// With both hands selected two messages go out, one for slot 4 and one for slot 5.
void ScrHero::resetSelectedHands() {
    ClientGlobals& g = clientGlobals();
    for (int slot : {FIRST_HAND, SECOND_HAND})
        if (selected_[slot]) {
            g.hero->activeHand = ClientHero::NO_HAND;
            sendInts(ClientMsgType::SELECT_HAND, {slot, ClientHero::NO_HAND});
        }
    for (int& s : selected_) s = 0;
}

void ScrHero::onSlotClick(int n) {
    // -99 stands for "nothing to toggle". Only a click on a filled slot replaces it, so the
    // buttons and empty slots skip the toggle below. Several slots can be selected at once, and a
    // second click on one takes it out again.
    lastClicked_ = -99;
    if (n == MOVE_BUTTON || n == DROP_BUTTON) {
        // Without a map a drop is sent with the position 0, 0.
        int x = 0, y = 0;
        if (ClientMap* map = existingClientMap()) map->getHeroPosition(x, y);
        for (int slot = 0; slot < SLOTS; ++slot) {
            if (!selected_[slot]) continue;
            // A move changes the slot at once, whereas a drop only sends the message and leaves
            // the slot's record and picture as they are.
            if (n == MOVE_BUTTON)
                moveToBackpack(slot);
            else
                sendInts(ClientMsgType::DROP_ITEM, {x, y, 0, slot});
            setHighlight(slot, 0);
        }
        resetSelectedHands();
    } else if (((n >= 1 && n <= 12) || n == 14) && slotItemValue(n) != 0) {
        lastClicked_ = n;
    }
    if (lastClicked_ != -99) {
        const int slot = lastClicked_;
        selected_[slot] = selected_[slot] ? 0 : 1;
        setHighlight(slot, selected_[slot]);
    }
    redraw();
}

void ScrHero::moveToBackpack(int slot) {
    ClientGlobals& g = clientGlobals();
    ScrBackpack* pack = g.scrBackpack.get();
    if (!pack) return;
    const int free = pack->firstFreeSlot();
    // Nothing changes when the backpack has no free place. Slot 14 can be selected and dropped but
    // is refused here; the caller still ends its highlight and selection.
    if (free < 0 || slot < 1 || slot > 12 || !hasWidget(slot)) return;
    setGraphicsSystem(WINDOW);
    containers_[slot]->setShape(ATTR_SHAPE, nullptr);
    // Cleared before the panel is told, because its hand setters end in handChanged, which asks
    // slotItemValue. The moved hand thus already counts as empty there.
    shown_[slot] = false;
    if (ScrMain* panel = g.scrMain.get()) {
        if (slot == FIRST_HAND) panel->setFirstHandShape(nullptr);
        if (slot == SECOND_HAND) panel->setSecondHandShape(nullptr);
        if (slot == SLOT_SIX) panel->setSlotSixShape(nullptr);
    }
    pack->setItemGraphic(free, items[slot].picture, slot);
    ScrBackpack::Slot& target = pack->itemAt(free);
    // Kept aside because the next assignment overwrites the target. Only the ClientTreasure part
    // is exchanged; the other fields of the backpack's Slot stay as they are.
    const ClientTreasure emptied = target;
    static_cast<ClientTreasure&>(target) = items[slot];
    items[slot] = emptied;
    sendInts(ClientMsgType::EQUIP_FROM_SLOT, {slot, free});
}

// Pointing at an empty slot changes no text.
void ScrHero::showSlotInfo(int data, int slot) {
    setGraphicsSystem(WINDOW);
    if (data == DROP_BUTTON || data == MOVE_BUTTON) {
        setText(info_[0], data == DROP_BUTTON ? "Drop Item on to the Map" : "Move Item to BackPack");
        setText(info_[1], "");
        setText(info_[2], "");
    } else if (slotItemValue(slot) != 0) {
        setText(info_[0], items[slot].name.getText());
        setText(info_[1], items[slot].line1.getText());
        setText(info_[2], items[slot].line2.getText());
    }
    redraw();
}

void ScrHero::clearSlotInfo() {
    setGraphicsSystem(WINDOW);
    for (QEL_Widget* line : info_) setText(line, "");
    redraw();
}
