/*
 * Routes a program's questions to the installed service, or to a headless one that logs the
 * message and gives the passive answer. The choice is made at each operatorUi call, so a reference
 * kept from before setOperatorUi still leads to the earlier service.
 */
#include "platform/ui/OperatorUi.h"

#include "platform/log/Diag.h"

namespace {

class HeadlessOperatorUi : public OperatorUi {
public:
    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon) override {
        diagErr("%s: %s\n", caption.c_str(), text.c_str());
        return passiveAnswer(buttons);
    }
    std::optional<std::string> chooseFile(const FileChoice&) override { return std::nullopt; }
};

HeadlessOperatorUi headless;
OperatorUi* installed = nullptr;

}  // namespace

BoxAnswer passiveAnswer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok:
            return BoxAnswer::Ok;
        case BoxButtons::YesNo:
            return BoxAnswer::No;
        // The remaining button sets all include Cancel.
        default:
            return BoxAnswer::Cancel;
    }
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty()) return path;
    // A dot in a folder name must not count as an extension: with "odv", "saves.old/game" becomes
    // "saves.old/game.odv", while "saves/game.txt" stays as it is.
    size_t slash = path.find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + "." + extension;
}

OperatorUi& operatorUi() {
    return installed ? *installed : headless;
}

OperatorUi* setOperatorUi(OperatorUi* ui) {
    OperatorUi* previous = installed;
    installed = ui;
    return previous;
}
