// What a desktop host window reports of its input, already in the form the graphics system
// routes: keys as virtual-key codes (16 Shift, 17 Control, 18 Alt, 65 'A', ...) with message
// flags in the layout of a key message's parameter (repeat count in the low 16 bits, bit 30 set
// when the key was already down), characters as their code (8 backspace, 13 Enter), and mouse
// positions in client pixels.
#pragma once

class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void keyDown(int virtualKey, int flags) = 0;
    virtual void keyUp(int virtualKey, int flags) = 0;
    virtual void charInput(int character, int flags) = 0;
    virtual void leftButtonDown(int x, int y) = 0;
    virtual void leftButtonUp(int x, int y) = 0;
    virtual void rightButtonDown(int x, int y) = 0;
    virtual void rightButtonUp(int x, int y) = 0;
    virtual void mouseMove(int x, int y) = 0;
    // A menu item or an accelerator of the window's menu bar.
    virtual void command(int id) { (void)id; }
    // The window's close box.
    virtual void closeRequested() {}
    // The window has the keyboard focus again.
    virtual void focusGained() {}
    // The window has been painted (from its last presented image).
    virtual void painted() {}
    // The client area has a new size.
    virtual void resized(int width, int height) { (void)width, (void)height; }
};

// Key message flags: a first press, or a press of a key that is already down.
inline int keyMessageFlags(bool repeat) {
    return 1 | (repeat ? 1 << 30 : 0);
}
