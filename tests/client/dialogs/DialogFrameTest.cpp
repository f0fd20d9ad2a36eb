// The common frame: tooltip files, colours by scheme, dialog units, the painted look, the open
// flag, and a dialog whose button pictures are missing.
#include <gtest/gtest.h>

#include <cstdio>

#include "client/dialogs/DialogPainter.h"
#include "client/dialogs/DialogPictures.h"
#include "client/dialogs/DialogTooltips.h"
#include "qel/graphics/Surface.h"
#include "tests/client/dialogs/DialogFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// Static, so the reference stays valid for every Sample made from it. The flag after a button's
// picture name decides its size: OK1 takes the size of its picture, CANCEL1 keeps the rectangle
// given in the control list.
const DialogTemplate& sampleTemplate() {
    static const DialogTemplate t = {900,
                                     "Sample",
                                     120,
                                     60,
                                     {"MS Sans Serif", 8},
                                     123,
                                     true,
                                     dlg_colours::ROSE_GREY,
                                     ColourScheme::White,
                                     {{1003, "OK1", true}, {1006, "CANCEL1", false}},
                                     {{"Book Antiqua", 10}},
                                     Placement::GameWindow,
                                     "login.txt",
                                     loginTooltipKeys(),
                                     {{1001, ControlType::Label, "Name", 4, 4, 100, 9},
                                      {1027, ControlType::Edit, "", 4, 14, 100, 12},
                                      {1003, ControlType::PictureButton, "OK", 8, 36, 40, 12},
                                      {1006, ControlType::PictureButton, "Cancel", 60, 36, 40, 12}}};
    return t;
}

class Sample : public DialogFrame {
public:
    Sample() : DialogFrame(sampleTemplate()) {}
};

class DialogFrameTest : public ::testing::Test {
protected:
    DialogFixture fx;
};

// Writes the text where the fixture's current folder makes the relative path find it, then reads
// it back under its backslash name. A failed read comes back as an empty list, so a caller can't
// tell it from a file without tips.
std::vector<Tooltip> readTips(DialogFixture& fx, const std::string& text) {
    EXPECT_TRUE(fx.base.writeFile("tooltips/login.txt", text));
    auto tips = TooltipFile::read("tooltips\\login.txt", loginTooltipKeys());
    return tips ? *tips : std::vector<Tooltip>{};
}

// Each row pairs a file's text with the control ids and tips expected from it, in order. In the
// row with the key on the last line no tip line follows, and the expected tip is the key line
// itself less its last character: SAVE gives SAV. In the MULTX row four matching characters are
// enough for the key.
TEST_F(DialogFrameTest, TooltipFilesAreReadAsTheTextModeReaderDid) {
    const std::string longLine(300, 'x');
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::pair<int, std::string>> tips;
    } cases[] = {
        {"LF ends", "NAME\nYour name\nPORT\nThe port\n", {{1027, "Your name"}, {1011, "The port"}}},
        {"CR LF ends",
         "NAME\r\nYour name\r\nPORT\r\nThe port\r\n",
         {{1027, "Your name"}, {1011, "The port"}}},
        {"MULTI over four characters", "MULTX and more\nPlay online\n", {{1029, "Play online"}}},
        {"a key on the last line", "junk\nSAVE", {{1026, "SAV"}}},
        {"keys in the dialog's order, first match wins", "PASSWORDS\nsecret tip\n", {{1005, "secret tip"}}},
        {"unknown and lower-case lines are skipped", "name\nnot a tip\nIPX\naddress\n", {{1051, "address"}}},
        {"a 300-character tip: 254 kept, the rest skipped",
         "NAME\n" + longLine + "\nPORT\np\n",
         {{1027, std::string(254, 'x')}, {1011, "p"}}},
    };
    // Reduced to id and text pairs so that one comparison covers the count, the order and the
    // contents.
    for (const Case& c : cases) {
        std::vector<Tooltip> got = readTips(fx, c.file);
        std::vector<std::pair<int, std::string>> pairs;
        for (const Tooltip& t : got) pairs.emplace_back(t.controlId, t.text);
        EXPECT_EQ(pairs, c.tips) << c.what;
    }
}

TEST_F(DialogFrameTest, AMissingTooltipFileLeavesTheDialogWithoutTips) {
    // The fixture has written this file, so it has to go before create() reads it.
    std::remove("tooltips/login.txt");
    DiagCapture diag;
    Sample d;
    ASSERT_TRUE(d.create());
    EXPECT_EQ(diag.out(), "Failed to open tooltips\\login.txt\n");
    EXPECT_FALSE(d.hasTooltipControl());
    EXPECT_TRUE(d.tooltips().empty());
}

TEST_F(DialogFrameTest, EachOpeningReadsTheTooltipsAgainAndActivatesThem) {
    Sample d;
    ASSERT_TRUE(d.create());
    EXPECT_TRUE(d.hasTooltipControl());
    EXPECT_EQ(d.tooltipsActive(), 1);
    ASSERT_EQ(d.tooltips().size(), loginTooltipKeys().size()) << "the generated file holds every key";
    EXPECT_EQ(d.tooltips()[4].controlId, 1029);
    d.onCancel();
    // The dialog was closed by onCancel(), so the next create() is a fresh opening. The new file
    // holds one key; a list of one shows that the tips of the first opening are dropped, not added
    // to.
    ASSERT_TRUE(fx.base.writeFile("tooltips/login.txt", "PORT\nnew\n"));
    ASSERT_TRUE(d.create());
    ASSERT_EQ(d.tooltips().size(), 1u);
    EXPECT_EQ(d.tooltips()[0].text, "new");
}

// An empty optional in an expected value means the scheme gives no colour there, and empty braces
// mean a default-made value, as for scroll bars under both ink schemes. The brush handed in is
// PARCHMENT, the colour the Ink rows for edits and list boxes expect.
TEST_F(DialogFrameTest, ColoursPerSchemeAndKind) {
    using namespace dlg_colours;
    const DlgRgb brush = PARCHMENT;
    ControlColours hollowOn{true, BLACK, BLACK, BrushKind::Hollow};
    ControlColours own{true, std::nullopt, std::nullopt, BrushKind::Own};
    struct Case {
        ColourScheme scheme;
        ControlKind kind;
        ControlColours want;
    } cases[] = {
        {ColourScheme::Dark, ControlKind::Edit, own},
        {ColourScheme::Dark, ControlKind::Static, hollowOn},
        {ColourScheme::Dark, ControlKind::ScrollBar, own},
        {ColourScheme::White, ControlKind::Button, {true, WHITE, BLACK, BrushKind::Hollow}},
        {ColourScheme::White, ControlKind::MessageBox, own},
        {ColourScheme::Ink, ControlKind::Edit, {false, INK_BLUE, PARCHMENT, BrushKind::Own}},
        {ColourScheme::Ink, ControlKind::ListBox, {false, INK_BLUE, PARCHMENT, BrushKind::Own}},
        {ColourScheme::Ink, ControlKind::MessageBox, {true, INK_BLUE, std::nullopt, BrushKind::Hollow}},
        {ColourScheme::Ink, ControlKind::Dialog, {true, INK_BLUE, std::nullopt, BrushKind::Hollow}},
        {ColourScheme::Ink, ControlKind::ScrollBar, {}},
        {ColourScheme::InkClearEdits, ControlKind::Edit, own},
        {ColourScheme::InkClearEdits, ControlKind::ListBox, {true, INK_BLUE, BLACK, BrushKind::Hollow}},
        {ColourScheme::InkClearEdits, ControlKind::Static, {true, INK_BLUE, BLACK, BrushKind::Hollow}},
        {ColourScheme::InkClearEdits, ControlKind::ScrollBar, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schemeColours(c.scheme, c.kind, brush), c.want)
            << static_cast<int>(c.scheme) << "/" << static_cast<int>(c.kind);
}

TEST_F(DialogFrameTest, DialogUnitsAndFaces) {
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, rounded to the nearest pixel with halves going up: 14 × 7 / 4 = 24.5 gives 25, 20 ×
    // 13 / 8 = 32.5 gives 33, 144 × 7 / 4 = 252 and 14 × 13 / 8 = 22.75 gives 23.
    EXPECT_EQ(dialogToPixels({7, 13}, 14, 20, 144, 14), (PixelRect{25, 33, 252, 23}));
    // Four horizontal and eight vertical units are exactly one base unit each, so this reads the
    // font's base units straight out: 9 by 17.
    EXPECT_EQ(dialogToPixels(baseUnits({"Elixir", 10}), 4, 8, 4, 8), (PixelRect{9, 17, 9, 17}));
    // The template's 120 by 60 units follow the same rule: 120 × 7 / 4 = 210, and 60 × 13 / 8 =
    // 97.5 gives 98.
    EXPECT_EQ(sampleTemplate().widthPixels(), 210);
    EXPECT_EQ(sampleTemplate().heightPixels(), 98);
    EXPECT_STREQ(desktopFace("Book Antiqua").face, "DejaVu Serif");
    EXPECT_TRUE(desktopFace("Elixir").italic);
    EXPECT_STREQ(desktopFace("MS Sans Serif").face, "DejaVu Sans");
    EXPECT_EQ(fontPixelHeight(10), 13);
}

TEST_F(DialogFrameTest, ThePainterStretchesTheBackgroundAndDrawsTheButtonsUpOrDown) {
    Sample d;
    ASSERT_TRUE(d.create());
    auto up = paintDialogFrame(d);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->width(), 210);
    EXPECT_EQ(up->height(), 98);
    // The sized OK button takes its picture's 86 × 29; Cancel keeps its template rectangle.
    EXPECT_EQ(controlRect(d.dialogTemplate(), 1003), (PixelRect{14, 59, 86, 29}));
    // From 60, 36, 40, 12 in dialog units: 105, 58.5 rounded to 59, 70, and 19.5 rounded to 20.
    EXPECT_EQ(controlRect(d.dialogTemplate(), 1006), (PixelRect{105, 59, 70, 20}));
    const LoadedPicture* ok = dialogPicture("OK1U");
    ASSERT_TRUE(ok);
    int r, g, b;
    // Samples the point 40 pixels right and 1 down inside the OK button. The picture holds one
    // palette index per byte, so the same point is row 1, column 40 of its pixels, looked up in
    // its palette.
    up->colorToRGB(up->getPixel(14 + 40, 59 + 1), r, g, b);
    const PaletteEntry& e = ok->palette[ok->pixels[static_cast<size_t>(1) * ok->bytesPerLine + 40]];
    // The low bits are dropped before comparing because a 16-bit surface can't hold eight bits per
    // channel: five are compared for red and six for green.
    EXPECT_EQ((r >> 3), (e.red >> 3));
    EXPECT_EQ((g >> 2), (e.green >> 2));
    // A background of any size is filled by the picture's top left 418 × 418 square.
    auto big = Surface::create(836, 836, 16);
    paintDialogFrame(d, *big);
    // 836 is twice 418, so the target pixels 834 and 835 both come from source pixel 417.
    EXPECT_EQ(big->getPixel(835, 835), big->getPixel(834, 834)) << "each source pixel twice";

    // The first surface was painted before this and serves as the reference for the released
    // state.
    d.setPressed(1006, true);
    auto down = paintDialogFrame(d);
    EXPECT_EQ(frameGolden("dialog_frame_pressed.png", d), "");
    const PixelRect c = controlRect(d.dialogTemplate(), 1006);
    int differ = 0;
    // A pressed button may change pixels only inside its own rectangle; a single difference
    // elsewhere means that the repaint touched something else.
    for (int y = 0; y < up->height(); ++y)
        for (int x = 0; x < up->width(); ++x)
            if (up->getPixel(x, y) != down->getPixel(x, y)) {
                ++differ;
                EXPECT_TRUE(c.contains(x, y)) << x << "," << y;
            }
    // Without this the loop would also pass if pressing changed nothing at all.
    EXPECT_GT(differ, 0);
}

TEST_F(DialogFrameTest, TheOpenFlagKeepsASecondWindowFromBeingMade) {
    // Installed before the dialog is created, so that create() reports to it instead of showing a
    // window.
    ScriptedDialogRunner runner;
    Sample d;
    EXPECT_EQ(d.isOpen(), 0);
    EXPECT_TRUE(d.create());
    EXPECT_EQ(d.isOpen(), 1);
    EXPECT_FALSE(d.create());
    // One entry after two calls: the refused create() never reached the runner.
    EXPECT_EQ(runner.modeless, std::vector<int>{900});
    ASSERT_TRUE(d.placement());
    // 105 is half of the 210-pixel width, so x comes to 175.
    EXPECT_EQ(d.placement()->x, 320 - 105 - 40);
    d.onClose();
    EXPECT_EQ(d.isOpen(), 0);
    EXPECT_TRUE(d.create());
    // The count goes by template id, not by object, so neither this second opening nor Samples
    // opened elsewhere in the process raise it.
    EXPECT_EQ(DialogFrame::classResourcesMade(900), 1) << "brush and fonts once per class";
}

// The last number of a radio button's row is its group: A and B share group 1, C is alone in group
// 2. The check box starts disabled by its style.
const DialogTemplate& choicesTemplate() {
    static const DialogTemplate t = {
        901,
        "Choices",
        100,
        80,
        {"MS Sans Serif", 8},
        123,
        true,
        dlg_colours::SLATE,
        ColourScheme::Ink,
        {},
        {},
        Placement::FrameworkDefault,
        nullptr,
        {},
        {{10, ControlType::RadioButton, "A", 4, 4, 40, 10, 0, -1, 1},
         {11, ControlType::RadioButton, "B", 4, 16, 40, 10, 0, -1, 1},
         {12, ControlType::RadioButton, "C", 4, 28, 40, 10, 0, -1, 2},
         {13, ControlType::ListBox, "", 50, 4, 40, 40},
         {14, ControlType::Slider, "", 4, 50, 80, 12},
         {15, ControlType::CheckBox, "Off", 4, 64, 40, 10, ctl_style::DISABLED}}};
    return t;
}

TEST_F(DialogFrameTest, RadioGroupsListsSlidersAndDisabledControls) {
    // Records the commands that reach the dialog. It is never created or run: the clicks,
    // selections and slides below work on the control state alone.
    struct Choices : DialogFrame {
        Choices() : DialogFrame(choicesTemplate()) {}
        void onCommand(int id) override { commands.push_back(id); }
        std::vector<int> commands;
    } d;
    d.click(12);
    d.click(10);
    d.click(11);
    // Clicking 10 and then 11 moved the check within group 1, while the check set on 12 beforehand
    // stayed.
    EXPECT_EQ(d.control(10).check, 0);
    EXPECT_EQ(d.control(11).check, 1);
    EXPECT_EQ(d.control(12).check, 1) << "another group";
    d.control(13).items = {"x", "y"};
    d.select(13, 1);
    // Two items allow the indexes 0 and 1; 5 is ignored rather than clamped, so the selection
    // stays at 1.
    d.select(13, 5);
    EXPECT_EQ(d.control(13).selection, 1);
    EXPECT_EQ(d.control(13).text, "") << "a list's selection is no text";
    d.control(14).rangeMax = 8;
    // A slider does clamp: 20 becomes the rangeMax of 8.
    d.slide(14, 20);
    EXPECT_EQ(d.control(14).position, 8);
    d.click(15);
    EXPECT_EQ(d.control(15).check, 0) << "a disabled control takes no click";
    // The three radio clicks and the slide each gave one command, in call order. Selecting in the
    // list and clicking the disabled box gave none.
    EXPECT_EQ(d.commands, (std::vector<int>{12, 10, 11, 14}));
}

TEST_F(DialogFrameTest, MissingButtonPicturesMakeNoDialog) {
    // One missing file is enough to refuse the dialog, although the other button pictures are
    // still there.
    std::remove("Resources/CANCEL1D.bmp");
    // Drops pictures held in memory, so that the loader has to go to the removed file.
    clearDialogPictures();
    DiagCapture diag;
    EXPECT_EQ(makeDialog<Sample>(), nullptr);
    EXPECT_TRUE(diag.contains("Failed to load bitmaps for buttons\n"));
}

}  // namespace
