// The GUI kit on a small frame: posted events reach the handlers, real input from xdotool does
// too, a screenshot is a PNG of the window, and a call posted from another thread runs on the
// user-interface thread while the poster returned at once.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/ui/wx/WxControls.h"
#include "platform/ui/wx/WxGuiPoster.h"
#include "platform/ui/wx/WxHostWindow.h"
#include "tests/support/wx/GuiTestKit.h"
#include "tests/support/wx/KitTestFrame.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new WxSessionEnvironment);

using WxTestKitTest = KitFrameTest;

// The kit counts each control's events separately, so the test can tell a wrong route from a
// missing event: after the check box is posted, clicks must still be 1.
TEST_F(WxTestKitTest, PostedEventsReachTheHandlers) {
    wxFrame* top = kit->frame();
    ASSERT_TRUE(postButtonClick(top, KitTestFrame::BUTTON));
    EXPECT_EQ(kit->clicks, 0) << "handled before the events were pumped";
    ASSERT_TRUE(waitFor([&] { return kit->clicks == 1; }));
    EXPECT_EQ(kit->clickThread, std::this_thread::get_id());

    ASSERT_TRUE(postButtonClick(top, KitTestFrame::CHECK));
    ASSERT_TRUE(waitFor([&] { return kit->checks == 1; }));
    EXPECT_TRUE(kit->checked);
    EXPECT_EQ(kit->clicks, 1);

    ASSERT_TRUE(postSelection(top, KitTestFrame::LIST, 2));
    ASSERT_TRUE(postSelection(top, KitTestFrame::VIEW, 1));
    ASSERT_TRUE(waitFor([&] { return kit->listSelection == 2 && kit->viewSelection == 1; }));
    // waitFor stops as soon as both selections are right. Settling first lets a duplicate event,
    // if one was queued, arrive before the counts are compared with 1.
    settle();
    EXPECT_EQ(kit->listEvents, 1);
    EXPECT_EQ(kit->viewEvents, 1);
    EXPECT_EQ(static_cast<wxListBox*>(findControl(top, KitTestFrame::LIST))->GetSelection(), 2);

    // A post that cannot be carried out reports false: an id with no control, a row the list does
    // not have, a selection on a button.
    EXPECT_FALSE(postButtonClick(top, 4242));
    EXPECT_FALSE(postSelection(top, KitTestFrame::LIST, 3));
    EXPECT_FALSE(postSelection(top, KitTestFrame::BUTTON, 0));
    pushControlText(kit->edit(), "OD Server");
    EXPECT_EQ(controlText(top, KitTestFrame::EDIT), "OD Server");
    // An unknown id reads as empty text, the same answer as an empty field, so the text alone
    // cannot show that a control exists.
    EXPECT_EQ(controlText(top, 4242), "");
}

TEST_F(WxTestKitTest, ClickedAndTypedInputReachesTheFrame) {
    ASSERT_TRUE(clickWindow(findControl(kit->frame(), KitTestFrame::BUTTON)));
    ASSERT_TRUE(waitFor([&] { return kit->clicks == 1; })) << "the click never arrived";
    ASSERT_TRUE(clickWindow(kit->edit()));
    // Typed keys go to whatever holds the focus, so typing has to wait until the click has moved
    // it to the edit field; otherwise the first letters could be lost.
    ASSERT_TRUE(waitFor([&] { return kit->edit()->HasFocus(); }));
    ASSERT_EQ(xdotool("type --delay 20 abc"), 0);
    ASSERT_TRUE(waitFor([&] { return controlText(kit->frame(), KitTestFrame::EDIT) == "abc"; }))
        << controlText(kit->frame(), KitTestFrame::EDIT);
    // One change event per letter of abc.
    EXPECT_EQ(kit->editChanges, 3);
}

TEST_F(WxTestKitTest, ScreenshotIsAPngOfTheWindow) {
    settle();
    std::string path = saveWindowPng(kit->frame(), "kit");
    ASSERT_FALSE(path.empty());
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89PNG\r\n\x1a\n");
    wxImage image(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    // GetScreenRect spans the whole frame, not just its client area, so the picture must have that
    // size.
    wxRect r = kit->frame()->GetScreenRect();
    EXPECT_EQ(image.GetWidth(), r.width);
    EXPECT_EQ(image.GetHeight(), r.height);
    // It shows the controls, not one flat colour.
    const unsigned char* rgb = image.GetData();
    bool varied = false;
    // Pixels are three bytes each, red, green and blue. Each is compared with pixel 0, and the
    // loop ends at the first that differs.
    for (int i = 1; i < image.GetWidth() * image.GetHeight() && !varied; ++i)
        varied = rgb[3 * i] != rgb[0] || rgb[3 * i + 1] != rgb[1] || rgb[3 * i + 2] != rgb[2];
    EXPECT_TRUE(varied);
}

TEST_F(WxTestKitTest, CallPostedFromAnotherThreadRunsOnTheUserInterfaceThread) {
    auto poster = std::make_unique<WxGuiPoster>();
    std::atomic<bool> ran{false}, returned{false};
    std::thread::id ranOn;
    std::thread world([&] {
        poster->post([&] {
            // Stored before ran is set, because the wait below ends on ran and the id is read
            // right after it.
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        returned = true;
    });
    // Nothing pumps the events until the thread is gone: the poster cannot have waited for them.
    world.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Calls still waiting when the poster goes are dropped.
    bool late = false;
    // The thread is joined at once, so the call is already queued when the poster is destroyed.
    // Settling then gives a call that was not dropped its chance to set late.
    std::thread([&] { poster->post([&] { late = true; }); }).join();
    poster.reset();
    settle();
    EXPECT_FALSE(late);
}

}  // namespace
