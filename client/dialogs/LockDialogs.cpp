#include "client/dialogs/LockDialogs.h"

#include <strings.h>

#include "OrrinClient/ClientGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/log/Diag.h"
#include "qel/foundation/Random.h"

namespace {
VerdictSleeper verdictSleeper = nullptr;
}

VerdictSleeper setVerdictSleeper(VerdictSleeper sleeper) {
    VerdictSleeper previous = verdictSleeper;
    verdictSleeper = sleeper;
    return previous;
}

void LockDialog::pause() {
    if (verdictSleeper)
        verdictSleeper(VERDICT_MS);
    else
        sleepMs(VERDICT_MS);
}

bool LockDialog::checkAnswer(const std::string& typed, const std::string& expected, ClientMapLink* link) {
    const bool right = strcasecmp(typed.c_str(), expected.c_str()) == 0;
    caption = right ? "Correct Answer" : "Incorrect Answer";
    ++revision;
    if (right && opener_) opener_->openMapLink(link);
    pause();
    return right;
}

// --- Password ---

void CDlgPassword::setLock(const char* password, ClientMapLink* lockedLink) {
    expectedAnswer = password ? password : "";
    link = lockedLink;
}

void CDlgPassword::initDialog() {
    caption = "Answer Password";
    ++revision;
}

void CDlgPassword::ok() {
    checkAnswer(typedAnswer, expectedAnswer, link);
    close();
}

// --- Riddle ---

void CDlgRiddle::setRiddle(const char* answer, const char* riddle, ClientMapLink* lockedLink) {
    expectedAnswer = answer ? answer : "";
    riddleText = riddle ? riddle : "";
    link = lockedLink;
}

void CDlgRiddle::initDialog() {
    caption = "Answer Riddle";
    answerLabel.clear();
    ++revision;
}

void CDlgRiddle::ok() {
    checkAnswer(typedAnswer, expectedAnswer, link);
    typedAnswer.clear();
    ++revision;
    close();
}

// --- Reaver ---

void CDlgReaverCheck::setTarget(ClientMapLink* lockedLink, int lockDifficulty, int dexterity, int x, int y,
                                int v3, int v4) {
    link = lockedLink;
    difficulty = lockDifficulty;
    skill = dexterity;
    cellX = x;
    cellY = y;
    value3 = v3;
    value4 = v4;
}

void CDlgReaverCheck::initDialog() {
    question = "Do you want to try to disarm this tile?";
    ++revision;
}

void CDlgReaverCheck::yes() {
    const int score = skill / 5 + QEL_Random::range(1, 100) - difficulty;
    diagOut("skill  %d, modifier  %d,  score  %d\n", skill, difficulty, score);
    question.clear();
    ++revision;
    if (score > SUCCESS_ABOVE) {
        if (opener_) opener_->openMapLinkAt(cellX, cellY);
        pause();
    } else {
        pause();
        if (opener_) opener_->promptPasswordOrRiddle(cellX, cellY, value3, value4);
    }
    close();
}

void CDlgReaverCheck::no() {
    if (opener_) opener_->promptPasswordOrRiddle(cellX, cellY, value3, value4);
    close();
}
