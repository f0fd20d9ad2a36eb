// A headless client for the game screens' tests: the asset generator's pictures, fonts and
// colours under the temporary base, the start-up run, and the game-screens window's graphics
// system (surface 2) on a headless window of its own with the window marked open. Pointer and
// key input go to surface 2; frame() runs its queued relayouts and redraws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/OrrinClient/ClientFixture.h"

// The picture set, written once per test program into a folder of its own.
struct ScreenAssets {
    ScreenAssets();
    static const std::string& folder();
};

class ScreenFixture : private ScreenAssets, public ClientFixture {
public:
    ScreenFixture();
    ~ScreenFixture();

    MGL_GraphicsSystem& gs2();
    Surface& surface2();
    // Runs surface 2's queued work.
    void frame();
    // Pointer input on surface 2 (a click is a press and a release at one point).
    void move(int x, int y);
    void click(int x, int y);
    void enterKey();
    // A rectangle of surface 2's 5:6:5 pixels, rows packed.
    std::vector<uint16_t> pixels(int x, int y, int width, int height);
    // The messages sent since the last call.
    std::vector<SentMessage> sent() { return takeSent(); }
    // The sound files the engine has loaded into its channels (what was played).
    std::vector<std::string> sounds();

private:
    HeadlessWindow window2_{646, 506};
};
