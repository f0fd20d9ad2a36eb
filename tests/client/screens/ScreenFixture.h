// A headless client for the trade, stats and point screens' tests: the asset generator's
// pictures of their tables, its fonts, colours and sounds under the temporary base, the start-up
// run, and the screens' systems on headless windows with the game-screens window open. Pointer
// and key input go to surface 2; frame() runs its queued relayouts and redraws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/OrrinClient/ClientFixture.h"

class ScreenFixture : public ClientFixture {
public:
    explicit ScreenFixture(bool singlePlayer = false);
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
};
