/*
 * Runs a window that shows either a grid of item slots or a list of spells, both under one root
 * widget with one row of three text buttons. Free callbacks find the screen through the client
 * globals and pass clicks to onButton, which picks the action from the button's data. Slot
 * records, containers, highlights and selection flags share one slot number. Some actions change
 * the slots at once, such as a move or a potion; equipping, dropping and deleting spells only send
 * a request. Widgets exist only after build, and window 2's graphics system must be selected when
 * they change.
 */
#include "client/screens/ScrBackpack.h"

#include <array>
#include <cstdio>
#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_ScrollWindow.h"
#include "qel/graphics/widgets/WidgetFactory.h"

using namespace screen_kit;

namespace {

constexpr int WINDOW = 2;
constexpr int ROOT_TABLE = 191, BAR_TABLE = 193, ITEM_TABLE = 190, QUEST_TABLE = 285;
constexpr int GRID_BUTTONS_Y = 314, SPELLBOOK_BUTTONS_Y = 353;
// Sent as the first user data of a widget. The second and third text buttons change theirs with
// the view, so an action belongs to the data and not to the button's position.
enum ButtonData {
    USE = 1,
    DROP = 2,
    SPELLBOOK = 6,
    VIEW_ITEMS = 8,
    SLOT = 9,
    DELETE_SPELLS = 10,
};

// Null while the client has no backpack screen; each callback checks for that.
ScrBackpack* screen() {
    return clientGlobals().scrBackpack.get();
}

void onButtonCb(QEL_Widget*, int data, int data2) {
    if (ScrBackpack* s = screen()) s->onButton(data, data2);
}
void enterSlotCb(QEL_Widget*, int row, int column) {
    if (ScrBackpack* s = screen()) s->showSlotInfo(row, column);
}
void leaveSlotCb(QEL_Widget*, int, int) {
    if (ScrBackpack* s = screen()) s->clearSlotInfo();
}
void enterButtonCb(QEL_Widget*, int i, int) {
    if (ScrBackpack* s = screen()) s->highlightTextButton(i, true);
}
void leaveButtonCb(QEL_Widget*, int i, int) {
    if (ScrBackpack* s = screen()) s->highlightTextButton(i, false);
}
// Drag callbacks carry no slot number, so the widget is looked up among the containers. Without a
// screen the loop never runs and the result is -1, which is why the callers may use screen()
// unchecked once the slot is 0 or more.
int slotOf(QEL_Widget* container) {
    ScrBackpack* s = screen();
    for (int i = 0; s && i < ScrBackpack::SLOTS; ++i)
        if (s->slotWidget(i) == container) return i;
    return -1;
}
void pickUpCb(QEL_Widget* w, int, int) {
    const int slot = slotOf(w);
    if (slot >= 0) screen()->pickUp(slot);
}
void dropOnCb(QEL_Widget* w, int, int) {
    const int slot = slotOf(w);
    if (slot >= 0) screen()->dropOn(slot);
}
void markCb(QEL_Widget* w, int, int) {
    if (ScrBackpack* s = screen()) s->toggleSpellMark(w);
}

// The main view's default colours, whatever system is current.
const QEL_Color& defaultColour(MGL_GraphicsSystem::DefaultColor which) {
    // Static because the function returns a reference, which must outlive the call when the main
    // view or its colour is absent.
    static const MGL_Color none;
    const MGL_Color* c = graphicsSystemFor(0) ? graphicsSystemFor(0)->getDefaultColor(which) : nullptr;
    return c ? *c : none;
}

void colourOf(QEL_Widget* w, const QEL_Color& colour) {
    w->setColor(ATTR_FOREGROUND, colour);
}

// A null colour leaves the widget's colour as it is.
void colourOf(QEL_Widget* w, const MGL_Color* colour) {
    if (colour) colourOf(w, *colour);
}

// The element a hero of the class inscribes.
int elementOfClass(int heroClass) {
    switch (heroClass) {
        case 1:
        case 6:
        case 7:
            return 1;
        case 4:
        case 9:
            return 0;
        case 2:
        case 3:
        case 8:
            return 3;
        default:
            return 2;
    }
}

// Gives cell 0, 0 when there is no map, so the callers always send defined numbers.
void heroCell(int& x, int& y) {
    x = y = 0;
    if (ClientMap* map = existingClientMap()) map->getHeroPosition(x, y);
}

}  // namespace

ScrBackpack::ScrBackpack() = default;

// Only one of the two views is a child of the root at a time, and deleting the root takes that one
// with it. The other has no parent and must be deleted by itself; deleting the wrong one would
// free a view twice and leak the other.
ScrBackpack::~ScrBackpack() {
    spellbook.clear();
    // The view that is not in the root is on its own.
    if (spellbookShown_)
        delete gridColumn_;
    else
        delete scrollWindow_;
    delete topWidget_;
}

// Returns at once when the widgets exist, so the other methods can call it freely. The window that
// was current on entry is selected again at the end, so a caller's drawing target does not change.
void ScrBackpack::build() {
    if (topWidget_) return;
    ClientGlobals& g = clientGlobals();
    const int window = currentWindowType();
    // The pictures are fetched before the window is selected, because asking for a picture can
    // make the main view's system current and the widgets below would be created on the wrong one.
    QEL_Shape* background = picture(ROOT_TABLE, 1);
    QEL_Shape* bars[4] = {picture(BAR_TABLE, 3), picture(BAR_TABLE, 1), picture(BAR_TABLE, 0),
                          picture(BAR_TABLE, 2)};
    setGraphicsSystem(WINDOW);
    const QEL_Color& white = defaultColour(MGL_GraphicsSystem::WHITE);
    // A picture of -1 marks an empty slot. As this runs on the first build, the screen must be
    // built before slots are filled.
    for (Slot& s : slots) s.picture = -1;
    for (Slot& s : chest) s.picture = -1;

    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_SHAPE, background}});
    gridColumn_ =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 83}, {ATTR_PARENT_Y, 83}, {ATTR_ORIENTATION, 1}, {ATTR_SPACING, 3}});
    for (int row = 0; row < ROWS; ++row) {
        QEL_Widget* line =
            createWidget(WIDGET_ROW_COL, gridColumn_, {{ATTR_ORIENTATION, 0}, {ATTR_SPACING, 3}});
        for (int column = 0; column < COLUMNS; ++column) {
            // Slots are numbered row by row: row 1, column 2 is COLUMNS + 2. Dividing by COLUMNS
            // gives the row back and the remainder gives the column, as the messages below do.
            const int slot = row * COLUMNS + column;
            highlights_[slot] = createWidget(
                WIDGET_FILTER_EFFECT, line,
                {{ATTR_WIDTH, 50}, {ATTR_HEIGHT, 50}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 100}});
            // The click carries SLOT and the slot number, while the enter callback carries row and
            // column, matching the parameters of onButton and showSlotInfo.
            containers_[slot] = createWidget(WIDGET_SHAPE_CONTAINER, highlights_[slot],
                                             {{ATTR_WIDTH, 50},
                                              {ATTR_HEIGHT, 50},
                                              {ATTR_TRANSPARENT, 1},
                                              {ATTR_ACTIVATE_CALLBACK, onButtonCb},
                                              {ATTR_USER_DATA, SLOT},
                                              {ATTR_USER_DATA2, slot},
                                              {ATTR_ENTER_CALLBACK, enterSlotCb},
                                              {ATTR_ENTER_DATA, row},
                                              {ATTR_ENTER_DATA2, column},
                                              {ATTR_LEAVE_CALLBACK, leaveSlotCb},
                                              {ATTR_DRAG_CALLBACK, pickUpCb},
                                              {ATTR_DROP_CALLBACK, dropOnCb}});
        }
    }
    // Two lines that touch: the first starts at 374 and is 32 high, so the second starts at 406.
    for (int i = 0; i < 2; ++i)
        info_[i] = createWidget(WIDGET_TEXT_LABEL, topWidget_,
                                {{ATTR_PARENT_X, 66},
                                 {ATTR_PARENT_Y, i == 0 ? 374 : 406},
                                 {ATTR_WIDTH, 511},
                                 {ATTR_HEIGHT, 32},
                                 {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms22)},
                                 {ATTR_FOREGROUND, white},
                                 {ATTR_ALIGN_Y, i == 0 ? 2 : 0},
                                 {ATTR_ALIGN_X, 2},
                                 {ATTR_MARGIN_X, 5},
                                 {ATTR_TRANSPARENT, 1}});
    buttonRow_ = createWidget(
        WIDGET_ROW_COL, topWidget_,
        {{ATTR_PARENT_X, 81}, {ATTR_PARENT_Y, GRID_BUTTONS_Y}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 5}});
    const struct {
        const char* label;
        int data;
    } BUTTONS[3] = {{"Use Item", USE}, {"Drop Item", DROP}, {"Spellbook", SPELLBOOK}};
    for (int i = 0; i < 3; ++i) {
        buttonHighlights_[i] =
            createWidget(WIDGET_FILTER_EFFECT, buttonRow_,
                         {{ATTR_WIDTH, 91}, {ATTR_HEIGHT, 22}, {ATTR_EFFECT, 0}, {ATTR_EFFECT_AMOUNT, 160}});
        buttons_[i] = createWidget(WIDGET_TEXT_LABEL, buttonHighlights_[i],
                                   {{ATTR_WIDTH, 91},
                                    {ATTR_HEIGHT, 22},
                                    {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms15)},
                                    {ATTR_FOREGROUND, white},
                                    {ATTR_ALIGN_Y, 0},
                                    {ATTR_ALIGN_X, 2},
                                    {ATTR_TRANSPARENT, 1},
                                    {ATTR_LABEL, BUTTONS[i].label},
                                    {ATTR_USER_DATA, BUTTONS[i].data},
                                    {ATTR_ENTER_CALLBACK, enterButtonCb},
                                    {ATTR_ENTER_DATA, i},
                                    {ATTR_LEAVE_CALLBACK, leaveButtonCb},
                                    {ATTR_LEAVE_DATA, i},
                                    {ATTR_ACTIVATE_CALLBACK, onButtonCb}});
    }
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    auto* scroll = static_cast<QEL_ScrollWindow*>(
        createWidget(WIDGET_SCROLL_WINDOW, nullptr,
                     {{ATTR_PARENT_X, 87}, {ATTR_PARENT_Y, 87}, {ATTR_WIDTH, 469}, {ATTR_HEIGHT, 220}}));
    scroll->setScrollBarShapes(1, bars[0], bars[1], bars[2], bars[3]);
    scroll->setBarOffset(-7);
    scrollWindow_ = scroll;
    spellColumn_ = createWidget(WIDGET_ROW_COL, scrollWindow_, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 3}});
    setGraphicsSystem(window);
}

void ScrBackpack::activate() {
    // Selected before build, which restores whatever window it found. The base class therefore
    // activates with window 2 current even on the first call.
    setGraphicsSystem(WINDOW);
    build();
    QEL_Screen::activate();
}

void ScrBackpack::activateOn(int window) {
    build();
    QEL_Screen::activateOn(window);
}

void ScrBackpack::onActivate() {
    clientGlobals().currentScreenName = "ScrBackpack";
}

void ScrBackpack::redraw() {
    redrawOn(WINDOW, topWidget_);
}

QEL_Widget* ScrBackpack::slotWidget(int slot) {
    build();
    return slot >= 0 && slot < SLOTS ? containers_[slot] : nullptr;
}

QEL_Widget* ScrBackpack::slotHighlight(int slot) {
    build();
    return slot >= 0 && slot < SLOTS ? highlights_[slot] : nullptr;
}

QEL_Widget* ScrBackpack::textButton(int i) {
    build();
    return i >= 0 && i < 3 ? buttons_[i] : nullptr;
}

QEL_Widget* ScrBackpack::infoLine(int i) {
    build();
    return i >= 0 && i < 2 ? info_[i] : nullptr;
}

QEL_Widget* ScrBackpack::buttonRow() {
    build();
    return buttonRow_;
}

QEL_Widget* ScrBackpack::spellbookWindow() {
    build();
    return scrollWindow_;
}

// A slot out of range gives a blank scratch record, so reading finds nothing and writing changes
// no real slot. The record is reset on each such call and must not be kept.
ScrBackpack::Slot& ScrBackpack::itemAt(int slot) {
    if (slot >= 0 && slot < SLOTS) return slots[slot];
    scratch_ = Slot();
    return scratch_;
}

// The slot's kind must be set beforehand, since it decides which shape table the picture comes
// from. A negative picture number empties the graphic and resets the wear slot to 0, whatever was
// passed.
void ScrBackpack::setItemGraphic(int slot, int pictureNumber, int wearSlot) {
    build();
    if (slot < 0 || slot >= SLOTS) return;
    Slot& s = slots[slot];
    s.shapeTable = s.kind == ClientTreasure::KIND_QUEST ? QUEST_TABLE : ITEM_TABLE;
    QEL_Shape* shape = picture(s.shapeTable, pictureNumber);
    s.picture = pictureNumber < 0 ? -1 : pictureNumber;
    s.wearSlot = pictureNumber < 0 ? 0 : wearSlot;
    // Selected after the picture call, which can switch to the main view's system.
    setGraphicsSystem(WINDOW);
    containers_[slot]->setShape(ATTR_SHAPE, shape);
    redraw();
}

// Records the numbers only; unlike setItemGraphic it touches no widget, and it uses the item table
// for any kind.
void ScrBackpack::setChestItemGraphic(int slot, int pictureNumber, int wearSlot) {
    build();
    if (slot < 0 || slot >= SLOTS) return;
    Slot& s = chest[slot];
    s.shapeTable = ITEM_TABLE;
    s.picture = pictureNumber < 0 ? -1 : pictureNumber;
    s.wearSlot = pictureNumber < 0 ? 0 : wearSlot;
}

void ScrBackpack::emptySlot(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    // The graphic goes first because setItemGraphic still reads the slot's kind, which belongs to
    // the record cleared next.
    setItemGraphic(slot, -1, 0);
    slots[slot].clearSlot();
}

void ScrBackpack::setItemCount(int slot, int count) {
    build();
    if (slot < 0 || slot >= SLOTS) return;
    // A count of 0, a negative one or one above MAX_GOLD_PILE empties the slot instead of being
    // clamped.
    if (count < 1 || count > MAX_GOLD_PILE) {
        emptySlot(slot);
        return;
    }
    slots[slot].amount = count;
    slots[slot].buildTexts();
}

// Counts a pile only while its slot has a picture, so an amount left in an empty slot's record
// adds nothing.
int ScrBackpack::totalGold() const {
    int total = 0;
    for (const Slot& s : slots)
        if (s.picture >= 0 && s.kind == ClientTreasure::KIND_GOLD) total += s.amount;
    return total;
}

int ScrBackpack::firstFreeSlot() const {
    for (int i = 0; i < SLOTS; ++i)
        if (slots[i].picture < 0) return i;
    return -1;
}

// Goes by the record's kind, where firstFreeSlot goes by the picture; the two need not agree while
// a slot is being filled.
int ScrBackpack::hasEmptyRecord() const {
    for (const Slot& s : slots)
        if (s.kind == -1) return 1;
    return 0;
}

void ScrBackpack::dropItem(int row, int column) {
    build();
    if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS) return;
    const int slot = row * COLUMNS + column;
    int x, y;
    heroCell(x, y);
    // Only a request: the slot keeps its item and picture here, and just the highlight goes out.
    // The selection flag is left to the caller, as dropSelected clears them all at its end.
    sendInts(ClientMsgType::DROP_ITEM, {x, y, 1, slot});
    setGraphicsSystem(WINDOW);
    highlights_[slot]->setValue(ATTR_EFFECT, 0);
}

// --- The spellbook ---

void ScrBackpack::addSpell(int itemId, int spell, int element, int manaCost, int kind, int figure1,
                           int figure2) {
    build();
    // A full book ignores the new spell without a message.
    if (static_cast<int>(spellbook.size()) >= SPELLBOOK_SIZE) return;
    auto gem = std::make_unique<ClientGem>(itemId, spell, element, manaCost, kind, figure1, figure2);
    setGraphicsSystem(WINDOW);
    gem->row = createWidget(WIDGET_TEXT_LABEL, spellColumn_,
                            {{ATTR_WIDTH, 400},
                             {ATTR_HEIGHT, 20},
                             {ATTR_FONT, static_cast<QEL_Font*>(clientGlobals().fontTms22)},
                             {ATTR_ALIGN_Y, 0},
                             {ATTR_ALIGN_X, 0},
                             {ATTR_MARGIN_X, 2},
                             {ATTR_TRANSPARENT, 1},
                             {ATTR_LABEL, &gem->description},
                             {ATTR_ACTIVATE_CALLBACK, markCb}});
    // The newest spell gets index 0 and the others move up by one, so an index held from before no
    // longer fits. The gems themselves stay at their addresses, since the vector holds pointers,
    // and the casting, hot-key and selected pointers remain valid.
    spellbook.insert(spellbook.begin(), std::move(gem));
    // The scroll window is laid out only while it is part of the root; the column's own relayout
    // is requested in either view.
    if (spellbookShown_) static_cast<QEL_ManagerWidget*>(scrollWindow_)->doLayout();
    spellColumn_->requestRelayout();
}

// Drops every raw pointer the client globals hold to the gem: casting, hot keys and selection. It
// must run before the gem is destroyed, or those would dangle.
void ScrBackpack::forgetGem(const ClientGem* gem) {
    ClientGlobals& g = clientGlobals();
    if (g.castingSpell == gem) g.castingSpell = nullptr;
    for (ClientGem*& k : g.hotKeySpells)
        if (k == gem) k = nullptr;
    if (g.selectedSpell == gem) {
        g.selectedSpell = nullptr;
        if (g.scrMain) g.scrMain->showSelectedSpell(-1, 0, 0);
    }
}

void ScrBackpack::clearSpells() {
    build();
    setGraphicsSystem(WINDOW);
    for (const auto& gem : spellbook) {
        forgetGem(gem.get());
        // Selected again for each gem, because forgetGem can call into the main screen, which may
        // work on another window.
        setGraphicsSystem(WINDOW);
        static_cast<QEL_ManagerWidget*>(spellColumn_)->deleteChild(gem->row);
    }
    spellbook.clear();
}

void ScrBackpack::removeSpell(int index) {
    build();
    if (index < 0 || index >= static_cast<int>(spellbook.size())) return;
    // The raw pointer is good only until the erase below, so the globals and the row widget are
    // dealt with first.
    ClientGem* gem = spellbook[static_cast<size_t>(index)].get();
    forgetGem(gem);
    setGraphicsSystem(WINDOW);
    static_cast<QEL_ManagerWidget*>(spellColumn_)->deleteChild(gem->row);
    spellbook.erase(spellbook.begin() + index);
}

// Finds the gem by its row widget, since the click carries no index. A marked spell turns red and
// an unmarked one black; useItem and deleteMarkedSpells read the flag, not the colour.
void ScrBackpack::toggleSpellMark(QEL_Widget* row) {
    for (const auto& gem : spellbook) {
        if (gem->row != row) continue;
        gem->marked = !gem->marked;
        setGraphicsSystem(WINDOW);
        colourOf(row, defaultColour(gem->marked ? MGL_GraphicsSystem::RED : MGL_GraphicsSystem::BLACK));
        scrollWindow_->requestRedraw();
        return;
    }
}

// --- Callbacks ---

void ScrBackpack::showSlotInfo(int row, int column) {
    build();
    if (row < 0 || row >= ROWS || column < 0 || column >= COLUMNS) return;
    const Slot& s = slots[row * COLUMNS + column];
    // The record's two detail lines share the second label and are joined without a separator, so
    // a space between them must come from the texts themselves.
    const std::string second = std::string(s.line1.getText()) + s.line2.getText();
    setGraphicsSystem(WINDOW);
    setText(info_[0], s.name.getText());
    setText(info_[1], second.c_str());
    redraw();
}

void ScrBackpack::clearSlotInfo() {
    build();
    setGraphicsSystem(WINDOW);
    setText(info_[0], "");
    setText(info_[1], "");
    redraw();
}

void ScrBackpack::highlightTextButton(int i, bool on) {
    build();
    if (i < 0 || i >= 3) return;
    ClientGlobals& g = clientGlobals();
    setGraphicsSystem(WINDOW);
    // The spellbook view shows hover by text colour and the grid view by the filter, so the same
    // enter or leave event takes a different path in each.
    if (spellbookShown_)
        colourOf(buttons_[i], on ? g.colOrangeRed : g.colDarkRust);
    else
        buttonHighlights_[i]->setValue(ATTR_EFFECT, on ? 1 : 0);
    buttonHighlights_[i]->requestRedraw();
}

// Needs the widgets built; onButton has seen to that before it gets here. The caller redraws.
void ScrBackpack::clearSelections() {
    setGraphicsSystem(WINDOW);
    for (int i = 0; i < SLOTS; ++i) {
        selected_[i] = 0;
        highlights_[i]->setValue(ATTR_EFFECT, 0);
    }
}

void ScrBackpack::onButton(int data, int data2) {
    build();
    switch (data) {
        case USE:
            useItem();
            break;
        case DROP:
            if (!spellbookShown_) dropSelected();
            break;
        case SPELLBOOK:
            showSpellbook();
            break;
        case VIEW_ITEMS:
            showGrid();
            break;
        case SLOT:
            if (data2 < 0 || data2 >= SLOTS) return;
            setGraphicsSystem(WINDOW);
            // A selected slot can be cleared even if its item has gone since; an empty slot cannot
            // become selected.
            if (selected_[data2]) {
                selected_[data2] = 0;
                highlights_[data2]->setValue(ATTR_EFFECT, 0);
            } else if (slots[data2].picture >= 0) {
                selected_[data2] = 1;
                highlights_[data2]->setValue(ATTR_EFFECT, 1);
            }
            redraw();
            break;
        case DELETE_SPELLS:
            deleteMarkedSpells();
            break;
        default:
            break;
    }
}

void ScrBackpack::useItem() {
    static const char* const ONE_ONLY = "You must select one (and only one) item at a time";
    if (spellbookShown_) {
        if (spellbook.empty()) return;
        int marked = 0;
        for (const auto& gem : spellbook) marked += gem->marked ? 1 : 0;
        if (marked != 1) showInformation("Use Item Information", ONE_ONLY);
        return;
    }
    // slot ends as the last selected one, which is the only one once count has been checked to be
    // 1.
    int count = 0, slot = -1;
    for (int i = 0; i < SLOTS; ++i)
        if (selected_[i]) ++count, slot = i;
    if (count != 1) {
        showInformation("Use Item Information", ONE_ONLY);
        return;
    }
    Slot& item = slots[slot];
    switch (item.kind) {
        case ClientTreasure::KIND_POTION:
        case ClientTreasure::KIND_HERB: {
            ClientMap* map = existingClientMap();
            // A dead hero uses nothing: the item stays and only the selection is cleared.
            if (map && map->isHeroDead()) break;
            ClientSprite* own = map ? map->getHeroSprite() : nullptr;
            // Prefers the id of the hero's sprite, then the id the map keeps, then 0 without a
            // map.
            const int id = own ? own->getSpriteId() : (map ? map->heroSpriteId : 0);
            sendInts(ClientMsgType::USE_ITEM, {item.subtype, id, slot});
            sendInts(ClientMsgType::EQUIP_ITEM, {1, slot, slot / COLUMNS, slot % COLUMNS, item.wearSlot});
            // Emptied without waiting for a reply, and after both messages, since the second still
            // reads the wear slot.
            emptySlot(slot);
            break;
        }
        case ClientTreasure::KIND_GEM: {
            const int spell = item.subtype, element = item.quality;
            // The same spell with another element is no duplicate: both numbers must match. This
            // return, like the one for a wrong element, skips clearSelections, so the gem stays
            // selected.
            for (const auto& gem : spellbook)
                if (gem->spell == spell && gem->element == element) {
                    showInformation(
                        "Spell Information",
                        "You have already INSCRIBED this Gem into the Spellbook. No need to do it again.");
                    return;
                }
            const int own = elementOfClass(clientGlobals().hero->heroClass);
            // Element 4 fits a hero of any class. A class 4 hero has element 0, so a gem of
            // element 3 is refused; the names in the message are strings 1 and 4 of group 10, each
            // one above its element.
            if (element != own && element != 4) {
                char text[256];
                std::snprintf(
                    text, sizeof text,
                    "Your element type is %s. This Gem is of element type %s. You can only INSCRIBE "
                    "Gems of your element type.",
                    stringTable().getString(10, own + 1).getText(),
                    stringTable().getString(10, element + 1).getText());
                showInformation("Spell Information", text);
                return;
            }
            // Asks for room first; the gem is neither inscribed nor taken from its slot here.
            sendInts(ClientMsgType::SPELLBOOK_SPACE_QUERY, {slot, slot / COLUMNS, slot % COLUMNS});
            break;
        }
        case ClientTreasure::KIND_GOLD:
            break;
        default:
            equip(slot);
            break;
    }
    clearSelections();
    redraw();
}

// Sends a request only when a fitting place is free and otherwise does nothing. An item for place
// 1 goes to 2 when 1 is taken and 2 is free. The slot keeps its item here.
void ScrBackpack::equip(int slot) {
    ScrHero* hero = clientGlobals().scrHero.get();
    if (!hero) return;
    const int wear = slots[slot].wearSlot, row = slot / COLUMNS, column = slot % COLUMNS;
    if (wear >= 0 && hero->isSlotFree(wear)) {
        sendInts(ClientMsgType::EQUIP_ITEM, {1, slot, row, column, wear});
    } else if ((wear == 1 || wear == 2) && (hero->isSlotFree(1) || hero->isSlotFree(2))) {
        // Slots 1 and 2 take the same items.
        sendInts(ClientMsgType::EQUIP_ITEM, {1, slot, row, column, hero->isSlotFree(1) ? 1 : 2});
    }
}

// Other items are dropped at once, one message each, while gold is collected by slot number and
// handed to the amount dialog. With no such dialog, or with one already open, the gold stays where
// it is.
void ScrBackpack::dropSelected() {
    ClientGlobals& g = clientGlobals();
    std::array<int, SLOTS> gold{};
    int total = 0;
    for (int slot = 0; slot < SLOTS; ++slot) {
        if (!selected_[slot]) continue;
        if (slots[slot].kind == ClientTreasure::KIND_GOLD) {
            gold[static_cast<size_t>(slot)] = slots[slot].amount;
            total += slots[slot].amount;
        } else {
            dropItem(slot / COLUMNS, slot % COLUMNS);
        }
    }
    if (total > 0 && g.dlgGoldAmount && !g.dlgGoldAmount->isOpen()) {
        int x, y;
        heroCell(x, y);
        g.dlgGoldAmount->open(x, y, gold);
    }
    clearSelections();
    redraw();
}

// Sends one request for each marked spell and leaves the gems in the book. Element 4 cannot be
// deleted: the first such gem brings up the message and ends the loop, so marked gems after it are
// not sent.
void ScrBackpack::deleteMarkedSpells() {
    for (const auto& gem : spellbook) {
        if (!gem->marked) continue;
        if (gem->element == 4) {
            showInformation("Spell Information",
                            "You cannot remove this spell, please make another selection.");
            return;
        }
        sendInts(ClientMsgType::DELETE_SPELL, {gem->spell});
    }
}

// Label and action data change together, so one widget can mean drop in one view and delete in the
// other.
void ScrBackpack::setButton(int i, const char* label, int data) {
    setText(buttons_[i], label);
    buttons_[i]->setValue(ATTR_USER_DATA, data);
}

void ScrBackpack::showSpellbook() {
    if (spellbookShown_) return;
    ClientGlobals& g = clientGlobals();
    QEL_Shape* background = picture(ROOT_TABLE, 0);
    setGraphicsSystem(WINDOW);
    spellbookShown_ = 1;
    for (int i = 0; i < 3; ++i) {
        // The pointer is normally still on the button just clicked, with its filter lit. In this
        // view highlightTextButton changes colours instead, so nothing would put that filter out
        // later.
        buttonHighlights_[i]->setValue(ATTR_EFFECT, 0);
        colourOf(buttons_[i], g.colDarkRust);
    }
    buttonRow_->setValue(ATTR_PARENT_Y, SPELLBOOK_BUTTONS_Y);
    topWidget_->setShape(ATTR_SHAPE, background);
    setButton(1, "Delete Spells", DELETE_SPELLS);
    setButton(2, "View Items", VIEW_ITEMS);
    // The grid leaves the tree but is not destroyed: gridColumn_ keeps it for showGrid, and the
    // destructor relies on spellbookShown_ to know that it stands alone.
    static_cast<QEL_ManagerWidget*>(topWidget_)->replaceChild(gridColumn_, scrollWindow_);
    redraw();
}

void ScrBackpack::showGrid() {
    if (!spellbookShown_) return;
    QEL_Shape* background = picture(ROOT_TABLE, 1);
    setGraphicsSystem(WINDOW);
    buttonRow_->setValue(ATTR_PARENT_Y, GRID_BUTTONS_Y);
    spellbookShown_ = 0;
    // Puts back the white that the grid view expects, since its hover works by filter and would
    // never repair a rust or orange text.
    for (QEL_Widget* b : buttons_) colourOf(b, defaultColour(MGL_GraphicsSystem::WHITE));
    topWidget_->setShape(ATTR_SHAPE, background);
    setButton(2, "Spellbook", SPELLBOOK);
    setButton(1, "Drop Items", DROP);
    static_cast<QEL_ManagerWidget*>(topWidget_)->replaceChild(scrollWindow_, gridColumn_);
    redraw();
}

// --- The right-button drag ---

void ScrBackpack::pickUp(int slot) {
    build();
    if (slot < 0 || slot >= SLOTS) return;
    // Remembered for dropOn, whose callback names only the slot under the pointer.
    picked_ = slot;
    const Slot& s = slots[slot];
    QEL_Shape* shape = picture(s.shapeTable, s.picture);
    GraphicsSystem* gs = graphicsSystemFor(WINDOW);
    gs->setCursorShape(shape);
    gs->setReleaseAtPointer();
}

void ScrBackpack::dropOn(int slot) {
    build();
    GraphicsSystem* gs = graphicsSystemFor(WINDOW);
    // Without a drag in progress picked_ may be left from an earlier one, so nothing is moved.
    if (slot < 0 || slot >= SLOTS || !gs->getDragItem()) return;
    const int from = picked_;
    // Only an empty slot takes the item. A drop on a filled slot or on its own slot sends nothing,
    // but still restores the cursor and shows the slot's texts.
    if (slots[slot].picture < 0 && slot != from) {
        sendInts(ClientMsgType::MOVE_BACKPACK_ITEM, {1, from, slot});
        Slot& target = slots[slot];
        Slot& source = slots[from];
        // The whole record is copied before the source is cleared below; the other order would
        // move an empty slot.
        target = source;
        setGraphicsSystem(WINDOW);
        // Takes the shape already in the source container, which avoids a picture call and the
        // change of graphics system it can bring.
        containers_[slot]->setShape(ATTR_SHAPE,
                                    static_cast<QEL_ShapeContainer*>(containers_[from])->getShape());
        containers_[from]->setShape(ATTR_SHAPE, nullptr);
        source.picture = -1;
        source.wearSlot = 0;
        source.clearSlot();
        // The selection follows the item, so a later use or drop acts on its new slot.
        if (selected_[from]) {
            selected_[from] = 0;
            highlights_[from]->setValue(ATTR_EFFECT, 0);
            selected_[slot] = 1;
            highlights_[slot]->setValue(ATTR_EFFECT, 1);
        }
    }
    showSlotInfo(slot / COLUMNS, slot % COLUMNS);
    gs->setCursorShape(nullptr);
    redraw();
}
