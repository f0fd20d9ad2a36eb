// Widget test helpers: a solid-colour shape of a given size, a recorder for widget callbacks,
// and a frame step that runs a system's queued relayouts and redraws and presents.
#pragma once

#include <string>
#include <vector>

#include "qel/graphics/GraphicsSystem.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/QEL_Widget.h"

// Fills its rectangle with one colour (RGB 5:6:5 value); transparent nowhere.
class SolidShape : public QEL_BaseShape {
public:
    SolidShape(int width, int height, uint32_t color) : width_(width), height_(height), color_(color) {}
    int getWidth() override { return width_; }
    int getHeight() override { return height_; }
    void draw(int x, int y) override { drawScaled(x, y, x + width_ - 1, y + height_ - 1); }
    void drawScaled(int x1, int y1, int x2, int y2) override;
    int hasTransparency() override { return 0; }
    QEL_Color getTransparentColor() override { return QEL_Color(); }
    PaletteEntry* getPalette() override { return nullptr; }
    int isTransparentAt(int, int) override { return 0; }
    void getBounds(int& left, int& top, int& right, int& bottom) override {
        left = top = 0;
        right = width_ - 1;
        bottom = height_ - 1;
    }
    int drawCount() const { return draws_; }

private:
    int width_, height_;
    uint32_t color_;
    int draws_ = 0;
};

// Every call of a recorded callback, as "name widget first second" lines in order.
struct CallbackLog {
    struct Call {
        std::string name;
        QEL_Widget* widget;
        int first, second;
    };
    static std::vector<Call>& calls();
    static void clear() { calls().clear(); }
    static int count(const std::string& name);
};

// Callbacks that record under the names "a", "b", "c", "d", "e", "f".
QEL_WidgetCallback recorder(char name);

// Runs updateWidgets and present on a system.
void frameStep(GraphicsSystem& gs);
