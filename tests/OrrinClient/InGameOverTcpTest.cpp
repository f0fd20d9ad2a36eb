// The in-game dialogs against our own server host on the sample world over TCP: the headless
// client logs in and enters the world as a player would; its chat line goes through the server
// and comes back to every player (itself included) as the window shows it; an automatic save a
// minute on and the menu's save show their time in the game information, and the menu's is
// confirmed with CHARACTER_SAVED; a password-locked link beside the start position asks its
// password, stays shut to a wrong one and leads to the next map with the right one; a knight takes
// the lantern quest from Mira, goes to the wood, kills a monster by the pointer, picks the lantern
// up, hands it in back in the town and saves, all by the client's own clicks.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/TcpComm.h"
#include "client/dialogs/LockDialogs.h"
#include "client/dialogs/QuestGoldDialogs.h"
#include "client/screens/ScrBackpack.h"
#include "client/view/ClientMap.h"
#include "client/view/ClientSprite.h"
#include "client/view/NPCSprite.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/foundation/MapNpc.h"
#include "qel/foundation/MsgTypes.h"
#include "qel/graphics/QEL_Widget.h"
#include "qel/graphics/map/QEL_IsoMap.h"
#include "qel/graphics/map/QEL_MapView.h"
#include "qel/graphics/tables/QEL_ShapeTabManager.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/Hero.h"
#include "server/heroes/Treasure.h"
#include "server/world/ShapeMap.h"
#include "tests/OrrinClient/ClientFixture.h"
#include "tests/client/view/ViewFixture.h"
#include "tests/support/FrameDecoder.h"
#include "tests/support/MapFiles.h"
#include "tests/support/PlayerRoad.h"
#include "tests/support/ToolProcess.h"
#include "tools/worldgen/StandingObjects.h"
#include "tools/worldgen/WorldGen.h"

namespace {

struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/orrin-ingame-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// The middle of a figure on the main view, where a click on it lands.
bool figureMiddle(QEL_BaseSprite* s, int& x, int& y) {
    QEL_MapView* view = clientMap().getActiveView();
    if (!s || !view) return false;
    int l = 0, t = 0, r = 0, b = 0;
    s->getBounds(l, t, r, b);
    view->mapToScreen((l + r) / 2, (t + b) / 2, x, y);
    return true;
}

// Runs the client's receiving until the condition holds; false after ms.
bool pumpUntil(ClientGlobals& g, const std::function<bool()>& done, int ms = 20000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        g.processServerMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void sendMessage(ClientGlobals& g, const std::vector<unsigned char>& m) {
    g.outBuffer.putByte(m[0]);
    g.outBuffer.pushBytes(m.data() + 1, static_cast<int>(m.size()) - 1);
    g.outBuffer.send();
}

// The sample world on our own server host, and the headless client that enters it as Ann.
class InGameOverTcp : public ::testing::Test {
protected:
    // Writes the world (edit changes it first), starts the host and enters the world.
    void enter(const std::function<void(const std::string& world)>& edit = {}) {
        const std::string world = tmp.path + "/world";
        ASSERT_TRUE(writeSampleWorld(world));
        if (edit) edit(world);
        // Where the server lets a hero walk, from the maps' walk values: the walks are planned on
        // it (the client's own grid, from the walls' and trees' footprints, should agree).
        for (const char* name : {"StartMap", "DarkWood"})
            ASSERT_TRUE(editMapFile(world + "/maps/" + name, [&](ShapeMap& map) {
                WalkGrid& grid = walkGrids[name];
                grid.width = map.getWidth();
                grid.height = map.getHeight();
                grid.walkable.resize(static_cast<size_t>(map.getCellCount()));
                for (int i = 0; i < map.getCellCount(); ++i)
                    grid.walkable[static_cast<size_t>(i)] = map.getWalkValue(i) != 0;
            }));
        const int port = testPortBase() + 11, backPort = testPortBase() + 12;
        host = spawnTool({toolPath("serverhost"), "--port", std::to_string(port), "--connect-back-port",
                          std::to_string(backPort), "--base", world, "--listen-address", "127.0.0.1"},
                         tmp.path + "/host.txt");
        ASSERT_GT(host, 0);

        ClientGlobals& g = f.g();
        // The pictures of the figures a new knight may have.
        for (int weapon = 0; weapon < 7; ++weapon)
            f.writeCharacter(heroSpriteGraphic(0, CLASS_KNIGHT, weapon));
        auto tcp = std::make_unique<QEL_SOCK_ClientComm>();
        ASSERT_EQ(connectWithRetry(*tcp, "127.0.0.1", port, 10000), 0);
        ASSERT_TRUE(tcp->start(backPort, false));
        auto tap = std::make_unique<TapComm>(std::move(tcp));
        t = tap.get();
        g.comm = std::move(tap);
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
        ASSERT_TRUE(pumpUntil(g, [&] { return g.connectionState == CONN_ESTABLISHED; }))
            << "the server's information";

        // The road of a player: version, a new character, the list, the game data, playing it.
        g.userName = "ann";
        g.password = "pw";
        sendMessage(g, roadVersionMsg());
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::VERSION_CHECK); }));
        sendMessage(g, roadCreateMsg("ann", "Ann"));
        sendMessage(g, roadAccountMsg(ClientMsgType::LIST_CHARACTERS, "ann"));
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::CHARACTER_SLOT); }));
        std::vector<unsigned char> data{static_cast<unsigned char>(ClientMsgType::REQUEST_GAME_DATA)};
        pushTestInt(data, 0);
        sendMessage(g, data);
        ASSERT_TRUE(pumpUntil(g, [&] { return 0 < t->seen(MsgType::LOADING_GAME_DATA); }));
        playCharacter(0);
        ASSERT_TRUE(pumpUntil(
            g, [&] { return g.inGame == 1; }, 30000))
            << "entering the world";
    }
    // The client's whole loop until the condition holds, its clock running `pace` times as fast
    // as the real one (walking is the client's own; blows keep the real pace the server checks).
    bool playUntil(const std::function<bool()>& done, int ms = 20000) {
        const auto start = std::chrono::steady_clock::now(), until = start + std::chrono::milliseconds(ms);
        long advanced = 0;
        while (std::chrono::steady_clock::now() < until) {
            const long real = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            const long step = std::clamp<long>((real * pace - advanced) / 10 * 10, 10, 200);
            advanced += step;
            f.advance(static_cast<uint32_t>(step), 10);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int pace = 1;
    std::pair<int, int> heroCell() const {
        int col = 0, row = 0;
        clientMap().getHeroPosition(col, row);
        return {col, row};
    }
    bool standsStill() {
        ClientGlobals& g = f.g();
        const ClientSprite* hero = clientMap().getHeroSprite();
        return hero && !hero->isWalking() && (!g.heroPath || g.heroPath->isEmpty());
    }
    // The pointer's click on the main view at (x, y), or on the middle of a fine cell.
    void clickAt(int x, int y) {
        f.view->leftButtonDown(x, y);
        f.view->leftButtonUp(x, y);
    }
    void click(int col, int row) {
        int x = 0, y = 0;
        ASSERT_TRUE(clientMap().cellToView(col, row, x, y));
        clickAt(x, y);
    }
    // Whether the hero stands at most a column and two rows off (col, row): a figure or an object
    // may hold the cell itself.
    bool near(int col, int row, bool exactly = false) const {
        const auto [hc, hr] = heroCell();
        return exactly ? hc == col && hr == row : std::abs(hc - col) <= 1 && std::abs(hr - row) <= 2;
    }
    // The cells a hero steps to from (col, row): the two beside it in its row, the four diagonal
    // ones and the two in its column two rows off.
    static std::vector<std::pair<int, int>> steps(int col, int row) {
        const int p = row & 1;
        return {{col - 1, row},     {col + 1, row},         {col, row - 2},     {col, row + 2},
                {col + p, row - 1}, {col + p - 1, row - 1}, {col + p, row + 1}, {col + p - 1, row + 1}};
    }
    // Whether the server lets a hero stand on a cell of the shown map.
    bool serverWalkable(int col, int row) {
        const WalkGrid& grid = walkGrids[clientMap().getMapName().getText()];
        return col >= 0 && row >= 0 && col < grid.width && row < grid.height &&
               grid.walkable[static_cast<size_t>(row * grid.width + col)];
    }
    // The shortest way on the server's walk grid of the shown map from the hero's cell to a cell
    // near (col, row) (or onto it), free on the client's; its cells after the hero's, empty when none.
    std::vector<std::pair<int, int>> wayTo(int col, int row, bool exactly) {
        ClientMap& map = clientMap();
        const WalkGrid& grid = walkGrids[map.getMapName().getText()];
        const auto start = heroCell();
        auto index = [&](int c, int r) { return r * grid.width + c; };
        std::vector<int> from(grid.walkable.size(), -2);
        std::vector<std::pair<int, int>> queue{start};
        from[static_cast<size_t>(index(start.first, start.second))] = -1;
        for (size_t q = 0; q < queue.size(); ++q) {
            const auto [c, r] = queue[q];
            const bool there =
                exactly ? c == col && r == row : std::abs(c - col) <= 1 && std::abs(r - row) <= 2;
            if (there && queue[q] != start && !covered(queue[q], false)) {
                std::vector<std::pair<int, int>> way;
                for (int at = index(c, r); at != index(start.first, start.second);
                     at = from[static_cast<size_t>(at)])
                    way.insert(way.begin(), {at % grid.width, at / grid.width});
                return way;
            }
            for (const auto& [nc, nr] : steps(c, r)) {
                if (nc < 0 || nr < 0 || nc >= grid.width || nr >= grid.height) continue;
                const size_t n = static_cast<size_t>(index(nc, nr));
                if (from[n] != -2 || !grid.walkable[n] || !map.isFreeCell(nc, nr) ||
                    map.isNearClosedLink(nc, nr))
                    continue;
                from[n] = index(c, r);
                queue.push_back({nc, nr});
            }
        }
        return {};
    }
    std::vector<ClientSprite*> livingMonsters() const {
        std::vector<ClientSprite*> out;
        ClientMap& map = clientMap();
        QEL_IsoMap* iso = map.getIsoMap();
        PtrListItem* it = nullptr;
        for (QEL_BaseSprite* s = iso ? iso->firstSprite(it) : nullptr; s; s = iso->nextSprite(it)) {
            auto* figure = dynamic_cast<ClientSprite*>(s);
            if (figure && figure != map.getHeroSprite() && figure->kind == 1 && !figure->isDead())
                out.push_back(figure);
        }
        return out;
    }
    double distanceTo(int col, int row) const {
        const auto [hc, hr] = heroCell();
        return std::hypot(hc - col, hr - row);
    }
    // Whether the figure stands on one of the four cells a blow of the hero reaches.
    bool beside(const ClientSprite* figure) const {
        ClientMap& map = clientMap();
        const auto [hc, hr] = heroCell();
        int tc = 0, tr = 0, cols[4] = {}, rows[4] = {};
        map.cellOf(figure, tc, tr);
        map.getIsoMap()->getNeighbours4(hc, hr, cols, rows, 1);
        for (int k = 0; k < 4; ++k)
            if (cols[k] == tc && rows[k] == tr) return true;
        return false;
    }
    // A click on the figure beside the hero, one blow at the real pace (the server takes blows
    // no quicker than the client's attack time); whether the blow went out.
    bool strike(ClientSprite* target) {
        const int before = pace;
        pace = 1;
        int x = 0, y = 0;
        figureMiddle(target, x, y);
        auto blows = [&] { return std::count(t->sent.begin(), t->sent.end(), ClientMsgType::ATTACK_MELEE); };
        const long sent = blows();
        clickAt(x, y);
        const bool struck = playUntil([&] { return blows() > sent; }, 1000);
        // The blow's time passes before the next.
        playUntil([&] { return ClientSprite::isAttacking() == 0 || target->isDead(); }, 3000);
        pace = before;
        return struck;
    }
    // A monster in melee with the hero holds it: the hero fights back until it is let go.
    void fightBack() {
        for (int round = 0; round < 40 && f.g().heldInMelee; ++round) {
            ClientSprite* attacker = nullptr;
            for (ClientSprite* m : livingMonsters())
                if (beside(m)) attacker = m;
            if (attacker)
                strike(attacker);
            else
                playUntil([&] { return !f.g().heldInMelee; }, 500);
        }
        ASSERT_FALSE(f.g().heldInMelee) << "held in melee";
    }
    // Whether a figure's picture covers the cell: it takes a click there. The hero's own counts
    // unless byHero is false (it covers the cell above the hero's until the hero moves on).
    static bool covered(std::pair<int, int> cell, bool byHero = true) {
        QEL_IsoMap* iso = clientMap().getIsoMap();
        const int w = iso->getTileWidth(), h = iso->getTileHeight();
        QEL_BaseSprite* s =
            iso->spriteAt(cell.first * w + (cell.second & 1 ? w / 2 : 0), cell.second * h / 2);
        auto* figure = dynamic_cast<ClientSprite*>(s);
        if (!byHero && s == clientMap().getHeroSprite()) return false;
        return s && !(figure && figure->isDead());
    }
    // Whether a click on the cell walks there: it lies well inside the shown part of the map and
    // is not covered.
    static bool clickable(std::pair<int, int> cell) {
        ClientMap& map = clientMap();
        QEL_MapView* view = map.getActiveView();
        const QEL_Widget* area = view ? view->getDrawingAreaWidget() : nullptr;
        int x = 0, y = 0, ax = 0, ay = 0;
        if (!area || !map.cellToView(cell.first, cell.second, x, y)) return false;
        view->mapToScreen(0, 0, ax, ay);
        const int sx = ax + view->getScrollX(), sy = ay + view->getScrollY();
        return x >= sx + 24 && y >= sy + 24 && x < sx + area->getWidth() - 24 &&
               y < sy + area->getHeight() - 24 && !covered(cell);
    }
    // Walks by clicks on cells of the way a few steps ahead until the hero stands near (col, row).
    // The client's own path to the clicked cell may cross a wall it does not know of: the server
    // refuses that step and the hero is walked back, and the next leg clicks the next cell only.
    void walkTo(int col, int row, bool exactly = false) {
        int ahead = 4, stuck = 0, legs = 0;
        for (; stuck < 10 && !near(col, row, exactly); ++legs) {
            fightBack();
            if (HasFatalFailure()) return;
            const std::vector<std::pair<int, int>> way = wayTo(col, row, exactly);
            ASSERT_FALSE(way.empty()) << "no way from " << heroCell().first << " " << heroCell().second
                                      << " to " << col << " " << row;
            size_t pick = std::min(way.size(), static_cast<size_t>(ahead));
            for (size_t k = pick; k >= 1 && !clickable(way[k - 1]); --k) pick = k - 1;
            for (size_t k = std::min(way.size(), static_cast<size_t>(ahead)) + 1;
                 pick == 0 && k <= way.size(); ++k)
                if (clickable(way[k - 1])) pick = k;
            if (pick == 0 && covered(way[0]) && !covered(way[0], false)) {
                // The hero's own picture covers its next cell: a side step first, to a cell
                // one step from both.
                const auto [hc, hr] = heroCell();
                for (const auto& side : steps(hc, hr)) {
                    const auto next = steps(side.first, side.second);
                    if (serverWalkable(side.first, side.second) &&
                        clientMap().isFreeCell(side.first, side.second) &&
                        !clientMap().isNearClosedLink(side.first, side.second) && clickable(side) &&
                        std::find(next.begin(), next.end(), way[0]) != next.end()) {
                        click(side.first, side.second);
                        ASSERT_TRUE(playUntil([&] { return standsStill(); })) << "side step";
                        break;
                    }
                }
                ++stuck;
                continue;
            }
            if (pick == 0) {
                // A figure stands over the way: it moves on.
                playUntil([] { return false; }, 300);
                ++stuck;
                continue;
            }
            const auto goal = way[pick - 1];
            click(goal.first, goal.second);
            ASSERT_TRUE(playUntil([&] { return standsStill(); })) << "leg " << legs;
            // The server's answer to a refused step may come a little after the walk ended.
            if (heroCell() != goal) {
                playUntil([] { return false; }, 200);
                ASSERT_TRUE(playUntil([&] { return standsStill(); }));
            }
            ahead = heroCell() == goal ? 4 : 1;
            stuck = heroCell() == goal ? 0 : stuck + 1;
        }
        ASSERT_TRUE(near(col, row, exactly)) << heroCell().first << " " << heroCell().second;
    }
    void TearDown() override {
        ClientGlobals& g = f.g();
        if (g.comm) {
            g.outBuffer.putByte(ClientMsgType::LOGOUT);
            g.outBuffer.send();
            g.comm->shutdown();
            g.comm.reset();
        }
        if (host > 0) {
            kill(host, SIGTERM);
            waitExit(host, 10000);
        }
    }

    struct WalkGrid {
        int width = 0, height = 0;
        std::vector<bool> walkable;
    };
    std::map<std::string, WalkGrid> walkGrids;
    TempFolder tmp;
    pid_t host = -1;
    ViewFixture f;
    TapComm* t = nullptr;
};

}  // namespace

TEST_F(InGameOverTcp, ChatComesBackThroughTheServerAndSavesShowTheirTime) {
    enter();
    if (HasFatalFailure()) return;
    ClientGlobals& g = f.g();
    // A line to everybody comes back through the server; the window shows it at its next tick.
    g.dlgChat->create();
    g.dlgChat->typeText(CDlgChat::OUTGOING, "hello all");
    g.dlgChat->click(CDlgChat::SEND);
    ASSERT_TRUE(pumpUntil(g, [&] { return g.dlgChat->lineCount() > 0; })) << "the relayed line";
    g.dlgChat->onTimer(CDlgChat::TIMER_LINES);
    EXPECT_EQ(g.dlgChat->control(CDlgChat::INCOMING).text, "Ann->hello all\r\n");

    // An automatic save a minute on, with the game information open.
    g.dlgGameInfo->create();
    g.autoSaveOn = 1;
    g.autoSaveTime = 1;
    f.view->armAutoSave();
    const size_t before = t->received.size();
    f.advance(60000, 1000);
    EXPECT_TRUE(t->sentType(ClientMsgType::SAVE_CHARACTER));
    EXPECT_FALSE(g.dlgGameInfo->saveTime.empty());
    EXPECT_EQ(g.dlgGameInfo->control(CDlgGameInfo::TIME_EDIT).text, g.dlgGameInfo->saveTime);
    // The server confirms the save the player asks for (kind 1), not the automatic one.
    g.dlgGameInfo->setSaveTime("");
    f.frame->command(CMD_SAVE_CHARACTER);
    ASSERT_TRUE(pumpUntil(g, [&] {
        return std::find(t->received.begin() + static_cast<long>(before), t->received.end(),
                         MsgType::CHARACTER_SAVED) != t->received.end();
    })) << "the confirmation";
    EXPECT_FALSE(g.dlgGameInfo->saveTime.empty());
}

// A link to DarkWood beside the start position (19, 47), locked by a password: half-grid
// (11, 24), the fine cell (22, 48).
constexpr int VAULT_COL = 11, VAULT_ROW = 24, VAULT_X = 22, VAULT_Y = 48;
constexpr int LINK_PASSWORD = 8;  // the link's string of its password

TEST_F(InGameOverTcp, APasswordLockedLinkOpensWithItsPasswordOnly) {
    enter([](const std::string& world) {
        ASSERT_TRUE(editMapFile(world + "/maps/StartMap", [](ShapeMap& map) {
            auto* link = new RegionMapLink;
            link->setCell(VAULT_ROW * (map.getWidth() / 2) + VAULT_COL);
            link->setString(RegionMapLink::NAME, "Vault");
            link->setString(RegionMapLink::DEST_MAP, "DarkWood");
            link->setString(RegionMapLink::DEST_LINK, "ToTown");
            link->setString(LINK_PASSWORD, "Open Sesame");
            map.replaceLink(link);
        }));
    });
    if (HasFatalFailure()) return;
    ClientGlobals& g = f.g();
    ClientMap& map = clientMap();
    const DialogFrame::Sleeper previous = DialogFrame::setSleeper([](int) {});
    struct Restore {
        DialogFrame::Sleeper s;
        ~Restore() { DialogFrame::setSleeper(s); }
    } restore{previous};

    // The map's links came; this one is shut and the server told so.
    const auto vault = std::make_pair(VAULT_COL, VAULT_ROW);
    ASSERT_TRUE(playUntil([&] {
        return map.getHeroSprite() && map.findMapLinkAt(VAULT_COL, VAULT_ROW) &&
               std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault) == 1;
    })) << "the link, shut";
    EXPECT_EQ(map.getMapName(), QEL_String("StartMap"));
    EXPECT_TRUE(t->sentType(ClientMsgType::UNLOCK_TILE));

    CDlgPassword& dialog = *g.dlgPassword;
    auto answer = [&](const char* typed) {
        const size_t before = t->sent.size();
        dialog.typeText(CDlgPassword::ANSWER, typed);
        dialog.click(CDlgPassword::OK_BUTTON);
        EXPECT_FALSE(dialog.isOpen());
        return std::vector<int>(t->sent.begin() + static_cast<long>(before), t->sent.end());
    };
    auto countOf = [](const std::vector<int>& types, int type) {
        return std::count(types.begin(), types.end(), type);
    };

    // The hero enters somewhere round the start position. A few legs by clicks on free cells
    // take it beside the link (where the link is on the view), by a column off the link's
    // neighbourhood and the row four above or below it: the walk stops at the neighbourhood of a
    // shut link.
    {
        const auto [hc, hr] = heroCell();
        const int side = hc < VAULT_X ? VAULT_X - 4 : VAULT_X + 4,
                  row = hr < VAULT_Y ? VAULT_Y - 4 : VAULT_Y + 4;
        walkTo(side, hr - (hr - row) % 2);
        if (HasFatalFailure()) return;
        walkTo(side, row);
        if (HasFatalFailure()) return;
        walkTo(VAULT_X, row);
        if (HasFatalFailure()) return;
    }

    // A click on the shut link asks the server, whose answer opens the password window.
    const auto entered = heroCell();
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return dialog.isOpen(); })) << "the password window";
    EXPECT_TRUE(t->sentType(ClientMsgType::QUERY_TILE));
    ASSERT_TRUE(playUntil([&] { return standsStill(); }));
    EXPECT_EQ(heroCell(), entered) << "a shut link is no place to walk to";

    // A wrong answer leaves the link shut: asked again at the next click, never followed.
    EXPECT_EQ(countOf(answer("open says me"), ClientMsgType::RELOCK_TILE), 0);
    EXPECT_EQ(dialog.title(), "Incorrect Answer");
    EXPECT_EQ(std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault), 1);
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return dialog.isOpen(); })) << "asked again";
    ASSERT_TRUE(playUntil([&] { return standsStill(); }));
    EXPECT_EQ(heroCell(), entered);
    EXPECT_FALSE(t->sentType(ClientMsgType::FOLLOW_MAP_LINK));
    EXPECT_EQ(map.getMapName(), QEL_String("StartMap"));

    // The right one, in other letters' case, opens it (and tells the server); the next walk
    // onto it follows the link and DarkWood downloads.
    const std::vector<int> sent = answer("open SESAME");
    EXPECT_EQ(dialog.title(), "Correct Answer");
    EXPECT_EQ(countOf(sent, ClientMsgType::RELOCK_TILE), 1);
    EXPECT_EQ(std::count(g.closedLinkCells.begin(), g.closedLinkCells.end(), vault), 0);
    click(VAULT_X, VAULT_Y);
    ASSERT_TRUE(playUntil([&] { return t->sentType(ClientMsgType::FOLLOW_MAP_LINK); })) << "followed";
    ASSERT_TRUE(
        playUntil([&] { return map.getMapName() == QEL_String("DarkWood") && map.getHeroSprite(); }, 30000))
        << "the next map";
    EXPECT_FALSE(dialog.isOpen());
}

namespace {

NPCSprite* npcNamed(const char* name, int role) {
    ClientMap& map = clientMap();
    for (int i = 0; i < map.npcCount(); ++i) {
        NPCSprite* npc = map.npcSprite(i);
        if (npc && npc->mapNpc && npc->mapNpc->getName() == QEL_String(name) &&
            npc->mapNpc->getRole() == role)
            return npc;
    }
    return nullptr;
}

}  // namespace

TEST_F(InGameOverTcp, TheLanternQuestFromOfferToHandIn) {
    // The pictures of the town's NPCs (merchant, quest giver and taker, guard).
    for (int type : {3, 5, 7}) f.writeNpcTable(type, 128);
    f.writeNpcPalette();
    // And the wood's monsters', the walls' and trees', and the quest items' on the ground (also
    // when the pointer is on one).
    for (int character = 120; character <= 150; ++character) f.writeCharacter(character);
    f.writeTable(1, 4, true);
    f.writeTable(2, 6, true);
    for (int slot : {standing_objects::WALL_TABLE, standing_objects::TREE_TABLE})
        f.writeTable(slot, standing_objects::PICTURES, true);
    for (int slot : {282, 283}) f.writeTable(slot, 64, true);
    enter();
    if (HasFatalFailure()) return;
    ClientGlobals& g = f.g();
    ClientMap& map = clientMap();
    ASSERT_TRUE(playUntil([&] { return map.getHeroSprite() && npcNamed("Mira", 5000); })) << "Mira";

    // Beside an NPC (not in front of it: the hero would take the click) and a click on it, until
    // the server has the message.
    auto talkTo = [&](const char* name, int role, int sentType) {
        NPCSprite* npc = npcNamed(name, role);
        ASSERT_NE(npc, nullptr) << name;
        int nc = 0, nr = 0;
        map.cellOf(npc, nc, nr);
        // Near enough first that the cells beside it are on the view.
        if (distanceTo(nc, nr) > 4) walkTo(nc, nr + 2);
        if (HasFatalFailure()) return;
        for (int attempt = 0; attempt < 4 && !t->sentType(sentType); ++attempt) {
            for (const auto& [dc, dr] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {-1, -1}, {1, -1}}) {
                const std::pair<int, int> stand{nc + dc, nr + dr};
                if (heroCell() != stand && !(map.isFreeCell(stand.first, stand.second) &&
                                             serverWalkable(stand.first, stand.second) && clickable(stand) &&
                                             !wayTo(stand.first, stand.second, true).empty()))
                    continue;
                walkTo(nc + dc, nr + dr, true);
                if (HasFatalFailure()) return;
                break;
            }
            int x = 0, y = 0;
            ASSERT_TRUE(figureMiddle(npc, x, y));
            clickAt(x, y);
            playUntil([&] { return t->sentType(sentType); }, 2000);
        }
        ASSERT_TRUE(t->sentType(sentType)) << name << " at " << nc << " " << nr << ", the hero at "
                                           << heroCell().first << " " << heroCell().second;
    };

    // Mira's offer opens the quest window; its Yes takes the quest.
    talkTo("Mira", 5000, ClientMsgType::QUEST_TALK);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(playUntil([&] { return g.dlgQuestAssign->isOpen(); })) << "the offer";
    EXPECT_EQ(g.dlgQuestAssign->questCaption, "Quest Assignment");
    g.dlgQuestAssign->yes();
    EXPECT_EQ(g.hero->questNumber, 0);

    // Onto a link of the shown map until the next map is shown with the hero on it.
    auto throughLink = [&](const char* name, const char* to) {
        const MapLink* link = nullptr;
        for (const MapLink& l : map.getMapLinks())
            if (l.name == QEL_String(name)) link = &l;
        ASSERT_NE(link, nullptr) << name;
        int lc = 0, lr = 0;
        map.linkCentre(*link, lc, lr);
        walkTo(lc, lr);
        if (HasFatalFailure()) return;
        // Above the link: the hero's picture below it would take the click on it.
        const int p = lr & 1;
        for (const auto& stand : {std::pair{lc, lr - 2}, {lc + p, lr - 1}, {lc + p - 1, lr - 1}})
            if (heroCell() == stand || (map.isFreeCell(stand.first, stand.second) &&
                                        !wayTo(stand.first, stand.second, true).empty())) {
                walkTo(stand.first, stand.second, true);
                break;
            }
        if (HasFatalFailure()) return;
        for (int attempt = 0; attempt < 3 && !(map.getMapName() == QEL_String(to)); ++attempt) {
            click(lc, lr);
            playUntil([&] { return map.getMapName() == QEL_String(to); }, 5000);
        }
        ASSERT_TRUE(
            playUntil([&] { return map.getMapName() == QEL_String(to) && map.getHeroSprite(); }, 30000))
            << "to " << to << " from " << heroCell().first << " " << heroCell().second;
    };
    const auto t0 = std::chrono::steady_clock::now();
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    pace = 5;
    throughLink("ToDarkWood", "DarkWood");
    if (HasFatalFailure()) return;

    // A fight by the pointer: the nearest living monster is walked up to and clicked, blow by
    // blow, until the server counts a kill.
    const int kills = g.hero->progress[1];
    int blows = 0, killed = 0;
    {
        const auto fightStart = std::chrono::steady_clock::now();
        while (g.hero->progress[1] == kills &&
               std::chrono::steady_clock::now() - fightStart < std::chrono::seconds(90)) {
            ASSERT_EQ(map.getMapName(), QEL_String("DarkWood")) << "the hero died";
            ClientSprite* target = nullptr;
            int tc = 0, tr = 0;
            for (ClientSprite* m : livingMonsters()) {
                int c = 0, r = 0;
                map.cellOf(m, c, r);
                if (!target || distanceTo(c, r) < distanceTo(tc, tr)) target = m, tc = c, tr = r;
            }
            if (!target) {
                pace = 5;
                walkTo(20, 20);  // the rats' den
                if (HasFatalFailure()) return;
                continue;
            }
            const int hr = heroCell().second;
            if (beside(target)) {
                blows += strike(target) ? 1 : 0;
                continue;
            }
            // A free cell beside it, the nearest to the hero.
            int cols[4] = {}, rows[4] = {};
            map.getIsoMap()->getNeighbours4(tc, tr, cols, rows, 1);
            int sc = -1, sr = -1;
            for (int k = 0; k < 4; ++k)
                if (map.isFreeCell(cols[k], rows[k]) && serverWalkable(cols[k], rows[k]) &&
                    (sc < 0 || distanceTo(cols[k], rows[k]) < distanceTo(sc, sr)))
                    sc = cols[k], sr = rows[k];
            pace = 5;
            if (sc < 0 || distanceTo(sc, sr) > 8) {
                walkTo(tc, tr + (tr < hr ? 4 : -4));
                if (HasFatalFailure()) return;
                continue;
            }
            click(sc, sr);
            playUntil([&] { return standsStill(); }, 5000);
        }
        killed = g.hero->progress[1] - kills;
        std::printf("fight: %d blows, %d kills in %.1f s\n", blows, killed,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - fightStart).count());
    }
    ASSERT_GT(killed, 0) << blows << " blows";
    EXPECT_GT(t->seen(MsgType::ENTITY_KILLED), 0);

    // The lantern lies near the wood's quest-item place; a click on it from beside it takes it.
    auto carriesLantern = [&] {
        for (const ScrBackpack::Slot& slot : g.scrBackpack->slots)
            if (slot.picture >= 0 && slot.name == QEL_String("Lost Lantern")) return true;
        return false;
    };
    // Its picture, plain or lit by the pointer.
    auto isLantern = [&](QEL_BaseShape* shape) {
        return shape &&
               (shape == g.shapeTables->getShape(282, 41) || shape == g.shapeTables->getShape(283, 41));
    };
    pace = 5;
    walkTo(71, 110);
    if (HasFatalFailure()) return;
    int oc = -1, orow = -1;
    ASSERT_TRUE(playUntil([&] {
        for (int r = 106; r <= 114; ++r)
            for (int c = 68; c <= 74; ++c)
                if (isLantern(map.getIsoMap()->getTile(c, r, QEL_TiledMap::FINE)))
                    return oc = c, orow = r, true;
        return false;
    })) << "the lantern on the ground";
    for (int attempt = 0; attempt < 4 && !carriesLantern(); ++attempt) {
        const auto [hc, hr] = heroCell();
        if (!map.getIsoMap()->isNeighbour(hc, hr, oc, orow)) {
            for (const auto& [sc, sr] : steps(oc, orow))
                if (map.isFreeCell(sc, sr) && !wayTo(sc, sr, true).empty()) {
                    walkTo(sc, sr, true);
                    break;
                }
            if (HasFatalFailure()) return;
        }
        click(oc, orow);
        playUntil(carriesLantern, 3000);
    }
    ASSERT_TRUE(carriesLantern()) << "the object at " << oc << " " << orow;
    EXPECT_TRUE(t->sentType(ClientMsgType::PICK_UP_ITEM));

    // Back to the town and to Mira at her door, who takes the lantern: the quest is done.
    throughLink("ToTown", "StartMap");
    if (HasFatalFailure()) return;
    const int level = g.hero->stats[ClientHero::LEVEL];
    talkTo("Mira", 1, ClientMsgType::QUEST_TURN_IN);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(playUntil([&] { return t->seen(MsgType::QUEST_COMPLETED) > 0; })) << "the hand-in";
    ASSERT_TRUE(playUntil([&] { return !carriesLantern(); }));
    EXPECT_EQ(g.hero->stats[ClientHero::LEVEL], level + 1);

    // The menu's save; the file has the quest done, the lantern found and not carried.
    f.frame->command(CMD_SAVE_CHARACTER);
    ASSERT_TRUE(playUntil([&] { return t->seen(MsgType::CHARACTER_SAVED) > 0; })) << "the save";
    CharacterRecord saved;
    ASSERT_TRUE(readCharacterFile(tmp.path + "/world/characters/616e6e/0.dat", saved, true));
    EXPECT_EQ(saved.questFlag, 0);
    EXPECT_EQ(saved.foundQuestItems, std::vector<QEL_String>{QEL_String("Lost Lantern")});
    for (Treasure* item : saved.backpack)
        EXPECT_FALSE(item && item->asQuestItem()) << item->getName().getText();
    std::printf("the lantern quest: %.1f s\n", since());
}
