// The console's editor tabs on wx, each a thin view over its page model: Skills (names from the
// console's string table), Items, Quests, NPC Text and Riddles.
#pragma once

class ConsolePage;
class ConsoleStrings;
struct NpcTextFields;
class wxWindow;

ConsolePage* makeSkillsPage(wxWindow* parent, const ConsoleStrings& strings);
ConsolePage* makeItemsPage(wxWindow* parent);
ConsolePage* makeQuestsPage(wxWindow* parent);
ConsolePage* makeNpcTextPage(wxWindow* parent, NpcTextFields& fields);
ConsolePage* makeRiddlesPage(wxWindow* parent);
