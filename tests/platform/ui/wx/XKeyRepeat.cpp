/*
 * Walks device numbers 0 to 63 over a display connection of its own and rewrites the repeat
 * settings of those that answer with keyboard controls.
 */
#include "tests/platform/ui/wx/XKeyRepeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {
// Device numbers that are not keyboards answer with an error; they are skipped.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace

bool speedUpKeyRepeat() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreErrors);
    for (int id = 0; id < 64; ++id) {
        XkbDescPtr xkb = XkbAllocKeyboard();
        if (!xkb) break;
        xkb->device_spec = static_cast<unsigned short>(id);
        if (XkbGetControls(display, XkbAllControlsMask, xkb) == Success && xkb->ctrls) {
            xkb->ctrls->repeat_delay = 100;
            xkb->ctrls->repeat_interval = 20;
            xkb->ctrls->enabled_ctrls |= XkbRepeatKeysMask;
            XkbSetControls(display, XkbRepeatKeysMask | XkbControlsEnabledMask, xkb);
        }
        XkbFreeKeyboard(xkb, 0, True);
    }
    // Errors arrive asynchronously, so pending requests are answered while ignoreErrors is still
    // installed. With Xlib's default handler back, a late one would end the program.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}
