// A yes/no question asked modally: the caption and the question are the caller's. Yes ends with
// 1 and yesAnswer 1; No and the close box end with 0; Enter and Escape end as the toolkit ends a
// dialog (1 and 2), all three leaving yesAnswer at 0, so they count as no.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class CDlgYesNo : public DialogFrame {
public:
    CDlgYesNo();
    static const DialogTemplate& dialogTemplateOf();

    void onCommand(int id) override;
    void onClose() override;
    void onOk() override;

    std::string question;
    int yesAnswer = 0;
    std::string questionText;

protected:
    void onInitDialog() override;
    void exchange(bool save) override;
};
