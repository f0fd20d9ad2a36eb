/*
 * Builds the character creation screen and runs its choices of class, sex, portrait and name. The
 * constructor lays out the widget tree, and static callbacks reach the screen through one
 * file-level pointer. Picking a class sends a request for that class's default values;
 * showDefaultStats takes the values, fills the stat column and the shared hero, and on its first
 * call adds the create and portrait buttons. The class, the face index and the browser's state
 * live in the shared character slots, while the sex belongs to the screen. The portrait frame and
 * the face browser take turns in the same place on the board.
 */
#include "client/screens/ScrCharChoice.h"

#include <string>

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/FrontKit.h"
#include "client/screens/ScrCharLoad.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_LineEdit.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {
constexpr int TABLE = 199;  // "Misc\CharPrj"
constexpr int PORTRAITS = 205, FEMALE_FACES = 200, MALE_FACES = 201;
// The open class pictures run from 3 to 10 and the selected ones from 11 to 18, both in button
// order, so button b uses CLASS_OPEN + b and CLASS_SELECTED + b. A ninth button would run into the
// next group.
constexpr int BACKGROUND = 0, PORTRAIT_FRAME = 1, STATS_BACK = 2, CLASS_OPEN = 3, CLASS_SELECTED = 11,
              CREATE = 19, CREATE_LIT = 20, SEX_OPEN = 23, SEX_SELECTED = 26, PORTRAIT = 32,
              PORTRAIT_LIT = 33, NAME_BACK = 34, NAME_CAPTION = 35, BROWSE_FRAME = 36, PREVIOUS = 37,
              PREVIOUS_LIT = 38, NEXT = 39, NEXT_LIT = 40, ACCEPT_LIT = 41, ACCEPT = 42;
constexpr int BASE_SPELLS = 10;

// Ties a button's position to the class number sent in messages and to the two class portraits.
// Position and number differ from the fourth button on: button 3 stands for class 9, with portrait
// 7 for a male and 15 for a female.
struct ClassButton {
    int classNumber, malePortrait, femalePortrait;
};
// Column one holds buttons 0 to 3, column two 4 to 7.
constexpr ClassButton BUTTONS[ScrCharChoice::CLASS_BUTTONS] = {
    {0, 0, 8}, {1, 1, 9}, {2, 2, 10}, {9, 7, 15}, {5, 4, 12}, {6, 5, 13}, {8, 6, 14}, {4, 3, 11}};

// The order must match the start of the array given to showDefaultStats, because label i simply
// shows value i beside name i.
const char* const STAT_NAMES[ScrCharChoice::SHOWN_STATS] = {
    "BodyPoints", "Strength", "Dexterity", "Accuracy", "Defense", "Concentration", "WillPower", "Mana"};

// The screen that the static callbacks act on, since they receive only a widget and two integers.
// It is null when no screen exists, so the callbacks test it first.
ScrCharChoice* latest = nullptr;

// The cast is unchecked: pass only widgets that really are managers, such as the board or a row.
QEL_ManagerWidget* manager(QEL_Widget* w) {
    return static_cast<QEL_ManagerWidget*>(w);
}
}  // namespace

// Gives -1 for a position outside 0 to 7.
int ScrCharChoice::classOfButton(int button) {
    return button >= 0 && button < CLASS_BUTTONS ? BUTTONS[button].classNumber : -1;
}

ScrCharChoice* ScrCharChoice::current() {
    return latest;
}

ScrCharChoice::ScrCharChoice() {
    ClientGlobals& g = clientGlobals();
    CharacterSlots& s = g.slots;
    // A fresh screen shows no face browser, whatever an earlier screen left.
    s.browsingPortraits = 0;
    // The flag describes a row belonging to one particular screen. Left at 1, it would make the
    // first browse here look for a waiting row that this screen never had.
    s.browseRowHidden = 0;
    QEL_Font* tms22 = g.fontTms22;
    topWidget_ = front::board(TABLE, BACKGROUND, true);
    buildPortraitFrame();

    QEL_Widget* block =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 30}, {ATTR_PARENT_Y, 20}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 10}});
    QEL_Widget* columns[2];
    for (QEL_Widget*& column : columns)
        column = createWidget(WIDGET_ROW_COL, block, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 5}});
    // State 1 shows the open picture and state 0 the selected one, so a click on an open button
    // switches it off and runs selectClass. A click on the selected button switches it on and runs
    // keepClassSelected, which puts it back. Integer division by 4 puts buttons 0 to 3 in the
    // first column and 4 to 7 in the second.
    for (int b = 0; b < CLASS_BUTTONS; ++b)
        classToggles_[b] = static_cast<QEL_ShapeToggle*>(
            createWidget(WIDGET_SHAPE_TOGGLE, columns[b / 4],
                         {{ATTR_ON_SHAPE, front::picture(TABLE, CLASS_OPEN + b)},
                          {ATTR_OFF_SHAPE, front::picture(TABLE, CLASS_SELECTED + b)},
                          {ATTR_STATE, 1},
                          {ATTR_ON_CALLBACK, keepClassSelected},
                          {ATTR_ON_DATA, b},
                          {ATTR_OFF_CALLBACK, selectClass},
                          {ATTR_OFF_DATA, b}}));

    statsBoard_ = createWidget(WIDGET_BULLETIN_BOARD, topWidget_,
                               {{ATTR_PARENT_X, 40},
                                {ATTR_PARENT_Y, 210},
                                {ATTR_WIDTH, 287},
                                {ATTR_HEIGHT, 216},
                                {ATTR_SHAPE, front::picture(TABLE, STATS_BACK)},
                                {ATTR_BACKGROUND, *g.colGold}});
    QEL_Widget* statsRow =
        createWidget(WIDGET_ROW_COL, statsBoard_,
                     {{ATTR_PARENT_X, 50}, {ATTR_PARENT_Y, 25}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 60}});
    QEL_Widget* namesColumn =
        createWidget(WIDGET_ROW_COL, statsRow, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 1}});
    QEL_Widget* valuesColumn =
        createWidget(WIDGET_ROW_COL, statsRow, {{ATTR_ORIENTATION, 1}, {ATTR_SPACING, 1}});
    for (const char* name : STAT_NAMES)
        createWidget(WIDGET_TEXT_LABEL, namesColumn,
                     {{ATTR_FONT, tms22},
                      {ATTR_FOREGROUND, *g.colGold},
                      {ATTR_WIDTH, 120},
                      {ATTR_HEIGHT, 20},
                      {ATTR_LABEL, name}});
    for (int i = 0; i < SHOWN_STATS; ++i)
        values_[i] = static_cast<QEL_TextLabel*>(createWidget(WIDGET_TEXT_LABEL, valuesColumn,
                                                              {{ATTR_FONT, tms22},
                                                               {ATTR_FOREGROUND, *g.colGold},
                                                               {ATTR_WIDTH, i < 4 ? 70 : 20},
                                                               {ATTR_HEIGHT, 20}}));

    createWidget(
        WIDGET_SHAPE_LABEL, topWidget_,
        {{ATTR_PARENT_X, 360}, {ATTR_PARENT_Y, 330}, {ATTR_SHAPE, front::picture(TABLE, NAME_CAPTION)}});
    nameField_ = static_cast<QEL_LineEdit*>(createWidget(WIDGET_LINE_EDIT, topWidget_,
                                                         {{ATTR_PARENT_X, 400},
                                                          {ATTR_PARENT_Y, 360},
                                                          {ATTR_WIDTH, 130},
                                                          {ATTR_HEIGHT, 20},
                                                          {ATTR_FOREGROUND, *g.colGold},
                                                          {ATTR_FONT, static_cast<QEL_Font*>(g.fontTms15)},
                                                          {ATTR_TRANSPARENT, 0},
                                                          {ATTR_SHAPE, front::picture(TABLE, NAME_BACK)},
                                                          {ATTR_MARGIN_X, 15},
                                                          {ATTR_ALIGN_Y, 0},
                                                          {ATTR_LABEL, "Default Character"}}));

    QEL_Widget* sexRow =
        createWidget(WIDGET_ROW_COL, topWidget_,
                     {{ATTR_PARENT_X, 355}, {ATTR_PARENT_Y, 410}, {ATTR_ORIENTATION, 0}, {ATTR_SPACING, 15}});
    // Makes a caption and its toggle with the same on and off meaning as the class buttons. The
    // sex doubles as the starting state: male gets 0 and starts selected, female gets 1 and starts
    // open.
    auto sexToggle = [&](const char* text, int width, int sex) {
        createWidget(WIDGET_TEXT_LABEL, sexRow,
                     {{ATTR_FONT, tms22},
                      {ATTR_FOREGROUND, *g.colGold},
                      {ATTR_WIDTH, width},
                      {ATTR_HEIGHT, 20},
                      {ATTR_ALIGN_Y, 0},
                      {ATTR_LABEL, text}});
        return static_cast<QEL_ShapeToggle*>(
            createWidget(WIDGET_SHAPE_TOGGLE, sexRow,
                         {{ATTR_ON_SHAPE, front::picture(TABLE, SEX_OPEN)},
                          {ATTR_OFF_SHAPE, front::picture(TABLE, SEX_SELECTED)},
                          {ATTR_STATE, sex},
                          {ATTR_ON_CALLBACK, keepSexSelected},
                          {ATTR_ON_DATA, sex},
                          {ATTR_OFF_CALLBACK, setSex},
                          {ATTR_OFF_DATA, sex}}));
    };
    male_ = sexToggle("Male", 40, 0);
    female_ = sexToggle("Female", 60, 1);

    // The class remembered in the shared slots starts out selected. The index is used unchecked
    // here and in classPortrait, so classButton must stay within 0 to 7; selectClass stores only
    // positions it has checked.
    classToggles_[s.classButton]->setValue(ATTR_STATE, 0);
    manager(topWidget_)->doLayout();
    // Registered last, once the widgets that the callbacks touch exist.
    latest = this;
    // The screen built at start-up has no connection yet to ask through; its activation asks.
    if (g.connectionState == CONN_ESTABLISHED) requestClassDefaults();
}

ScrCharChoice::~ScrCharChoice() {
    // If a newer screen has registered itself before this one is destroyed, its registration must
    // survive.
    if (latest == this) latest = nullptr;
    delete topWidget_;
}

// Asks again even if the constructor already did. A repeated answer is harmless, because
// showDefaultStats adds its buttons only once.
void ScrCharChoice::onActivate() {
    front::noteShown("ScrCharChoice");
    requestClassDefaults();
    clientGlobals().slots.returningFromCreation = 1;
}

// Sends chosenClass, the class number, not the button position: with button 3 selected the message
// carries 9.
void ScrCharChoice::requestClassDefaults() {
    ClientGlobals& g = clientGlobals();
    g.outBuffer.putByte(ClientMsgType::REQUEST_CLASS_DEFAULTS);
    g.outBuffer.pushInt(g.slots.chosenClass);
    g.outBuffer.send();
}

// Takes the default values of the chosen class. It can run many times, once for each answer, and
// needs STATS entries in the array, of which the first SHOWN_STATS appear on the board.
void ScrCharChoice::showDefaultStats(const int values[STATS]) {
    ClientGlobals& g = clientGlobals();
    for (int i = 0; i < STATS; ++i) statTexts_[i] = std::to_string(values[i]).c_str();
    // The create and portrait buttons wait for the first answer, so a character can't be created,
    // nor the faces browsed, before default values have come. Without the flag each class change
    // would stack another pair on the board.
    if (!defaultsReceived_) {
        create_ = front::shapeButton(topWidget_, TABLE, CREATE, CREATE_LIT, createCharacter);
        front::place(create_, 105, 420);
        portraitButton_ =
            front::shapeButton(topWidget_, TABLE, PORTRAIT, PORTRAIT_LIT, startPortraitBrowsing);
        front::place(portraitButton_, 205, 420);
        redraw();
    }
    defaultsReceived_ = 1;
    for (int i = 0; i < SHOWN_STATS; ++i) values_[i]->setString(ATTR_LABEL, &statTexts_[i]);
    statsBoard_->requestRedraw();

    ClientHero& h = *g.hero;
    h.gender = sex_;
    h.heroClass = g.slots.chosenClass;
    h.name = nameField_->getText();
    for (int i = 0; i < STATS; ++i) h.stats[i] = values[i];
    // A new hero starts with full body and mana, so the current points are copied from the maxima
    // just received.
    h.bodyPoints = values[ClientHero::MAX_BODY];
    h.manaPoints = values[ClientHero::MAX_MANA];
    h.creationChoice = g.slots.portraitIndex;
    // The base spells and level are fixed for a new hero and written after the loop, so that the
    // received values can't replace them.
    h.stats[ClientHero::BASE_SPELLS] = BASE_SPELLS;
    h.stats[ClientHero::LEVEL] = 1;
}

// The picture follows the button position, not the class number: button 4 gives portrait 4 for a
// male and 12 for a female.
QEL_BaseShape* ScrCharChoice::classPortrait() const {
    const ClassButton& b = BUTTONS[clientGlobals().slots.classButton];
    return front::picture(PORTRAITS, sex_ ? b.femalePortrait : b.malePortrait);
}

// Returns the browsed face for the current sex and also corrects the shared index: when the table
// has no picture there, the index goes back to 0. Stepping past the last face therefore wraps to
// the first, and switching sex keeps the index only if the other table has that face too.
QEL_BaseShape* ScrCharChoice::face() {
    CharacterSlots& s = clientGlobals().slots;
    const int table = sex_ ? FEMALE_FACES : MALE_FACES;
    QEL_BaseShape* shape = front::picture(table, s.portraitIndex);
    if (shape) return shape;
    s.portraitIndex = 0;
    return front::picture(table, 0);
}

// Needs classButton and sex_ to be set, as the new frame shows the class portrait at once. An
// existing frame must be deleted first, or its pointer is lost and it stays on the board.
void ScrCharChoice::buildPortraitFrame() {
    portraitFrame_ =
        static_cast<QEL_Frame*>(createWidget(WIDGET_FRAME, topWidget_,
                                             {{ATTR_PARENT_X, PORTRAIT_X},
                                              {ATTR_PARENT_Y, PORTRAIT_Y},
                                              {ATTR_SHAPE, front::picture(TABLE, PORTRAIT_FRAME)}}));
    portrait_ = static_cast<QEL_ShapeLabel*>(
        createWidget(WIDGET_SHAPE_LABEL, portraitFrame_, {{ATTR_SHAPE, classPortrait()}}));
}

// Deletes whatever is left of the browser, and does nothing when there is none. The face and the
// buttons are children of the frame and the row, so their pointers are cleared along with them. It
// must not run from a browser button's callback, since it would delete the button being handled.
void ScrCharChoice::closeBrowser() {
    if (browseFrame_) manager(topWidget_)->deleteChild(browseFrame_);
    if (browseRow_) manager(topWidget_)->deleteChild(browseRow_);
    browseFrame_ = nullptr, browseFace_ = nullptr, browseRow_ = nullptr;
    for (QEL_ShapeButton*& b : browseButtons_) b = nullptr;
}

void ScrCharChoice::redraw() {
    front::relayoutAndRedraw(topWidget_);
}

void ScrCharChoice::selectClass(QEL_Widget*, int button, int) {
    ScrCharChoice* screen = latest;
    if (!screen || button < 0 || button >= CLASS_BUTTONS) return;
    CharacterSlots& s = clientGlobals().slots;
    // While faces are browsed there is no portrait label, so the frame has to be rebuilt before
    // setShape below uses it. It briefly takes the old class's picture, which that call then
    // replaces.
    if (s.browsingPortraits == 1) {
        s.browsingPortraits = 0;
        s.browseRowHidden = 0;
        screen->closeBrowser();
        screen->buildPortraitFrame();
    }
    for (int b = 0; b < CLASS_BUTTONS; ++b)
        screen->classToggles_[b]->setValue(ATTR_STATE, b == button ? 0 : 1);
    // Both fields change together: the position chooses the toggle and portrait, the class number
    // goes into the messages. They must be set before classPortrait and requestClassDefaults read
    // them.
    s.classButton = button;
    s.chosenClass = BUTTONS[button].classNumber;
    screen->portrait_->setShape(ATTR_SHAPE, screen->classPortrait());
    screen->redraw();
    screen->requestClassDefaults();
}

// Clicking the selected class must not leave the group with none selected, so the toggle is
// switched back to 0.
void ScrCharChoice::keepClassSelected(QEL_Widget*, int button, int) {
    if (latest && button >= 0 && button < CLASS_BUTTONS)
        latest->classToggles_[button]->setValue(ATTR_STATE, 0);
}

// The clicked toggle has already gone to 0, so only the other one is reopened. The new sex is
// stored before the picture is chosen, because face and classPortrait both read it.
void ScrCharChoice::setSex(QEL_Widget*, int sex, int) {
    ScrCharChoice* screen = latest;
    if (!screen || (sex != 0 && sex != 1)) return;
    (sex ? screen->male_ : screen->female_)->setValue(ATTR_STATE, 1);
    screen->sex_ = sex;
    if (clientGlobals().slots.browsingPortraits == 1 && screen->browseFace_)
        screen->browseFace_->setShape(ATTR_SHAPE, screen->face());
    else if (screen->portrait_)
        screen->portrait_->setShape(ATTR_SHAPE, screen->classPortrait());
    screen->redraw();
}

void ScrCharChoice::keepSexSelected(QEL_Widget*, int sex, int) {
    if (latest && (sex == 0 || sex == 1)) latest->getSexToggle(sex)->setValue(ATTR_STATE, 0);
}

void ScrCharChoice::createCharacter(QEL_Widget*, int, int) {
    ScrCharChoice* screen = latest;
    if (!screen) return;
    ClientGlobals& g = clientGlobals();
    const CharacterSlots& s = g.slots;
    // The face index goes out as it stands, so a player who never opened the browser sends the
    // index already in the slots.
    sendCreateCharacter(s.selectedSlot, screen->nameField_->getText(), screen->sex_, s.chosenClass,
                        s.portraitIndex);
    g.setCurrentScreen(g.scrCharLoad.get());
}

void ScrCharChoice::startPortraitBrowsing(QEL_Widget*, int, int) {
    ScrCharChoice* screen = latest;
    CharacterSlots& s = clientGlobals().slots;
    // A second click while the faces are shown would stack a second browser on the first.
    if (!screen || s.browsingPortraits == 1) return;
    QEL_ManagerWidget* board = manager(screen->topWidget_);
    // Deleting the frame takes the portrait label with it. Both pointers must become null, as
    // setSex tests portrait_ to learn whether there is a label to update.
    if (screen->portraitFrame_) board->deleteChild(screen->portraitFrame_);
    screen->portraitFrame_ = nullptr, screen->portrait_ = nullptr;
    s.browsingPortraits = 1;
    // A row left over from the last accept is deleted now, before browseRow_ is overwritten and
    // the old row can no longer be reached.
    if (s.browseRowHidden == 1) {
        screen->closeBrowser();
        s.browseRowHidden = 0;
    }
    screen->browseFrame_ =
        static_cast<QEL_Frame*>(createWidget(WIDGET_FRAME, board,
                                             {{ATTR_PARENT_X, PORTRAIT_X},
                                              {ATTR_PARENT_Y, PORTRAIT_Y},
                                              {ATTR_SHAPE, front::picture(TABLE, BROWSE_FRAME)},
                                              {ATTR_MARGIN_X, 20},
                                              {ATTR_MARGIN_Y, 20}}));
    screen->browseFace_ = static_cast<QEL_ShapeLabel*>(
        createWidget(WIDGET_SHAPE_LABEL, screen->browseFrame_, {{ATTR_SHAPE, screen->face()}}));
    screen->browseRow_ = createWidget(WIDGET_ROW_COL, board,
                                      {{ATTR_PARENT_X, BROWSE_ROW_X},
                                       {ATTR_PARENT_Y, BROWSE_ROW_Y},
                                       {ATTR_ORIENTATION, 0},
                                       {ATTR_SPACING, 5}});
    struct Step {
        int normal, lit;
        QEL_WidgetCallback activate;
    };
    // The order fixes the places in browseButtons_: acceptPortrait relies on 0 and 2 being the
    // step buttons and 1 the accept button.
    const Step steps[3] = {{PREVIOUS, PREVIOUS_LIT, previousPortrait},
                           {ACCEPT, ACCEPT_LIT, acceptPortrait},
                           {NEXT, NEXT_LIT, nextPortrait}};
    for (int i = 0; i < 3; ++i)
        screen->browseButtons_[i] =
            front::shapeButton(screen->browseRow_, TABLE, steps[i].normal, steps[i].lit, steps[i].activate);
    screen->redraw();
}

void ScrCharChoice::stepFace(int step) {
    CharacterSlots& s = clientGlobals().slots;
    if (!browseFace_) return;
    // The index may leave the table for a moment; face, called next, brings it back to 0 if no
    // picture is found.
    s.portraitIndex += step;
    browseFace_->setShape(ATTR_SHAPE, face());
    redraw();
}

void ScrCharChoice::previousPortrait(QEL_Widget*, int, int) {
    if (latest) latest->stepFace(-1);
}

void ScrCharChoice::nextPortrait(QEL_Widget*, int, int) {
    if (latest) latest->stepFace(1);
}

// Ends browsing and keeps the chosen face in portraitIndex. The rebuilt frame shows the class
// portrait again, not that face.
void ScrCharChoice::acceptPortrait(QEL_Widget*, int, int) {
    ScrCharChoice* screen = latest;
    CharacterSlots& s = clientGlobals().slots;
    if (!screen || s.browsingPortraits != 1) return;
    s.browsingPortraits = 0;
    QEL_ManagerWidget* board = manager(screen->topWidget_);
    if (screen->browseFrame_) board->deleteChild(screen->browseFrame_);
    screen->browseFrame_ = nullptr, screen->browseFace_ = nullptr;
    // The accept button's own callback is running: its row waits out of sight and goes at the
    // next browse.
    if (QEL_Widget* row = screen->browseRow_) {
        // The two step buttons are not running a callback and can go at once. Their pointers are
        // cleared so that nothing reaches them through the waiting row.
        for (int i : {0, 2})
            if (screen->browseButtons_[i]) manager(row)->deleteChild(screen->browseButtons_[i]);
        screen->browseButtons_[0] = screen->browseButtons_[2] = nullptr;
        row->setValue(ATTR_PARENT_X, BROWSE_ROW_AWAY_X);
        // Tells startPortraitBrowsing that a row still waits to be deleted. If a class is picked
        // meanwhile, browsingPortraits is already 0 and selectClass leaves the row alone.
        s.browseRowHidden = 1;
    }
    screen->buildPortraitFrame();
    screen->redraw();
}
