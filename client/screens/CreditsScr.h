// The credits: six full-window pages in turn, a next button and a back button to the start
// screen. On two of the pages some areas light up under the pointer. The page shown last is
// kept (CharacterSlots::creditsPage), so coming back shows it again.
#pragma once

#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_ShapeButton;

class CreditsScr : public QEL_Screen {
public:
    static constexpr int PAGES = 6, AREAS = 5;
    // The page picture of each value of the page number.
    static constexpr int PAGE_PICTURES[PAGES] = {19, 12, 21, 13, 20, 22};

    CreditsScr();
    ~CreditsScr() override;
    static CreditsScr* current();

    void screenHook() override {}
    void onActivate() override;

    // The board's background now.
    int shownPage() const;
    // Area 1..5.
    QEL_ShapeButton* getArea(int area) const {
        return area >= 1 && area <= AREAS ? areas_[area - 1] : nullptr;
    }
    QEL_ShapeButton* getNextButton() const { return next_; }
    QEL_ShapeButton* getBackButton() const { return back_; }

    static void nextPage(QEL_Widget* widget, int first, int second);
    static void showHotspot(QEL_Widget* widget, int area, int second);
    static void hideHotspot(QEL_Widget* widget, int area, int second);

private:
    static void goBack(QEL_Widget* widget, int first, int second);
    // The area that lights for a pointer on area d, with its picture; false when nothing lights
    // on the page shown.
    static bool hotspot(int area, int& lit, int& picture);

    QEL_ShapeButton* areas_[AREAS] = {};
    QEL_ShapeButton* next_ = nullptr;
    QEL_ShapeButton* back_ = nullptr;
};
