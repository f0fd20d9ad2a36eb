// Stand-ins for the screens, dialogs and world view that the client's hubs (the game loop, the
// global state, the main frame) create and call before those pieces exist. Each keeps the state
// the hubs read, records every call the hubs make in one shared log ("ScrMain.selectNextSpell",
// "CDlgScreens.close"), and the screens show a labelled board so that something is drawn. They
// go one by one as the screens and dialogs are built.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "OrrinClient/ClientTreasure.h"
#include "client/dialogs/ScreenWindowHost.h"
#include "client/screens/CreditsScr.h"
#include "client/screens/DlgBuy.h"
#include "client/screens/DlgMessage.h"
#include "client/screens/DlgSpellSelect.h"
#include "client/screens/ScrBackpack.h"
#include "client/screens/ScrCharChoice.h"
#include "client/screens/ScrCharLoad.h"
#include "client/screens/ScrCharStats.h"
#include "client/screens/ScrHero.h"
#include "client/screens/ScrMain.h"
#include "client/screens/ScrMain1.h"
#include "client/screens/ScrMerchant.h"
#include "client/screens/ScrSell.h"
#include "client/screens/SkillStatScr.h"
#include "client/screens/StartScr.h"
#include "client/screens/StatSkillScr.h"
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
