/*
 * Records each question before looking for an answer, with separate scripts for message boxes and
 * file choices but one shared count of unscripted questions.
 */
#include "tests/support/RecordingOperatorUi.h"

BoxAnswer RecordingOperatorUi::messageBox(const std::string& text, const std::string& caption,
                                          BoxButtons buttons, BoxIcon icon) {
    boxes.push_back({text, caption, buttons, icon});
    if (answers_.empty()) {
        ++unscripted;
        return passiveAnswer(buttons);
    }
    BoxAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> RecordingOperatorUi::chooseFile(const FileChoice& choice) {
    fileQuestions.push_back(choice);
    if (picks_.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    std::optional<std::string> p = picks_.front();
    picks_.pop_front();
    // A scripted none is a cancel and does not count as unscripted; a path first goes through
    // withDefaultExtension.
    return p ? std::optional<std::string>(withDefaultExtension(*p, choice.defaultExtension)) : std::nullopt;
}
