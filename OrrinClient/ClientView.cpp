/*
 * Runs the client's main loop and turns timers, keys and window events into game actions and
 * server messages. Work that could open a box is kept out of the time-request pass: a timer's
 * callback sets a flag, and the loop acts on it after the pass. Ending takes two stages: g.ending
 * asks for it, and the outermost turn of the loop then tears things down, so boxes running nested
 * turns can unwind first. Outgoing messages share one buffer and are built as a type byte, then
 * the ints in a fixed order, then send. initialUpdate has to run before size and focus events have
 * any effect.
 */
#include "OrrinClient/ClientView.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "OrrinClient/CRegKey.h"
#include "OrrinClient/ClientGlobals.h"
#include "OrrinClient/MainFrame.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/OperatorUi.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/DSoundEngine.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "qel/graphics/MGL_GraphicsSystem.h"

namespace {

// Installed as the sound code's message hook in initClient; a null text or caption is shown as
// empty.
void soundMessage(const char* text, const char* caption) {
    operatorUi().messageBox(text ? text : "", caption ? caption : "", BoxButtons::Ok);
}

// Replaces the first "%s" by plain text substitution, so a percent sign in the server name is
// never read as a format.
std::string withServer(const char* format, const std::string& server) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, server);
    return text;
}

// Left and right arrow and the digits 1 to 5 keep their game meaning while the chat takes typing;
// hotKey sends other keys to the chat.
bool isKeyActingDuringChat(int vk) {
    return vk == 37 || vk == 39 || (vk >= 49 && vk <= 53);
}

}  // namespace

bool checkDisplayMode(int width, int height) {
    // Both sides must be large enough: 1024 by 500 is refused.
    if (width >= 800 && height >= 600) return true;
    operatorUi().messageBox(
        "Please set your graphics resolution to 800 by 600 or greater.\nThis setting can be changed in the "
        "Display options\nin the Control Panel.",
        "Graphics Error", BoxButtons::Ok);
    return false;
}

// --- Timers ---

void ClientView::Timer::arm(int periodMs) {
    // The period is at least 1 ms, because callback queues itself again and a zero delay would be
    // due at once each time.
    period_ = std::max(periodMs, 1);
    request_.schedule(QEL_Time::delay(period_), this, id_);
}

void ClientView::Timer::callback(int) {
    // Periodic, like the window timer it stands in for: the next tick is due a period later.
    // The work runs after the pass (ticks()), so that a box it opens can run passes of its own.
    request_.schedule(QEL_Time::delay(period_), this, id_);
    // A flag and not a count: several callbacks before the next runTicks result in one tick.
    ticked_ = true;
}

// The flag is cleared before the caller does the work, so a nested turn started by that work does
// not run the same tick again.
bool ClientView::Timer::takeTick() {
    bool t = ticked_;
    ticked_ = false;
    return t;
}

void ClientView::runTicks() {
    // The dead count goes before the watch, so a connection declared lost here can be reported by
    // the watch in the same turn if both have ticked.
    for (Timer* t : {walk_.get(), autoSave_.get(), deadCount_.get(), watch_.get()})
        if (t->takeTick()) onTimer(t->id());
}

ClientView::ClientView(HostWindow* window, MainFrame* frame, LoopHost* host)
    : window_(window), frame_(frame), host_(host ? host : &defaultHost_) {
    walk_ = std::make_unique<Timer>(TIMER_WALK);
    autoSave_ = std::make_unique<Timer>(TIMER_AUTOSAVE);
    watch_ = std::make_unique<Timer>(TIMER_CONNECTION_WATCH);
    deadCount_ = std::make_unique<Timer>(TIMER_DEAD_COUNT);
    // Queuing a time request now wakes the loop, which would otherwise sleep until its earlier
    // deadline.
    QEL_TimeReq::setWakeEvent(&messageEvent_);
}

ClientView::~ClientView() {
    // The event is a member of this view, so it is withdrawn before the view goes; a later request
    // would otherwise set a destroyed event.
    QEL_TimeReq::setWakeEvent(nullptr);
    ClientGlobals& g = clientGlobals();
    if (g.view == this) g.view = nullptr;
}

ClientView::Timer* ClientView::timer(int id) {
    switch (id) {
        case TIMER_WALK:
            return walk_.get();
        case TIMER_AUTOSAVE:
            return autoSave_.get();
        case TIMER_CONNECTION_WATCH:
            return watch_.get();
        case TIMER_DEAD_COUNT:
            return deadCount_.get();
        default:
            // Ids without a timer object, such as TIMER_FRAME, give null, which setTimer,
            // killTimer and isTimerArmed take as nothing to do.
            return nullptr;
    }
}

void ClientView::setTimer(int id, int periodMs) {
    if (Timer* t = timer(id)) t->arm(periodMs);
}

void ClientView::killTimer(int id) {
    if (Timer* t = timer(id)) {
        t->kill();
        // Drops a tick that has fired but not yet been handled, so no work follows the kill.
        t->takeTick();
    }
}

// The minutes are capped before the conversion to milliseconds; a setting of 5 within the cap
// gives 300000. Any other option state also stops a timer that is already running.
void ClientView::armAutoSave() {
    ClientGlobals& g = clientGlobals();
    if (g.autoSaveOn == 1 && g.autoSaveTime > 0)
        setTimer(TIMER_AUTOSAVE, std::min(g.autoSaveTime, AUTO_SAVE_MAX_MINUTES) * 60000);
    else
        killTimer(TIMER_AUTOSAVE);
}

bool ClientView::isTimerArmed(int id) const {
    Timer* t = const_cast<ClientView*>(this)->timer(id);
    return t && t->armed();
}

void ClientView::onTimer(int id) {
    ClientGlobals& g = clientGlobals();
    // Ticks still pending after the shutdown must not send messages or open boxes.
    if (g.shuttingDown) return;
    switch (id) {
        case TIMER_AUTOSAVE:
            autoSave(0);
            break;
        case TIMER_WALK:
            walkStep();
            break;
        case TIMER_CONNECTION_WATCH:
            connectionWatch();
            break;
        case TIMER_DEAD_COUNT:
            deadCountTick();
            break;
        default:
            break;
    }
}

// --- Start-up ---

void ClientView::initialUpdate() {
    ClientGlobals& g = clientGlobals();
    for (int popup = 0; popup < 4; ++popup) window_->enableMenu(popup, false);
    if (!initialised_) {
        // Set before the work begins, so a second call arriving during start-up does not start
        // everything again.
        initialised_ = true;
        int dw, dh;
        desktopSize(dw, dh);
        diagOut("X = %d, Y = %d\n", dw, dh);
        setGraphicsSystem(0);
        // The surface is larger than the desktop: 1024 by 768 gives 1074 by 918.
        graphicsSystemFor(0)->initOnWindow(dw + 50, dh + 150, window_);
        initClient();
        graphicsSystemFor(0)->present();
        // One path step is taken per tick, so the hero walks at most about five steps a second.
        setTimer(TIMER_WALK, 200);
        // Single-player games run without the two timers that detect and report a failed
        // connection.
        if (!g.singlePlayer) {
            setTimer(TIMER_DEAD_COUNT, 5000);
            setTimer(TIMER_CONNECTION_WATCH, 3000);
        }
        CRegKey key;
        // Stays 0 when the key or value can't be read, which leaves the dialog closed.
        int open = 0;
        if (key.create(ConfigRoot::LocalMachine, "SOFTWARE\\Quorlane\\Orrindel\\Dialogs\\Dialog1") == REG_OK)
            key.queryDword("OPEN", open);
        key.close();
        if (open == 1 && g.dlgGameInfo) g.dlgGameInfo->create();
    }
    g.view = this;
}

void ClientView::initClient() {
    ClientGlobals& g = clientGlobals();
    graphicsSystemFor(0)->present();
    g.heapCheck.check();
    g.createColors();
    g.createShapeTables();
    g.initScreens();
    g.heapCheck.check();
    // The options come before the sound engine because its constructor is given soundOn and
    // musicOn. The message hook is also set first, so it is in place while the engine is
    // constructed.
    g.loadOptions();
    setSoundMessageHook(soundMessage);
    g.sound = std::make_unique<QEL_DSound>(fullPath("support\\test.wav").c_str(), window_, 2, 310000, 8,
                                           25000, 0, g.soundOn || g.musicOn);
    g.applySoundOptions();
    g.mainFrame = window_;
    // The transport must be open before the connect frame is sent below.
    if (connect) connect();
    g.outBuffer.setConnect(1);
    g.outBuffer.sendEmptyFrame();
    g.setCurrentScreen(g.startScr.get());
}

// --- The loop ---

bool ClientView::frameStep(uint32_t maxWaitMs) {
    ClientGlobals& g = clientGlobals();
    // Only a turn that is not nested may tear the game down; a box further up the call stack still
    // uses the window.
    const bool canEnd = nested_ == 0;
    if (g.ending && canEnd) endGameNow();
    if (destroyed_) return false;
    setGraphicsSystem(0);
    // A nested turn without pumping skips the wait as well, so maxWaitMs has no effect there.
    if (canEnd || pumpNested_) {
        // The wait ends no later than the next due time request, so timers are not held up by a
        // quiet window.
        uint32_t wait = QEL_TimeReq::msUntilNextDue(maxWaitMs);
        // A turn under a box opened inside a pass cannot run that pass's requests: no spinning.
        if (!canEnd && wait == 0 && maxWaitMs > 0) wait = 1;
        host_->waitForEvents(messageEvent_, wait);
        host_->pumpEvents();
    }
    // requestRaise only sets a flag, so the window itself is touched here, on the loop's own
    // thread.
    if (raiseRequested_) {
        raiseRequested_ = 0;
        window_->raise();
    }
    if (!g.shuttingDown) g.processServerMessages();
    // A message handled just above may have asked for the end; timers then stay idle.
    if (!g.ending) {
        QEL_TimeReq::runDue();
        runTicks();
    }
    if (!destroyed_ && !g.ending) drawWindows();
    if (stepHook) stepHook();
    // Checked again so that an end requested during this turn takes effect now, and the result is
    // already false.
    if (g.ending && canEnd) endGameNow();
    return !destroyed_;
}

void ClientView::nestedStep(uint32_t maxWaitMs, bool pump) {
    ++nested_;
    // The old setting is restored afterwards, so a box that pumps can hold one that does not, and
    // the outer box carries on as before.
    bool before = pumpNested_;
    pumpNested_ = pump;
    frameStep(maxWaitMs);
    pumpNested_ = before;
    --nested_;
}

void ClientView::run() {
    while (frameStep()) {
    }
}

void ClientView::drawWindows() {
    ClientGlobals& g = clientGlobals();
    auto draw = [](int w) {
        MGL_GraphicsSystem* gs = graphicsSystemFor(w);
        if (!gs->getWindowHandle()) return;
        setGraphicsSystem(w);
        gs->updateWidgets();
        // Selected again in case a widget update switched the current graphics system.
        setGraphicsSystem(w);
        gs->refresh();
    };
    if (g.dlgControl && g.dlgControl->isOpen()) draw(1);
    if (g.dlgScreens && g.dlgScreens->isOpen()) draw(2);
    // The main window comes last, so when it has a handle, system 0 is left as the current one.
    draw(0);
}

void ClientView::endGameNow() {
    ClientGlobals& g = clientGlobals();
    if (frame_)
        frame_->destroy();
    else
        destroy();
    // With no main frame, connectionWatch returns at once.
    g.mainFrame = nullptr;
    g.shuttingDown = 1;
}

void ClientView::destroy() {
    // Keeps a repeated call from sending a second logout or shutting the transport down twice.
    if (destroyed_) return;
    destroyed_ = true;
    ClientGlobals& g = clientGlobals();
    g.shuttingDown = 1;
    walk_->kill();
    autoSave_->kill();
    watch_->kill();
    deadCount_->kill();
    g.outBuffer.putByte(ClientMsgType::LOGOUT);
    g.outBuffer.send();
    // Blocks the thread for the set time between the logout and the transport's shutdown, so the
    // message has a chance to go out.
    if (g.logoutDelayMs > 0) sleepMs(static_cast<uint32_t>(g.logoutDelayMs));
    if (g.comm) g.comm->shutdown();
}

// --- Connection watch ---

void ClientView::connectionWatch() {
    ClientGlobals& g = clientGlobals();
    // A message box may run nested turns in which this timer ticks again; watchBusy_ keeps a
    // second box from opening on top of the first.
    if (!g.mainFrame || watchBusy_ || g.ending) return;
    watchBusy_ = true;
    OperatorUi& ui = operatorUi();
    switch (g.connectionState) {
        case CONN_WAITING:
            // Yes leaves the timer armed, so a connection still waiting at a later tick brings the
            // question up again.
            if (ui.messageBox("The Inital Connect to the Server has Time'ed out.\nWould you like to retry?",
                              "Connection Error", BoxButtons::YesNo, BoxIcon::Question) == BoxAnswer::No) {
                killTimer(TIMER_CONNECTION_WATCH);
                ui.messageBox(withServer("Connection Error with Server %s.\nThe Client has beenShutdown.",
                                         g.serverAddress),
                              "Server Connection Error", BoxButtons::Ok);
                g.endGame();
            }
            break;
        case CONN_LOST:
            killTimer(TIMER_CONNECTION_WATCH);
            ui.messageBox(
                withServer("Lost Connection with Server %s.\nThe Client has beenShutdown.", g.serverAddress),
                "Lost Server Connection", BoxButtons::Ok);
            g.endGame();
            break;
        case CONN_BAD_VERSION: {
            killTimer(TIMER_CONNECTION_WATCH);
            char text[512];
            std::snprintf(text, sizeof text,
                          "        You have the wrong Client version for this server.\n\n"
                          "                         You need version %d.\n\n"
                          "Please get the latest client from %s",
                          g.requiredVersion, g.updatePage.c_str());
            ui.messageBox(text, "Version Error", BoxButtons::Ok);
            g.endGame();
            break;
        }
        case CONN_SERVER_FULL:
            ui.messageBox("The Server has reached its limit of players.", "Server Disconnection",
                          BoxButtons::Ok);
            g.endGame();
            break;
        case CONN_LEVEL_TOO_HIGH:
            ui.messageBox("Your Character is to high of a Level to play on this Server",
                          "Server Disconnection", BoxButtons::Ok);
            g.endGame();
            break;
        case CONN_LEVEL_TOO_LOW:
            ui.messageBox("Your Character is to low of a Level to play on this Server",
                          "Server Disconnection", BoxButtons::Ok);
            g.endGame();
            break;
        default:
            break;
    }
    watchBusy_ = false;
}

void ClientView::deadCountTick() {
    ClientGlobals& g = clientGlobals();
    diagOut("DeathCount = %d\n", g.deadCount);
    // Starting from 0, 36 ticks raise the count to 36 and the 37th declares the connection lost,
    // about 185 seconds at the 5-second period, unless the count is set back in between. The box
    // itself is left to connectionWatch.
    if (g.deadCount <= 35)
        ++g.deadCount;
    else
        g.connectionState = CONN_LOST;
}

// --- Saving ---

void ClientView::autoSave(int kind) {
    ClientGlobals& g = clientGlobals();
    MsgBuffer& out = g.outBuffer;
    // The message is the character slot, the save kind (0 from the timer), then the spell keys in
    // their stored order.
    out.putByte(ClientMsgType::SAVE_CHARACTER);
    out.pushInt(g.characterSlot);
    out.pushInt(kind);
    for (int key : g.spellKeys) out.pushInt(key);
    out.send();
    if (g.dlgGameInfo && g.dlgGameInfo->isOpen()) {
        // English month names and a 24-hour time whatever the desktop's language.
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::put_time(&local, "%B %d %Y %X");
        g.dlgGameInfo->setSaveTime(text.str());
        g.dlgGameInfo->refresh();
        g.dlgGameInfo->saveToRegistry();
    }
}

// --- Walking ---

void ClientView::walkStep() {
    ClientGlobals& g = clientGlobals();
    // A stop drops the remaining path unless the hero is in transit. The request is used up by one
    // tick, while heldInMelee goes on blocking until it is cleared elsewhere.
    if (g.stopRequested || g.heldInMelee) {
        if (!g.heroInTransit) g.heroPath.reset();
        g.stopRequested = 0;
        return;
    }
    if (!g.heroPath || g.heroPath->isEmpty()) return;
    int x = 0, y = 0;
    // The step is copied out before the head is removed; sendStep reads x and y by reference.
    g.heroPath->getFirst(x, y);
    g.heroPath->removeHead();
    auto sendStep = [&](int flag) {
        g.outBuffer.putByte(ClientMsgType::PATH_STEP);
        g.outBuffer.pushInt(x);
        g.outBuffer.pushInt(y);
        g.outBuffer.pushInt(flag);
        g.outBuffer.send();
    };
    // The way is blocked or there is no hero free to move: the rest of the path is dropped, and
    // the step is sent with the closing flag 2 without moving the hero here.
    if (g.world->isNearClosedLink(x, y) || g.heroInTransit || !g.world->hasHero()) {
        g.heroPath.reset();
        sendStep(2);
        return;
    }
    // Flag 2 marks the last step of a path, 1 the first step after a finished path, and 0 the
    // steps between. Three steps following a finished path go out as 1, 0, 2; a path of one step
    // is just 2.
    int flag = 0;
    if (g.heroPath->isEmpty()) {
        flag = 2;
        lastStepSent_ = 1;
    } else if (lastStepSent_ == 1) {
        flag = 1;
        lastStepSent_ = 0;
    }
    sendStep(flag);
    g.world->moveHeroTo(x, y);
}

// --- Keys ---

void ClientView::quickUse() {
    ClientGlobals& g = clientGlobals();
    ScrBackpack* pack = g.scrBackpack.get();
    if (!pack) return;
    auto usable = [&](int slot) {
        // Kinds 12 and 18 are ClientTreasure's KIND_POTION and KIND_HERB. The slot is not
        // range-checked here, so callers test the range first.
        int kind = pack->slots[slot].kind;
        return kind == 12 || kind == 18;
    };
    // An assigned slot counts only while it still holds a potion or a herb.
    int slot = g.key1Slot;
    if (slot < 0 || slot >= ScrBackpack::SLOTS || !usable(slot)) {
        slot = -1;
        // Takes the lowest slot that holds a potion or herb.
        for (int s = 0; s < ScrBackpack::SLOTS && slot < 0; ++s)
            if (usable(s)) slot = s;
    }
    if (slot < 0 || g.world->isHeroDead()) return;
    // A reference into the backpack, so both messages must be filled before emptySlot clears the
    // slot.
    const ScrBackpack::Slot& item = pack->slots[slot];
    MsgBuffer& out = g.outBuffer;
    out.putByte(ClientMsgType::USE_ITEM);
    out.pushInt(item.subtype);
    out.pushInt(g.world->heroId());
    out.pushInt(slot);
    out.send();
    out.putByte(ClientMsgType::EQUIP_ITEM);
    out.pushInt(1);
    out.pushInt(slot);
    // The slot is sent again as row and column: with five columns, slot 7 would be row 1, column
    // 2.
    out.pushInt(slot / ScrBackpack::COLUMNS);
    out.pushInt(slot % ScrBackpack::COLUMNS);
    out.pushInt(item.wearSlot);
    out.send();
    pack->emptySlot(slot);
    // The assignment is used up, so the next press searches the backpack unless a new slot is
    // assigned.
    g.key1Slot = -1;
}

void ClientView::hotKey(int vk) {
    ClientGlobals& g = clientGlobals();
    // Keys do nothing outside the game, while the hero is in transit, or before there is a hero.
    if (g.inGame != 1 || g.heroInTransit || !g.world->hasHero()) return;
    if (!isKeyActingDuringChat(vk) && g.dlgChat && g.dlgChat->isShown() && g.chatKey == 1) {
        g.dlgChat->typeChar(vk);
        return;
    }
    switch (vk) {
        case 37:
            if (g.scrMain) g.scrMain->selectPreviousSpell();
            break;
        case 39:
            if (g.scrMain) g.scrMain->selectNextSpell();
            break;
        case 49:
            quickUse();
            break;
        case 50:
        case 51:
        case 52:
        case 53: {
            // Keys 2 to 5 map to entries 0 to 3: key 3 has code 51 and picks entry 1. An empty
            // entry leaves the current spell selected.
            ClientGem* gem = g.hotKeySpells[vk - 50];
            if (!gem) break;
            if (g.scrMain) g.scrMain->showSelectedSpell(gem->spell, gem->kind, gem->element);
            g.selectedSpell = gem;
            g.outBuffer.putByte(ClientMsgType::SELECT_SPELL);
            g.outBuffer.pushInt(gem->spell);
            g.outBuffer.send();
            break;
        }
        case 66:
            g.showScreensPage(1);
            break;
        case 67:
            g.showScreen(g.scrMain.get(), 1);
            break;
        case 72:
            g.showScreensPage(0);
            break;
        case 73:
        case 75: {
            CDLGKeys keys(vk == 73 ? 1 : 0);
            keys.doModal();
            hubCall("CDLGKeys.page " + std::to_string(keys.page));
            break;
        }
        case 77:
            window_->raise();
            break;
        case 83:
            g.showScreensPage(2);
            break;
        case 88:
            if (g.dlgSpellSelection) g.dlgSpellSelection->create();
            break;
        default:
            break;
    }
}

void ClientView::onSize(int cx, int cy) {
    // Sizes reported before start-up are ignored, since graphics system 0 has not yet been set up
    // on the window.
    if (!initialised_) return;
    ClientGlobals& g = clientGlobals();
    graphicsSystemFor(0)->createWindowedDC(window_, 0, 0);
    if (g.scrMain1) g.scrMain1->resize(cx, cy);
}

void ClientView::updateCursor() {
    int kind = clientGlobals().cursorKind;
    window_->setCursorKind(kind >= 1 && kind <= 4 ? kind : 0);
}

// --- Input ---

void ClientView::keyDown(int vk, int flags) {
    hotKey(vk);
    // Selected after hotKey, which may have opened a dialog and changed the current system. The
    // graphics system gets the key even when hotKey has acted on it.
    setGraphicsSystem(0);
    currentGraphicsSystem()->keyDown(vk, flags);
}

void ClientView::keyUp(int vk, int flags) {
    setGraphicsSystem(0);
    currentGraphicsSystem()->keyUp(vk, flags);
}

void ClientView::charInput(int c, int flags) {
    setGraphicsSystem(0);
    currentGraphicsSystem()->charInput(c, flags);
}

void ClientView::routeButton(void (GraphicsSystem::*press)(int, int), int x, int y) {
    setGraphicsSystem(0);
    (currentGraphicsSystem()->*press)(x, y);
    // The click may have changed the cursor kind the map asks for, so it is applied right away.
    updateCursor();
}

void ClientView::leftButtonDown(int x, int y) {
    routeButton(&GraphicsSystem::leftButtonDown, x, y);
}

void ClientView::leftButtonUp(int x, int y) {
    routeButton(&GraphicsSystem::leftButtonUp, x, y);
}

void ClientView::rightButtonDown(int x, int y) {
    routeButton(&GraphicsSystem::rightButtonDown, x, y);
}

void ClientView::rightButtonUp(int x, int y) {
    routeButton(&GraphicsSystem::rightButtonUp, x, y);
}

void ClientView::mouseMove(int x, int y) {
    // Goes straight to system 0 and leaves the current selection alone.
    graphicsSystemFor(0)->mouseMove(x, y);
    updateCursor();
}

void ClientView::command(int id) {
    if (frame_) frame_->command(id);
}

void ClientView::focusGained() {
    if (frame_ && initialised_) frame_->focusGained();
}

void ClientView::closeRequested() {
    // Only asks for the end; frameStep does the teardown in an outermost turn once g.ending is
    // set.
    clientGlobals().endGame();
}
