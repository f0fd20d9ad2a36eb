// The client's one global state: the transport and the outgoing message buffer, the hero's
// record, the look (colours, fonts, picture-table slots), every screen and dialog object, the
// options, and the small flags through which the view, the map, the screens, the dialogs and the
// message handlers talk to each other. It is the outgoing buffer's sender. Everything runs on the
// user-interface thread; nothing here takes a lock.
//
// One instance (clientGlobals()); tests rebuild it with resetClientGlobals().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/ClientComm.h"
#include "OrrinClient/ClientWorld.h"
#include "OrrinClient/Placeholders.h"
#include "OrrinClient/ServerMessageHandlers.h"
#include "client/dialogs/CDlgChat.h"
#include "client/dialogs/CDlgGameInfo.h"
#include "client/dialogs/CDlgOptions.h"
#include "client/dialogs/CDlgSpellSelection.h"
#include "client/dialogs/CDlgTeleport.h"
#include "client/dialogs/CharacterDialogs.h"
#include "client/dialogs/DialogRect.h"
#include "client/dialogs/InformationDialog.h"
#include "client/dialogs/LoadingMapDialog.h"
#include "client/dialogs/LockDialogs.h"
#include "client/dialogs/QuestGoldDialogs.h"
#include "client/screens/PointPool.h"
#include "qel/foundation/ClientHeroRecord.h"
#include "qel/foundation/HeapCheck.h"
#include "qel/foundation/MsgBuffer.h"
#include "qel/foundation/MsgSender.h"
#include "qel/foundation/PacketCompressor.h"
#include "qel/foundation/Path.h"
#include "qel/foundation/QEL_String.h"
#include "qel/graphics/QEL_AnimatedShape.h"
#include "qel/graphics/QEL_Color.h"
#include "qel/graphics/QEL_DSound.h"
#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"

class HostWindow;
class ClientView;
class CharAnimCache;
class CharAnimSet;

// Connection states.
constexpr int CONN_WAITING = 0;
constexpr int CONN_ESTABLISHED = 1;
constexpr int CONN_LOST = -1;
constexpr int CONN_BAD_VERSION = -2;
constexpr int CONN_SERVER_FULL = -3;
constexpr int CONN_LEVEL_TOO_HIGH = -4;
constexpr int CONN_LEVEL_TOO_LOW = -5;

// The options dialog's bound on the minutes between automatic saves.
constexpr int AUTO_SAVE_MAX_MINUTES = 600;


struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// The look of a desktop dialog frame, for centring (system metrics).
struct FrameMetrics {
    int dialogFrameWidth = 3, dialogFrameHeight = 3, captionHeight = 19;
};

class ClientGlobals final : public MsgSender {
public:
    ClientGlobals();
    ~ClientGlobals();
    ClientGlobals(const ClientGlobals&) = delete;
    ClientGlobals& operator=(const ClientGlobals&) = delete;

    // MsgSender: single player hands frames to the transport as they are, TCP with its prefix.
    // The transport's answer is not looked at.
    int send(const unsigned char* frame, int length) override;
    int sendTo(const unsigned char* frame, int length, int target) override;
    int isLeaving() override { return 0; }

    // Start-up steps (in this order, from the view's first initial update).
    void createColors();
    void createShapeTables();
    void loadFonts();
    void initScreens();

    // Screens.
    void setCurrentScreen(QEL_Screen* screen);
    // Shows the screen on window 0, 1 (control window, made on first use) or 2 (game screens).
    void showScreen(QEL_Screen* screen, int window);
    // The hero, backpack and stats pages of the game-screens window (keys H, B, S and the menu).
    void showScreensPage(int page);
    // The stat and skill points the player has marked but not applied yet.
    void applyPendingPoints();

    // Picture-table slots (file in a buffer valid until the next call).
    const char* shapeTableFile(int slot);
    // The animation a map object becomes, or the shape unchanged.
    QEL_BaseShape* animateMapShape(QEL_BaseTable* table, QEL_BaseShape* shape, int slot, int index);

    // Sounds.
    const char* soundFile(int id, int& stream);
    void playSound(int id);
    void playSoundAt(int id, int x, int y);
    void playLoopAt(int id, int x, int y);
    void playMusic(int id);
    void startObjectSound(int table, int shape, int x, int y);
    // The effects and music volumes the options ask for.
    void applySoundOptions();

    // Options and dialog positions.
    void saveOptions();
    void loadOptions();
    void saveDialogPosition(int dialog, const DialogRect& rect);
    std::unique_ptr<DialogRect> loadDialogPosition(int dialog);
    // Where a dialog goes over the 640 × 480 area at the owner's top left: (x, y, width, height).
    static WindowPlace centerWindow(int ownerLeft, int ownerTop, int clientWidth, int clientHeight,
                                    const FrameMetrics& metrics = FrameMetrics());

    // The game ends (a fatal connection state, a disconnection, the player): the main frame goes
    // once the running handler has returned; whatever the packet still holds is dropped.
    void endGame();
    bool isEnding() const { return ending; }

    // Takes the queued packets from the transport: each resets the dead-connection count, loses
    // its header, is exploded when imploded and has its messages handled one by one (the
    // catalogue of ServerMessageHandlers), until the game ends or a packet with an empty payload
    // has been handled. Each call works on buffers of its own, so a handler's modal box may
    // dispatch further packets meanwhile. A packet whose sizes do not fit what was received is
    // dropped with a diagnostic; a malformed message drops the rest of its packet.
    void processServerMessages();
    // The messages of one decoded payload; fields is the caller's scratch record, kept across
    // its packets so that steady traffic allocates little.
    void dispatchPayload(const unsigned char* payload, int length, MsgFields& fields);
    // A test's reader of whole received packets in place of the dispatcher; null: the dispatcher.
    void (*packetHandler)(ClientGlobals& g, const unsigned char* packet, int length) = nullptr;
    std::unique_ptr<ServerMessageHandlers> handlers;
    PacketCompressor receiveCompressor;

    // --- Connection and windows ---
    int cursorKind = 0;
    HostWindow* mainFrame = nullptr;
    ClientView* view = nullptr;
    QEL_String userName{"None"};
    QEL_String password{"None"};
    std::string serverAddress = "127.0.0.1";
    int serverPort = 3010;
    // The port the server connects back to.
    int listenPort = 3011;
    // 1: connections from other addresses than the server's are read too.
    int acceptAnyPeer = 0;
    // Single player: the server program run as a child process, and its world folder.
    std::string serverProgram;
    std::string worldFolder;
    // The maker's pages (settings).
    std::string homePage = "https://quorlane.example/";
    std::string updatePage = "https://quorlane.example/update/";
    // How long the log-out waits before the transport closes.
    int logoutDelayMs = 500;
    int heroInTransit = 0;
    int mapLoading = 0;
    int singlePlayer = 1;
    int playerKillingMap = 0;
    int inGame = 0;
    QEL_String masterName, masterEmail, webAddress, serverName;

    // --- Options and play state ---
    int chatKey = 1;
    int showManaWin = 1;
    int stopRequested = 0;
    int showChar = 1;
    int showMon = 1;
    int showMapName = 0;
    int showPeace = 1;
    int showPK = 0;
    int peacefulMap = 0;
    int autoSaveTime = 2;
    int autoSaveOn = 1;
    int soundOn = 1;
    int musicOn = 1;
    int soundLevel = 8;
    int musicLevel = 4;
    int heldInMelee = 0;
    int lastLevel = 0;
    int familyLeaveCost = 10000;
    int familyJoinReward = 20000;
    QEL_String messageOfTheDay, worldInformation;
    int deadCount = 0;

    // --- Collections kept for other parts ---
    std::vector<std::pair<int, int>> closedLinkCells;
    std::vector<std::pair<std::string, int>> playerList;
    std::vector<int> shownMapTables, loadingMapTables;
    std::vector<std::unique_ptr<QEL_AnimatedShape>> shownAnimations, loadingAnimations;

    // --- Spell selection ---
    ClientGem* castingSpell = nullptr;
    int key1Slot = -1;
    ClientGem* hotKeySpells[4] = {};
    ClientGem* selectedSpell = nullptr;
    int spellKeys[6] = {};

    // --- Pending action (sent when the next map download completes) ---
    int pendingAction = 0;
    int pendingX = 0, pendingY = 0;
    QEL_String pendingMap, pendingText;

    // --- Receiving and sending ---
    int pathTargetX = 0, pathTargetY = 0;
    std::unique_ptr<QEL_Path> heroPath;
    int requiredVersion = 0;
    MsgBuffer outBuffer;
    std::unique_ptr<QEL_DSound> sound;
    std::unique_ptr<QEL_ClientComm> comm;

    // --- Look ---
    static constexpr int COLOUR_COUNT = 34;
    std::unique_ptr<MGL_Color> colours[COLOUR_COUNT];
    MGL_Color *colWhite = nullptr, *colBlack = nullptr, *colGreen = nullptr, *colNavyBlue = nullptr,
              *colRoyalBlue3 = nullptr, *colSkyBlue1 = nullptr, *colAzure1 = nullptr, *colIvory1 = nullptr,
              *colIvory2 = nullptr, *colIvory3 = nullptr, *colIvory4 = nullptr, *colGold = nullptr,
              *colForestGreen = nullptr, *colCadetBlue1 = nullptr, *colCadetBlue2 = nullptr,
              *colCadetBlue3 = nullptr, *colCadetBlue4 = nullptr, *colCornsilk1 = nullptr,
              *colCornsilk2 = nullptr, *colCornsilk3 = nullptr, *colCornsilk4 = nullptr,
              *colAquamarine1 = nullptr, *colIndianRed1 = nullptr, *colOrange1 = nullptr, *colPink1 = nullptr,
              *colPlum1 = nullptr, *colDarkRust = nullptr, *colOrangeRed = nullptr, *colDarkSlate = nullptr,
              *colPaleMint = nullptr, *colMaroon = nullptr, *colSienna = nullptr, *colDarkCyan = nullptr,
              *colDarkGray = nullptr;
    MGL_Font *fontTms29 = nullptr, *fontTms22 = nullptr, *fontTms15 = nullptr, *fontTms11 = nullptr,
             *fontNcen11 = nullptr, *fontNcen15 = nullptr, *fontNcen15b = nullptr, *fontNcen13 = nullptr,
             *fontNcen22 = nullptr, *fontNcen22b = nullptr, *fontGothita = nullptr, *fontGotheng = nullptr;
    std::unique_ptr<MGL_ShapeTabManager> shapeTables;
    std::string pictureFolder;

    // --- Screens ---
    std::unique_ptr<ScrCharStats> scrCharStats;
    std::unique_ptr<ScrCharLoad> scrCharLoad;
    std::unique_ptr<ScrCharChoice> scrCharChoice;
    std::unique_ptr<StartScr> startScr;
    std::unique_ptr<CreditsScr> creditsScr;
    std::unique_ptr<ScrHero> scrHero;
    std::unique_ptr<ScrMerchant> scrMerchant;
    std::unique_ptr<ScrSell> scrSell;
    std::unique_ptr<ScrMain> scrMain;
    std::unique_ptr<ScrMain1> scrMain1;
    std::unique_ptr<ScrBackpack> scrBackpack;
    std::unique_ptr<StatSkillScr> statSkillScr;
    std::unique_ptr<SkillStatScr> skillStatScr;
    // The stat and skill point screens' pool.
    PointPool points;
    // The name of the screen shown last (for the script driver and tests).
    std::string currentScreenName;

    // --- Framework dialogs ---
    std::unique_ptr<CDlgControl> dlgControl;
    std::unique_ptr<CDlgScreens> dlgScreens;
    // Null when their button pictures could not be loaded (then never shown).
    std::unique_ptr<CdlgLoadingMap> dlgLoadingMap;
    std::unique_ptr<CdlgInformation> dlgInformation;
    std::unique_ptr<CDlgChat> dlgChat;
    std::unique_ptr<CDlgGameInfo> dlgGameInfo;
    // The widget toolkit's dialogs.
    std::unique_ptr<DlgMessage> dlgMessage;
    std::unique_ptr<DlgSpellSelect> dlgSpellSelect;
    std::unique_ptr<DlgBuy> dlgBuy;
    std::unique_ptr<CDlgFamily> dlgFamily;
    std::unique_ptr<CDlgPassword> dlgPassword;
    std::unique_ptr<CDlgRiddle> dlgRiddle;
    std::unique_ptr<CDlgQuetAssign> dlgQuestAssign;
    std::unique_ptr<CDlgOptions> dlgOptions;
    std::unique_ptr<CDlgTeleport> dlgTeleport;
    std::unique_ptr<CDlgReaverCheck> dlgReaverCheck;
    std::unique_ptr<CDlgGoldAmount> dlgGoldAmount;
    std::unique_ptr<CDlgSpellSelection> dlgSpellSelection;
    std::unique_ptr<CDlgCharGameInfo> dlgCharGameInfo;
    std::unique_ptr<CDlgChangeCharClass> dlgChangeCharClass;

    QEL_HeapCheck heapCheck;

    // --- Character animations (made on first request, kept for the client's life) ---
    void initAnimSets() {}
    // Null for a triple outside [0..158][0..5][0..7].
    CharAnimSet* getAnimSet(int character, int action, int direction);
    std::unique_ptr<CharAnimCache> animSets;

    // The account's character slots and the play request.
    CharacterSlots slots;

    // --- Game data ---
    int skillCount = 0;
    int spellPictures[111] = {};
    int characterSlot = 0;
    int connectionState = CONN_WAITING;
    int merchantNpc = 0, merchantX = 0, merchantY = 0;
    QEL_String merchantName;
    // The merchant's stock and the hero's items this merchant buys, as last sent; the first 18
    // of each are shown.
    std::vector<std::unique_ptr<ClientTreasure>> merchantStock, sellList;

    std::unique_ptr<ClientHero> hero;
    // The spell effect shown on the own hero, owned here beside the record.
    std::unique_ptr<QEL_AnimatedShape> heroEffectAnimation;
    std::unique_ptr<ClientWorld> world;

    // The game has been asked to end (see endGame).
    bool ending = false;
    int shuttingDown = 0;

private:
    std::string fileBuffer_;
};

ClientGlobals& clientGlobals();
// A fresh instance (tests; the old one and everything it owns go first).
void resetClientGlobals();
