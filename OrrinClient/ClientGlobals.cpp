/*
 * Creates and tears down the client's single global object, switches its screens, and carries
 * frames between the transport and the message handlers. Outgoing messages are built in outBuffer,
 * which calls back into send. Incoming packets are taken by processServerMessages, unpacked by
 * decodePacket and split into messages by dispatchPayload. The ending flag is tested in both
 * receiving loops, so a handler can stop them by calling endGame.
 */
#include "OrrinClient/ClientGlobals.h"

#include <cstring>

#include "OrrinClient/ClientTables.h"
#include "OrrinClient/ClientView.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "client/view/MapWorld.h"
#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"

namespace {
// A static inside a function is made at its first use, so clientGlobals() does not depend on the
// order in which other static objects are set up.
std::unique_ptr<ClientGlobals>& instance() {
    static std::unique_ptr<ClientGlobals> g;
    return g;
}
}  // namespace

ClientGlobals& clientGlobals() {
    if (!instance()) instance() = std::make_unique<ClientGlobals>();
    return *instance();
}

void resetClientGlobals() {
    // Assigning the new object directly would build it while the old one was still alive; the
    // reset makes the old one go first.
    instance().reset();
    instance() = std::make_unique<ClientGlobals>();
}

ClientGlobals::ClientGlobals()
    : handlers(std::make_unique<ServerMessageHandlers>()),
      hero(std::make_unique<ClientHero>()),
      world(std::make_unique<MapWorld>()) {
    // outBuffer.send() reaches the transport through this object's send.
    outBuffer.setSender(this);
    // Relative: the table manager puts the base folder in front when it opens a table.
    pictureFolder = "Pshapes";
}

ClientGlobals::~ClientGlobals() {
    // Screens delete their widgets while the graphics library still knows them.
    dlgBuy.reset();
    // The three toolkit dialogs go in the reverse of the order initScreens made them, ahead of the
    // screens. Members not reset here are destroyed after this body, in reverse order of
    // declaration.
    dlgSpellSelect.reset();
    dlgMessage.reset();
    startScr.reset();
    scrMain.reset();
    scrMain1.reset();
    scrBackpack.reset();
    statSkillScr.reset();
    skillStatScr.reset();
    scrCharStats.reset();
    scrMerchant.reset();
    scrSell.reset();
    scrHero.reset();
    scrCharLoad.reset();
    scrCharChoice.reset();
    creditsScr.reset();
}

CharAnimSet* ClientGlobals::getAnimSet(int character, int action, int direction) {
    if (!animSets) animSets = std::make_unique<CharAnimCache>(shapeTables.get());
    // Set at every request, so a cache made earlier follows when shapeTables has been replaced
    // since.
    animSets->setTables(shapeTables.get());
    return animSets->get(character, action, direction);
}

int ClientGlobals::send(const unsigned char* frame, int length) {
    // Without a transport the frame is dropped, and the caller gets the same 0 as for one that was
    // sent.
    if (!comm) return 0;
    if (singlePlayer)
        comm->sendDirect(frame, length);
    else
        comm->send(frame, length, 0);
    return 0;
}

int ClientGlobals::sendTo(const unsigned char* frame, int length, int target) {
    if (comm) comm->send(frame, length, target);
    return 0;
}

void ClientGlobals::initScreens() {
    loadFonts();
    scrCharStats = std::make_unique<ScrCharStats>();
    scrMain = std::make_unique<ScrMain>();
    scrMain1 = std::make_unique<ScrMain1>();
    scrHero = std::make_unique<ScrHero>();
    scrMerchant = std::make_unique<ScrMerchant>();
    scrSell = std::make_unique<ScrSell>();
    scrBackpack = std::make_unique<ScrBackpack>();
    scrCharChoice = std::make_unique<ScrCharChoice>();
    scrCharLoad = std::make_unique<ScrCharLoad>();
    statSkillScr = std::make_unique<StatSkillScr>();
    skillStatScr = std::make_unique<SkillStatScr>();
    creditsScr = std::make_unique<CreditsScr>();
    startScr = std::make_unique<StartScr>();

    dlgControl = std::make_unique<CDlgControl>();
    dlgScreens = std::make_unique<CDlgScreens>();
    dlgLoadingMap = makeDialog<CdlgLoadingMap>();
    dlgFamily = makeDialog<CDlgFamily>();
    dlgGameInfo = makeDialog<CDlgGameInfo>();
    dlgPassword = makeDialog<CDlgPassword>();
    dlgChat = makeDialog<CDlgChat>();
    dlgRiddle = makeDialog<CDlgRiddle>();
    dlgQuestAssign = makeDialog<CDlgQuetAssign>();
    dlgOptions = makeDialog<CDlgOptions>();
    dlgTeleport = makeDialog<CDlgTeleport>();
    dlgInformation = makeDialog<CdlgInformation>();
    dlgReaverCheck = makeDialog<CDlgReaverCheck>();
    dlgGoldAmount = makeDialog<CDlgGoldAmount>();
    dlgSpellSelection = makeDialog<CDlgSpellSelection>();
    dlgCharGameInfo = makeDialog<CDlgCharGameInfo>();
    dlgChangeCharClass = makeDialog<CDlgChangeCharClass>();
    // makeDialog can leave a dialog null; the cast keeps it null and the test below skips it.
    for (LockDialog* lock : {static_cast<LockDialog*>(dlgPassword.get()), static_cast<LockDialog*>(dlgRiddle.get()),
                             static_cast<LockDialog*>(dlgReaverCheck.get())})
        if (lock) lock->setOpener(&shownMapLinks());
    dlgMessage = std::make_unique<DlgMessage>();
    dlgSpellSelect = std::make_unique<DlgSpellSelect>();
    dlgBuy = std::make_unique<DlgBuy>();
}

void ClientGlobals::setCurrentScreen(QEL_Screen* screen) {
    if (!screen) return;
    screen->activate();
    clientMap().selectActiveView();
}

void ClientGlobals::showScreen(QEL_Screen* screen, int window) {
    setGraphicsSystem(window);
    // The window's dialog is created before a screen is activated on it. A null screen still
    // switches the graphics system and creates the dialog.
    if (window == 1 && dlgControl) dlgControl->create();
    if (window == 2 && dlgScreens) dlgScreens->create();
    if (screen) screen->activateOn(window);
}

void ClientGlobals::showScreensPage(int page) {
    if (!dlgScreens) return;
    // Leaving the stats page, page 2, for another applies the points marked there. With page 2
    // open, a call with 0 applies them and shows the hero screen, while a call with 2 goes
    // straight to the close below.
    if (page != 2 && dlgScreens->isOpen() && dlgScreens->page == 2) applyPendingPoints();
    // Asking for the page already shown closes the window, so the same key opens and closes it.
    if (dlgScreens->isOpen() && dlgScreens->page == page) {
        dlgScreens->close();
        return;
    }
    QEL_Screen* screen = page == 0   ? static_cast<QEL_Screen*>(scrHero.get())
                         : page == 1 ? static_cast<QEL_Screen*>(scrBackpack.get())
                                     : static_cast<QEL_Screen*>(scrCharStats.get());
    showScreen(screen, 2);
    dlgScreens->page = page;
}

void ClientGlobals::applyPendingPoints() {
    if (skillStatScr) {
        skillStatScr->applyPoints();
        skillStatScr->clearMarks();
    }
    if (statSkillScr) statSkillScr->applyPoints();
}

void ClientGlobals::endGame() {
    // Only raises the flag; nothing is destroyed here, because the caller may be a handler still
    // running on this object.
    ending = true;
}

namespace {

// Reads four bytes, lowest first: 10 27 00 00 in hex is 10000. FF FF FF FF gives -1, which is why
// the sizes are also tested for being negative. The shifts are done unsigned, since a high byte of
// 0x80 or more would not fit a signed int.
int32_t headerInt(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The payload of a received packet into payload; false (after a diagnostic) when the header's
// sizes do not fit the bytes received or the imploded bytes do not explode.
bool decodePacket(PacketCompressor& compressor, const unsigned char* packet, int received,
                  unsigned char* payload, int& length) {
    const int body = received - FrameHeader::SIZE;
    if (body < 0) {
        diagOut("Dropped a packet of %d bytes: shorter than a frame header\n", received);
        return false;
    }
    const int compressed = packet[FrameHeader::COMPRESSED];
    const int32_t packed = headerInt(packet + FrameHeader::PACKED_SIZE);
    const int32_t raw = headerInt(packet + FrameHeader::RAW_SIZE);
    // The caller's payload buffer holds MSG_FRAME_LIMIT bytes, so this bound must come before
    // either copy below.
    if (raw < 0 || raw > MSG_FRAME_LIMIT) {
        diagOut("Dropped a packet whose payload would be %d bytes\n", static_cast<int>(raw));
        return false;
    }
    if (compressed == 1) {
        // The packed size comes from the header and must not reach past the bytes received.
        if (packed < 0 || packed > body) {
            diagOut("Dropped a packet of %d bytes whose imploded payload would be %d bytes\n", received,
                    static_cast<int>(packed));
            return false;
        }
        const unsigned char* out = compressor.decompress(packet + FrameHeader::SIZE, 0, packed, raw);
        if (!out) return false;
        std::memcpy(payload, out, static_cast<size_t>(raw));
    } else {
        // A body longer than raw is accepted and its tail ignored: with 20 bytes of body and a raw
        // size of 12, 12 are copied.
        if (raw > body) {
            diagOut("Dropped a packet of %d bytes whose payload would be %d bytes\n", received,
                    static_cast<int>(raw));
            return false;
        }
        std::memcpy(payload, packet + FrameHeader::SIZE, static_cast<size_t>(raw));
    }
    length = raw;
    return true;
}

}  // namespace

void ClientGlobals::processServerMessages() {
    if (!comm) return;
    unsigned char packet[MSG_FRAME_LIMIT];
    unsigned char payload[MSG_FRAME_LIMIT];
    MsgFields fields;
    while (!ending) {
        std::memset(packet, 0, sizeof packet);
        std::memset(payload, 0, sizeof payload);
        const int received = comm->receive(packet, MSG_FRAME_LIMIT);
        if (received < 0) {
            diagOut("The server's packet queue is damaged: the game ends\n");
            endGame();
            return;
        }
        if (received == 0) {
            // Looked at only once the queue is empty, so packets that arrived before the server
            // went are still handled. The test of connectionState lets the report and the timer
            // happen once per loss.
            if (comm->isLost() && connectionState != CONN_LOST) {
                diagOut("The server has gone\n");
                connectionState = CONN_LOST;
                if (view) view->setTimer(TIMER_CONNECTION_WATCH, 1);
            }
            return;
        }
        // Counted before the packet is decoded: even one that is then dropped shows that the
        // server is alive.
        deadCount = 0;
        if (packetHandler) {
            packetHandler(*this, packet, received);
            continue;
        }
        int length = 0;
        // A bad packet costs only itself; the loop goes on with the next one.
        if (!decodePacket(receiveCompressor, packet, received, payload, length)) continue;
        dispatchPayload(payload, length, fields);
        // An empty payload ends this call; packets still queued wait for the next one.
        if (length == 0) return;
    }
}

void ClientGlobals::dispatchPayload(const unsigned char* payload, int length, MsgFields& fields) {
    const unsigned char* end = payload + length;
    for (int at = 0; at < length && !ending;) {
        const int type = payload[at];
        // A byte that starts no known message is skipped alone, and the search goes on at the
        // next: with an unknown byte at 0 and a known type at 1, handling starts at 1.
        if (!ServerMessageHandlers::find(type)) {
            ++at;
            continue;
        }
        // Set before the handler runs, so a state the handler itself sets is the one that stays.
        if (type == MsgType::SERVER_INFO) connectionState = CONN_ESTABLISHED;
        const int used = handlers->handle(*this, payload + at, end, fields);
        // Without a positive length there is no telling where the next message starts, so the rest
        // of the payload is given up.
        if (used <= 0) return;
        at += used;
        if (type == MsgType::MAP_COMPLETE) heapCheck.check();
    }
}
