// Hands a host window's input to the graphics system of that window, which routes it into the
// widgets (keys through the current system's hot-key set and focus widget).
#pragma once

#include "platform/ui/HostEvents.h"

class GraphicsSystem;

class SystemEvents : public HostEvents {
public:
    explicit SystemEvents(GraphicsSystem& system) : system_(system) {}
    void keyDown(int virtualKey, int flags) override;
    void keyUp(int virtualKey, int flags) override;
    void charInput(int character, int flags) override;
    void leftButtonDown(int x, int y) override;
    void leftButtonUp(int x, int y) override;
    void rightButtonDown(int x, int y) override;
    void rightButtonUp(int x, int y) override;
    void mouseMove(int x, int y) override;

private:
    GraphicsSystem& system_;
};
