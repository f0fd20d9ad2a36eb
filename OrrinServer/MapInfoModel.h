// The Map Info page without the toolkit: once a second the loaded regions (names sorted, each
// with its map id) and, for the region at the remembered list position, its players, monsters,
// NPCs, links and items. The world is read through one ConsoleServices::mapInfo snapshot, made
// on the world thread, per tick.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "OrrinServer/PageControls.h"
#include "server/world/ConsoleServices.h"

namespace map_info_ids {
constexpr int REGIONS = 1019, PLAYERS = 1097, MONSTERS = 1098, NPCS = 1099, LINKS = 1101, ITEMS = 1100;
constexpr int PLAYERS_TITLE = 1009, MONSTERS_TITLE = 1013, NPCS_TITLE = 1011, LINKS_TITLE = 1014,
              ITEMS_TITLE = 1102;
}  // namespace map_info_ids

class MapInfoModel {
public:
    using Rows = std::vector<std::vector<std::string>>;
    // Where the snapshot comes from (ConsoleServices::mapInfo).
    using Source = std::function<ServiceResult(std::vector<MapInfoRegion>& out)>;
    explicit MapInfoModel(Source source);

    // Timer 1.
    void tick(PageControls& c);
    // Selection change in the region list.
    void selectRegion(PageControls& c);

    // The rows of a list view, by its id ("#" first).
    const Rows& rows(int listId) const;
    const std::vector<int>& regionIds() const { return regionIds_; }

private:
    void show(int mapId, PageControls& c);

    Source source_;
    std::vector<MapInfoRegion> regions_;
    std::vector<int> regionIds_;
    int remembered_ = 0;
    std::array<Rows, 5> rows_;
};
