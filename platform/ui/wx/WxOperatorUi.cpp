/*
 * Puts questions to the user through modal wx dialogs and translates the result into the answers
 * of OperatorUi. The calling code waits in ShowModal until the dialog closes. Cancelling or
 * closing a message box gives passiveAnswer for its buttons; leaving the file dialog without a
 * choice gives an empty optional.
 */
#include "platform/ui/wx/WxOperatorUi.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "platform/ui/wx/WxControls.h"

namespace {

// Paths cross as the file system's own bytes: a folder or file whose name is not Windows-1252
// text must still open.
wxString fileName(const std::string& path) {
    return wxString(path.c_str(), *wxConvFileName);
}

wxWindow* topWindow() {
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

BoxAnswer WxOperatorUi::messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                                   BoxIcon icon) {
    long style = 0;
    switch (buttons) {
        case BoxButtons::Ok:
            style = wxOK;
            break;
        case BoxButtons::OkCancel:
            style = wxOK | wxCANCEL;
            break;
        case BoxButtons::YesNo:
            style = wxYES_NO;
            break;
        case BoxButtons::YesNoCancel:
            style = wxYES_NO | wxCANCEL;
            break;
        case BoxButtons::RetryCancel:
            // wx has no retry style, so an OK and Cancel box is used and its OK button relabelled
            // below.
            style = wxOK | wxCANCEL;
            break;
    }
    switch (icon) {
        case BoxIcon::Information:
            style |= wxICON_INFORMATION;
            break;
        case BoxIcon::Warning:
            style |= wxICON_WARNING;
            break;
        case BoxIcon::Error:
            style |= wxICON_ERROR;
            break;
        case BoxIcon::Question:
            style |= wxICON_QUESTION;
            break;
        case BoxIcon::None:
            break;
    }
    wxMessageDialog box(topWindow(), toWx(text), toWx(caption), style);
    if (buttons == BoxButtons::RetryCancel) box.SetOKCancelLabels("&Retry", wxID_CANCEL);
    switch (box.ShowModal()) {
        case wxID_OK:
            // The relabelled button still reports wxID_OK, so the button set decides which answer
            // it means.
            return buttons == BoxButtons::RetryCancel ? BoxAnswer::Retry : BoxAnswer::Ok;
        case wxID_YES:
            return BoxAnswer::Yes;
        case wxID_NO:
            return BoxAnswer::No;
        default:
            return passiveAnswer(buttons);
    }
}

std::optional<std::string> WxOperatorUi::chooseFile(const FileChoice& choice) {
    // Saving asks before replacing an existing file; opening accepts only a file that exists.
    long style = choice.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxString filter =
        choice.filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : toWx(choice.filter);
    wxFileDialog dialog(topWindow(), toWx(choice.title), fileName(choice.folder), toWx(choice.defaultName),
                        filter, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // fn_str turns the path back into file-system bytes, the reverse of fileName; toWx and fromWx
    // would not keep names outside Windows-1252.
    return withDefaultExtension(std::string(dialog.GetPath().fn_str()), choice.defaultExtension);
}
