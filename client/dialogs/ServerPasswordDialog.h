// The server password question of the multiplayer connection: the player types the password the
// server named in its information message; the answer is compared ignoring the case of letters,
// the verdict ("Correct Answer" or "Incorrect Answer") stays in the caption for a second, and
// the dialog ends with 1 for a match and 2 otherwise. Cancel and Escape end with 2; the close
// box does nothing. There is no second try.
//
// The check is the client's own: the server sends its password with its information and is
// never asked whether an answer is right, so it protects nothing against a client that does not
// ask. Neither the password nor the answer is logged.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class DLGServerPass : public DialogFrame {
public:
    DLGServerPass();
    static const DialogTemplate& dialogTemplateOf();

    void onOk() override;
    void onCancel() override;
    void onClose() override {}
    void onCommand(int id) override;

    std::string serverPassword;
    std::string prompt = "Please Input The Server Password";
    std::string answer;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
};
