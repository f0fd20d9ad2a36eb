/*
 * Passes each host input event straight to the graphics system with its arguments unchanged. It
 * holds only a reference to that system, which must therefore outlive this object.
 */
#include "qel/graphics/SystemEvents.h"

#include "qel/graphics/GraphicsSystem.h"

void SystemEvents::keyDown(int virtualKey, int flags) {
    system_.keyDown(virtualKey, flags);
}
void SystemEvents::keyUp(int virtualKey, int flags) {
    system_.keyUp(virtualKey, flags);
}
void SystemEvents::charInput(int character, int flags) {
    system_.charInput(character, flags);
}
void SystemEvents::leftButtonDown(int x, int y) {
    system_.leftButtonDown(x, y);
}
void SystemEvents::leftButtonUp(int x, int y) {
    system_.leftButtonUp(x, y);
}
void SystemEvents::rightButtonDown(int x, int y) {
    system_.rightButtonDown(x, y);
}
void SystemEvents::rightButtonUp(int x, int y) {
    system_.rightButtonUp(x, y);
}
void SystemEvents::mouseMove(int x, int y) {
    system_.mouseMove(x, y);
}
