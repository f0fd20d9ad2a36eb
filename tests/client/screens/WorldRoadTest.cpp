// The screens against our own server host on the sample world (single player, the server in a
// child process): a new character enters the world, the panel shows the gold the server put
// into the backpack, and an item dragged to another slot is saved in that slot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "OrrinClient/CharacterSlots.h"
#include "OrrinClient/PipeComm.h"
#include "client/screens/ScreenKit.h"
#include "client/view/ClientMap.h"
#include "qel/foundation/ClientMsgTypes.h"
#include "qel/graphics/GraphicsLibrary.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/items/Gold.h"
#include "tests/client/screens/ScreensFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ToolProcess.h"

namespace {

struct TempFolder {
    TempFolder() {
        char tmpl[] = "/tmp/orrin-road-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// One session of the client on the world: connected, logged in, in the world with the
// character of slot 0 (made first when asked).
class Session {
public:
    Session(const std::string& world, bool create) {
        resetClientMap();
        ClientGlobals& g = f.g();
        g.userName = "ann";
        g.password = "secret";
        auto pipe = std::make_unique<QEL_DLL_ClientComm>();
        opened = pipe->open(toolPath("serverhost"), world);
        if (!opened) return;
        g.comm = std::move(pipe);
        f.comm = nullptr;  // the recording transport is gone
        g.outBuffer.setConnect(1);
        g.outBuffer.sendEmptyFrame();
        if (!until([&] { return g.connectionState == CONN_ESTABLISHED; })) return;
        if (create) sendCreateCharacter(0, "Ann", 1, 4, 0);
        int asked = 0;
        if (!until([&] {
                if (++asked % 50 == 1) sendListCharacters();
                return g.slots.created[0] != 0;
            }))
            return;
        playCharacter(0);
        entered = until([&] { return g.inGame == 1 && clientMap().getHeroSprite() != nullptr; });
        // The belongings come right behind the entry.
        run(500);
    }
    ~Session() {
        ClientGlobals& g = f.g();
        if (g.comm && opened) {
            g.outBuffer.putByte(ClientMsgType::LOGOUT);
            g.outBuffer.send();
            g.comm->shutdown();
        }
        resetClientMap();
    }
    // Turns of the loop until the condition holds (false after the time-out).
    bool until(const std::function<bool()>& condition, int timeoutMs = 30000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            f.advance(10, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    void run(int ms) {
        until([] { return false; }, ms);
    }

    ScreensFixture f{true};
    bool opened = false, entered = false;
};

TEST(WorldRoadTest, GoldOnThePanelAndADraggedItemIsSavedInItsNewSlot) {
    TempFolder tmp;
    const std::string world = tmp.path + "/world";
    ASSERT_EQ(waitExit(spawnTool({toolPath("worldgen"), world}, tmp.path + "/gen.txt"), 30000), 0);
    int from = -1, to = -1, amount = 0;
    {
        Session s(world, true);
        ASSERT_TRUE(s.opened);
        ASSERT_TRUE(s.entered);
        ClientGlobals& g = s.f.g();
        ScrBackpack& pack = *g.scrBackpack;
        int piles = 0;
        for (int slot = 0; slot < ScrBackpack::SLOTS; ++slot) {
            const ScrBackpack::Slot& item = pack.itemAt(slot);
            if (item.picture >= 0 && item.kind == ClientTreasure::KIND_GOLD)
                piles += item.amount, from = slot;
        }
        ASSERT_GT(piles, 0) << "a new character starts with gold";
        EXPECT_STREQ(screen_kit::textOf(g.scrMain->goldLabel()), std::to_string(piles).c_str());
        to = pack.firstFreeSlot();
        ASSERT_GE(to, 0);
        amount = pack.itemAt(from).amount;

        g.showScreensPage(CDlgScreens::BACKPACK);
        s.f.drawWindow(2);
        int fx, fy, tx, ty;
        ScreensFixture::middle(pack.slotWidget(from), fx, fy);
        ScreensFixture::middle(pack.slotWidget(to), tx, ty);
        GraphicsSystem* gs = graphicsSystemFor(2);
        setGraphicsSystem(2);
        gs->rightButtonDown(fx, fy);
        gs->mouseMove(tx, ty);
        gs->rightButtonUp(tx, ty);
        EXPECT_EQ(pack.itemAt(to).amount, amount);
        EXPECT_EQ(pack.itemAt(from).picture, -1);
        s.run(300);
        s.f.view->autoSave(0);  // the character as the server now has it
        s.run(1000);
    }
    // The saved character has the pile where the drag put it.
    CharacterRecord record;
    ASSERT_TRUE(readCharacterFile(world + "/characters/616e6e/0.dat", record, true));
    ASSERT_NE(record.backpack[to], nullptr);
    EXPECT_NE(record.backpack[to]->asGold(), nullptr);
    EXPECT_EQ(record.backpack[from], nullptr);
    record.destroyItems();

    // The next log-in shows the same gold (the server piles it up again from the first slot).
    Session again(world, false);
    ASSERT_TRUE(again.entered);
    ScrBackpack& pack = *again.f.g().scrBackpack;
    EXPECT_STREQ(screen_kit::textOf(again.f.g().scrMain->goldLabel()),
                 std::to_string(pack.totalGold()).c_str());
    EXPECT_GT(pack.totalGold(), 0);
}

}  // namespace
