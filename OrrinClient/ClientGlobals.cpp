#include "OrrinClient/ClientGlobals.h"

#include "OrrinClient/ClientTables.h"
#include "client/view/CharAnimSet.h"
#include "client/view/ClientMap.h"
#include "platform/log/Diag.h"
#include "qel/foundation/FileIO.h"
#include "qel/graphics/GraphicsLibrary.h"

namespace {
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
    instance().reset();
    instance() = std::make_unique<ClientGlobals>();
}

ClientGlobals::ClientGlobals()
    : hero(std::make_unique<ClientHero>()), world(std::make_unique<ClientWorld>()) {
    outBuffer.setSender(this);
    // Relative: the table manager puts the base folder in front when it opens a table.
    pictureFolder = "Pshapes";
}

ClientGlobals::~ClientGlobals() {
    // Screens delete their widgets while the graphics library still knows them.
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
    animSets->setTables(shapeTables.get());
    return animSets->get(character, action, direction);
}

int ClientGlobals::send(const unsigned char* frame, int length) {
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
    scrCharStats = std::make_unique<PlaceholderScreen>("ScrCharStats");
    scrMain = std::make_unique<ScrMain>();
    scrMain1 = std::make_unique<ScrMain1>();
    scrHero = std::make_unique<PlaceholderScreen>("ScrHero");
    scrMerchant = std::make_unique<PlaceholderScreen>("ScrMerchant");
    scrSell = std::make_unique<PlaceholderScreen>("ScrSell");
    scrBackpack = std::make_unique<ScrBackpack>();
    scrCharChoice = std::make_unique<PlaceholderScreen>("ScrCharChoice");
    scrCharLoad = std::make_unique<PlaceholderScreen>("ScrCharLoad");
    statSkillScr = std::make_unique<StatSkillScr>();
    skillStatScr = std::make_unique<SkillStatScr>();
    creditsScr = std::make_unique<PlaceholderScreen>("CreditsScr");
    startScr = std::make_unique<PlaceholderScreen>("StartScr");

    dlgControl = std::make_unique<PlaceholderDialog>("CDlgControl");
    dlgScreens = std::make_unique<CDlgScreens>();
    dlgLoadingMap = std::make_unique<PlaceholderDialog>("CdlgLoadingMap");
    dlgFamily = std::make_unique<PlaceholderDialog>("CDlgFamily");
    dlgGameInfo = std::make_unique<CDlgGameInfo>();
    dlgPassword = std::make_unique<PlaceholderDialog>("CDlgPassword");
    dlgChat = std::make_unique<CDlgChat>();
    dlgRiddle = std::make_unique<PlaceholderDialog>("CDlgRiddle");
    dlgQuestAssign = std::make_unique<PlaceholderDialog>("CDlgQuetAssign");
    dlgOptions = std::make_unique<PlaceholderDialog>("CDlgOptions");
    dlgTeleport = std::make_unique<PlaceholderDialog>("CDlgTeleport");
    dlgInformation = std::make_unique<PlaceholderDialog>("CdlgInformation");
    dlgReaverCheck = std::make_unique<PlaceholderDialog>("CDlgReaverCheck");
    dlgGoldAmount = std::make_unique<PlaceholderDialog>("CDlgGoldAmount");
    dlgSpellSelection = std::make_unique<PlaceholderDialog>("CDlgSpellSelection");
    dlgCharGameInfo = std::make_unique<PlaceholderDialog>("CDlgCharGameInfo");
    dlgChangeCharClass = std::make_unique<PlaceholderDialog>("CDlgChangeCharClass");
}

void ClientGlobals::setCurrentScreen(QEL_Screen* screen) {
    if (!screen) return;
    screen->activate();
    world->selectActiveView();
    clientMap().selectActiveView();
}

void ClientGlobals::showScreen(QEL_Screen* screen, int window) {
    setGraphicsSystem(window);
    if (window == 1 && dlgControl) dlgControl->create();
    if (window == 2 && dlgScreens) dlgScreens->create();
    if (screen) screen->activateOn(window);
}

void ClientGlobals::showScreensPage(int page) {
    if (!dlgScreens) return;
    if (page != 2 && dlgScreens->isOpen() && dlgScreens->page == 2) {
        skillStatScr->applyPoints();
        skillStatScr->clearMarks();
        statSkillScr->applyPoints();
    }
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

void ClientGlobals::endGame() {
    ending = true;
}

void ClientGlobals::processServerMessages() {
    if (!comm) return;
    std::vector<unsigned char> packet;
    while (!ending && comm->takePacket(packet)) {
        deadCount = 0;
        if (packetHandler) packetHandler(*this, packet.data(), static_cast<int>(packet.size()));
    }
}
