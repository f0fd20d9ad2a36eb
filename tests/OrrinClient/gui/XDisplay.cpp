/*
 * Opens its own connection to the X server named by the environment and uses it to ask a window to
 * close or to read a window's pixels. The connection lasts as long as the object, and both calls
 * need ok() to be true first.
 */
#include "tests/OrrinClient/gui/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

XDisplay::XDisplay() : d_(XOpenDisplay(nullptr)) {}

XDisplay::~XDisplay() {
    if (d_) XCloseDisplay(d_);
}

void XDisplay::closeBox(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(d_, window, False, NoEventMask, &e);
    // No reply is awaited here, so without the flush the request could stay in Xlib's output
    // buffer.
    XFlush(d_);
}

bool XDisplay::capture(unsigned long window, int width, int height, std::vector<uint32_t>& pixels) {
    XImage* image = XGetImage(d_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}
