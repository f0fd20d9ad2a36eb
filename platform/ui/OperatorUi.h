// The questions a program puts to the person in front of it. Stands in for the desktop's
// message boxes and its open/save file dialogs, for the console and the client alike.
//
// One process-wide service: the desktop form (platform/ui/wx/WxOperatorUi) shows real modal
// windows; without one installed, a headless form prints the question as a diagnostic and gives
// the answer that changes nothing (Ok for a plain notice, otherwise Cancel or No), so no program
// ever blocks on a box that nobody can see. Tests install a recording fake that answers from a
// script. Texts are the programs' own 8-bit (Windows-1252) texts. Called on the user-interface
// thread only; other threads post their question to it.
#pragma once

#include <optional>
#include <string>

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

struct FileChoice {
    bool save = false;             // a save dialog (asks before replacing) rather than an open one
    std::string folder;            // where the dialog starts; empty for the current folder
    std::string defaultName;       // the name offered at first
    std::string filter;            // "Settings (*.odv)|*.odv|All Files (*.*)|*.*"
    std::string defaultExtension;  // added to a chosen name without one ("odv")
    std::string title;
};

class OperatorUi {
public:
    virtual ~OperatorUi() = default;
    virtual BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                                 BoxIcon icon = BoxIcon::None) = 0;
    // The chosen path, or none when the person cancelled.
    virtual std::optional<std::string> chooseFile(const FileChoice& choice) = 0;
};

// The answer that leaves everything as it was: Ok, Cancel or No.
BoxAnswer passiveAnswer(BoxButtons buttons);
// Adds the default extension to a name that has none (after its last folder separator).
std::string withDefaultExtension(const std::string& path, const std::string& extension);

OperatorUi& operatorUi();
// Installs the service; null restores the headless form. Returns the previous one (null for the
// headless form). The caller keeps ownership.
OperatorUi* setOperatorUi(OperatorUi* ui);
