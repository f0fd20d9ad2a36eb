// The read-only text window of server texts, item and quest information and other notices.
// One notice at a time: a notice that comes while the window is open is dropped. OK, Enter,
// Escape and the close box close it.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class CdlgInformation : public DialogFrame {
public:
    CdlgInformation();
    static const DialogTemplate& dialogTemplateOf();

    // Shows the text under the caption unless the window is open already; false when dropped.
    bool show(const std::string& caption, const std::string& text);

    std::string infoCaption = "Information";
    std::string infoText;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};
