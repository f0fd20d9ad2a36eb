/*
 * Lays out two dialogs from control tables and wires their buttons, lists and check boxes to model
 * calls through a ControlBinder. A handler works on the binder's PageControls, never on the wx
 * windows, and the binder shows what the model changed. The chat dialog borrows its model and also
 * refreshes from two timers; Control Character owns its model and adds a stats grid that the
 * binder does not carry. Both constructors build the controls first, bind the handlers next and
 * run the model's open after that, since each step needs the one before.
 */
#include "OrrinServer/wx/ConsoleDialogs.h"

#include <wx/textctrl.h>

#include "OrrinServer/GmChatModel.h"
#include "OrrinServer/wx/WxGridControl.h"
#include "platform/ui/wx/WxControls.h"

namespace {
using K = ControlKind;
}  // namespace

// --- GM chat ---------------------------------------------------------------------------------

GmChatDialog::GmChatDialog(wxWindow* parent, GmChatModel& model, GmChatDialog** slot)
    : wxDialog(parent, wxID_ANY, "Chat", wxDefaultPosition, wxSize(520, 420)),
      model_(model),
      slot_(slot),
      binder_(this),
      players_(this, 1),
      incoming_(this, 2) {
    using namespace gm_chat_ids;
    buildControls(this, {{K::Label, -1, "Incoming Messages", 10, 8, 300, -1},
                         {K::MultiEdit, INCOMING, "", 10, 26, 330, 250},
                         {K::Label, -1, "Players Online", 350, 8, 150, -1},
                         {K::ListBox, PLAYERS, "", 350, 26, 150, 180},
                         {K::Check, TO_ALL, "Send to All Players", 350, 212, 150, -1},
                         {K::Check, TO_PLAYER, "Send to Player", 350, 234, 150, -1},
                         {K::Check, TO_GM, "Send to Game Master", 350, 256, 150, -1},
                         {K::Label, -1, "OutGoing Messages", 10, 284, 300, -1},
                         {K::Edit, OUTGOING, "", 10, 302, 490, -1},
                         {K::Button, CLEAR, "Clear Incoming Messages", 10, 340, 200, -1},
                         {K::Button, SEND, "Send Current Message", 300, 340, 200, -1}});
    // The cast and the unchecked lookups here rely on rows of the table above: a row taken out
    // there needs its lines here taken out too.
    static_cast<wxTextCtrl*>(FindWindow(wxIdOf(INCOMING)))->SetEditable(false);
    // Hidden, not left out: the loop below still binds this id with the other two boxes.
    FindWindow(wxIdOf(TO_GM))->Hide();
    FindWindow(wxIdOf(SEND))->SetToolTip("Send the outgoing message to the chosen players");
    FindWindow(wxIdOf(CLEAR))->SetToolTip("Empty the chat log and the incoming messages");
    FindWindow(wxIdOf(TO_ALL))->SetToolTip("Send to every player with a hero");
    FindWindow(wxIdOf(TO_PLAYER))->SetToolTip("Send to the player chosen in the list");
    binder_.enabled = [this](int id) { return model_.enabled(id); };
    // The incoming box follows the log's end after each change.
    binder_.afterShow = [this] {
        auto* in = static_cast<wxTextCtrl*>(FindWindow(wxIdOf(INCOMING)));
        in->ShowPosition(in->GetLastPosition());
    };
    // The box's id comes in as an argument, so one lambda serves all three boxes.
    for (int id : {TO_ALL, TO_PLAYER, TO_GM})
        binder_.onCheck(id, [this](int box, PageControls& c) { model_.clickTarget(box, c); });
    binder_.onSelect(PLAYERS, [this](PageControls& c) { model_.selectPlayer(c); });
    binder_.onButton(SEND, [this](PageControls& c) { model_.send(c); });
    binder_.onButton(CLEAR, [this](PageControls& c) { model_.clearIncoming(c); });
    // Both timers send their events to this dialog and are told apart by id: 1 is players_, and
    // the else branch takes incoming_. A third timer would need a branch of its own, or it would
    // refresh the incoming text.
    Bind(wxEVT_TIMER, [this](wxTimerEvent& e) {
        if (e.GetId() == 1)
            binder_.run([this](PageControls& c) { model_.refreshPlayers(c); });
        else
            binder_.run([this](PageControls& c) { model_.refreshIncoming(c); });
    });
    // A modeless dialog must be destroyed to go away; wxDialog's own close handling would only
    // hide it, and the owner's slot would stay set.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // Cancel turns into a close, so the window ends through the one handler above.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
    // The model opens before the timers start, so no refresh can come ahead of it.
    binder_.run([this](PageControls& c) { model_.open(c); });
    players_.Start(1000);
    incoming_.Start(500);
    CentreOnParent();
    FindWindow(wxIdOf(OUTGOING))->SetFocus();
}

// Clearing the slot tells the owner that the window is gone. After detach the slot is null and
// nothing is written through it.
GmChatDialog::~GmChatDialog() {
    if (slot_) *slot_ = nullptr;
}

// Stops both ticks and forgets the slot, so the destructor leaves the owner's pointer alone. The
// control handlers stay bound to the model, so the owner should delete the window straight after.
void GmChatDialog::detach() {
    players_.Stop();
    incoming_.Stop();
    slot_ = nullptr;
}

// --- Control Character -----------------------------------------------------------------------

ControlCharacterDialog::ControlCharacterDialog(wxWindow* parent, ConsoleServices& services, int clientId,
                                               const std::string& startMap, int startX, int startY)
    : wxDialog(parent, wxID_ANY, "Control Character", wxDefaultPosition, wxSize(560, 470)),
      model_(services, clientId, startMap, startX, startY),
      binder_(this) {
    using namespace control_character_ids;
    buildControls(this, {{K::Label, -1, "Character Name", 10, 10, 110, -1},
                         {K::Edit, NAME, "", 125, 8, 150, -1},
                         {K::Label, -1, "Character Class", 10, 38, 110, -1},
                         {K::DropDown, CLASS, "", 125, 36, 150, -1},
                         {K::Label, -1, "Character Gender", 10, 66, 110, -1},
                         {K::DropDown, GENDER, "", 125, 64, 150, -1},
                         {K::Check, ON_QUEST, "OnQuest", 10, 94, 110, -1},
                         {K::Label, -1, "Current Joined Family", 10, 122, 110, -1},
                         {K::Edit, FAMILY, "", 125, 120, 150, -1},
                         {K::Group, -1, "Teleport Character", 10, 150, 265, 110},
                         {K::Label, -1, "Map Name", 20, 172, 70, -1},
                         {K::Edit, MAP_NAME, "", 95, 170, 170, -1},
                         {K::Label, -1, "Map X", 20, 200, 40, -1},
                         {K::Edit, MAP_X, "", 60, 198, 60, -1},
                         {K::Label, -1, "Map Y", 130, 200, 40, -1},
                         {K::Edit, MAP_Y, "", 170, 198, 60, -1},
                         {K::Button, TELEPORT, "Teleport", 20, 226, 110, -1},
                         {K::Button, DROP_ITEMS, "Drop Ready Items", 10, 272, 130, -1},
                         {K::Button, KILL, "Kill Character", 145, 272, 130, -1},
                         {K::Button, GIVE_GOLD, "Give 5000 Gold", 10, 304, 130, -1},
                         {K::Button, DISCONNECT, "Disconnect", 145, 304, 130, -1},
                         {K::Button, FORCE_SAVE, "Force Save", 10, 336, 130, -1},
                         {K::Group, -1, "Character Stats", 285, 4, 260, 360},
                         {K::Button, APPLY, "Apply", 330, 380, 100, -1},
                         {K::Button, CLOSE, "Close", 440, 380, 100, -1}});
    // ControlKind has no grid, so it is made apart from the table and placed inside the Character
    // Stats group: x 295 to 535 within 285 to 545, y 22 to 357 within 4 to 364. It must exist
    // before the open call below, which dereferences stats_.
    stats_ = std::make_unique<WxGridControl>(this, STATS, wxPoint(295, 22), wxSize(240, 335));
    binder_.onButton(APPLY, [this](PageControls& c) {
        model_.apply(c, *stats_);
        endIfGone();
    });
    binder_.onButton(TELEPORT, [this](PageControls& c) {
        model_.teleport(c);
        endIfGone();
    });
    for (CharacterAction a :
         {CharacterAction::DropEquipment, CharacterAction::Kill, CharacterAction::GiveGold,
          CharacterAction::Disconnect, CharacterAction::Save}) {
        // The action is captured by value because the loop variable is gone by the time a button
        // is clicked.
        binder_.onButton(ControlCharacterModel::buttonOf(a), [this, a](PageControls&) {
            model_.act(a);
            endIfGone();
        });
    }
    // A constructor cannot return a refusal, so the answer of open is kept for the caller, who
    // asks opened() before showing the dialog.
    binder_.run([this](PageControls& c) { opened_ = model_.open(c, *stats_); });
    CentreOnParent();
}

// Defined here, where WxGridControl is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the grid.
ControlCharacterDialog::~ControlCharacterDialog() = default;

// EndModal is allowed only while the modal loop runs, hence the IsModal test. It ends the loop
// without deleting the window, so the binder can still show its controls after the handler
// returns.
void ControlCharacterDialog::endIfGone() {
    if (model_.ended() && IsModal()) EndModal(wxID_CANCEL);
}
