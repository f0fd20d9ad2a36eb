// The console's window on wx: the form view that owns the settings state, the server core, the
// page models and their thin views, and the tab sheet (Server, Options, World Info, Skills,
// Tables, Items, Quests, NPC Text, Riddles, Map Info). The Item Req and History pages are kept
// but are no tabs.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "OrrinServer/ConsoleState.h"
#include "OrrinServer/ConsoleStrings.h"
#include "OrrinServer/PageControls.h"
#include "OrrinServer/ServerPageModel.h"
#include "OrrinServer/wx/ConsoleSheet.h"

class ConsoleGuiBridge;
class DataProtector;
class GameServer;
class GmChatDialog;
class GmChatModel;
class GuiPoster;
class HistoryPage;
class WxGridControl;
class wxListCtrl;
class wxSlider;
class wxStaticBox;

struct ConsoleSwitches {
    int debugCommands = 0;
    int clientEditing = 0;
};

class ServerPageView : public ConsolePage {
public:
    ServerPageView(wxWindow* parent, ServerPageModel& model, ConsoleState& state, DataProtector& protector);

    void onSetActive() override;
    // The fields into the controls (changed ones only) and back.
    void refresh();
    void takeFields();
    // "Chat", and a double click on a player's row (its client id).
    std::function<void()> onChat;
    std::function<void(int clientId)> onPlayerChosen;

private:
    void build();
    void onStart();
    void onTimer(wxTimerEvent& e);
    void showRows();

    ServerPageModel& model_;
    ConsoleState& state_;
    DataProtector& protector_;
    wxTimer clock_;
    wxTimer rows_;
    wxSlider* players_ = nullptr;
    wxStaticBox* clockBox_ = nullptr;
    wxListCtrl* playerList_ = nullptr;
    wxListCtrl* statsList_ = nullptr;
    bool refreshing_ = false;
};

class OptionsPageView : public ConsolePage {
public:
    OptionsPageView(wxWindow* parent, ConsoleState& state);
    void onSetActive() override;
    void onKillActive() override;

private:
    void build();
    void toControls();
    void fromControls();

    ConsoleState& state_;
    PageControls controls_;
    bool listsFilled_ = false;
    WxGridControl* gameGrid_ = nullptr;
    WxGridControl* monsterGrid_ = nullptr;
    std::unique_ptr<WxGridControl> gameGridOwner_, monsterGridOwner_;
};

// The World Info tab: the five texts the server tells its players.
class WorldInfoPageView : public ConsolePage {
public:
    WorldInfoPageView(wxWindow* parent, ConsoleState& state);
    void onSetActive() override;
    void onKillActive() override;

private:
    ConsoleState& state_;
    PageControls controls_;
};

class ConsoleView : public wxPanel {
public:
    ConsoleView(wxWindow* parent, GameServer& world, ConsoleGuiBridge& bridge,
                const ConsoleSwitches& switches);
    ~ConsoleView() override;

    // The closing: the world thread ends after its pass, then the rest of the core.
    void close();
    ServerPageModel& serverPage() { return *serverModel_; }
    ConsoleSheet* sheet() const { return sheet_; }
    HistoryPage* history() const { return history_; }
    ConsoleState& state() { return state_; }
    const ConsoleStrings& strings() const { return strings_; }

private:
    ConsoleState state_;
    ConsoleStrings strings_;  // read once, from the server configuration file
    std::unique_ptr<DataProtector> protector_;
    std::unique_ptr<LiveServerCore> core_;
    std::unique_ptr<ServerPageModel> serverModel_;
    std::unique_ptr<ConsoleServices> services_;
    std::unique_ptr<GmChatModel> chatModel_;
    std::unique_ptr<GuiPoster> poster_;  // the Tables page's results; its calls go with it
    ConsoleGuiBridge& bridge_;
    GmChatDialog* chat_ = nullptr;  // the open chat window
    ConsoleSheet* sheet_ = nullptr;
    HistoryPage* history_ = nullptr;  // built, never a tab
};
