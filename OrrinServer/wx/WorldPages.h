// The console's tabs over the live world on wx: Tables (the grid over the world's numeric
// tables) and Map Info (the loaded regions, refreshed every second).
#pragma once

#include <functional>

class ConsolePage;
class ConsoleServices;
class ConsoleStrings;
class GameServer;
class GuiPoster;
class wxWindow;

// running: whether the world thread runs (the Server page says).
ConsolePage* makeTablesPage(wxWindow* parent, GameServer& world, GuiPoster& poster,
                            const ConsoleStrings& strings, std::function<bool()> running);
ConsolePage* makeMapInfoPage(wxWindow* parent, ConsoleServices& services);
