/*
 * Keeps the latest snapshot of regions and turns one of them into titles and text rows for five
 * lists. Both tick and selectRegion end in show, which finds the region by map id. The link
 * between the sorted name list and the regions is regionIds_, which must stay parallel to the
 * names.
 */
#include "OrrinServer/MapInfoModel.h"

#include <algorithm>

using namespace map_info_ids;

namespace {

// The order fixes each list's index in rows_, and show fills those indexes by number, so the two
// must change together.
constexpr int LISTS[5] = {PLAYERS, MONSTERS, NPCS, LINKS, ITEMS};

// An id that is not in LISTS gives 0, the players' rows.
int slotOf(int listId) {
    for (int i = 0; i < 5; ++i)
        if (LISTS[i] == listId) return i;
    return 0;
}

}  // namespace

MapInfoModel::MapInfoModel(Source source) : source_(std::move(source)) {}

const MapInfoModel::Rows& MapInfoModel::rows(int listId) const {
    return rows_[slotOf(listId)];
}

void MapInfoModel::tick(PageControls& c) {
    std::vector<MapInfoRegion> snapshot;
    // A failed or empty snapshot leaves the previous regions, names and rows as they were.
    if (!source_ || source_(snapshot) != ServiceResult::Done || snapshot.empty()) return;
    regions_ = std::move(snapshot);
    // The list box sorts its names; each entry keeps its region's map id.
    std::vector<std::pair<std::string, int>> entries;
    for (const MapInfoRegion& r : regions_) entries.push_back({r.name, r.mapId});
    // Regions with equal names keep their snapshot order. For example, Cave (7) and Arena (3) give
    // the ids 3, 7, so position 1 means map 7.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string>& names = c.entries[REGIONS];
    names.clear();
    regionIds_.clear();
    for (const auto& e : entries) {
        names.push_back(e.first);
        regionIds_.push_back(e.second);
    }
    // The visible selection is cleared at each refresh, but remembered_ keeps the position, so the
    // same place in the list is shown again. It starts at 0, the first name in order.
    c.selection[REGIONS] = -1;
    const bool inside = remembered_ >= 0 && remembered_ < static_cast<int>(regionIds_.size());
    show(inside ? regionIds_[remembered_] : -1, c);
}

void MapInfoModel::selectRegion(PageControls& c) {
    // Cleared before the lookup, so choosing nothing leaves the lists empty; show returns early
    // without clearing them.
    for (Rows& r : rows_) r.clear();
    auto it = c.selection.find(REGIONS);
    remembered_ = it == c.selection.end() ? -1 : it->second;
    const bool inside = remembered_ >= 0 && remembered_ < static_cast<int>(regionIds_.size());
    show(inside ? regionIds_[remembered_] : -1, c);
}

void MapInfoModel::show(int mapId, PageControls& c) {
    auto found = std::find_if(regions_.begin(), regions_.end(),
                              [mapId](const MapInfoRegion& r) { return r.mapId == mapId; });
    if (found == regions_.end()) return;
    const MapInfoRegion& r = *found;
    // Callers pass a region's id only when remembered_ is inside the list; at would throw for a
    // position outside it.
    const std::string name = c.entries[REGIONS].at(static_cast<size_t>(remembered_));
    c.text[PLAYERS_TITLE] = "Players in Region " + name;
    c.text[MONSTERS_TITLE] = "Monsters in Region " + name;
    c.text[NPCS_TITLE] = "NPC's in Region " + name;
    c.text[LINKS_TITLE] = "Links in Region " + name;
    c.text[ITEMS_TITLE] = "Treasures in Region " + name;

    auto n = [](size_t k) { return std::to_string(k + 1); };
    auto d = [](int v) { return std::to_string(v); };
    for (Rows& rows : rows_) rows.clear();
    for (size_t k = 0; k < r.players.size(); ++k) {
        const auto& p = r.players[k];
        rows_[0].push_back({n(k), p.name, p.dead ? "Dead" : "Alive", d(p.x), d(p.y)});
    }
    for (size_t k = 0; k < r.monsters.size(); ++k) {
        const auto& m = r.monsters[k];
        rows_[1].push_back({n(k), m.typeName, d(m.type), d(m.x), d(m.y)});
    }
    for (size_t k = 0; k < r.npcs.size(); ++k) {
        const auto& p = r.npcs[k];
        rows_[2].push_back({n(k), p.name, p.role, d(p.x), d(p.y)});
    }
    for (size_t k = 0; k < r.links.size(); ++k) {
        const auto& l = r.links[k];
        rows_[3].push_back({n(k), l.name, l.toMap, d(l.x), d(l.y)});
    }
    for (size_t k = 0; k < r.items.size(); ++k) {
        const auto& i = r.items[k];
        // Item rows have four cells, one fewer than the other lists.
        rows_[4].push_back({n(k), i.name, d(i.x), d(i.y)});
    }
}
