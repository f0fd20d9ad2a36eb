/*
 * Shows the credits on a single board whose background picture is swapped to turn the page, with
 * areas that take a picture while the pointer is on them. The page number is kept in the client
 * globals, not in the screen, and is read through page(), which keeps it in range. The callbacks
 * that change the screen are static and find it through latest, so they do nothing when there is
 * none.
 */
#include "client/screens/CreditsScr.h"

#include "OrrinClient/ClientGlobals.h"
#include "client/screens/FrontKit.h"
#include "client/screens/StartScr.h"
#include "qel/graphics/QEL_Shape.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/WidgetFactory.h"

namespace {
constexpr int TABLE = 197;         // "Misc\Startscr"
constexpr int BUTTON_TABLE = 183;  // the buttons' picture
constexpr int BUTTON = 1, AREA_SIZE = 15;

struct Area {
    int x, y;
};
// By area 1..5, so area n is at index n - 1.
constexpr Area AREA_PLACES[CreditsScr::AREAS] = {{98, 176}, {350, 172}, {98, 267}, {207, 172}, {222, 379}};

// By area 1..5: the page on which it lights, the area that lights and its picture.
struct Hotspot {
    int page, lit, picture;
};
// Areas 4 and 5 both light area 5: on page 2 a pointer on the area at (207, 172) brings up picture
// 18 at (222, 379).
constexpr Hotspot HOTSPOTS[CreditsScr::AREAS] = {{1, 1, 15}, {1, 2, 17}, {1, 3, 14}, {2, 5, 18}, {2, 5, 18}};

// The screen constructed last; null once that one is destroyed.
CreditsScr* latest = nullptr;

// A stored number outside 0..5, such as -1 or 6, counts as page 0, so the result can index
// PAGE_PICTURES without a further check.
int page() {
    const int p = clientGlobals().slots.creditsPage;
    return p >= 0 && p < CreditsScr::PAGES ? p : 0;
}
}  // namespace

CreditsScr* CreditsScr::current() {
    return latest;
}

CreditsScr::CreditsScr() {
    topWidget_ = front::board(TABLE, PAGE_PICTURES[page()], false);
    auto button = [&](int x, int y, QEL_WidgetCallback activate) {
        // The kit hands back the filter that wraps the button; the button itself is the filter's
        // child.
        QEL_Widget* filter = front::filteredButton(topWidget_, x, y, BUTTON_TABLE, BUTTON, -1, activate);
        return static_cast<QEL_ShapeButton*>(static_cast<QEL_FilterEffect*>(filter)->getChild());
    };
    back_ = button(580, 30, goBack);
    next_ = button(580, 405, nextPage);
    // One picture gives the size of all five areas; if it is missing they get size 0.
    QEL_BaseShape* size = front::picture(TABLE, AREA_SIZE);
    // The areas start without a shape, so they show nothing until showHotspot gives them one.
    // Their callback data is i + 1, the area number that hotspot expects.
    for (int i = 0; i < AREAS; ++i)
        areas_[i] = static_cast<QEL_ShapeButton*>(createWidget(WIDGET_SHAPE_BUTTON, topWidget_,
                                                               {{ATTR_PARENT_X, AREA_PLACES[i].x},
                                                                {ATTR_PARENT_Y, AREA_PLACES[i].y},
                                                                {ATTR_WIDTH, size ? size->getWidth() : 0},
                                                                {ATTR_HEIGHT, size ? size->getHeight() : 0},
                                                                {ATTR_ENTER_CALLBACK, showHotspot},
                                                                {ATTR_ENTER_DATA, i + 1},
                                                                {ATTR_LEAVE_CALLBACK, hideHotspot},
                                                                {ATTR_LEAVE_DATA, i + 1}}));
    // Done once the children are all in place.
    static_cast<QEL_ManagerWidget*>(topWidget_)->doLayout();
    latest = this;
}

CreditsScr::~CreditsScr() {
    // A newer screen may have taken over latest, and must not lose it when this one goes.
    if (latest == this) latest = nullptr;
    delete topWidget_;
}

void CreditsScr::onActivate() {
    front::noteShown("CreditsScr");
}

int CreditsScr::shownPage() const {
    return PAGE_PICTURES[page()];
}

void CreditsScr::nextPage(QEL_Widget*, int, int) {
    CreditsScr* screen = latest;
    if (!screen) return;
    int& p = clientGlobals().slots.creditsPage;
    // page() corrects the stored number before the step: 5 wraps to 0, and a stray 9 counts as 0
    // and becomes 1.
    p = (page() + 1) % PAGES;
    screen->topWidget_->setShape(ATTR_SHAPE, front::picture(TABLE, PAGE_PICTURES[p]));
    screen->topWidget_->requestRedraw();
}

bool CreditsScr::hotspot(int area, int& lit, int& picture) {
    if (area < 1 || area > AREAS) return false;
    const Hotspot& h = HOTSPOTS[area - 1];
    // Areas have a picture for one page only; on the others the outputs are left as they were.
    if (page() != h.page) return false;
    lit = h.lit, picture = h.picture;
    return true;
}

void CreditsScr::showHotspot(QEL_Widget*, int area, int) {
    int lit = 0, picture = 0;
    if (!latest || !hotspot(area, lit, picture)) return;
    // For area 4 on page 2, lit is 5 and picture 18, so areas_[4] takes the picture, not the area
    // under the pointer.
    latest->areas_[lit - 1]->setShape(ATTR_SHAPE, front::picture(TABLE, picture));
    latest->topWidget_->requestRedraw();
}

void CreditsScr::hideHotspot(QEL_Widget*, int area, int) {
    int lit = 0, picture = 0;
    if (!latest || !hotspot(area, lit, picture)) return;
    // The same lookup as in showHotspot finds the area that was lit, so leaving area 4 clears area
    // 5.
    latest->areas_[lit - 1]->setShape(ATTR_SHAPE, nullptr);
    latest->topWidget_->requestRedraw();
}

void CreditsScr::goBack(QEL_Widget*, int, int) {
    ClientGlobals& g = clientGlobals();
    g.setCurrentScreen(g.startScr.get());
}
