// Buttons, labels, the toggle and the check box: their clicks, and what they paint (compared
// with committed images).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel/graphics/QEL_Font.h"
#include "qel/graphics/widgets/QEL_Buttons.h"
#include "qel/graphics/widgets/QEL_Containers.h"
#include "qel/graphics/widgets/QEL_TextLabel.h"
#include "qel/graphics/widgets/WidgetFactory.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/GraphicsFixture.h"
#include "tests/support/WidgetKit.h"

namespace {

// The board made in SetUp has the same 160 x 100 size and so covers the whole surface that is
// compared with the images.
GraphicsFixture::Options small() {
    GraphicsFixture::Options o;
    o.width = 160, o.height = 100;
    return o;
}

class ButtonsLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log of callbacks is shared by all tests, so it is emptied first to keep the counts
        // and the index 0 used below valid.
        CallbackLog::clear();
        board_.reset(
            createWidget(WIDGET_BULLETIN_BOARD, nullptr,
                         {{ATTR_WIDTH, 160}, {ATTR_HEIGHT, 100}, {ATTR_BACKGROUND, MGL_Color(0, 0, 64)}}));
        // Mouse events sent to the graphics system enter through the root widget. Without this
        // call, only clicks made directly on a widget would arrive.
        fx.gs().setRootWidget(board_.get());
    }
    // A child of the board at (x, y).
    template <class W = QEL_Widget>
    W* add(int type, int x, int y, std::initializer_list<WidgetAttr> attrs) {
        // The board owns the new widget, so the pointer returned is only borrowed. The place is
        // set after creation and takes effect with the next layout, which is why tests call show()
        // once everything has been added. A W that does not match the type gives null.
        QEL_Widget* w = createWidget(type, board_.get(), attrs);
        w->setValue(ATTR_PLACE_X, x);
        w->setValue(ATTR_PLACE_Y, y);
        return dynamic_cast<W*>(w);
    }
    // Layout has to come before drawing, since it is what moves the children to their places.
    void show() {
        static_cast<QEL_ManagerWidget*>(board_.get())->doLayout();
        board_->draw();
    }
    void expectGolden(const char* name) {
        fx.gs().present();
        // An empty string stands for a match, so any other text the comparison returns appears in
        // the failure message.
        EXPECT_EQ(compareWithGolden(name, fx.render()), "");
    }
    // This reads the render surface and not the window, so drawing can be checked before present()
    // is called.
    uint32_t at(int x, int y) { return fx.render().getPixel(x, y); }
    // The value is packed for the current graphics system, so this works only while the fixture
    // exists.
    static uint32_t rgb(int r, int g, int b) { return MGL_Color(r, g, b).getValue(); }

    // Members are destroyed in reverse order: the board goes first with its widgets, while the
    // font and the graphics system they use are still there.
    GraphicsFixture fx{small()};
    MGL_Font font;  // nothing loaded: the kit's built-in face
    std::unique_ptr<QEL_Widget> board_;
};

TEST_F(ButtonsLabelsTest, PushButtonBevelPressAndRelease) {
    auto* grey = add<QEL_PushButton>(WIDGET_PUSH_BUTTON, 10, 10,
                                     {{ATTR_WIDTH, 60},
                                      {ATTR_HEIGHT, 24},
                                      {ATTR_BACKGROUND, MGL_Color(130, 130, 130)},
                                      {ATTR_FOREGROUND, MGL_Color(0, 0, 0)},
                                      {ATTR_FONT, &font},
                                      {ATTR_LABEL, "OK"},
                                      {ATTR_ACTIVATE_CALLBACK, recorder('a')},
                                      {ATTR_USER_DATA, 3},
                                      {ATTR_USER_DATA2, 4}});
    auto* pressed = add<QEL_PushButton>(WIDGET_PUSH_BUTTON, 80, 10,
                                        {{ATTR_WIDTH, 60},
                                         {ATTR_HEIGHT, 24},
                                         {ATTR_BACKGROUND, MGL_Color(130, 130, 130)},
                                         {ATTR_FONT, &font},
                                         {ATTR_LABEL, "Cancel"}});
    add(WIDGET_PUSH_BUTTON, 10, 50,
        {{ATTR_WIDTH, 60}, {ATTR_HEIGHT, 24}, {ATTR_BACKGROUND, MGL_Color(255, 255, 255)}, {ATTR_LABEL, 0}});
    show();
    // The button covers columns 10 to 69 and rows 10 to 33, so these points lie on its outermost
    // pixels. The lit edge, 169, is 130 times 1.3, and the shadow, 100, is 130 divided by 1.3.
    EXPECT_EQ(at(69, 20), rgb(100, 100, 100));  // right edge in shadow
    EXPECT_EQ(at(40, 33), rgb(100, 100, 100));  // bottom edge
    EXPECT_EQ(at(40, 10), rgb(169, 169, 169));  // top edge lit
    EXPECT_EQ(at(10, 20), rgb(169, 169, 169));
    EXPECT_EQ(at(10, 60), rgb(255, 255, 255));  // white stays white
    // The press draws at once, without the redraw queue.
    pressed->leftButtonDown(90, 20);
    // This point is on the left edge, which is black while the button is held down. The button is
    // not released before the image is compared, so the image shows one button up and one pressed.
    EXPECT_EQ(at(80, 20), rgb(0, 0, 0));
    EXPECT_TRUE(pressed->isPressed());
    expectGolden("push_buttons.png");
    // A release without a press does nothing; after a press it calls back once.
    EXPECT_EQ(grey->leftButtonUp(20, 20), 0);
    // These two events take the full way through the root widget. The release is at another point
    // than the press but still inside the same button, which is enough for a click.
    fx.gs().leftButtonDown(20, 20);
    fx.gs().leftButtonUp(25, 25);
    // ASSERT stops the test here if the log is empty, as the lines below index its first entry.
    ASSERT_EQ(CallbackLog::count("a"), 1);
    // The two user data values set on the button arrive at the callback in the same order.
    EXPECT_EQ(CallbackLog::calls()[0].first, 3);
    EXPECT_EQ(CallbackLog::calls()[0].second, 4);
    EXPECT_FALSE(grey->isPressed());
}

TEST_F(ButtonsLabelsTest, ShapeButtonHitRectangle) {
    SolidShape normal(60, 40, rgb(0, 160, 0)), down(60, 40, rgb(160, 0, 0));
    // The hit rectangle is measured from the button's own corner, and all four of its edges count
    // as inside. With the button at (20, 20), it spans columns 44 to 62 and rows 39 to 51 of the
    // screen.
    auto* button = add<QEL_ShapeButton>(WIDGET_SHAPE_BUTTON, 20, 20,
                                        {{ATTR_SHAPE, &normal},
                                         {ATTR_SHAPE2, &down},
                                         {ATTR_HIT_LEFT, 24},
                                         {ATTR_HIT_RIGHT, 42},
                                         {ATTR_HIT_TOP, 19},
                                         {ATTR_HIT_BOTTOM, 31},
                                         {ATTR_ACTIVATE_CALLBACK, recorder('a')}});
    show();
    // The first two rows are opposite corners of the rectangle. The other three miss it by one
    // pixel on the right, at the top and on the left.
    struct Case {
        int rx, ry;
        bool presses;
    } cases[] = {{24, 19, true}, {42, 31, true}, {43, 20, false}, {30, 18, false}, {23, 25, false}};
    for (const Case& c : cases) {
        // A press on the button but outside the hit rectangle still returns 1, so it goes no
        // further, but it does not press the button.
        EXPECT_EQ(button->leftButtonDown(20 + c.rx, 20 + c.ry), 1) << c.rx << "," << c.ry;
        EXPECT_EQ(button->isPressed(), c.presses) << c.rx << "," << c.ry;
        // A swallowed press leaves the release with nothing to do.
        EXPECT_EQ(button->leftButtonUp(20 + c.rx, 20 + c.ry), c.presses ? 1 : 0);
    }
    // Only the two presses inside the rectangle led to an activation.
    EXPECT_EQ(CallbackLog::count("a"), 2);
}

TEST_F(ButtonsLabelsTest, ShapeFacesToggleAndCheckBox) {
    SolidShape normal(30, 20, rgb(0, 160, 0)), down(30, 20, rgb(160, 0, 0));
    SolidShape on(20, 20, rgb(255, 255, 0)), off(20, 20, rgb(80, 80, 80));
    auto* b1 = add<QEL_ShapeButton>(WIDGET_SHAPE_BUTTON, 5, 5, {{ATTR_SHAPE, &normal}, {ATTR_SHAPE2, &down}});
    auto* b2 =
        add<QEL_ShapeButton>(WIDGET_SHAPE_BUTTON, 40, 5, {{ATTR_SHAPE, &normal}, {ATTR_SHAPE2, &down}});
    auto* t1 = add<QEL_ShapeToggle>(WIDGET_SHAPE_TOGGLE, 5, 40,
                                    {{ATTR_ON_SHAPE, &on},
                                     {ATTR_OFF_SHAPE, &off},
                                     {ATTR_ON_CALLBACK, recorder('a')},
                                     {ATTR_OFF_CALLBACK, recorder('b')},
                                     {ATTR_OFF_DATA, 8}});
    add(WIDGET_SHAPE_TOGGLE, 40, 40, {{ATTR_ON_SHAPE, &on}, {ATTR_OFF_SHAPE, &off}, {ATTR_STATE, 1}});
    auto* c1 = add<QEL_CheckBox>(WIDGET_CHECK_BOX, 80, 40, {{ATTR_WIDTH, 16}, {ATTR_HEIGHT, 16}});
    add(WIDGET_CHECK_BOX, 110, 40, {{ATTR_WIDTH, 16}, {ATTR_HEIGHT, 16}, {ATTR_STATE, 1}});
    show();
    b2->leftButtonDown(45, 10);
    (void)b1;
    // Shape buttons and toggles wait in the redraw queue, so the queue has to be run before their
    // new faces can be seen.
    fx.gs().updateWidgets();
    // Setting the state calls nothing; a click turns it off and calls the off callback.
    t1->setValue(ATTR_STATE, 1);
    EXPECT_EQ(CallbackLog::calls().size(), 0u);
    // The state was set to 1 above, so three clicks take it to 0, 1 and 0. The image therefore
    // shows this toggle off beside one that is on.
    EXPECT_EQ(t1->leftButtonDown(6, 41), 1);
    EXPECT_EQ(t1->getToggleState(), 0);
    ASSERT_EQ(CallbackLog::count("b"), 1);
    EXPECT_EQ(CallbackLog::calls()[0].first, 8);
    t1->leftButtonDown(6, 41);
    EXPECT_EQ(CallbackLog::count("a"), 1);
    t1->leftButtonDown(6, 41);
    fx.gs().updateWidgets();
    // The check box draws its flip at once.
    c1->leftButtonDown(81, 41);
    // The second click brings the box back to its first state, and its corner is checked with no
    // run of the redraw queue in between.
    c1->leftButtonDown(81, 41);
    EXPECT_EQ(at(80, 40), rgb(255, 255, 255));
    expectGolden("faces_toggles_checks.png");
}

TEST_F(ButtonsLabelsTest, TextLabelsAlignClipAndRedrawTheirParent) {
    // The four labels differ only in row, alignment and text. They are 20 high and 24 apart, so
    // text that escaped its label would show on the strip of board between them.
    auto label = [&](int y, int alignX, int alignY, const char* text) {
        return add<QEL_TextLabel>(WIDGET_TEXT_LABEL, 10, y,
                                  {{ATTR_WIDTH, 140},
                                   {ATTR_HEIGHT, 20},
                                   {ATTR_TRANSPARENT, 0},
                                   {ATTR_BACKGROUND, MGL_Color(200, 200, 200)},
                                   {ATTR_FOREGROUND, MGL_Color(0, 0, 160)},
                                   {ATTR_FONT, &font},
                                   {ATTR_MARGIN_X, 3},
                                   {ATTR_MARGIN_Y, 2},
                                   {ATTR_ALIGN_X, alignX},
                                   {ATTR_ALIGN_Y, alignY},
                                   {ATTR_LABEL, text}});
    };
    // Horizontally 0 is left, 1 is right and 2 is centred. Vertically 1 is top, 2 is bottom and 0
    // is centred.
    label(4, 0, 1, "Left top");
    label(28, 1, 2, "Right bottom");
    label(52, 2, 0, "Centred");
    label(76, 2, 0, "A centred text far wider than its label");
    show();
    expectGolden("text_labels.png");
    // A transparent label's new text also redraws the parent it shows through.
    auto* clear = add<QEL_TextLabel>(WIDGET_TEXT_LABEL, 0, 0, {{ATTR_WIDTH, 10}, {ATTR_HEIGHT, 10}});
    show();
    // Running the queue empties it, so the board found in it afterwards can only have been put
    // there by the new text.
    fx.gs().updateWidgets();
    QEL_String text("x");
    clear->setString(ATTR_LABEL, &text);
    EXPECT_TRUE(fx.gs().isQueuedForRedraw(board_.get()));
    // textFits counts the margins.
    auto* fits = label(0, 0, 1, "");
    int w = fx.gs().textWidth("abc");
    // The horizontal margin is 3 on each side, so w + 6 leaves exactly the width of "abc". One
    // more letter no longer fits.
    fits->setValue(ATTR_WIDTH, w + 6);
    EXPECT_TRUE(fits->textFits("abc"));
    EXPECT_FALSE(fits->textFits("abcd"));
}

TEST_F(ButtonsLabelsTest, ShapeLabelStretchAndActivate) {
    SolidShape picture(10, 10, rgb(255, 0, 255));
    auto* stretched = add<QEL_ShapeLabel>(WIDGET_SHAPE_LABEL, 10, 10,
                                          {{ATTR_WIDTH, 40},
                                           {ATTR_HEIGHT, 30},
                                           {ATTR_STRETCH, 1},
                                           {ATTR_SHAPE, &picture},
                                           {ATTR_ACTIVATE_CALLBACK, recorder('a')}});
    // The width of 40 is given but stretching is not, so the label takes the 10 pixels of its
    // picture instead.
    auto* plain = add<QEL_ShapeLabel>(WIDGET_SHAPE_LABEL, 60, 10, {{ATTR_WIDTH, 40}, {ATTR_SHAPE, &picture}});
    EXPECT_EQ(stretched->getWidth(), 40);
    EXPECT_EQ(plain->getWidth(), 10);
    show();
    // This is the last pixel of the stretched 40 x 30 label. The 10 x 10 picture would not reach
    // it unless it were enlarged.
    EXPECT_EQ(at(49, 39), rgb(255, 0, 255));
    EXPECT_EQ(stretched->leftButtonDown(11, 11), 1);
    // Without an activate callback the label does not take the click, which leaves it for others.
    EXPECT_EQ(plain->leftButtonDown(61, 11), 0);
    EXPECT_EQ(CallbackLog::count("a"), 1);
}

}  // namespace
