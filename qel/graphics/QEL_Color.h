// Colours: one 32-bit value in the pixel form of the surface that was current when the colour
// was made (a packed pixel of the display's format, or 0x00RRGGBB while an 8-bit surface is
// current). A colour is not recomputed when the current surface changes later.
#pragma once

#include <cstdint>

class QEL_Color {
public:
    QEL_Color() = default;
    explicit QEL_Color(uint32_t value) : value_(value) {}
    QEL_Color(const QEL_Color& other) = default;
    virtual ~QEL_Color() = default;
    // Copies the value; each side keeps its class.
    QEL_Color& operator=(const QEL_Color& other) {
        value_ = other.value_;
        return *this;
    }
    uint32_t getValue() const { return value_; }
    void setValue(uint32_t value) { value_ = value; }

protected:
    uint32_t value_ = 0;
};

class MGL_Color : public QEL_Color {
public:
    MGL_Color() = default;
    explicit MGL_Color(uint32_t value) : QEL_Color(value) {}
    MGL_Color(const MGL_Color& other) = default;
    MGL_Color& operator=(const MGL_Color& other) = default;
    // 0 without a current graphics system.
    MGL_Color(int red, int green, int blue);
    // The named-colours table's colour of that name (black when missing).
    explicit MGL_Color(const char* name);

    void toRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const;
    // The current graphics system's setColor with this colour.
    void setAsColor() const;

    // The value (r, g, b) gets on the current graphics system (0 without one).
    static uint32_t pack(int red, int green, int blue);
};
