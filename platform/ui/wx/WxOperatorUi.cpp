#include "platform/ui/wx/WxOperatorUi.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

namespace {

wxString fromProgram(const std::string& text) {
    static wxCSConv cp1252(wxFONTENCODING_CP1252);
    return wxString(text.data(), cp1252, text.size());
}

std::string toProgram(const wxString& text) {
    static wxCSConv cp1252(wxFONTENCODING_CP1252);
    wxCharBuffer bytes = text.mb_str(cp1252);
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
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
    wxMessageDialog box(topWindow(), fromProgram(text), fromProgram(caption), style);
    if (buttons == BoxButtons::RetryCancel) box.SetOKCancelLabels("&Retry", wxID_CANCEL);
    switch (box.ShowModal()) {
        case wxID_OK:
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
    long style = choice.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxString filter =
        choice.filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : fromProgram(choice.filter);
    wxFileDialog dialog(topWindow(), fromProgram(choice.title), fromProgram(choice.folder),
                        fromProgram(choice.defaultName), filter, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return withDefaultExtension(toProgram(dialog.GetPath()), choice.defaultExtension);
}
