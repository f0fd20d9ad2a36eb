// The credits: the six pages in turn, the areas that light on two of them, and the page kept
// when the player leaves and comes back.
#include <gtest/gtest.h>

#include "client/screens/CreditsScr.h"
#include "client/screens/StartScr.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "tests/client/screens/FrontScreenFixture.h"

namespace {

// The constructor takes the player's way in, so a test body starts with the credits already shown:
// the start screen's buttons have to be in sight before the credits button can be clicked.
class Credits : public ::testing::Test {
protected:
    Credits() {
        f.showStartButtons();
        f.click(g.startScr->getCreditsButton());
    }
    CreditsScr& screen() { return *g.creditsScr; }
    QEL_BaseShape* picture(int index) { return g.shapeTables->getShape(197, index); }
    void next() { f.click(screen().getNextButton()); }

    FrontScreenFixture f;
    // Bound to the client inside f, so it has to stay declared after f; members are initialised in
    // the order of their declaration.
    ClientGlobals& g = f.g();
};

TEST_F(Credits, SixNextClicksComeBackToTheFirstPage) {
    EXPECT_EQ(g.currentScreenName, "CreditsScr");
    std::vector<int> pages = {screen().shownPage()};
    for (int k = 0; k < 6; ++k) {
        next();
        pages.push_back(screen().shownPage());
    }
    // Seven entries for six clicks: the page shown on arrival is noted before the loop, and the
    // same 19 at both ends shows that the round closes.
    EXPECT_EQ(pages, (std::vector<int>{19, 12, 21, 13, 20, 22, 19}));
}

TEST_F(Credits, AreasLightOnlyOnTheirPages) {
    struct Case {
        int page, area, lit, picture;  // lit 0: nothing lights
    };
    // The area pointed at and the one that lights can differ: {2, 4, 5, 18} points at area 4 and
    // expects picture 18 on area 5, with area 4 itself blank.
    const Case cases[] = {
        {0, 1, 0, 0}, {1, 1, 1, 15}, {1, 2, 2, 17}, {1, 3, 3, 14}, {1, 4, 0, 0},
        {2, 1, 0, 0}, {2, 4, 5, 18}, {2, 5, 5, 18}, {3, 5, 0, 0},
    };
    for (const Case& c : cases) {
        // Sets the page index directly instead of clicking through; index 2 is the page that
        // shownPage() calls 21.
        g.slots.creditsPage = c.page;
        f.pointAt(screen().getArea(c.area));
        for (int a = 1; a <= CreditsScr::AREAS; ++a)
            EXPECT_EQ(screen().getArea(a)->getShape(), a == c.lit ? picture(c.picture) : nullptr)
                << "page " << c.page << ", pointer on area " << c.area << ", area " << a;
        // A point off the areas must blank them again, so no lit picture is carried into the next
        // case.
        f.pointAt(5, 5);
        for (int a = 1; a <= CreditsScr::AREAS; ++a) EXPECT_EQ(screen().getArea(a)->getShape(), nullptr) << a;
    }
    // All five areas are the size of picture 15 and draw nothing while unlit.
    for (int a = 1; a <= CreditsScr::AREAS; ++a) {
        EXPECT_EQ(screen().getArea(a)->getWidth(), picture(15)->getWidth());
        EXPECT_EQ(screen().getArea(a)->getHeight(), picture(15)->getHeight());
    }
}

TEST_F(Credits, LeavingAndComingBackKeepsThePage) {
    next();
    next();
    f.pointAt(screen().getArea(4));
    EXPECT_EQ(f.golden("credits_page21_area5.png"), "");
    f.pointAt(5, 5);
    f.click(screen().getBackButton());
    EXPECT_EQ(g.currentScreenName, "StartScr");
    f.click(g.startScr->getCreditsButton());
    EXPECT_EQ(screen().shownPage(), 21);
    next();
    EXPECT_EQ(screen().shownPage(), 13);
}

}  // namespace
