// A scripted operator for tests: every question is recorded, and answered from the script in
// order; with the script used up, the passive answer (Ok, Cancel or No) is given and the question
// counted as unscripted. Installs itself for its lifetime.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/OperatorUi.h"

class RecordingOperatorUi : public OperatorUi {
public:
    struct Box {
        std::string text;
        std::string caption;
        BoxButtons buttons;
        BoxIcon icon;
    };

    RecordingOperatorUi() { previous_ = setOperatorUi(this); }
    ~RecordingOperatorUi() override { setOperatorUi(previous_); }

    void answer(BoxAnswer a) { answers_.push_back(a); }
    // A file to pick at the next file question; none cancels it.
    void pick(std::optional<std::string> path) { picks_.push_back(std::move(path)); }

    BoxAnswer messageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                         BoxIcon icon = BoxIcon::None) override;
    std::optional<std::string> chooseFile(const FileChoice& choice) override;

    std::vector<Box> boxes;
    std::vector<FileChoice> fileQuestions;
    int unscripted = 0;

private:
    std::deque<BoxAnswer> answers_;
    std::deque<std::optional<std::string>> picks_;
    OperatorUi* previous_ = nullptr;
};
