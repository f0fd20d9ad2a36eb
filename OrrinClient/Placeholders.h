// Stand-ins for the screens, dialogs and world view that the client's hubs (the game loop, the
// global state, the main frame) create and call before those pieces exist. Each keeps the state
// the hubs read, records every call the hubs make in one shared log ("ScrMain.selectNextSpell",
// "CDlgScreens.close"), and the screens show a labelled board so that something is drawn. They
// go one by one as the screens and dialogs are built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientTreasure.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_DrawingArea;
class QEL_Widget;

// What the hubs called, in order (the latest few thousand). Tests clear it.
std::vector<std::string>& hubLog();
void hubCall(const std::string& what);

class PlaceholderScreen : public QEL_Screen {
public:
    explicit PlaceholderScreen(const char* name);
    ~PlaceholderScreen() override;
    void screenHook() override {}
    void onActivate() override;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class ScrMain : public PlaceholderScreen {
public:
    ScrMain() : PlaceholderScreen("ScrMain") {}
    void selectPreviousSpell() { hubCall("ScrMain.selectPreviousSpell"); }
    void selectNextSpell() { hubCall("ScrMain.selectNextSpell"); }
    // A negative spell shows "No Spell Selected".
    void showSelectedSpell(int spell, int kind, int element);
    void setFirstHandItem(int picture);
    void setSecondHandItem(int picture);
    void setSlotSixPicture(int picture);
    void updateGold(int total);
    void refreshBodyPoints() { hubCall("ScrMain.refreshBodyPoints"); }
    std::string spellLine;
    int firstHandPicture = -1, secondHandPicture = -1, slotSixPicture = -1, gold = 0;
};

// The equipment slots 0..16 (4 the first hand, 5 the second), each with its record and the
// picture it shows (shape table 195, -1 none).
class ScrHero : public PlaceholderScreen {
public:
    static constexpr int SLOTS = 17;
    ScrHero() : PlaceholderScreen("ScrHero") {}
    void setSlotGraphic(int slot, int picture);
    // Copies the record into the slot; for a hand slot that hand becomes the active one.
    void setSlotItem(int slot, const ClientTreasure& item);
    void refreshStats() { hubCall("ScrHero.refreshStats"); }
    ClientTreasure items[SLOTS];
    int pictures[SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The merchant and sell screens: the gold total they were last given, a heading and 18 rows.
class GoldScreen : public PlaceholderScreen {
public:
    static constexpr int ROWS = 18;
    struct Row {
        bool filled = false;
        int picture = -1;
        ClientTreasure item;
        std::string line, price;
        int flag = 0;  // usable (merchant) or marked (sell)
    };
    using PlaceholderScreen::PlaceholderScreen;
    void updateGold(int total) { setGold(total); }
    void setGold(int total);
    void setHeading(const char* text) { heading = text; }
    void setRow(int row, int picture, const ClientTreasure& item, const char* line, const char* price,
                int flag);
    void clearRows();
    int gold = 0;
    std::string heading;
    Row rows[ROWS];
};

// The main-window screen: its 640 × 480 drawing area shows the world (the client map's view).
class ScrMain1 : public PlaceholderScreen {
public:
    ScrMain1();
    ~ScrMain1() override;
    void resize(int cx, int cy);
    QEL_DrawingArea* getDrawingArea() const { return area_; }

private:
    QEL_DrawingArea* area_ = nullptr;
};

// The backpack grid: 4 rows of 9 slots, slot = row × 9 + column; the chest, a second grid of
// the same size; and the spellbook, at most 35 entries, the first one first.
class ScrBackpack : public PlaceholderScreen {
public:
    static constexpr int ROWS = 4, COLUMNS = 9, SLOTS = ROWS * COLUMNS, SPELLBOOK_SIZE = 35;
    static constexpr int MAX_GOLD_PILE = 15000;
    // A slot's record, the picture it shows (-1 none) with its shape table, and its wear slot.
    struct Slot : ClientTreasure {
        Slot() { picture = -1; }
        int shapeTable = 190;
        int wearSlot = 0;
    };
    ScrBackpack() : PlaceholderScreen("ScrBackpack") {}
    // A negative picture shows none (wear slot 0); the record stays.
    void setItemGraphic(int slot, int picture, int wearSlot);
    void setChestItemGraphic(int slot, int picture, int wearSlot);
    // Counts 1..15000 are kept, any other count empties the slot.
    void setItemCount(int slot, int count);
    // The picture removed and the record emptied.
    void emptySlot(int slot);
    // Gold in the slots that show a picture.
    int totalGold() const;
    // Sends DROP_ITEM for the slot with the own hero's cell.
    void dropItem(int row, int column);
    // Puts a new entry first unless the book is full.
    void addSpell(int itemId, int spell, int element, int manaCost, int kind, int figure1, int figure2);
    void clearSpells();
    void removeSpell(int index);
    Slot slots[SLOTS];
    Slot chest[SLOTS];
    std::vector<std::unique_ptr<ClientGem>> spellbook;
};

class SkillStatScr : public PlaceholderScreen {
public:
    SkillStatScr() : PlaceholderScreen("SkillStatScr") {}
    void applyPoints() { hubCall("SkillStatScr.applyPoints"); }
    void clearMarks() { hubCall("SkillStatScr.clearMarks"); }
};

class StatSkillScr : public PlaceholderScreen {
public:
    StatSkillScr() : PlaceholderScreen("StatSkillScr") {}
    void applyPoints() { hubCall("StatSkillScr.applyPoints"); }
};

// A framework dialog object: its window is made on demand, never twice, and goes with OK,
// Cancel or the close box.
class PlaceholderDialog {
public:
    explicit PlaceholderDialog(const char* name) : name_(name) {}
    virtual ~PlaceholderDialog() = default;
    // Makes the window when it is not open; false when it was open already.
    bool create();
    void close();
    bool isOpen() const { return open_; }
    // A modal run of the dialog (its window made and gone again).
    void runModal();
    const std::string& name() const { return name_; }
    // What a text window shows.
    std::string caption, text;

protected:
    std::string name_;
    bool open_ = false;
};

// The game-screens window (surface 2) records the page it shows.
class CDlgScreens : public PlaceholderDialog {
public:
    CDlgScreens() : PlaceholderDialog("CDlgScreens") {}
    int page = -1;
};

// The world view the walk step and the hot keys ask.
class ClientWorld {
public:
    virtual ~ClientWorld() = default;
    bool heroSpriteExists = false;
    bool heroDead = false;
    bool hasIsoMap = false;
    // Cells next to which a closed map link lies.
    std::vector<std::pair<int, int>> closedLinkCells;
    bool isNearClosedLink(int x, int y) const;
    virtual void moveHeroTo(int x, int y);
    void selectActiveView() { hubCall("ClientMap.selectActiveView"); }
    int heroSpriteId = 1;
};
