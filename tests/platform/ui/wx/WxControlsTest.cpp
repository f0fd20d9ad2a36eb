// The console's controls on a real (virtual) display: program text shown and read back through
// the Windows-1252 layer, pushes that change only what differs, and the length limit of single-
// and multi-line edits against typed and pasted text.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "tests/support/wx/GuiTestKit.h"
#include "tests/support/wx/KitTestFrame.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WxSessionEnvironment);

using WxControlsTest = KitFrameTest;

TEST_F(WxControlsTest, ControlsShowAndGiveBackProgramText) {
    EXPECT_TRUE(pushControlText(kit->edit(), "\x80 10"));
    EXPECT_EQ(kit->edit()->GetValue(), wxString(L"\u20AC 10"));
    EXPECT_EQ(controlText(kit->frame(), KitTestFrame::EDIT), "\x80 10");
    // Every byte but the terminator through a multi-line edit.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    pushControlText(kit->notes(), all);
    EXPECT_EQ(pullControlText(kit->notes()), all);
    // Controls without an edit of their own: the label.
    auto* label = new wxStaticText(kit->frame(), wxIdOf(1017), "");
    EXPECT_TRUE(pushControlText(label, "Caf\xe9"));
    EXPECT_EQ(label->GetLabel(), wxString(L"Caf\u00e9"));
    EXPECT_EQ(controlText(kit->frame(), 1017), "Caf\xe9");
    EXPECT_EQ(wxIdOf(1), wxID_OK);
    EXPECT_EQ(wxIdOf(2), wxID_CANCEL);
    EXPECT_EQ(controlIdOf(wxID_CANCEL), 2);
    EXPECT_EQ(wxIdOf(1006), 1006);
}

TEST_F(WxControlsTest, PushChangesOnlyWhatDiffersAndRaisesNoEdit) {
    EXPECT_TRUE(pushControlText(kit->edit(), "OD Server"));
    long caret = 3;
    kit->edit()->SetInsertionPoint(caret);
    EXPECT_FALSE(pushControlText(kit->edit(), "OD Server"));
    EXPECT_EQ(kit->edit()->GetInsertionPoint(), caret);
    WxSession::pump();
    EXPECT_EQ(kit->editChanges, 0);
}

TEST_F(WxControlsTest, TypedCharacterWithoutAByteIsStoredAsQuestionMark) {
    focus(kit->edit());
    ASSERT_EQ(xdotoolPumping("type --delay 100 'a\xe4\xb8\xad"
                             "b'"),
              0);
    ASSERT_TRUE(waitFor([&] { return kit->edit()->GetValue().length() == 3; }))
        << kit->edit()->GetValue().utf8_string();
    EXPECT_EQ(kit->edit()->GetValue()[1], wxUniChar(0x4E2D));
    EXPECT_EQ(controlText(kit->frame(), KitTestFrame::EDIT), "a?b");
}

TEST_F(WxControlsTest, MultiLineLimitCutsTypedAndPastedText) {
    wxTextCtrl* notes = kit->notes();
    limitText(notes, 512);
    int changes = 0;
    size_t longestSeen = 0;
    notes->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        ++changes;
        longestSeen = std::max(longestSeen, notes->GetValue().length());
        e.Skip();
    });
    focus(notes);
    // The Backspace comes after the 600 letters: 511 left means 512 were kept.
    ASSERT_EQ(xdotool("type --delay 1 " + std::string(600, 'a')), 0);
    ASSERT_EQ(xdotool("key BackSpace"), 0);
    ASSERT_TRUE(waitFor([&] { return notes->GetValue().length() == 511; }, 60000))
        << notes->GetValue().length();
    EXPECT_EQ(changes, 513);
    EXPECT_EQ(longestSeen, 512u);

    // Pasted into the middle: what was there stays, the paste is cut to fit.
    notes->ChangeValue("head tail");
    notes->SetInsertionPoint(5);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(wxString(600, 'x')));
    wxTheClipboard->Close();
    changes = 0;
    longestSeen = 0;
    notes->Paste();
    ASSERT_TRUE(waitFor([&] { return changes > 0 && notes->GetValue().EndsWith("tail"); }));
    wxString value = notes->GetValue();
    EXPECT_EQ(value.length(), 512u);
    EXPECT_TRUE(value.StartsWith("head x"));
    EXPECT_EQ(notes->GetInsertionPoint(), 512 - 4);
    EXPECT_EQ(longestSeen, 512u);

    // Text the program sets is not cut.
    pushControlText(notes, std::string(700, 'p'));
    EXPECT_EQ(notes->GetValue().length(), 700u);
}

TEST_F(WxControlsTest, SingleLineLimitRefusesTheExcess) {
    limitText(kit->edit(), 8);
    focus(kit->edit());
    // The Backspace after the twelve letters arrives after them: seven left means eight were kept.
    ASSERT_EQ(xdotool("type --delay 5 abcdefghijkl"), 0);
    ASSERT_EQ(xdotool("key BackSpace"), 0);
    ASSERT_TRUE(waitFor([&] { return kit->edit()->GetValue() == "abcdefg"; }))
        << kit->edit()->GetValue().utf8_string();
}

}  // namespace
