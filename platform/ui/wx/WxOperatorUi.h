// The desktop form of the operator questions: wx message dialogs and file dialogs, modal on the
// program's top window. Texts cross as Windows-1252 both ways (WxControls); folders and chosen
// paths as the file system's bytes.
#pragma once

#include "platform/ui/OperatorUi.h"

class WxOperatorUi : public OperatorUi {
public:
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon icon = BoxIcon::None) override;
    std::optional<std::string> chooseFile(const FileChoice& choice) override;
};
