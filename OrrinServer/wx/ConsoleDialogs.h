// The operator's dialogs over the live world on wx: the game master's chat (modeless; its model
// outlives the window, so the target and texts keep between openings) and Control Character
// (modal, for one client of the player list).
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "OrrinServer/ControlCharacterModel.h"
#include "OrrinServer/wx/BoundPage.h"

class GmChatModel;
class WxGridControl;

class GmChatDialog : public wxDialog {
public:
    // slot: the owner's pointer to the open window, cleared when it goes.
    GmChatDialog(wxWindow* parent, GmChatModel& model, GmChatDialog** slot);
    ~GmChatDialog() override;
    // The owner goes first: the window stops hearing the model and its slot.
    void detach();

private:
    GmChatModel& model_;
    GmChatDialog** slot_;
    ControlBinder binder_;
    wxTimer players_, incoming_;
};

class ControlCharacterDialog : public wxDialog {
public:
    ControlCharacterDialog(wxWindow* parent, ConsoleServices& services, int clientId,
                           const std::string& startMap, int startX, int startY);
    ~ControlCharacterDialog() override;
    // False (after its box) when the client's hero could not be read; then do not show it.
    bool opened() const { return opened_; }
    ControlCharacterModel& model() { return model_; }

private:
    // After each button: a client that went away ends the dialog.
    void endIfGone();

    ControlCharacterModel model_;
    ControlBinder binder_;
    std::unique_ptr<WxGridControl> stats_;
    bool opened_ = false;
};
