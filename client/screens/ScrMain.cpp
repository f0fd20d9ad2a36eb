/*
 * Runs the control panel in window 1: gauges, gold, experience, the two hands, the selected spell
 * and the buttons that open other screens and dialogs. Its widgets are built once, and the update
 * methods then read the global hero or backpack and push the values into them. Callbacks carry a
 * number which onButton and highlightButton turn into an action, so the numbers given out in the
 * constructor and the cases of the switch belong together. Whether a hand holds something is
 * decided by the hero screen's slots; the outcome goes to the hero's activeHand, the two
 * highlights and a SELECT_HAND message, which have to change together.
 */
#include "client/screens/ScrMain.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/ScreenKit.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/StringTable.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/widgets/WidgetFactory.h"

using namespace screen_kit;

namespace {

constexpr int WINDOW = 1;
// The hands use the same picture table as the hero screen's body slots, so a picture number taken
// from a slot record fits both.
constexpr int MAIN_TABLE = 182, HAND_TABLE = 195;
// These must equal FIRST_HAND and SECOND_HAND of ScrHero, since they are used to ask its slots and
// are sent as slot numbers.
constexpr int FIRST_HAND_SLOT = 4, SECOND_HAND_SLOT = 5;
// The spell frame sits six pixels lower when the spell's name fills only one line.
constexpr int FRAME_X = 29, FRAME_Y_ONE_LINE = 444, FRAME_Y_TWO_LINES = 438;
// The block buttons in creation order with their user data and places.
struct BlockButton {
    int data, picture, x, y;
};
// The user data is not in index order: 8 belongs to index 1 and 5 to index 2. Code that starts
// from a button number therefore has to search this table, as blockHighlight does.
constexpr BlockButton BLOCK[4] = {{4, 47, 19, 1}, {8, 48, 77, 1}, {5, 49, 19, 27}, {6, 50, 77, 27}};

// Gives null while no panel is registered; the callbacks below then do nothing.
ScrMain* panel() {
    return clientGlobals().scrMain.get();
}

void onButtonCb(QEL_Widget*, int data, int) {
    if (ScrMain* p = panel()) p->onButton(data);
}
void enterCb(QEL_Widget*, int n, int) {
    if (ScrMain* p = panel()) p->highlightButton(n, true);
}
void leaveCb(QEL_Widget*, int n, int) {
    if (ScrMain* p = panel()) p->highlightButton(n, false);
}
void spellCb(QEL_Widget*, int, int) {
    if (ScrMain* p = panel()) p->openSpellSelection();
}

// The hero screen shows an item in the body slot.
bool showsItem(int slot) {
    ScrHero* hero = clientGlobals().scrHero.get();
    // Without a hero screen both hands count as empty.
    return hero && hero->slotItemValue(slot) != 0;
}

// Pictures run backwards: the lowest number is the full gauge, and the empty one lies 16 higher.
// For body points 30 of 40 with 9 as full and 25 as empty, 16 * 30 / 40 is 12 and the picture is
// 25 - 12 = 13. The division drops the remainder, so 1 of 40 still shows the empty picture and 39
// of 40 gives 10, one short of full.
int gaugePicture(int current, int maximum, int full, int empty) {
    // Keeps a zero maximum out of the division below.
    if (maximum <= 0) return empty;
    // In 64 bits: a value near the int range must not wrap the product.
    const long long picture = empty - 16LL * current / maximum;
    // A value above the maximum would fall below the full picture and a negative one would rise
    // above the empty picture; both are held at the ends, so no picture of another gauge can be
    // shown.
    return picture < full ? full : picture > empty ? empty : static_cast<int>(picture);
}

MGL_Color* spellColour(int kind, int element) {
    ClientGlobals& g = clientGlobals();
    // The kind is tested first, so the element has no say in the colour of potions and herbs.
    if (kind == ClientTreasure::KIND_POTION || kind == ClientTreasure::KIND_HERB) return g.colPlum1;
    switch (element) {
        case 0:
            return g.colIndianRed1;
        case 1:
            return g.colSkyBlue1;
        case 2:
            return g.colGreen;
        case 3:
            return g.colWhite;
        default:
            return g.colGold;
    }
}

// With a missing colour the widget keeps the one it had.
void setColour(QEL_Widget* w, const MGL_Color* colour) {
    if (w && colour) w->setColor(ATTR_FOREGROUND, *colour);
}

}  // namespace

// The pictures from 9 to 25 belong to this gauge and those from 26 to 42 to the mana gauge, so the
// two ranges touch without overlapping.
int ScrMain::bodyGaugePicture(int current, int maximum) {
    return gaugePicture(current, maximum, 9, 25);
}

int ScrMain::manaGaugePicture(int current, int maximum) {
    return gaugePicture(current, maximum, 26, 42);
}

// The global hero must be set before the panel is built, because updateExperience reads it at the
// end of this constructor. The user data handed out here are the cases of onButton: 1 and 2 for
// the top buttons, 4, 5, 6 and 8 for the block, 16 and 17 for the hands.
ScrMain::ScrMain() {
    ClientGlobals& g = clientGlobals();
    auto pic = [](int index) { return picture(MAIN_TABLE, index); };
    QEL_Font* tms15 = g.fontTms15;
    QEL_Font* ncen15b = g.fontNcen15b;
    const MGL_Color white = g.colWhite ? *g.colWhite : MGL_Color();
    const MGL_Color gold = g.colGold ? *g.colGold : MGL_Color();
    const MGL_Color ivory = g.colIvory1 ? *g.colIvory1 : MGL_Color();

    topWidget_ = createWidget(WIDGET_BULLETIN_BOARD, nullptr, {{ATTR_WIDTH, 146}, {ATTR_HEIGHT, 480}});
    QEL_Widget* root = topWidget_;
    QEL_Widget* column =
        createWidget(WIDGET_ROW_COL, root, {{ATTR_PARENT_X, 0}, {ATTR_PARENT_Y, 0}, {ATTR_ORIENTATION, 1}});
    QEL_Widget* top = createWidget(WIDGET_ROW_COL, column, {{ATTR_ORIENTATION, 0}});
    teleport_ = createWidget(WIDGET_SHAPE_BUTTON, top,
                             {{ATTR_SHAPE, pic(1)},
                              {ATTR_SHAPE2, pic(0)},
                              {ATTR_HIT_LEFT, 24},
                              {ATTR_HIT_RIGHT, 42},
                              {ATTR_HIT_TOP, 19},
                              {ATTR_HIT_BOTTOM, 31},
                              {ATTR_ACTIVATE_CALLBACK, onButtonCb},
                              {ATTR_USER_DATA, 1}});
    createWidget(WIDGET_SHAPE_LABEL, top, {{ATTR_SHAPE, pic(44)}});
    createWidget(WIDGET_SHAPE_BUTTON, top,
                 {{ATTR_SHAPE, pic(3)},
                  {ATTR_SHAPE2, pic(2)},
                  {ATTR_HIT_LEFT, 11},
                  {ATTR_HIT_RIGHT, 34},
                  {ATTR_HIT_TOP, 17},
                  {ATTR_HIT_BOTTOM, 32},
                  {ATTR_ACTIVATE_CALLBACK, onButtonCb},
                  {ATTR_USER_DATA, 2}});
    createWidget(WIDGET_BULLETIN_BOARD, column, {{ATTR_SHAPE, pic(43)}});
    gaugeRow_ = createWidget(WIDGET_ROW_COL, column, {{ATTR_ORIENTATION, 0}});
    bodyGauge_ = createWidget(WIDGET_SHAPE_LABEL, gaugeRow_, {{ATTR_SHAPE, pic(9)}});
    manaGauge_ = createWidget(WIDGET_SHAPE_LABEL, gaugeRow_, {{ATTR_SHAPE, pic(26)}});
    QEL_Widget* block = createWidget(WIDGET_BULLETIN_BOARD, column, {{ATTR_SHAPE, pic(8)}});
    for (int i = 0; i < 4; ++i) {
        const BlockButton& b = BLOCK[i];
        // The filter is the parent of its button, so switching ATTR_EFFECT on the filter changes
        // how the button inside it looks.
        highlights_[i] = createWidget(WIDGET_FILTER_EFFECT, block,
                                      {{ATTR_PARENT_X, b.x},
                                       {ATTR_PARENT_Y, b.y},
                                       {ATTR_WIDTH, 59},
                                       {ATTR_HEIGHT, 27},
                                       {ATTR_EFFECT, 0},
                                       {ATTR_EFFECT_AMOUNT, 25}});
        // Enter and leave carry the same number, since the leave callback has to find the
        // highlight it must switch off. Both states of the button use one picture; the highlight
        // alone marks the button under the pointer.
        buttons_[i] = createWidget(WIDGET_SHAPE_BUTTON, highlights_[i],
                                   {{ATTR_SHAPE, pic(b.picture)},
                                    {ATTR_SHAPE2, pic(b.picture)},
                                    {ATTR_ENTER_CALLBACK, enterCb},
                                    {ATTR_ENTER_DATA, b.data},
                                    {ATTR_LEAVE_CALLBACK, leaveCb},
                                    {ATTR_LEAVE_DATA, b.data},
                                    {ATTR_ACTIVATE_CALLBACK, onButtonCb},
                                    {ATTR_USER_DATA, b.data}});
    }
    firstHighlight_ = createWidget(WIDGET_FILTER_EFFECT, root,
                                   {{ATTR_PARENT_X, 27},
                                    {ATTR_PARENT_Y, 170},
                                    {ATTR_WIDTH, 55},
                                    {ATTR_HEIGHT, 50},
                                    {ATTR_EFFECT, 0},
                                    {ATTR_EFFECT_AMOUNT, 25}});
    // Created without a shape; the hand setters supply one when an item is put into the hand.
    firstHand_ = createWidget(WIDGET_SHAPE_BUTTON, firstHighlight_,
                              {{ATTR_ACTIVATE_CALLBACK, onButtonCb}, {ATTR_USER_DATA, 16}});
    secondHighlight_ = createWidget(WIDGET_FILTER_EFFECT, root,
                                    {{ATTR_PARENT_X, 80},
                                     {ATTR_PARENT_Y, 170},
                                     {ATTR_WIDTH, 70},
                                     {ATTR_HEIGHT, 60},
                                     {ATTR_EFFECT, 0},
                                     {ATTR_EFFECT_AMOUNT, 25}});
    secondHand_ = createWidget(WIDGET_SHAPE_BUTTON, secondHighlight_,
                               {{ATTR_ACTIVATE_CALLBACK, onButtonCb}, {ATTR_USER_DATA, 17}});
    goldLabel_ = createWidget(WIDGET_TEXT_LABEL, block,
                              {{ATTR_PARENT_X, 28},
                               {ATTR_PARENT_Y, 80},
                               {ATTR_WIDTH, 98},
                               {ATTR_HEIGHT, 12},
                               {ATTR_FONT, tms15},
                               {ATTR_FOREGROUND, white},
                               {ATTR_ALIGN_Y, 0},
                               {ATTR_ALIGN_X, 2}});
    experienceFrame_ = createWidget(WIDGET_FRAME, root, {{ATTR_PARENT_X, 35}, {ATTR_PARENT_Y, 76}});
    createWidget(WIDGET_TEXT_LABEL, root,
                 {{ATTR_PARENT_X, 42},
                  {ATTR_PARENT_Y, 57},
                  {ATTR_WIDTH, 98},
                  {ATTR_HEIGHT, 12},
                  {ATTR_FONT, ncen15b},
                  {ATTR_FOREGROUND, gold},
                  {ATTR_LABEL, "Experience"}});
    experienceColumn_ =
        createWidget(WIDGET_ROW_COL, experienceFrame_, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 1}});
    for (QEL_Widget*& line : experienceLines_)
        line = createWidget(
            WIDGET_TEXT_LABEL, experienceColumn_,
            {{ATTR_WIDTH, 98}, {ATTR_HEIGHT, 12}, {ATTR_FONT, ncen15b}, {ATTR_FOREGROUND, ivory}});
    // Starts at the place for two lines; showSelectedSpell moves it according to the number of
    // words.
    spellFrame_ =
        createWidget(WIDGET_FRAME, root, {{ATTR_PARENT_X, FRAME_X}, {ATTR_PARENT_Y, FRAME_Y_TWO_LINES}});
    spellButton_ = createWidget(WIDGET_SHAPE_BUTTON, spellFrame_,
                                {{ATTR_WIDTH, 100}, {ATTR_HEIGHT, 25}, {ATTR_ACTIVATE_CALLBACK, spellCb}});
    QEL_Widget* spellColumn =
        createWidget(WIDGET_ROW_COL, spellFrame_, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 1}});
    for (int i = 0; i < 2; ++i)
        spellLines_[i] = createWidget(WIDGET_TEXT_LABEL, spellColumn,
                                      {{ATTR_WIDTH, 98},
                                       {ATTR_HEIGHT, 14},
                                       {ATTR_FONT, tms15},
                                       {ATTR_FOREGROUND, gold},
                                       {ATTR_ALIGN_Y, 0},
                                       {ATTR_ALIGN_X, 2},
                                       {ATTR_LABEL, i == 0 ? "No Spell Selected" : ""}});
    // updateExperience makes window 1 current and does not restore the former window, so it is
    // saved before that call and put back after the layout.
    const int window = currentWindowType();
    setGraphicsSystem(WINDOW);
    // Comes after all widgets exist, because it writes to the five experience lines and then asks
    // for a redraw of the whole panel.
    updateExperience();
    static_cast<QEL_ManagerWidget*>(root)->doLayout();
    setGraphicsSystem(window);
}

ScrMain::~ScrMain() {
    delete topWidget_;
}

// Looks up by user data and gives null for numbers outside the block, such as 16 for a hand.
// highlightButton relies on that null.
QEL_Widget* ScrMain::blockHighlight(int n) const {
    for (int i = 0; i < 4; ++i)
        if (BLOCK[i].data == n) return highlights_[i];
    return nullptr;
}

QEL_Widget* ScrMain::blockButton(int n) const {
    for (int i = 0; i < 4; ++i)
        if (BLOCK[i].data == n) return buttons_[i];
    return nullptr;
}

void ScrMain::redraw() {
    redrawOn(WINDOW, topWidget_);
}

// Gold and experience are read again on each activation; the gauges and the hands keep what their
// own setters last gave them.
void ScrMain::onActivate() {
    ClientGlobals& g = clientGlobals();
    g.currentScreenName = "ScrMain";
    topWidget_->requestRedrawOn(WINDOW);
    updateGold();
    updateExperience();
    // The keyboard goes back to the main view.
    if (g.mainFrame) g.mainFrame->raise();
    topWidget_->requestRedrawOn(WINDOW);
}

void ScrMain::updateBodyPointsGauge() {
    const ClientHero& h = *clientGlobals().hero;
    QEL_Shape* shape = picture(MAIN_TABLE, bodyGaugePicture(h.bodyPoints, h.stats[ClientHero::MAX_BODY]));
    setGraphicsSystem(WINDOW);
    bodyGauge_->setShape(ATTR_SHAPE, shape);
    // Only the row with the two gauges is redrawn, not the whole panel.
    gaugeRow_->requestRedrawOn(WINDOW);
}

void ScrMain::updateManaGauge() {
    const ClientHero& h = *clientGlobals().hero;
    QEL_Shape* shape = picture(MAIN_TABLE, manaGaugePicture(h.manaPoints, h.stats[ClientHero::MAX_MANA]));
    setGraphicsSystem(WINDOW);
    manaGauge_->setShape(ATTR_SHAPE, shape);
    gaugeRow_->requestRedrawOn(WINDOW);
}

void ScrMain::setFirstHandItem(int pictureNumber) {
    QEL_Shape* shape = picture(HAND_TABLE, pictureNumber);
    setGraphicsSystem(WINDOW);
    firstHand_->setShape(ATTR_SHAPE, shape);
    // -1 is the number for an emptied hand. handChanged treats it differently from a picture only
    // when both hands still count as holding something.
    handChanged(0, pictureNumber == -1 ? HandChange::Cleared : HandChange::Picture);
}

void ScrMain::setSecondHandItem(int pictureNumber) {
    QEL_Shape* shape = picture(HAND_TABLE, pictureNumber);
    setGraphicsSystem(WINDOW);
    secondHand_->setShape(ATTR_SHAPE, shape);
    handChanged(1, pictureNumber == -1 ? HandChange::Cleared : HandChange::Picture);
}

// Takes a ready shape instead of a picture number. Even a null shape is reported as Shape and not
// as Cleared, so handChanged relies on the hero screen's slots to see that the hand is empty.
void ScrMain::setFirstHandShape(QEL_BaseShape* shape) {
    setGraphicsSystem(WINDOW);
    firstHand_->setShape(ATTR_SHAPE, shape);
    handChanged(0, HandChange::Shape);
}

void ScrMain::setSecondHandShape(QEL_BaseShape* shape) {
    setGraphicsSystem(WINDOW);
    secondHand_->setShape(ATTR_SHAPE, shape);
    handChanged(1, HandChange::Shape);
}

// The hero screen's slots are asked before the same handler changes them, so a hand being
// emptied still counts as holding its item.
void ScrMain::handChanged(int hand, HandChange how) {
    const bool first = showsItem(FIRST_HAND_SLOT), second = showsItem(SECOND_HAND_SLOT);
    int active = ClientHero::NO_HAND, firstOn = 0, secondOn = 0;
    if (first && second) {
        if (hand == 1)
            active = 1, secondOn = 1;
        else
            active = how == HandChange::Cleared ? ClientHero::NO_HAND : 0, firstOn = 1;
    } else if (first) {
        active = 0, firstOn = 1;
    } else if (second) {
        active = 1, secondOn = 1;
    }
    clientGlobals().hero->activeHand = active;
    firstHighlight_->setValue(ATTR_EFFECT, firstOn);
    secondHighlight_->setValue(ATTR_EFFECT, secondOn);
    sendInts(ClientMsgType::SELECT_HAND, {hand ? SECOND_HAND_SLOT : FIRST_HAND_SLOT, active});
    redraw();
}

void ScrMain::updateGold() {
    ClientGlobals& g = clientGlobals();
    // Without a backpack the label shows 0.
    const int total = g.scrBackpack ? g.scrBackpack->totalGold() : 0;
    setGraphicsSystem(WINDOW);
    setText(goldLabel_, std::to_string(total).c_str());
    redraw();
}

void ScrMain::updateExperience() {
    const ClientHero& h = *clientGlobals().hero;
    // The entries stand in the order of the labels from top to bottom. Each format must hold
    // exactly one %d, since snprintf is given a single int. The longest text, "LevelsUP: " with an
    // eleven-character number, fits well into the buffer.
    struct Line {
        const char* format;
        int value;
    } lines[5] = {{"Total: %d", h.progress[0]},
                  {"Next: %d", h.progress[4]},
                  {"Level: %d", h.stats[ClientHero::LEVEL]},
                  {"LevelsUP: %d", h.progress[2]},
                  {"Kills: %d", h.progress[1]}};
    setGraphicsSystem(WINDOW);
    for (int i = 0; i < 5; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, lines[i].format, lines[i].value);
        setText(experienceLines_[i], text);
    }
    redraw();
}

// A negative spell and a spell whose text has no words both end in the "No Spell Selected" state.
// Otherwise the name is split at white space, with two words on the first line and all others on
// the second.
void ScrMain::showSelectedSpell(int spell, int kind, int element) {
    ClientGlobals& g = clientGlobals();
    std::vector<std::string> words;
    if (spell >= 0) {
        // The table counts from one where spells count from zero, so spell 0 reads string 1. The
        // stream makes its own copy of the text, so it doesn't depend on the temporary string
        // after this line.
        std::istringstream in(stringTable().getString(11, spell + 1).getText());
        for (std::string w; in >> w;) words.push_back(w);
    }
    setGraphicsSystem(WINDOW);
    if (words.empty()) {
        setText(spellLines_[0], "No Spell Selected");
        setText(spellLines_[1], "");
        setColour(spellLines_[0], g.colGold);
        setColour(spellLines_[1], g.colGold);
        redraw();
        return;
    }
    const MGL_Color* colour = spellColour(kind, element);
    std::string lines[2];
    // A name of three words puts words 0 and 1 on the first line and word 2 on the second. Each
    // word brings a trailing space.
    for (size_t i = 0; i < words.size(); ++i) lines[i < 2 ? 0 : 1] += words[i] + " ";
    for (int i = 0; i < 2; ++i) {
        setColour(spellLines_[i], colour);
        setText(spellLines_[i], lines[i].c_str());
    }
    spellFrame_->setValue(ATTR_PARENT_X, FRAME_X);
    // One or two words leave the second line empty, so the frame takes the one-line place, 444;
    // from three words on it takes 438.
    spellFrame_->setValue(ATTR_PARENT_Y, words.size() < 3 ? FRAME_Y_ONE_LINE : FRAME_Y_TWO_LINES);
    redraw();
}

// The gem must not be null. The globals keep plain pointers to it while the spellbook goes on
// holding the gem, so they are good only as long as the book keeps it. The message goes out even
// when there is no map or hero sprite to make ready.
void ScrMain::selectSpell(ClientGem* gem) {
    ClientGlobals& g = clientGlobals();
    g.selectedSpell = gem;
    g.castingSpell = gem;
    showSelectedSpell(gem->spell, gem->kind, gem->element);
    if (ClientMap* map = existingClientMap())
        if (ClientSprite* own = map->getHeroSprite()) own->setSpellReady(1);
    sendInts(ClientMsgType::SELECT_SPELL, {gem->spell});
}

// A selection the book no longer holds counts as none, so no dropped gem is ever used.
void ScrMain::step(int direction) {
    ClientGlobals& g = clientGlobals();
    if (!g.scrBackpack) return;
    const auto& book = g.scrBackpack->spellbook;
    if (book.empty()) return;
    const int n = static_cast<int>(book.size());
    // The stored selection is only compared by address and not dereferenced, so a pointer to a gem
    // that has left the book does no harm here. It is simply not found, and at stays -1.
    int at = -1;
    for (int i = 0; i < n && g.selectedSpell; ++i)
        if (book[static_cast<size_t>(i)].get() == g.selectedSpell) at = i;
    int next;
    if (at < 0)
        next = direction > 0 ? 0 : n - 1;
    else
        next = (at + direction + n) % n;
    selectSpell(book[static_cast<size_t>(next)].get());
}

void ScrMain::selectNextSpell() {
    step(1);
}

void ScrMain::selectPreviousSpell() {
    step(-1);
}

void ScrMain::onButton(int data) {
    ClientGlobals& g = clientGlobals();
    // Shared by the three page buttons. The screen goes into window 2, and the page number stored
    // with dlgScreens must match it: 0 for the hero, 1 for the backpack, 2 for the character
    // statistics.
    auto showPage = [&g](QEL_Screen* screen, int page) {
        playButtonSound();
        g.showScreen(screen, 2);
        if (g.dlgScreens) g.dlgScreens->page = page;
    };
    switch (data) {
        case 1: {
            ClientMap* map = existingClientMap();
            // The button has no effect while a map loads, while the hero is in transit, without a
            // map or when the hero is dead.
            if (g.mapLoading || g.heroInTransit || !map || map->isHeroDead()) return;
            if (ClientSprite* own = map->getHeroSprite()) own->playSpell(8888);
            return;
        }
        case 2:
            playButtonSound();
            // A dialog that is already open is not created a second time, though the button sound
            // is still heard.
            if (g.dlgCharGameInfo && !g.dlgCharGameInfo->isOpen()) g.dlgCharGameInfo->create();
            return;
        case 4:
            showPage(g.scrHero.get(), 0);
            return;
        case 5:
            // In a single player game the message replaces the dialog, and neither the map icon
            // nor the chat is touched.
            if (g.singlePlayer) {
                operatorUi().messageBox("Chat is not available in the Single Player Game", "Chat Error",
                                        BoxButtons::Ok);
                return;
            }
            if (!g.dlgChat || g.dlgChat->isOpen()) return;
            if (ClientMap* map = existingClientMap())
                if (QEL_IsoMap* iso = map->getIsoMap()) iso->setIconA(0, 0, 0, picture(180, 15));
            g.dlgChat->create();
            return;
        case 6:
            showPage(g.scrCharStats.get(), 2);
            return;
        case 8:
            showPage(g.scrBackpack.get(), 1);
            return;
        case 16:
        case 17: {
            // 16 becomes hand 0 and 17 becomes hand 1. Clicking a filled hand makes it active and
            // turns the other highlight off, and clicking it again keeps it active. Clicking an
            // empty hand sets NO_HAND and turns both highlights off, even if the other hand holds
            // an item.
            const int hand = data - 16;
            const int slot = hand ? SECOND_HAND_SLOT : FIRST_HAND_SLOT;
            const bool holds = showsItem(slot);
            const int active = holds ? hand : ClientHero::NO_HAND;
            g.hero->activeHand = active;
            setGraphicsSystem(WINDOW);
            firstHighlight_->setValue(ATTR_EFFECT, holds && hand == 0 ? 1 : 0);
            secondHighlight_->setValue(ATTR_EFFECT, holds && hand == 1 ? 1 : 0);
            sendInts(ClientMsgType::SELECT_HAND, {slot, active});
            redraw();
            return;
        }
        default:
            return;
    }
}

void ScrMain::highlightButton(int n, bool on) {
    QEL_Widget* h = blockHighlight(n);
    // Numbers that belong to no block button end here.
    if (!h) return;
    setGraphicsSystem(WINDOW);
    h->setValue(ATTR_EFFECT, on ? 1 : 0);
    // Only the one highlight is redrawn, so moving the pointer over the buttons does not repaint
    // the whole panel.
    h->requestRedrawOn(WINDOW);
}

// Does nothing while the selection dialog is already open, so repeated clicks do not create it
// twice.
void ScrMain::openSpellSelection() {
    ClientGlobals& g = clientGlobals();
    if (g.dlgSpellSelection && !g.dlgSpellSelection->isOpen()) g.dlgSpellSelection->create();
}
