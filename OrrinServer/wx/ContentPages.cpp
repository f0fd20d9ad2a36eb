/*
 * Builds five of the console's tab pages as plain wx pages joined to their page models. Each
 * factory creates a ModelPage, fills it with controls from a table of ids and pixel positions,
 * then stores small callbacks on the page and its binder. From then on a click, selection or
 * slider move goes through the binder to a method of the page's own model, which gets the controls
 * to read and write. The layout has to come before any lookup of a control by id. The last two
 * pages share one set of buttons and commands through helper functions.
 */
#include "OrrinServer/wx/ContentPages.h"

#include <wx/listctrl.h>

#include "OrrinServer/ConsoleStrings.h"
#include "OrrinServer/ItemsPage.h"
#include "OrrinServer/QuestsPage.h"
#include "OrrinServer/SkillsPage.h"
#include "OrrinServer/TextListPages.h"
#include "OrrinServer/wx/BoundPage.h"
#include "platform/ui/wx/WxControls.h"

namespace {

using K = ControlKind;

// The table commands of a page: one handler per button.
template <class Page>
void commands(Page* page, std::initializer_list<std::pair<int, void (*)(Page*, PageControls&)>> buttons) {
    // The handler copies both the page pointer and the function pointer, because the list of pairs
    // is gone once this call returns while the binder keeps the handler. The functions are plain
    // pointers, which is why the lambdas passed in capture nothing and get the page as their first
    // argument.
    for (auto [id, fn] : buttons) page->binder.onButton(id, [page, fn](PageControls& c) { fn(page, c); });
}

}  // namespace

// Every name lookup goes back to the caller's strings, so that object has to outlive the returned
// page.
ConsolePage* makeSkillsPage(wxWindow* parent, const ConsoleStrings& strings) {
    using namespace skill_ids;
    using Page = ModelPage<SkillsPageModel>;
    // The lookup captures the strings by reference and asks for a name at each call; no copy is
    // made here.
    auto* p = new Page(parent, "Skills",
                       [&strings](int subtable, int entry) { return strings.name(subtable, entry); });
    // Each row gives kind, id, text, x, y, width and height, with an optional limit at the end. An
    // id of -1 marks controls that no code here addresses, and a height of -1 leaves the height to
    // the default. The class boxes stand 108 apart (180, 288, 396, 504), so the last one ends at
    // 504 + 105 = 609, inside the group's right edge at 170 + 445 = 615. Each class label is tied
    // to its place in CLASS_BOXES, so reordering that array would move the labels to other ids.
    buildControls(p, {{K::Label, -1, "Current Skills", 10, 8, 150, -1},
                      {K::ListBox, LIST, "", 10, 26, 150, 226},
                      {K::Label, -1, "Skill Name", 170, 10, 95, -1},
                      {K::Edit, NAME, "", 268, 8, 120, -1, NAME_LIMIT},
                      {K::Label, -1, "Min Level", 395, 10, 62, -1},
                      {K::Edit, MIN_LEVEL, "", 458, 8, 40, -1},
                      {K::Label, -1, "Skill Mult", 505, 10, 60, -1},
                      {K::Edit, MULTIPLIER, "", 567, 8, 48, -1},
                      {K::Label, -1, "Skill Description", 170, 38, 95, 40},
                      {K::MultiEdit, DESCRIPTION, "", 268, 36, 347, 56, DESCRIPTION_LIMIT},
                      {K::Group, -1, "Physical Skill Type", 170, 96, 220, 90},
                      {K::Check, ATTACK, "Attack", 180, 114, 100, -1},
                      {K::Check, DEFENSE, "Defense", 285, 114, 100, -1},
                      {K::Check, TO_HIT, "To Hit", 180, 136, 100, -1},
                      {K::Check, DAMAGE, "Damage", 180, 158, 100, -1},
                      {K::Check, PARRY, "Parry", 285, 136, 100, -1},
                      {K::Check, DODGE, "Dodge", 285, 158, 100, -1},
                      {K::Group, -1, "Magical Skill Type", 395, 96, 220, 90},
                      {K::Check, ABILITY, "Ability", 405, 114, 100, -1},
                      {K::Check, POWER, "Power", 510, 114, 100, -1},
                      {K::Check, CAPACITY, "Capacity", 405, 136, 100, -1},
                      {K::Check, COST, "Cost", 405, 158, 100, -1},
                      {K::Check, STRENGTH, "Strength", 510, 136, 100, -1},
                      {K::Check, DURATION, "Duration", 510, 158, 100, -1},
                      {K::Group, -1, "Allowed Character Class", 170, 188, 445, 64},
                      {K::Check, CLASS_BOXES[0], "Knight", 180, 206, 105, -1},
                      {K::Check, CLASS_BOXES[1], "Paladin", 288, 206, 105, -1},
                      {K::Check, CLASS_BOXES[2], "Reaver", 396, 206, 105, -1},
                      {K::Check, CLASS_BOXES[3], "Fire Mage", 504, 206, 105, -1},
                      {K::Check, CLASS_BOXES[4], "Earth Mage", 180, 228, 105, -1},
                      {K::Check, CLASS_BOXES[5], "Air Mage", 288, 228, 105, -1},
                      {K::Check, CLASS_BOXES[6], "Mrem", 396, 228, 105, -1},
                      {K::Check, CLASS_BOXES[7], "Mentor", 504, 228, 105, -1},
                      {K::Label, -1, "Weapons", 10, 256, 195, -1},
                      {K::ListBox, WEAPONS, "", 10, 274, 195, 158},
                      {K::Label, -1, "Spells", 215, 256, 195, -1},
                      {K::ListBox, SPELLS, "", 215, 274, 195, 158},
                      {K::Label, -1, "Monsters", 420, 256, 195, -1},
                      {K::ListBox, MONSTERS, "", 420, 274, 195, 158},
                      {K::Group, -1, "Skill Controls", 10, 436, 605, 50},
                      {K::Button, ADD, "Add", 20, 454, 100, -1},
                      {K::Button, MODIFY, "Modify", 140, 454, 100, -1},
                      {K::Button, DELETE, "Delete", 260, 454, 100, -1},
                      {K::Button, RELOAD, "ReLoad", 380, 454, 100, -1},
                      {K::Button, SAVE, "Save", 500, 454, 100, -1}});
    // The callbacks below capture this reference, but what they reach is the model inside the
    // page, not a local, so they stay valid after the factory returns for as long as the page
    // lives.
    SkillsPageModel& m = p->model;
    p->tipFile = "tooltips\\skills.txt";
    // The page keeps only the address of the keyword table, so the function must return a
    // reference to something that outlives the page.
    p->tipKeywords = &skillsTooltipKeywords();
    p->activate = [&m](PageControls& c) { m.activate(c); };
    // Whether a control is enabled is decided by the model, one id at a time. This is the only
    // page here that sets such a rule.
    p->binder.enabled = [&m](int id) { return m.enabled(id); };
    // The button ids must match those in the layout above; a button left out of this list would
    // show but have no command from here.
    commands<Page>(p, {{ADD, [](Page* q, PageControls& c) { q->model.add(c); }},
                       {MODIFY, [](Page* q, PageControls& c) { q->model.modify(c); }},
                       {DELETE, [](Page* q, PageControls& c) { q->model.remove(c); }},
                       {RELOAD, [](Page* q, PageControls& c) { q->model.reload(c); }},
                       {SAVE, [](Page* q, PageControls& c) { q->model.save(c); }}});
    p->binder.onSelect(LIST, [&m](PageControls& c) { m.selectSkill(c); });
    // The three target lists share one model method. A selection callback receives only the
    // controls, so each handler carries its own copy of the list's id to tell the model which one
    // changed.
    for (int id : {WEAPONS, MONSTERS, SPELLS})
        p->binder.onSelect(id, [&m, id](PageControls& c) { m.targetSelected(id, c); });
    // Check box callbacks do receive the id of the clicked box, so one handler form serves a whole
    // array. A check box added to the layout needs its id in one of these three arrays, or its
    // clicks reach no model method.
    for (int id : MINOR_BOXES)
        p->binder.onCheck(id, [&m](int box, PageControls& c) { m.clickMinor(box, c); });
    for (int id : SUB_BOXES) p->binder.onCheck(id, [&m](int box, PageControls& c) { m.clickSub(box, c); });
    // The same array supplies the ids for the eight class boxes in the layout, so labels and
    // clicks stay in step.
    for (int id : CLASS_BOXES)
        p->binder.onCheck(id, [&m](int box, PageControls& c) { m.clickClass(box, c); });
    // The page is handed back as its base type and nothing here deletes it.
    return p;
}

// Unlike the other list pages, the list here is a report with columns, filled by a hook of its own
// and not through a selection handler.
ConsolePage* makeItemsPage(wxWindow* parent) {
    using namespace item_ids;
    using Page = ModelPage<ItemsPageModel>;
    auto* p = new Page(parent, "Items");
    // The five buttons are 118 apart and 110 wide, so the last ends at 492 + 110 = 602, inside the
    // frame that ends at 615. For the slider the final value is its maximum, not a text length.
    buildControls(p, {{K::Report, LIST, "", 10, 8, 605, 250},
                      {K::Group, -1, "Item Controls", 10, 264, 605, 220},
                      {K::Label, -1, "Special Item Name", 20, 286, 110, -1},
                      {K::Edit, NAME, "", 135, 284, 200, -1},
                      {K::Group, -1, "Modifier #1", 20, 314, 190, 60},
                      {K::DropDown, MOD_TYPE1, "", 30, 334, 100, -1},
                      {K::Edit, AMOUNT1, "", 140, 334, 60, -1},
                      {K::Group, -1, "Modifier #2", 215, 314, 190, 60},
                      {K::DropDown, MOD_TYPE2, "", 225, 334, 100, -1},
                      {K::Edit, AMOUNT2, "", 335, 334, 60, -1},
                      {K::Group, -1, "Modifier #3", 410, 314, 195, 60},
                      {K::DropDown, MOD_TYPE3, "", 420, 334, 100, -1},
                      {K::Edit, AMOUNT3, "", 530, 334, 60, -1},
                      {K::Slider, SLIDER, "", 20, 384, 400, -1, GRAPHIC_MAX},
                      {K::Label, GRAPHIC_LABEL, "Item Graphic #1", 430, 388, 150, -1},
                      {K::Button, ADD, "Add Item", 20, 440, 110, -1},
                      {K::Button, DELETE, "Delete Item", 138, 440, 110, -1},
                      {K::Button, DELETE_ALL, "Delete All", 256, 440, 110, -1},
                      {K::Button, LOAD, "Load Items", 374, 440, 110, -1},
                      {K::Button, SAVE, "Save Items", 492, 440, 110, -1}});
    ItemsPageModel& m = p->model;
    p->tipFile = "tooltips\\items.txt";
    p->tipKeywords = &itemsTooltipKeywords();
    // The cast checks nothing, so this has to run after buildControls has made the report, and
    // LIST must remain a report control. The pointer is kept by the hook below and is good only
    // while that child window exists.
    auto* list = static_cast<wxListCtrl*>(p->FindWindow(wxIdOf(LIST)));
    // Hands the complete set of rows to the report each time it runs, so the model remains the one
    // source of the list's contents and no row is patched in place.
    p->binder.afterShow = [&m, list] {
        std::vector<std::vector<std::string>> rows;
        // Copies each model row into a vector of strings, the form showReport takes, whatever
        // container the model itself uses.
        for (const auto& r : m.rows()) rows.emplace_back(r.begin(), r.end());
        // The cells of a model row must come in this column order, since nothing but position
        // links them to the headings. The widths add up to 565 of the control's 605, so a wider
        // column has 40 to spare before the row outgrows the list.
        showReport(list,
                   {{"Item#", 40},
                    {"Special Item Name", 160},
                    {"Graphic", 50},
                    {"Modifer 1", 60},
                    {"Mod 1", 45},
                    {"Modifer 2", 60},
                    {"Mod 2", 45},
                    {"Modifer 3", 60},
                    {"Mod 3", 45}},
                   rows);
    };
    p->activate = [&m](PageControls& c) { m.activate(c); };
    p->binder.onSlider(SLIDER, [&m](PageControls& c) { m.sliderMoved(c); });
    // Saving is the one command here that gets no controls, so it works from what the model holds
    // and is not handed the text in the edit fields.
    commands<Page>(p, {{ADD, [](Page* q, PageControls& c) { q->model.addItem(c); }},
                       {DELETE, [](Page* q, PageControls& c) { q->model.deleteItem(c); }},
                       {DELETE_ALL, [](Page* q, PageControls& c) { q->model.deleteAll(c); }},
                       {LOAD, [](Page* q, PageControls& c) { q->model.loadItems(c); }},
                       {SAVE, [](Page* q, PageControls&) { q->model.saveItems(); }}});
    return p;
}

// The fields use quest_ids while the buttons use text_list_ids. The latter are written out in full
// because both sets offer a LIST, and importing both could make that name ambiguous.
ConsolePage* makeQuestsPage(wxWindow* parent) {
    using namespace quest_ids;
    using Page = ModelPage<QuestsPageModel>;
    auto* p = new Page(parent, "Quests");
    // The three clue boxes carry a length limit, while the assignment and completion texts are
    // given none here. The buttons stand 98 apart, the same spacing as in textListButtons.
    buildControls(p, {{K::Label, -1, "Quests", 10, 8, 170, -1},
                      {K::ListBox, LIST, "", 10, 26, 170, 240},
                      {K::Label, -1, "Item Name", 190, 10, 100, -1},
                      {K::Edit, ITEM_NAME, "", 295, 8, 120, -1},
                      {K::Label, -1, "Map Name", 425, 10, 70, -1},
                      {K::Edit, MAP_NAME, "", 495, 8, 120, -1},
                      {K::Label, -1, "Required Item", 190, 38, 100, -1},
                      {K::Edit, REQ_ITEM_NAME, "", 295, 36, 120, -1},
                      {K::Label, -1, "Item Graphic", 425, 38, 70, -1},
                      {K::Edit, GRAPHIC, "", 495, 36, 120, -1},
                      {K::Label, -1, "Giver Name", 190, 66, 100, -1},
                      {K::Edit, GIVER, "", 295, 64, 120, -1},
                      {K::Label, -1, "Taker Name", 425, 66, 70, -1},
                      {K::Edit, TAKER, "", 495, 64, 120, -1},
                      {K::Label, -1, "Min Level", 190, 94, 100, -1},
                      {K::Edit, MIN_LEVEL, "", 295, 92, 120, -1},
                      {K::Label, -1, "Reward", 425, 94, 70, -1},
                      {K::Edit, REWARD, "", 495, 92, 120, -1},
                      {K::Label, -1, "Reward Next Level", 190, 122, 100, -1},
                      {K::DropDown, LEVEL_REWARD, "", 295, 120, 120, -1},
                      {K::Label, -1, "Assignment Text", 190, 150, 200, -1},
                      {K::MultiEdit, ASSIGN_TEXT, "", 190, 168, 210, 98},
                      {K::Label, -1, "Completion Text", 405, 150, 200, -1},
                      {K::MultiEdit, COMPLETE_TEXT, "", 405, 168, 210, 98},
                      {K::Label, -1, "Clue 1", 10, 274, 200, -1},
                      {K::MultiEdit, CLUE1, "", 10, 292, 195, 80, CLUE_LIMIT},
                      {K::Label, -1, "Clue 2", 215, 274, 200, -1},
                      {K::MultiEdit, CLUE2, "", 215, 292, 195, 80, CLUE_LIMIT},
                      {K::Label, -1, "Clue 3", 420, 274, 200, -1},
                      {K::MultiEdit, CLUE3, "", 420, 292, 195, 80, CLUE_LIMIT},
                      {K::Group, -1, "Quest Text Controls", 10, 380, 605, 50},
                      {K::Button, text_list_ids::ADD, "Add", 20, 398, 90, -1},
                      {K::Button, text_list_ids::MODIFY, "Modify", 118, 398, 90, -1},
                      {K::Button, text_list_ids::DELETE, "Delete", 216, 398, 90, -1},
                      {K::Button, text_list_ids::DELETE_ALL, "Delete All", 314, 398, 90, -1},
                      {K::Button, text_list_ids::RELOAD, "ReLoad", 412, 398, 90, -1},
                      {K::Button, text_list_ids::SAVE, "Save", 510, 398, 90, -1}});
    QuestsPageModel& m = p->model;
    p->tipFile = "tooltips\\quests.txt";
    p->tipKeywords = &questsTooltipKeywords();
    p->activate = [&m](PageControls& c) { m.activate(c); };
    // A chosen quest is shown through showQuest, where the shared text list code expects a method
    // called select.
    p->binder.onSelect(
        LIST, [&m](PageControls& c) { m.showQuest(c); }, true);
    // These commands are spelled out instead of using textListCommands because the save method
    // here takes the controls, while the shared version calls save with no arguments.
    commands<Page>(p, {{text_list_ids::ADD, [](Page* q, PageControls& c) { q->model.add(c); }},
                       {text_list_ids::MODIFY, [](Page* q, PageControls& c) { q->model.modify(c); }},
                       {text_list_ids::DELETE, [](Page* q, PageControls& c) { q->model.remove(c); }},
                       {text_list_ids::DELETE_ALL, [](Page* q, PageControls& c) { q->model.deleteAll(c); }},
                       {text_list_ids::RELOAD, [](Page* q, PageControls& c) { q->model.reload(c); }},
                       {text_list_ids::SAVE, [](Page* q, PageControls& c) { q->model.save(c); }}});
    return p;
}

namespace {

// The list, the buttons and the commands shared by the NPC Text and Riddles tabs.
template <class Page>
void textListCommands(Page* p) {
    using namespace text_list_ids;
    // Works with any model that has activate, select, add, modify, remove, deleteAll and reload
    // taking the controls, and a save taking nothing. A model that lacks one of them fails to
    // compile here, so a change of signature in one model affects this shared code.
    auto& m = p->model;
    // Both tabs use the same keyword table, but the tooltip file differs, so each factory sets
    // tipFile itself.
    p->tipKeywords = &textListTooltipKeywords();
    p->activate = [&m](PageControls& c) { m.activate(c); };
    p->binder.onSelect(
        LIST, [&m](PageControls& c) { m.select(c); }, true);
    commands<Page>(p, {{ADD, [](Page* q, PageControls& c) { q->model.add(c); }},
                       {MODIFY, [](Page* q, PageControls& c) { q->model.modify(c); }},
                       {DELETE, [](Page* q, PageControls& c) { q->model.remove(c); }},
                       {DELETE_ALL, [](Page* q, PageControls& c) { q->model.deleteAll(c); }},
                       {RELOAD, [](Page* q, PageControls& c) { q->model.reload(c); }},
                       {SAVE, [](Page* q, PageControls&) { q->model.save(); }}});
}

// The value y is the top of the frame, and the buttons sit 18 below it. With 436 the buttons are
// at 454 and the frame ends at 486; with 340 they are at 358 and 390.
void textListButtons(wxWindow* p, const char* group, int y) {
    using namespace text_list_ids;
    buildControls(p, {{K::Group, -1, group, 10, y, 605, 50},
                      {K::Button, ADD, "Add", 20, y + 18, 90, -1},
                      {K::Button, MODIFY, "Modify", 118, y + 18, 90, -1},
                      {K::Button, DELETE, "Delete", 216, y + 18, 90, -1},
                      {K::Button, DELETE_ALL, "Delete All", 314, y + 18, 90, -1},
                      {K::Button, RELOAD, "ReLoad", 412, y + 18, 90, -1},
                      {K::Button, SAVE, "Save", 510, y + 18, 90, -1}});
}

}  // namespace

// The fields belong to the caller and are passed to the page's constructor; no other factory here
// takes outside field storage.
ConsolePage* makeNpcTextPage(wxWindow* parent, NpcTextFields& fields) {
    using namespace text_list_ids;
    using Page = ModelPage<NpcTextPageModel>;
    auto* p = new Page(parent, "NPC Text", fields);
    // The label and edit pairs repeat every 46 pixels, with the edit 18 below its label. The last
    // edit starts at 406, which leaves 30 before the button frame at 436, so another pair would
    // mean moving that frame too.
    buildControls(p, {{K::Label, -1, "NPC Text #", 10, 8, 120, -1},
                      {K::ListBox, LIST, "", 10, 26, 120, 260},
                      {K::Label, -1, "NPC Text", 140, 8, 200, -1},
                      {K::MultiEdit, NPC_TEXT, "", 140, 26, 475, 260, 6048},
                      {K::Label, -1, "Quest Receiver  Random Text #1 Text", 10, 296, 400, -1},
                      {K::Edit, QUEST_RECEIVER_1, "", 10, 314, 605, -1},
                      {K::Label, -1, "Quest Receiver  Random Text #2 Text", 10, 342, 400, -1},
                      {K::Edit, QUEST_RECEIVER_2, "", 10, 360, 605, -1},
                      {K::Label, -1, "Quest Receiver  Random Text #3 Text", 10, 388, 400, -1},
                      {K::Edit, QUEST_RECEIVER_3, "", 10, 406, 605, -1}});
    textListButtons(p, "NPC Text Controls", 436);
    textListCommands(p);
    p->tipFile = "tooltips\\NPCText.txt";
    NpcTextPageModel& m = p->model;
    // This is the only page here with a step for being left: the model gets the controls through
    // deactivate. The other factories set no such hook.
    p->leave = [&m](PageControls& c) { m.deactivate(c); };
    return p;
}

// Follows the NPC Text page in its shared buttons and commands, but needs no outside fields and
// sets nothing to run on leaving.
ConsolePage* makeRiddlesPage(wxWindow* parent) {
    using namespace text_list_ids;
    using Page = ModelPage<RiddlesPageModel>;
    auto* p = new Page(parent, "Riddles");
    // Both the riddle and its answer are limited to 256. The list box ends at 26 + 300 = 326, so
    // the button frame at 340 clears it by 14.
    buildControls(p, {{K::Label, -1, "Riddles", 10, 8, 120, -1},
                      {K::ListBox, LIST, "", 10, 26, 120, 300},
                      {K::Label, -1, "Riddles Text", 140, 8, 200, -1},
                      {K::MultiEdit, RIDDLE_TEXT, "", 140, 26, 475, 240, 256},
                      {K::Label, -1, "Riddle Answer", 140, 280, 200, -1},
                      {K::Edit, RIDDLE_ANSWER, "", 140, 298, 475, -1, 256}});
    textListButtons(p, "Riddle Controls", 340);
    textListCommands(p);
    p->tipFile = "tooltips\\riddles.txt";
    return p;
}
