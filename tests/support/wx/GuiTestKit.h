// The kit of the GUI tests, which run on a virtual display (xvfb-run, ctest label "gui"): wx is
// started once per test program (register WxSessionEnvironment), waits are on conditions the
// program observes while it pumps the window events, never fixed sleeps; real input comes from
// xdotool, and posted events reach a control's handlers as a click or a selection would. Controls
// are found by the pages' own ids (WxControls: 1 and 2 are OK and Cancel).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

class wxWindow;

class WxSessionEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Pumps the window events until the condition holds; false after the timeout.
bool waitFor(const std::function<bool()>& condition, uint32_t timeoutMs = 10000);
// Runs xdotool with the arguments; its exit status.
int xdotool(const std::string& args);
// The same while this thread goes on pumping the window events: for input the program must see
// at once, such as a character outside the keyboard map, which xdotool maps to a spare key only
// while it types it.
int xdotoolPumping(const std::string& args);
// Moves the pointer to the middle of the window (waiting until it is there) and clicks it.
bool clickWindow(wxWindow* window);

wxWindow* findControl(wxWindow* top, int controlId);
// Queues the event a click gives (a button's click; a check box or radio button also changes its
// state); false when there is no such control. Handled at the next pump.
bool postButtonClick(wxWindow* top, int controlId);
// Selects the item of a list box, choice, combo box or list view, with the event a person's
// selection gives (queued; a list view sends its own at once); false when there is no such
// control or item.
bool postSelection(wxWindow* top, int controlId, int index);
// The control's text as the program reads it (8-bit); empty when there is no such control.
std::string controlText(wxWindow* top, int controlId);

// Saves what the window shows on the screen as a PNG file in the test's output folder
// ("gui-output" under the working folder), named after the running test and the given name.
// The path written, or empty when it could not be captured or written.
std::string saveWindowPng(wxWindow* window, const std::string& name);
