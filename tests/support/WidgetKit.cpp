/*
 * Gives widget tests a countable shape, a shared log of callback calls and a single frame step.
 * The log is static, so entries stay across tests until it is cleared.
 */
#include "tests/support/WidgetKit.h"

#include "qel/graphics/GraphicsLibrary.h"

void SolidShape::drawScaled(int x1, int y1, int x2, int y2) {
    // Counted before the system check, so a draw with no current graphics system still counts.
    ++draws_;
    GraphicsSystem* gs = currentGraphicsSystem();
    if (!gs) return;
    gs->setColor(QEL_Color(color_));
    gs->fillRect(x1, y1, x2, y2);
}

std::vector<CallbackLog::Call>& CallbackLog::calls() {
    static std::vector<Call> c;
    return c;
}

int CallbackLog::count(const std::string& name) {
    int n = 0;
    for (auto& c : calls()) n += c.name == name;
    return n;
}

namespace {
// The callback signature has no room for a name, so each name gets its own instantiation.
template <char C>
void recordAs(QEL_Widget* w, int a, int b) {
    CallbackLog::calls().push_back({std::string(1, C), w, a, b});
}
}  // namespace

QEL_WidgetCallback recorder(char name) {
    switch (name) {
        case 'a':
            return recordAs<'a'>;
        case 'b':
            return recordAs<'b'>;
        case 'c':
            return recordAs<'c'>;
        case 'd':
            return recordAs<'d'>;
        case 'e':
            return recordAs<'e'>;
        default:
            return recordAs<'f'>;
    }
}

void frameStep(GraphicsSystem& gs) {
    // Updates come first so that present shows their result.
    gs.updateWidgets();
    gs.present();
}
