// The caption-less progress window of a download: a title ("Loading Map Data", or "Please Wait"
// while the game data comes), a name line and a bar over 0..progressMax (at most 65535; a count
// of 0 keeps the bar empty). The loader fills it while it is closed, creates it, steps it and
// destroys it at the end. Enter does nothing; Escape hides the window, which stays open for the
// loader until it destroys it.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

class CdlgLoadingMap : public DialogFrame {
public:
    static constexpr int BAR = 1047;
    static constexpr int RANGE_LIMIT = 65535;

    CdlgLoadingMap();
    static const DialogTemplate& dialogTemplateOf();

    // Fills the window for a download and shows it; nothing when it is open already.
    void start(int count, const std::string& name, const std::string& title);
    // Advances the bar one step (not beyond its range) and shows the fields again.
    void step();
    int position() const { return control(BAR).position; }
    bool isHidden() const override { return hidden_; }

    void onOk() override {}
    void onCancel() override;

    int progressMax = 0;
    std::string loadName;
    std::string loadTitle = "Loading Map Data";

protected:
    void onInitDialog() override;
    void exchange(bool save) override;

private:
    bool hidden_ = false;
};
