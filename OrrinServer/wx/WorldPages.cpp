/*
 * Builds two console tabs as views over their models: one shows the world's tables in an editable
 * grid, the other lists what a chosen map region holds. The constructors lay out the controls and
 * hang up handlers that pass the work on to the model. The grid page hands its grid to the model
 * to fill, while the region page asks its model for rows and puts them into list controls. A
 * one-second timer refreshes the region page between its activate and leave hooks.
 */
#include "OrrinServer/wx/WorldPages.h"

#include <wx/listctrl.h>
#include <wx/timer.h>

#include <memory>

#include "OrrinServer/ConsoleStrings.h"
#include "OrrinServer/MapInfoModel.h"
#include "OrrinServer/TablesPage.h"
#include "OrrinServer/wx/BoundPage.h"
#include "OrrinServer/wx/WxGridControl.h"
#include "platform/ui/wx/WxControls.h"
#include "server/world/DataTable.h"

namespace {

using K = ControlKind;

class TablesPageView : public BoundPage {
public:
    // The name and count lookups given to the model keep a reference to strings, so the string
    // table must outlive the page.
    TablesPageView(wxWindow* parent, GameServer& world, GuiPoster& poster, const ConsoleStrings& strings,
                   std::function<bool()> running)
        : BoundPage(parent, "Tables"),
          model_(
              world, poster, [&strings](int subtable, int entry) { return strings.name(subtable, entry); },
              [&strings](int subtable) { return strings.entryCount(subtable); }) {
        using namespace tables_ids;
        model_.worldRunning = std::move(running);
        grid_ = std::make_unique<WxGridControl>(this, GRID, wxPoint(10, 8), wxSize(605, 400));
        // Six buttons of width 90 stand 98 apart, from x = 20 to 510; the last ends at 600, inside
        // the group's right edge at 615. The grid ends at y = 408, just above the group at 414.
        buildControls(this, {{K::Group, -1, "Table Controls", 10, 414, 605, 50},
                             {K::Button, MONSTERS, "Monsters", 20, 432, 90, -1},
                             {K::Button, SPELLS, "Spells", 118, 432, 90, -1},
                             {K::Button, ITEMS, "Items", 216, 432, 90, -1},
                             {K::Button, CHARACTER, "Character", 314, 432, 90, -1},
                             {K::Button, SAVE, "Save", 412, 432, 90, -1},
                             {K::Button, RELOAD, "Reload", 510, 432, 90, -1}});
        // Pairs each button's control id with the table it shows; the loop bound below must match
        // the number of pairs.
        const std::pair<int, int> tables[] = {{MONSTERS, MONSTER_TABLE},
                                              {SPELLS, SPELL_TABLE},
                                              {ITEMS, ITEM_TABLE},
                                              {CHARACTER, CHARACTER_TABLE}};
        for (size_t i = 0; i < 4; ++i) {
            // Copied into the handler by value, since the handler runs long after this loop and
            // its array are gone.
            const int type = tables[i].second;
            binder.onButton(tables[i].first, [this, type](PageControls&) { model_.showTable(type, *grid_); });
        }
        binder.onButton(SAVE, [this](PageControls&) { model_.save(); });
        binder.onButton(RELOAD, [this](PageControls&) { model_.reload(); });
        // Only edits made in the grid raise this event; text the program puts in with SetCellValue
        // does not, so filling the grid is not taken for an edit.
        grid_->window()->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
            model_.cellEdited(*grid_);
            e.Skip();
        });
        tipFile = "tooltips\\tables.txt";
        tipKeywords = &tablesTooltipKeywords();
        // The first activation paints the grid; later ones skip this, so coming back to the tab
        // leaves the grid as it was.
        activate = [this](PageControls&) {
            if (!painted_) model_.firstPaint(*grid_);
            painted_ = true;
        };
    }

private:
    TablesPageModel model_;
    // Owns the wrapper only; the wxGrid inside is a child window of this page and goes with it.
    std::unique_ptr<WxGridControl> grid_;
    bool painted_ = false;
};

class MapInfoPageView : public BoundPage {
public:
    // The model fetches its regions through services, held by reference, so services must outlive
    // the page.
    MapInfoPageView(wxWindow* parent, ConsoleServices& services)
        : BoundPage(parent, "Map Info"),
          model_([&services](std::vector<MapInfoRegion>& out) { return services.mapInfo(out); }),
          timer_(this, 1) {
        using namespace map_info_ids;
        buildControls(this, {{K::Label, -1, "Map Regions", 10, 8, 150, -1},
                             {K::ListBox, REGIONS, "", 10, 26, 150, 200},
                             {K::Label, PLAYERS_TITLE, "Players in Region", 170, 8, 445, -1},
                             {K::Report, PLAYERS, "", 170, 26, 445, 100},
                             {K::Label, MONSTERS_TITLE, "Monsters in Region", 170, 130, 445, -1},
                             {K::Report, MONSTERS, "", 170, 148, 445, 100},
                             {K::Label, NPCS_TITLE, "NPC's In Region", 10, 256, 300, -1},
                             {K::Report, NPCS, "", 10, 274, 300, 100},
                             {K::Label, LINKS_TITLE, "Links In Region", 315, 256, 300, -1},
                             {K::Report, LINKS, "", 315, 274, 300, 100},
                             {K::Label, ITEMS_TITLE, "Treasures In Region", 10, 380, 605, -1},
                             {K::Report, ITEMS, "", 10, 398, 605, 80}});
        binder.afterShow = [this] { showLists(); };
        binder.onSelect(REGIONS, [this](PageControls& c) { model_.selectRegion(c); });
        // The timer names this page as its owner, so its events arrive here; binder.run supplies
        // the PageControls that tick needs.
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { binder.run([this](PageControls& c) { model_.tick(c); }); });
        // Ticks at once, so the operator need not wait a second for fresh data. A timer already
        // running is left alone, which keeps its period from starting over.
        activate = [this](PageControls& c) {
            model_.tick(c);
            if (!timer_.IsRunning()) timer_.Start(1000);
        };
        leave = [this](PageControls&) { timer_.Stop(); };
    }

private:
    void showLists() {
        using namespace map_info_ids;
        // Each id must be one the constructor built as a Report, because the window found under it
        // is cast to wxListCtrl unchecked. The same id picks the model's rows, whose cells have to
        // follow the column order given here.
        const std::pair<int, std::vector<ReportColumn>> lists[] = {
            {PLAYERS, {{"#", 20}, {"Player Name", 125}, {"Status", 50}, {"X", 30}, {"Y", 30}}},
            {MONSTERS, {{"#", 20}, {"Monster Type", 125}, {"BP's", 50}, {"X", 30}, {"Y", 30}}},
            {NPCS, {{"#", 20}, {"NPC Name", 125}, {"Type", 75}, {"X", 30}, {"Y", 30}}},
            {LINKS, {{"#", 20}, {"Link Name", 75}, {"To Map", 80}, {"X", 30}, {"Y", 30}}},
            {ITEMS, {{"#", 20}, {"Treasure", 178}, {"X", 30}, {"Y", 30}}}};
        for (const auto& [id, columns] : lists)
            showReport(static_cast<wxListCtrl*>(FindWindow(wxIdOf(id))), columns, model_.rows(id));
    }

    MapInfoModel model_;
    // Declared after the model, so it is destroyed, and thereby stopped, before the model its
    // handler uses.
    wxTimer timer_;
};

}  // namespace

ConsolePage* makeTablesPage(wxWindow* parent, GameServer& world, GuiPoster& poster,
                            const ConsoleStrings& strings, std::function<bool()> running) {
    return new TablesPageView(parent, world, poster, strings, std::move(running));
}

ConsolePage* makeMapInfoPage(wxWindow* parent, ConsoleServices& services) {
    return new MapInfoPageView(parent, services);
}
