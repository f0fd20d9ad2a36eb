// The dialogs of a locked map link: a password (CDlgPassword), a riddle (CDlgRiddle), and the
// Reaver's offer to disarm the lock (CDlgReaverCheck). Each decides on the client and, on
// success, has the client map open the link, which tells the server: the protocol carries no
// answer for the server to check. The verdict stays on show for a second (the user-interface
// thread waits, through a sleeper that tests replace).
//
// The client map fills a dialog and makes its window only while it is not open.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "OrrinClient/Placeholders.h"

struct ClientMapLink;

// What the lock dialogs ask of the client map.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void openMapLink(ClientMapLink* link) = 0;
    virtual void openMapLinkAt(int x, int y) = 0;
    // The link's ordinary requirement (its password or riddle).
    virtual void promptPasswordOrRiddle(int x, int y, int value3, int value4) = 0;
};

// The pause of the lock dialogs; null restores the real sleep. Returns the previous one.
using VerdictSleeper = void (*)(uint32_t ms);
VerdictSleeper setVerdictSleeper(VerdictSleeper sleeper);

class LockDialog : public PlaceholderDialog {
public:
    static constexpr uint32_t VERDICT_MS = 1000;
    using PlaceholderDialog::PlaceholderDialog;
    void setOpener(LinkOpener* opener) { opener_ = opener; }
    // The caption the window shows ("Correct Answer", "Incorrect Answer", ...).
    std::string caption;
    int revision = 0;

protected:
    // The answer check of the password and riddle dialogs: true when right.
    bool checkAnswer(const std::string& typed, const std::string& expected, ClientMapLink* link);
    static void pause();
    LinkOpener* opener_ = nullptr;
};

class CDlgPassword : public LockDialog {
public:
    CDlgPassword() : LockDialog("CDlgPassword") {}
    void setLock(const char* password, ClientMapLink* link);
    void ok();
    void cancel() { close(); }
    std::string expectedAnswer, typedAnswer;
    ClientMapLink* link = nullptr;

protected:
    void initDialog() override;
};

class CDlgRiddle : public LockDialog {
public:
    CDlgRiddle() : LockDialog("CDlgRiddle") {}
    void setRiddle(const char* answer, const char* riddle, ClientMapLink* link);
    void ok();
    void cancel() { close(); }
    std::string expectedAnswer, riddleText, typedAnswer;
    // The label above the answer box, blanked when the values are first written.
    std::string answerLabel = "Your Answer?";
    ClientMapLink* link = nullptr;

protected:
    void initDialog() override;
};

class CDlgReaverCheck : public LockDialog {
public:
    static constexpr int SUCCESS_ABOVE = 75;
    CDlgReaverCheck() : LockDialog("CDlgReaverCheck") {}
    void setTarget(ClientMapLink* link, int difficulty, int skill, int x, int y, int value3, int value4);
    void yes();
    void no();
    ClientMapLink* link = nullptr;
    int difficulty = 0, skill = 0, cellX = 0, cellY = 0, value3 = 0, value4 = 0;
    std::string question;

protected:
    void initDialog() override;
};
