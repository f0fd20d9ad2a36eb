// The dialogs of a locked map link: a password (CDlgPassword), a riddle (CDlgRiddle), and the
// Reaver's offer to disarm the lock (CDlgReaverCheck). Each decides on the client and, on
// success, has the client map open the link, which tells the server: the protocol carries no
// answer for the server to check. The verdict stays on show for a second (the user-interface
// thread waits, through the frame's sleeper, which tests replace).
//
// The client map fills a dialog and makes its window only while it is not open. A dialog names
// its link by the map it was filled for and the link's coarse cell: the answer opens the link
// found there while that map is still the one shown, and nothing once another map came (even one
// with a link on the same cell) or when the map holds no link there.
// User-interface thread only.
#pragma once

#include <string>

#include "client/dialogs/DialogFrame.h"

// What the lock dialogs ask of the client map. map is the number shownMap gave when the dialog
// was filled; a call for a map no longer shown does nothing.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // A number for the map shown now (its links), another one for each map that follows.
    virtual int shownMap() const = 0;
    // The password or riddle of the link at coarse cell (col, row) was answered.
    virtual void openMapLink(int map, int col, int row) = 0;
    virtual void openMapLinkAt(int map, int x, int y) = 0;
    // The link's ordinary requirement (its password or riddle).
    virtual void promptPasswordOrRiddle(int map, int x, int y, int value3, int value4) = 0;
};

class LockDialog : public DialogFrame {
public:
    static constexpr int VERDICT_MS = 1000;
    using DialogFrame::DialogFrame;
    void setOpener(LinkOpener* opener) { opener_ = opener; }
    // The map the dialog was filled for (the opener's number).
    int linkMap = -1;

protected:
    // Called by each filling: the link belongs to the map shown now.
    void keepShownMap() { linkMap = opener_ ? opener_->shownMap() : -1; }
    // The answer check of the password and riddle dialogs: true when right.
    bool checkAnswer(const std::string& typed, const std::string& expected, int col, int row);
    // The verdict drawn, then held for a second.
    void showVerdict();
    LinkOpener* opener_ = nullptr;
};

// The password and riddle dialogs: an answer typed for a link's lock, checked on OK; Cancel,
// Enter and the close box close without an answer.
class AnswerDialog : public LockDialog {
public:
    static constexpr int OK_BUTTON = 1003, CANCEL_BUTTON = 1006;
    using LockDialog::LockDialog;
    virtual void ok() = 0;
    void cancel() { destroyWindow(); }
    void onOk() override { destroyWindow(); }
    void onCommand(int id) override;
    std::string expectedAnswer, typedAnswer;
    // The locked link's coarse cell.
    int linkCol = -1, linkRow = -1;

protected:
    // The lock's answer and link, on the map shown now.
    void setAnswerFor(const char* answer, int col, int row);
};

class CDlgPassword : public AnswerDialog {
public:
    static constexpr int ANSWER = 1004;
    CDlgPassword();
    static const DialogTemplate& dialogTemplateOf();
    void setLock(const char* password, int col, int row) { setAnswerFor(password, col, row); }
    void ok() override;

protected:
    void onInitDialog() override { setTitle("Answer Password"); }
    void exchange(bool save) override { exchangeText(save, ANSWER, typedAnswer); }
};

class CDlgRiddle : public AnswerDialog {
public:
    static constexpr int RIDDLE = 1004, ANSWER = 1011, LABEL = 1018;
    CDlgRiddle();
    static const DialogTemplate& dialogTemplateOf();
    void setRiddle(const char* answer, const char* riddle, int col, int row);
    void ok() override;
    std::string riddleText;
    // The label above the answer box, blanked when the values are first written.
    std::string answerLabel;

protected:
    void onInitDialog() override { setTitle("Answer Riddle"); }
    void exchange(bool save) override;
    std::optional<ControlColours> namedColours(int id, ControlKind kind) const override;
};

class CDlgReaverCheck : public LockDialog {
public:
    static constexpr int SUCCESS_ABOVE = 75;
    static constexpr int YES = 1005, NO = 1007, QUESTION = 1010;
    CDlgReaverCheck();
    static const DialogTemplate& dialogTemplateOf();
    // The lock of the link at coarse cell (x, y).
    void setTarget(int difficulty, int skill, int x, int y, int value3, int value4);
    void yes();
    void no();
    void onCommand(int id) override;
    // Enter does nothing; Escape and the close box close.
    void onOk() override {}
    int difficulty = 0, skill = 0, cellX = 0, cellY = 0, value3 = 0, value4 = 0;
    // The question line's value: empty, so the first writing blanks it.
    std::string question;

protected:
    // Each opening shows the question again.
    void onInitDialog() override;
};
