/*
 * Puts questions through operatorUi() and checks who answers them: the headless form, which prints
 * the text and declines, or a scripted fake while one exists. The fake takes over for its own
 * lifetime, so the code asking the question is the same in both cases. The rule for adding a
 * default file extension is checked on its own.
 */
#include <gtest/gtest.h>

#include "platform/ui/OperatorUi.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/RecordingOperatorUi.h"

TEST(OperatorUiTest, HeadlessFormPrintsAndChangesNothing) {
    // Where there is a choice, the expected answer is the one that does nothing: Cancel if the box
    // has it, otherwise No.
    struct Case {
        BoxButtons buttons;
        BoxAnswer expected;
    } cases[] = {{BoxButtons::Ok, BoxAnswer::Ok},
                 {BoxButtons::OkCancel, BoxAnswer::Cancel},
                 {BoxButtons::YesNo, BoxAnswer::No},
                 {BoxButtons::YesNoCancel, BoxAnswer::Cancel},
                 {BoxButtons::RetryCancel, BoxAnswer::Cancel}};
    for (const Case& c : cases) {
        // A new capture for each case, so the text found must come from this box and not from an
        // earlier one.
        DiagCapture diag;
        EXPECT_EQ(operatorUi().messageBox("Start map missing", "Error", c.buttons), c.expected);
        EXPECT_TRUE(diag.contains("Error: Start map missing"));
    }
    EXPECT_FALSE(operatorUi().chooseFile(FileChoice{}).has_value());
}

TEST(OperatorUiTest, RecordingFakeAnswersFromItsScript) {
    {
        RecordingOperatorUi ui;
        ui.answer(BoxAnswer::Yes);
        ui.pick("/tmp/settings");
        EXPECT_EQ(operatorUi().messageBox("Save changes?", "Orrindel", BoxButtons::YesNo, BoxIcon::Question),
                  BoxAnswer::Yes);
        // The script held one answer and it is used up. The fake then gives No and counts the
        // question in unscripted.
        EXPECT_EQ(operatorUi().messageBox("Again?", "Orrindel", BoxButtons::YesNo), BoxAnswer::No);
        FileChoice choice;
        choice.save = true;
        choice.defaultExtension = "odv";
        EXPECT_EQ(operatorUi().chooseFile(choice), std::optional<std::string>("/tmp/settings.odv"));
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[0].text, "Save changes?");
        EXPECT_EQ(ui.boxes[0].caption, "Orrindel");
        EXPECT_EQ(ui.unscripted, 1);
        EXPECT_TRUE(ui.fileQuestions[0].save);
    }
    // Gone again: the headless form answers.
    DiagCapture diag;
    EXPECT_EQ(operatorUi().messageBox("x", "y", BoxButtons::OkCancel), BoxAnswer::Cancel);
}

TEST(OperatorUiTest, DefaultExtensionOnlyForNamesWithout) {
    EXPECT_EQ(withDefaultExtension("a/b", "odv"), "a/b.odv");
    EXPECT_EQ(withDefaultExtension("a/b.txt", "odv"), "a/b.txt");
    // The dot belongs to the directory, so the name still counts as having no extension.
    EXPECT_EQ(withDefaultExtension("a.d/b", "odv"), "a.d/b.odv");
    EXPECT_EQ(withDefaultExtension("b", ""), "b");
}
