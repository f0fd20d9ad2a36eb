// The character creation screen: eight class buttons, the sex, a face from the face tables, a
// name, the class's default statistics as the server sends them, and the create request for
// the slot selected on the slot screen. The create and portrait buttons appear with the first
// defaults. The chosen class, button and face are kept in the client's state (CharacterSlots)
// across screens and visits; the last screen built is the one its widgets' callbacks reach.
#pragma once

#include "qel/foundation/QEL_String.h"
#include "qel/graphics/widgets/QEL_Screen.h"

class QEL_BaseShape;
class QEL_Frame;
class QEL_LineEdit;
class QEL_ShapeButton;
class QEL_ShapeLabel;
class QEL_ShapeToggle;
class QEL_TextLabel;

class ScrCharChoice : public QEL_Screen {
public:
    static constexpr int CLASS_BUTTONS = 8, STATS = 9, SHOWN_STATS = 8;
    static constexpr int PORTRAIT_X = 375, PORTRAIT_Y = 20, BROWSE_ROW_X = 370, BROWSE_ROW_Y = 280,
                         BROWSE_ROW_AWAY_X = 800;

    // The class number a button creates; -1 outside 0..7.
    static int classOfButton(int button);

    ScrCharChoice();
    ~ScrCharChoice() override;
    static ScrCharChoice* current();

    void screenHook() override {}
    // Asks for the defaults again and tells the slot screen that creation was visited.
    void onActivate() override;

    void requestClassDefaults();
    // The nine values of the class defaults: body points, strength, dexterity, accuracy, defense,
    // concentration, will power, mana, number of spells.
    void showDefaultStats(const int values[STATS]);

    int getSex() const { return sex_; }
    QEL_ShapeToggle* getClassToggle(int button) const { return classToggles_[button]; }
    QEL_ShapeToggle* getSexToggle(int sex) const { return sex ? female_ : male_; }
    QEL_TextLabel* getValueLabel(int row) const { return values_[row]; }
    QEL_LineEdit* getNameField() const { return nameField_; }
    QEL_ShapeButton* getCreateButton() const { return create_; }
    QEL_ShapeButton* getPortraitButton() const { return portraitButton_; }
    // The frame at the portrait's place: the class portrait's, or the face browser's.
    QEL_Frame* getPortraitFrame() const { return browseFrame_ ? browseFrame_ : portraitFrame_; }
    // What that frame shows.
    QEL_ShapeLabel* getPortrait() const { return browseFrame_ ? browseFace_ : portrait_; }
    QEL_Widget* getBrowseRow() const { return browseRow_; }
    QEL_ShapeButton* getBrowseButton(int i) const { return browseButtons_[i]; }

    // The widgets' callbacks.
    static void selectClass(QEL_Widget* widget, int button, int second);
    static void keepClassSelected(QEL_Widget* widget, int button, int second);
    static void setSex(QEL_Widget* widget, int sex, int second);
    static void keepSexSelected(QEL_Widget* widget, int sex, int second);
    static void createCharacter(QEL_Widget* widget, int first, int second);
    static void startPortraitBrowsing(QEL_Widget* widget, int first, int second);
    static void previousPortrait(QEL_Widget* widget, int first, int second);
    static void nextPortrait(QEL_Widget* widget, int first, int second);
    static void acceptPortrait(QEL_Widget* widget, int first, int second);

private:
    QEL_BaseShape* classPortrait() const;
    // Face portraitIndex of the sex's table, or face 0 (and the index 0) when it has none.
    QEL_BaseShape* face();
    void buildPortraitFrame();
    void stepFace(int step);
    void closeBrowser();
    void redraw();

    int sex_ = 0;
    int defaultsReceived_ = 0;
    QEL_String statTexts_[STATS];
    QEL_Widget* statsBoard_ = nullptr;
    QEL_Frame* portraitFrame_ = nullptr;
    QEL_ShapeLabel* portrait_ = nullptr;
    QEL_ShapeToggle* classToggles_[CLASS_BUTTONS] = {};
    QEL_TextLabel* values_[SHOWN_STATS] = {};
    QEL_LineEdit* nameField_ = nullptr;
    QEL_ShapeToggle* male_ = nullptr;
    QEL_ShapeToggle* female_ = nullptr;
    QEL_ShapeButton* create_ = nullptr;
    QEL_ShapeButton* portraitButton_ = nullptr;
    QEL_Frame* browseFrame_ = nullptr;
    QEL_ShapeLabel* browseFace_ = nullptr;
    QEL_Widget* browseRow_ = nullptr;
    QEL_ShapeButton* browseButtons_[3] = {};  // previous, accept, next
};
