/*
 * Builds a picture board with a shadowed notice and two buttons, which stand beyond the visible
 * area until showButtons moves them in. Activating a button changes the current screen through the
 * client globals, while the hover callbacks swap its picture. sendLogin is static and works from
 * the globals alone, so it needs no screen object, and a flag kept there stops a second sending.
 */
#include "client/screens/StartScr.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/FrontKit.h"
#include "client/screens/ScrCharChoice.h"
#include "client/screens/ScrCharLoad.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {
constexpr int TABLE = 197;  // "Misc\Startscr"
constexpr int BACKGROUND = 0, ENTER = 3, ENTER_LIT = 4, CREDITS = 5, CREDITS_LIT = 6;
constexpr int KEY_DOWN = 256;
constexpr int GAME_DATA_REQUEST = 111;
constexpr int SOUND_CREDITS = 30, SOUND_ENTER = 32;
const char* const NOTICE = "Welcome to Orrindel. The way in opens once the game data is here.";
}  // namespace

StartScr::StartScr() {
    ClientGlobals& g = clientGlobals();
    topWidget_ = front::board(TABLE, BACKGROUND, true);
    // The black line one pixel up and left of the white one: white text with a shadow.
    struct Line {
        int x, y;
        MGL_Color* colour;
    };
    for (const Line& line : {Line{259, 449, g.colBlack}, Line{260, 450, g.colWhite}})
        createWidget(WIDGET_TEXT_LABEL, topWidget_,
                     {{ATTR_PARENT_X, line.x},
                      {ATTR_PARENT_Y, line.y},
                      {ATTR_WIDTH, 320},
                      {ATTR_HEIGHT, 40},
                      {ATTR_FONT, static_cast<QEL_Font*>(g.fontNcen11)},
                      {ATTR_FOREGROUND, *line.colour},
                      {ATTR_LABEL, NOTICE}});
    auto button = [&](int x, int normal, int lit, QEL_WidgetCallback activate) {
        QEL_ShapeButton* b = front::shapeButton(topWidget_, TABLE, normal, lit, activate);
        front::place(b, x, BUTTON_Y);
        b->setCallback(ATTR_ENTER_CALLBACK, showPicture);
        // The picture number travels as callback data, so one function serves both directions: the
        // enter button gets 4 when the pointer comes and 3 when it leaves.
        b->setValue(ATTR_ENTER_DATA, lit);
        b->setCallback(ATTR_LEAVE_CALLBACK, showPicture);
        b->setValue(ATTR_LEAVE_DATA, normal);
        return b;
    };
    enter_ = button(ENTER_HIDDEN_X, ENTER, ENTER_LIT, openCharacterSlots);
    credits_ = button(CREDITS_HIDDEN_X, CREDITS, CREDITS_LIT, openCredits);
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
}

StartScr::~StartScr() {
    delete topWidget_;
}

int StartScr::handleKey(int message, int, int) {
    // Just the enter button is reset; a lit credits button keeps its picture.
    if (message == KEY_DOWN && enter_) showPicture(enter_, ENTER, 0);
    return 0;
}

void StartScr::onActivate() {
    front::noteShown("StartScr");
}

void StartScr::sendLogin() {
    ClientGlobals& g = clientGlobals();
    // The flag is set at the end, after both frames have been sent, so a later call returns here
    // and sends nothing.
    if (g.slots.loginSent) return;
    const QEL_String user = g.userName, password = g.password;
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::LIST_CHARACTERS);
    out.pushString(user);
    out.pushString(password);
    out.send();
    // Both frames go through the one shared buffer, so the first must be complete and sent before
    // the second is begun.
    out.putByte(ClientMsgType::REQUEST_GAME_DATA);
    out.pushInt(GAME_DATA_REQUEST);
    out.send();
    if (g.scrCharLoad) g.scrCharLoad->updateSlotPanel();
    g.slots.loginSent = 1;
}

void StartScr::showButtons() {
    // Both buttons move 800 to the left, 828 to 28 and 1312 to 512, so the distance between them
    // stays 484. The new positions are followed by a fresh layout and redraw.
    enter_->setValue(ATTR_PARENT_X, ENTER_SHOWN_X);
    credits_->setValue(ATTR_PARENT_X, CREDITS_SHOWN_X);
    front::relayoutAndRedraw(topWidget_);
}

void StartScr::openCharacterSlots(QEL_Widget*, int, int) {
    ClientGlobals& g = clientGlobals();
    g.playSound(SOUND_ENTER);
    // Fresh screens for every visit: they read the slot tables as they are now. The old pair
    // goes once the new slot screen is current.
    auto slots = std::make_unique<ScrCharLoad>();
    auto creation = std::make_unique<ScrCharChoice>();
    // The old screens are moved into locals, which are destroyed when this function returns.
    // Assigning straight over the globals would delete the old slot screen before setCurrentScreen
    // has switched to the new one.
    std::unique_ptr<ScrCharLoad> oldSlots = std::move(g.scrCharLoad);
    std::unique_ptr<ScrCharChoice> oldCreation = std::move(g.scrCharChoice);
    g.scrCharLoad = std::move(slots);
    g.scrCharChoice = std::move(creation);
    g.setCurrentScreen(g.scrCharLoad.get());
}

void StartScr::openCredits(QEL_Widget*, int, int) {
    ClientGlobals& g = clientGlobals();
    g.playSound(SOUND_CREDITS);
    g.setCurrentScreen(g.creditsScr.get());
}

void StartScr::showPicture(QEL_Widget* widget, int picture, int) {
    widget->setShape(ATTR_SHAPE, front::picture(TABLE, picture));
    widget->requestRedraw();
}
