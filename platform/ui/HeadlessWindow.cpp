/*
 * Keeps a host window's whole state in memory and holds the factory through which top-level
 * windows are made. createHostWindow calls the installed factory, which is the headless one until
 * another is set. Within a window, present copies pixels into an image of width_ by height_
 * pixels, and move reallocates that image when the size changes.
 */
#include "platform/ui/HeadlessWindow.h"

#include <algorithm>
#include <cstring>

namespace {
int desktopWidth = 1024;
int desktopHeight = 768;

std::unique_ptr<HostWindow> makeHeadless(const char*, int width, int height) {
    return std::make_unique<HeadlessWindow>(width, height);
}

HostWindowFactory currentFactory = makeHeadless;
}  // namespace

void setHeadlessDesktopSize(int width, int height) {
    desktopWidth = width;
    desktopHeight = height;
}

void desktopSize(int& width, int& height) {
    width = desktopWidth;
    height = desktopHeight;
}

HostWindowFactory setHostWindowFactory(HostWindowFactory factory) {
    HostWindowFactory previous = currentFactory;
    // The factory is never null, so createHostWindow calls it without a check.
    currentFactory = factory ? factory : makeHeadless;
    return previous;
}

std::unique_ptr<HostWindow> createHostWindow(const char* title, int width, int height) {
    return currentFactory(title, width, height);
}

// Negative sizes count as 0. The image is sized from width_ and height_, which are declared before
// it and so are initialised first.
HeadlessWindow::HeadlessWindow(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      image_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

void HeadlessWindow::clientSize(int& width, int& height) const {
    width = width_;
    height = height_;
}

void HeadlessWindow::position(int& x, int& y) const {
    x = x_;
    y = y_;
}

// Keeps the part of the image that both sizes share and fills the rest with 0: going from 4 by 3
// to 2 by 5 keeps two pixels of each of the three rows and adds two zero rows.
void HeadlessWindow::move(int x, int y, int width, int height, bool) {
    x_ = x;
    y_ = y;
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    std::vector<uint16_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    int keepW = std::min(width, width_), keepH = std::min(height, height_);
    // Rows are copied singly because their length differs between the images; width_ must hold the
    // old length until this is done.
    for (int row = 0; row < keepH; ++row)
        std::memcpy(&resized[static_cast<size_t>(row) * width], &image_[static_cast<size_t>(row) * width_],
                    static_cast<size_t>(keepW) * 2);
    image_.swap(resized);
    width_ = width;
    height_ = height;
}

void HeadlessWindow::present(const uint16_t* image, int stride, int x, int y, int width, int height) {
    ++presents_;
    // Clips the rectangle to the window: x = -5 and width = 20 in a window 10 wide give columns 0
    // to 9. Source and target use the same column and row.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
    for (int row = y0; row < y1; ++row)
        std::memcpy(&image_[static_cast<size_t>(row) * width_ + x0],
                    image + static_cast<size_t>(row) * stride + x0,
                    static_cast<size_t>(std::max(x1 - x0, 0)) * 2);
}

bool HeadlessWindow::isKeyDown(int virtualKey) const {
    // Codes outside 0..255 read as not held, and setKeyDown ignores them.
    return virtualKey >= 0 && virtualKey < 256 && keys_[virtualKey];
}

void HeadlessWindow::setKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) keys_[virtualKey] = down;
}

void HeadlessWindow::setMenuBar(const MenuBar* bar) {
    ++menuBarsSet_;
    hasMenu_ = bar != nullptr;
    menu_ = bar ? *bar : MenuBar();
    // A new bar starts with all pop-ups enabled, whatever was greyed before. Null leaves no
    // entries, so enableMenu then has no effect.
    menuEnabled_.assign(menu_.popups.size(), true);
}

void HeadlessWindow::enableMenu(int position, bool enabled) {
    if (position >= 0 && position < static_cast<int>(menuEnabled_.size()))
        menuEnabled_[static_cast<size_t>(position)] = enabled;
}

bool HeadlessWindow::isMenuEnabled(int position) const {
    return position >= 0 && position < static_cast<int>(menuEnabled_.size()) &&
           menuEnabled_[static_cast<size_t>(position)];
}
