// The dialogs' tests: a base folder holding the asset generator's dialog pictures and tooltip
// files that is also the current folder (tooltip files are read from there), a scripted runner
// for modal dialogs, and the verdict pause recorded instead of slept.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "client/dialogs/DialogFrame.h"
#include "tests/support/TempBase.h"

class Surface;

// Plays the modal dialogs: each run initialises the dialog and calls the next scripted action,
// which acts as the player would; a dialog still running afterwards gets Escape. Titles are
// recorded as they are when the action has run. Installs itself for its lifetime.
class ScriptedDialogRunner : public DialogRunner {
public:
    using Action = std::function<void(DialogFrame&)>;
    ScriptedDialogRunner() { previous_ = setDialogRunner(this); }
    ~ScriptedDialogRunner() override { setDialogRunner(previous_); }
    void then(Action a) { actions_.push_back(std::move(a)); }
    int runModal(DialogFrame& dialog) override;
    void showModeless(DialogFrame& dialog) override { modeless.push_back(dialog.templateId()); }

    std::vector<int> modal, modeless;  // template ids, in order
    std::vector<std::string> titles;

private:
    std::vector<Action> actions_;
    size_t next_ = 0;
    DialogRunner* previous_ = nullptr;
};

class DialogFixture {
public:
    DialogFixture();
    ~DialogFixture();
    TempBase base;
    // The pauses asked for, in ms.
    static std::vector<int>& pauses();

private:
    std::string previousFolder_;
    DialogFrame::Sleeper previousSleeper_;
};

// The dialog's painted frame against its golden image; empty when equal.
std::string frameGolden(const std::string& name, const DialogFrame& dialog);
