/*
 * Builds the console's tabs and connects them to their models, the live world and the operator's
 * dialogs. The Options and World Info pages copy the shared ConsoleState into controls when
 * entered and back when left, while the Server page takes its fields at Start, Save and Send and
 * on broadcast edits. ConsoleView owns the models and services, lends them to the pages, and
 * registers the server model with the bridge until close. Teardown cuts the bridge, stops the
 * server, deletes the chat window and destroys the pages while their models still exist.
 */
#include "OrrinServer/wx/ConsoleView.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "OrrinServer/ConsoleGuiBridge.h"
#include "OrrinServer/GameOptionsModel.h"
#include "OrrinServer/GmChatModel.h"
#include "OrrinServer/TextListPages.h"
#include "OrrinServer/TooltipFile.h"
#include "OrrinServer/wx/BoundPage.h"
#include "OrrinServer/wx/ConsoleDialogs.h"
#include "OrrinServer/wx/ConsoleKits.h"
#include "OrrinServer/wx/ContentPages.h"
#include "OrrinServer/wx/WorldPages.h"
#include "OrrinServer/wx/WxGridControl.h"
#include "platform/protect/DataProtector.h"
#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxGuiPoster.h"
#include "server/net/SocketServer.h"

namespace {

namespace server_ids {
constexpr int START = 1007, PLAYER_LIST = 1006, STATS_LIST = 1012, REGISTER = 1095, LOAD = 1096, SAVE = 1055,
              SEND = 1104, CHAT = 1020, CLOCK_BOX = 1108, REFRESH = 1022, REG_SERVER = 1016, NAME = 1008,
              PASSWORD = 1010, BASE_DIR = 1013, PORT = 1106, PLAYERS = 1015, PLAYERS_LABEL = 1017,
              ONLINE_TIME = 1018, BROADCAST = 1103;
}  // namespace server_ids

// Uses the same id mapping the controls were made with. Several callers cast and use the result
// unchecked, so an id must be built on the page before it is looked up.
wxWindow* child(wxWindow* page, int id) {
    return page->FindWindow(wxIdOf(id));
}

// Labels get wxID_ANY and cannot be found through child; a text that changes later, such as the
// players label, is made with an id of its own.
void label(wxWindow* parent, const char* text, int x, int y, int w = -1) {
    new wxStaticText(parent, wxID_ANY, text, wxPoint(x, y), wxSize(w, -1));
}

wxTextCtrl* edit(wxWindow* parent, int id, int x, int y, int w, long style = 0, int h = -1) {
    return new wxTextCtrl(parent, wxIdOf(id), wxEmptyString, wxPoint(x, y), wxSize(w, h), style);
}

wxButton* button(wxWindow* parent, int id, const char* text, int x, int y, int w = 110) {
    return new wxButton(parent, wxIdOf(id), text, wxPoint(x, y), wxSize(w, -1));
}

// Columns are numbered in the order given, and showRows writes cells by that number, so a
// reordered column needs the row data reordered too.
wxListCtrl* report(wxWindow* parent, int id, int x, int y, int w, int h,
                   std::initializer_list<std::pair<const char*, int>> columns) {
    auto* l = new wxListCtrl(parent, wxIdOf(id), wxPoint(x, y), wxSize(w, h), wxLC_REPORT | wxLC_SINGLE_SEL);
    int n = 0;
    for (auto [title, width] : columns) l->InsertColumn(n++, title, wxLIST_FORMAT_LEFT, width);
    return l;
}

}  // namespace

// --- Server page ---------------------------------------------------------------------------

ServerPageView::ServerPageView(wxWindow* parent, ServerPageModel& model, ConsoleState& state,
                               DataProtector& protector)
    : ConsolePage(parent, "Server"),
      model_(model),
      state_(state),
      protector_(protector),
      clock_(this, 4),
      rows_(this, 3) {
    // The controls come first: the row callback set below writes straight into both lists.
    build();
    Bind(wxEVT_TIMER, &ServerPageView::onTimer, this);
    model_.onRowsChanged([this] { showRows(); });
}

void ServerPageView::build() {
    using namespace server_ids;
    label(this, "ServerName", 10, 12);
    edit(this, NAME, 190, 8, 200);
    label(this, "Password", 10, 44);
    edit(this, PASSWORD, 190, 40, 200, wxTE_PASSWORD);
    label(this, "Server Directory Base Path", 10, 76);
    edit(this, BASE_DIR, 190, 72, 200);
    label(this, "Port Number", 10, 108);
    edit(this, PORT, 190, 104, 80);
    new wxStaticText(this, wxIdOf(PLAYERS_LABEL), "", wxPoint(10, 140), wxSize(260, -1));
    // Runs from 1 to 8 and stands at 4 until the state's value is set at activation or after Load.
    players_ = new wxSlider(this, wxIdOf(PLAYERS), 4, 1, 8, wxPoint(270, 134), wxSize(120, -1));
    players_->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        model_.setPlayersAllowed(players_->GetValue());
        refresh();
    });
    button(this, START, "Start Server", 410, 8)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onStart(); });
    button(this, LOAD, "Load", 410, 40)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        model_.loadSettings(protector_);
        // refresh leaves the slider out, so it has to be set separately.
        players_->SetValue(state_.server.playersAllowed);
        refresh();
    });
    button(this, SAVE, "Save", 410, 72)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Reads the windows first, so that what is saved is what stands on the screen.
        takeFields();
        model_.saveSettings(protector_);
    });
    button(this, CHAT, "Chat", 410, 104)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (onChat) onChat();
    });
    auto* reg = button(this, REG_SERVER, "Reg Server", 520, 8, 100);
    reg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.regServer(); });
    // Stays disabled until onStart succeeds and enables it.
    reg->Disable();
    button(this, REGISTER, "Register", 520, 40, 100)->Hide();
    button(this, REFRESH, "Refresh Player Info", 520, 72, 100)->Hide();
    clockBox_ = new wxStaticBox(this, wxIdOf(CLOCK_BOX), "Server Clock", wxPoint(10, 166), wxSize(610, 44));
    new wxStaticText(this, wxIdOf(ONLINE_TIME), "", wxPoint(20, 186), wxSize(580, -1));
    playerList_ = report(this, PLAYER_LIST, 10, 216, 610, 120,
                         {{"Player Name", 180},
                          {"Class", 80},
                          {"Level", 40},
                          {"Ping", 50},
                          {"IP Address", 110},
                          {"Time Logged On", 105}});
    // The item data is the client id stored by showRows, so the choice names a player and not a
    // row that may since have passed to someone else.
    playerList_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        if (onPlayerChosen) onPlayerChosen(static_cast<int>(e.GetData()));
    });
    statsList_ = report(this, STATS_LIST, 10, 342, 610, 100,
                        {{"Character Name", 120},
                         {"Body Points", 85},
                         {"Total Exper", 80},
                         {"Next Level", 80},
                         {"Kills", 60},
                         {"PC Kills", 60},
                         {"Gold", 80}});
    auto* text = edit(this, BROADCAST, 10, 448, 490, wxTE_MULTILINE, 50);
    // Every edit goes to the state at once, because the running clock refreshes the page each
    // second and would otherwise put the old text back over the typing. The flag keeps this
    // handler out while refresh itself writes the box.
    text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!refreshing_) takeFields();
    });
    button(this, SEND, "Send", 510, 448)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        takeFields();
        model_.sendBroadcast();
    });
}

void ServerPageView::onSetActive() {
    // This block also sets the slider, which the refresh below does not touch.
    if (!state_.defaultsApplied) {
        model_.activate();
        players_->SetValue(state_.server.playersAllowed);
        applyTooltips(this, "tooltips\\server.txt", serverTooltipKeywords());
    }
    refresh();
}

void ServerPageView::refresh() {
    using namespace server_ids;
    // Must be cleared again on every way out: if it stayed set, broadcast edits would no longer
    // reach the state.
    refreshing_ = true;
    const ServerPageFields& s = state_.server;
    pushControlText(child(this, NAME), s.serverName);
    pushControlText(child(this, PASSWORD), s.password);
    pushControlText(child(this, BASE_DIR), s.baseDir);
    pushControlText(child(this, PORT), std::to_string(s.port));
    pushControlText(child(this, PLAYERS_LABEL), model_.playersLabel());
    pushControlText(child(this, ONLINE_TIME), s.onlineTime);
    pushControlText(child(this, BROADCAST), s.broadcast);
    pushControlText(clockBox_, model_.clockCaption());
    refreshing_ = false;
}

// The way back from refresh, without the players label, the online time and the clock caption,
// which are display only. The slider is not read here either, since its own handler reports to the
// model.
void ServerPageView::takeFields() {
    using namespace server_ids;
    ServerPageFields& s = state_.server;
    s.serverName = pullControlText(child(this, NAME));
    s.password = pullControlText(child(this, PASSWORD));
    s.baseDir = pullControlText(child(this, BASE_DIR));
    s.port = leadingNumber(pullControlText(child(this, PORT)));
    s.broadcast = pullControlText(child(this, BROADCAST));
}

void ServerPageView::onStart() {
    using namespace server_ids;
    // The model starts from the state, so the fields are taken first. A refused start returns
    // before anything is locked, and the operator can change the fields and try again.
    takeFields();
    if (!model_.startServer()) return;
    child(this, START)->Disable();
    child(this, PORT)->Disable();
    // Read-only and not disabled, so the texts can still be selected and copied.
    for (int id : {NAME, PASSWORD, BASE_DIR}) static_cast<wxTextCtrl*>(child(this, id))->SetEditable(false);
    players_->Disable();
    // The connect-back, the sweep and the idle rule run on the world thread; timer 4 is the
    // clock's, timer 3 asks for the players' figures.
    clock_.Start(1000);
    // Asks for the figures four times a second, against one clock tick a second.
    rows_.Start(250);
    child(this, REG_SERVER)->Enable();
    refresh();
}

void ServerPageView::onTimer(wxTimerEvent& e) {
    // Returns without a refresh of the fields: the lists are redrawn by showRows, through the
    // callback given to the model in the constructor. Any other id counts as the clock.
    if (e.GetId() == 3) {
        model_.refreshRows();
        return;
    }
    model_.tickClock();
    refresh();
}

// Brings both lists to the number of rows, then changes only cells whose text differs, which keeps
// the selection and scroll position and avoids flicker at this rate. Going from five items to
// three rows deletes items 4 and 3, from the end.
void ServerPageView::showRows() {
    const auto& rows = model_.rows();
    for (wxListCtrl* l : {playerList_, statsList_}) {
        while (l->GetItemCount() > static_cast<int>(rows.size())) l->DeleteItem(l->GetItemCount() - 1);
        while (l->GetItemCount() < static_cast<int>(rows.size())) l->InsertItem(l->GetItemCount(), "");
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const long item = static_cast<long>(i);
        // Set on every pass, because after a player leaves, the same row can stand for another
        // client; both lists must carry the same id as the text they show.
        playerList_->SetItemData(item, rows[i].clientId);
        statsList_->SetItemData(item, rows[i].clientId);
        for (int c = 0; c < PLAYER_COLUMNS; ++c) {
            const wxString t = toWx(rows[i].player[c]);
            if (playerList_->GetItemText(item, c) != t) playerList_->SetItem(item, c, t);
        }
        for (int c = 0; c < STATS_COLUMNS; ++c) {
            const wxString t = toWx(rows[i].stats[c]);
            if (statsList_->GetItemText(item, c) != t) statsList_->SetItem(item, c, t);
        }
    }
}

// --- Options page --------------------------------------------------------------------------

OptionsPageView::OptionsPageView(wxWindow* parent, ConsoleState& state)
    : ConsolePage(parent, "Options"), state_(state) {
    build();
}

void OptionsPageView::build() {
    using namespace options_ids;
    // Two columns of lists, each with its label.
    int n = 0;
    // Even numbers go left and odd ones right, 28 pixels a row: for n = 3, x is 320 and y is 8 + 1
    // * 28 = 36.
    for (const OptionsList& l : GameOptionsModel::lists()) {
        const int x = n % 2 == 0 ? 10 : 320;
        const int y = 8 + (n / 2) * 28;
        label(this, l.label, x, y + 4, 170);
        // Drop-down lists: the operator picks an entry, types nothing.
        auto* c = new wxComboBox(this, wxIdOf(l.controlId), wxEmptyString, wxPoint(x + 175, y),
                                 wxSize(120, -1), wxArrayString(), wxCB_READONLY);
        // Hidden and not left out, because the fill and copy loops look the lists up by id and use
        // the result unchecked.
        if (l.controlId == WORLD_LEVEL) {
            c->Hide();
        }
        ++n;
    }
    // Rounds up to whole rows, so an odd last list keeps its row: five lists take three rows and
    // the next free y is 8 + 3 * 28 = 92.
    int y = 8 + ((n + 1) / 2) * 28;
    new wxStaticText(this, wxIdOf(MAPS_LABEL), "", wxPoint(10, y + 4), wxSize(300, -1));
    edit(this, MAPS_DIR, 320, y, 120);
    label(this, "Starting Map Name", 450, y + 4, 60);
    edit(this, START_MAP, 515, y, 105);
    y += 28;
    const std::pair<int, const char*> ints[] = {{JOIN_REWARD, "Join Family Reward"},
                                                {LEAVE_COST, "Leave Family Cost"},
                                                {DROP_MIN_LEVEL, "Item Drop Min Level"}};
    // Each label and edit pair takes 205 pixels, which puts the edits at 130, 335 and 540, the
    // last ending at 620.
    int x = 10;
    for (auto [id, text] : ints) {
        label(this, text, x, y + 4, 120);
        edit(this, id, x + 120, y, 80);
        x += 205;
    }
    y += 28;
    const std::pair<int, const char*> checks[] = {{DROP_ALL, "Drop All Items When Killed"},
                                                  {SAVE_KILLED, "Save Character When Killed"},
                                                  {DROP_RANDOM, "Drop Random Items When Killed"},
                                                  {SAVE_DISCONNECT, "Save Character When Disconnected"}};
    // Two across and two down: i = 3 stands at x 320 and y + 24. The 52 added afterwards clears
    // both rows.
    for (int i = 0; i < 4; ++i) {
        new wxCheckBox(this, wxIdOf(checks[i].first), checks[i].second,
                       wxPoint(10 + (i % 2) * 310, y + (i / 2) * 24));
    }
    y += 52;
    label(this, "Game Treasure Distribution", 10, y);
    label(this, "Monster Treasure Distribution", 320, y);
    gameGridOwner_ =
        std::make_unique<WxGridControl>(this, GAME_TREASURE_GRID, wxPoint(10, y + 18), wxSize(300, 120));
    monsterGridOwner_ =
        std::make_unique<WxGridControl>(this, MONSTER_TREASURE_GRID, wxPoint(320, y + 18), wxSize(300, 120));
    // The owners keep the grids alive; the plain pointers are what the copying code uses.
    gameGrid_ = gameGridOwner_.get();
    monsterGrid_ = monsterGridOwner_.get();
}

void OptionsPageView::onSetActive() {
    // Done once, since appending again would double the entries. It has to come before toControls,
    // which selects by position among them.
    if (!listsFilled_) {
        GameOptionsModel::fillLists(controls_);
        for (const auto& [id, entries] : controls_.entries) {
            auto* c = static_cast<wxComboBox*>(child(this, id));
            for (const std::string& e : entries) c->Append(toWx(e));
        }
        applyTooltips(this, "tooltips\\options.txt", optionsTooltipKeywords());
        listsFilled_ = true;
    }
    toControls();
}

void OptionsPageView::toControls() {
    GameOptionsModel::push(state_.options, controls_);
    for (const auto& [id, pos] : controls_.selection) {
        auto* c = static_cast<wxComboBox*>(child(this, id));
        // Touched only when the position differs; a negative position in the model means no
        // choice.
        if (c->GetSelection() != pos) c->SetSelection(pos < 0 ? wxNOT_FOUND : pos);
    }
    for (const auto& [id, text] : controls_.text) {
        // An id that also has a selection is a drop-down list already set above, so its text is
        // not written here.
        if (!controls_.selection.count(id)) pushControlText(child(this, id), text);
    }
    for (const auto& [id, on] : controls_.checked) {
        auto* c = static_cast<wxCheckBox*>(child(this, id));
        // The marks are numbers and any nonzero one counts as checked, so both sides are compared
        // as booleans.
        if (c->GetValue() != (on != 0)) c->SetValue(on != 0);
    }
    GameOptionsModel::fillTreasureGrid(*gameGrid_, state_.options.gameTreasure);
    GameOptionsModel::fillTreasureGrid(*monsterGrid_, state_.options.monsterTreasure);
}

// The reverse of toControls: windows into controls_, then controls_ and the grids into the state.
// It visits only ids already in controls_, so it relies on an earlier activation having put them
// there.
void OptionsPageView::fromControls() {
    for (auto& [id, pos] : controls_.selection) {
        auto* c = static_cast<wxComboBox*>(child(this, id));
        controls_.choose(id, c->GetSelection());
    }
    for (auto& [id, text] : controls_.text) {
        if (!controls_.selection.count(id)) text = pullControlText(child(this, id));
    }
    for (auto& [id, on] : controls_.checked)
        on = static_cast<wxCheckBox*>(child(this, id))->GetValue() ? 1 : 0;
    GameOptionsModel::pull(controls_, state_.options);
    GameOptionsModel::readTreasureGrids(*gameGrid_, *monsterGrid_, state_.options);
}

void OptionsPageView::onKillActive() {
    // Must run before the check, which reads the maps folder and start map from the state and
    // would otherwise see the values from before the edit.
    fromControls();
    GameOptionsModel::checkStartMap(state_.server.baseDir, state_.options.mapsDir, state_.options.startMap);
}

// --- World Info ----------------------------------------------------------------------------

WorldInfoPageView::WorldInfoPageView(wxWindow* parent, ConsoleState& state)
    : ConsolePage(parent, "World Info"), state_(state) {
    using namespace world_info_ids;
    // The single lines stand at y 10, 38 and 66; the two 100-pixel boxes follow at 94 and 204.
    const std::pair<int, const char*> lines[] = {
        {GM_NAME, "Game Masters Name"}, {GM_EMAIL, "Email Address"}, {WEB_PAGE, "Web Page"}};
    int y = 10;
    for (auto [id, text] : lines) {
        label(this, text, 10, y + 4, 140);
        edit(this, id, 155, y, 300);
        y += 28;
    }
    const std::pair<int, const char*> blocks[] = {{WORLD_INFO, "World Information"},
                                                  {MESSAGE_OF_THE_DAY, "Message of the Day"}};
    for (auto [id, text] : blocks) {
        label(this, text, 10, y + 4, 140);
        edit(this, id, 155, y, 450, wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL, 100);
        y += 110;
    }
}

void WorldInfoPageView::onSetActive() {
    using namespace world_info_ids;
    for (int id : {WORLD_INFO, MESSAGE_OF_THE_DAY})
        limitText(static_cast<wxTextCtrl*>(child(this, id)), TEXT_LIMIT);
    WorldInfoModel::push(state_.worldInfo, controls_);
    for (const auto& [id, text] : controls_.text) pushControlText(child(this, id), text);
}

// Reads back the ids that the push at activation put into controls_. Edits reach the state when
// the page is left, not while they are typed.
void WorldInfoPageView::onKillActive() {
    for (auto& [id, text] : controls_.text) text = pullControlText(child(this, id));
    WorldInfoModel::pull(controls_, state_.worldInfo);
}

// --- The form view -------------------------------------------------------------------------

ConsoleView::ConsoleView(wxWindow* parent, GameServer& world, ConsoleGuiBridge& bridge,
                         const ConsoleSwitches& switches)
    : wxPanel(parent),
      protector_(std::make_unique<DataProtector>()),
      core_(std::make_unique<LiveServerCore>(world)),
      serverModel_(std::make_unique<ServerPageModel>(state_, *core_, &bridge)),
      services_(std::make_unique<ConsoleServices>(world)),
      chatModel_(std::make_unique<GmChatModel>(*services_)),
      poster_(std::make_unique<WxGuiPoster>()),
      bridge_(bridge) {
    // Loaded before the pages, because two of them are handed strings_ when they are made.
    strings_.load();
    serverModel_->debugCommands = switches.debugCommands;
    serverModel_->clientEditing = switches.clientEditing;
    // The model gets its rows, directory and broadcasts through these functions, so they are set
    // before the bridge or a page can use it. Any result other than Done is reported as false.
    serverModel_->rowSource = [this](std::vector<PlayerRow>& out) {
        return services_->playerRows(out) == ServiceResult::Done;
    };
    serverModel_->directory = [this]() -> RegServer* {
        // The sockets can be null, so they are asked for at each call and not kept.
        SocketServer* s = core_->sockets();
        return s ? &s->directory() : nullptr;
    };
    serverModel_->broadcaster = [this](const std::string& text) { services_->broadcast(text); };
    // From here on the bridge can reach the model; close takes it back.
    bridge_.setPage(serverModel_.get());
    sheet_ = new ConsoleSheet(this);
    auto* serverView = new ServerPageView(sheet_, *serverModel_, state_, *protector_);
    // Added first, which makes it the selected tab and the one that activateFirst enters.
    sheet_->addPage(serverView);
    sheet_->addPage(new OptionsPageView(sheet_, state_));
    sheet_->addPage(new WorldInfoPageView(sheet_, state_));
    sheet_->addPage(makeSkillsPage(sheet_, strings_));
    // The running state is passed as a function, so the page can ask for the current answer and is
    // not held to the one at building time.
    sheet_->addPage(
        makeTablesPage(sheet_, world, *poster_, strings_, [this] { return serverModel_->running(); }));
    sheet_->addPage(makeItemsPage(sheet_));
    sheet_->addPage(makeQuestsPage(sheet_));
    sheet_->addPage(makeNpcTextPage(sheet_, state_.npcText));
    sheet_->addPage(makeRiddlesPage(sheet_));
    sheet_->addPage(makeMapInfoPage(sheet_, *services_));
    // The Server page's dialogs: the chat window (one at a time; its model keeps the target and
    // texts for the process) and Control Character for a double-clicked player.
    serverView->onChat = [this] {
        // chat_ also tells whether a window is open: the dialog's destructor sets it to null
        // through the slot, and the next click then builds a new one.
        if (chat_) {
            chat_->Raise();
            return;
        }
        // The parent is the top-level window and not this panel, so DestroyChildren does not take
        // the chat along and the destructor has to delete it.
        chat_ = new GmChatDialog(wxGetTopLevelParent(this), *chatModel_, &chat_);
        chat_->Show();
    };
    // The dialog lives on the stack for this one modal run. The start map and position are read
    // when the player is chosen, so values stored from the Options page by then are used.
    serverView->onPlayerChosen = [this](int clientId) {
        ControlCharacterDialog d(wxGetTopLevelParent(this), *services_, clientId, state_.options.startMap,
                                 state_.options.startX, state_.options.startY);
        if (d.opened()) d.ShowModal();
    };
    // A child of the view and not of the sheet, so no tab change activates it. It is outside the
    // sizer and hidden, or it would be drawn over the sheet.
    history_ = new HistoryPage(this);
    history_->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(sheet_, 1, wxEXPAND);
    SetSizer(sizer);
    // Comes last because it runs the Server page's onSetActive, which needs the model, its
    // functions and the controls in place.
    sheet_->activateFirst();
}

ConsoleView::~ConsoleView() {
    close();
    // The chat window hears the model this view owns: it goes now, not at the next idle time.
    if (chat_) {
        // Detached first, so that the dialog's destructor does not write to chat_ through the
        // slot.
        chat_->detach();
        delete chat_;
    }
    // The pages' views point at the models: they go first.
    DestroyChildren();
}

// The bridge lets go of the page before the server stops, so it no longer leads to the model
// during the stop. The model itself stays until the view's members are destroyed, after the pages.
void ConsoleView::close() {
    bridge_.setPage(nullptr);
    if (serverModel_) serverModel_->stopServer();
}
