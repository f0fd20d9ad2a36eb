// A headless client on the asset generator's pictures for the front screens' tests: the
// pictures of the start, slot, creation and credits screens (and their fonts and colours) from
// one set written per test program, the start-up run, messages fed through the client's
// dispatcher, the messages sent decoded by the protocol's layouts, and input through the main
// view's graphics system.
#pragma once

#include <string>
#include <vector>

#include "tests/OrrinClient/ClientFixture.h"
#include "tests/client/view/ViewFixture.h"

class QEL_Widget;

// One decoded client message: its type, name and fields by kind, in order.
struct FrontMessage {
    int type = -1;
    std::string name;
    std::vector<int> ints;
    std::vector<std::string> strings;
};

// Writes the picture set the first time it is asked for (before any graphics library is up).
struct FrontPictures {
    FrontPictures();
    static const std::string& folder();
};

class FrontScreenFixture : private FrontPictures, public ClientFixture {
public:
    // Connected: the creation screen's requests go out as they would after the log-in.
    explicit FrontScreenFixture(bool connected = true);

    // Every message of the payload through the dispatcher.
    void feed(const Payload& p);
    // The frames sent since the last call, one entry per frame, each with its messages.
    std::vector<std::vector<FrontMessage>> takeFrames();
    // The same, one message per frame required (a frame holding more fails the test).
    std::vector<FrontMessage> takeMessages();

    // The start screen's buttons in sight, as after the game data.
    void showStartButtons();
    // The slot screen the player's way, logged in as "ann" with the password "pw": the start
    // screen's enter button; what that sent is taken.
    void openSlotScreen();

    // Runs the loop until queued relayouts and redraws are done and the picture is presented.
    void settle() { advance(200); }
    // A press and release of the left button on the widget (one pixel inside its top left).
    void click(QEL_Widget* widget);
    // The pointer moved onto the widget, or to a point.
    void pointAt(QEL_Widget* widget);
    void pointAt(int x, int y);
    // A key down (and up) through the main view's graphics system, past the view's hot keys.
    void key(int vk);
    // The main view's picture against a committed golden image ("" when equal).
    std::string golden(const std::string& name);
    // A pixel of the main view's picture (5:6:5).
    uint16_t pixel(int x, int y);

private:
    size_t framesTaken_ = 0;
};

// The widget's place on the surface.
std::pair<int, int> placeOf(QEL_Widget* widget);
