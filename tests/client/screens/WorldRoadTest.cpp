// The screens against our own server host on the sample world (single player, the server in a
// child process): a new character enters the world, the panel shows the gold the server put
// into the backpack, an item dragged to another slot is saved in that slot, and "Use Item" on a
// weapon ends with the server moving it into the hand, which the panel marks.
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
#include "qel/graphics/widgets/QEL_Containers.h"
#include "server/heroes/CharacterFile.h"
#include "server/heroes/items/Gold.h"
#include "server/heroes/items/Weapon.h"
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
        if (create) sendCreateCharacter(0, "Ann", 1, 0, 0);  // a knight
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
    // A dagger in a free slot of the saved character, for the next log-in.
    const int daggerSlot = ScrBackpack::SLOTS - 1;
    ASSERT_EQ(record.backpack[daggerSlot], nullptr);
    record.backpack[daggerSlot] = new EdgedWeapon(0, nullptr, 0, 10);
    ASSERT_TRUE(writeCharacterFile(world + "/characters/616e6e/0.dat", record, 124));
    record.destroyItems();

    // The next log-in shows the same gold (the server piles it up again from the first slot).
    Session again(world, false);
    ASSERT_TRUE(again.entered);
    ClientGlobals& g = again.f.g();
    ScrBackpack& pack = *g.scrBackpack;
    EXPECT_STREQ(screen_kit::textOf(g.scrMain->goldLabel()), std::to_string(pack.totalGold()).c_str());
    EXPECT_GT(pack.totalGold(), 0);

    // "Use Item" on the dagger: the server moves it into the first hand, which becomes active.
    const ScrBackpack::Slot& dagger = pack.itemAt(daggerSlot);
    ASSERT_GE(dagger.picture, 0);
    ASSERT_EQ(dagger.kind, 0);
    const int wear = dagger.wearSlot;
    g.showScreensPage(CDlgScreens::BACKPACK);
    pack.onButton(9, daggerSlot);
    pack.onButton(1, 0);
    ASSERT_TRUE(again.until([&] { return g.scrHero->slotItemValue(wear) != 0; }, 10000))
        << "wear slot " << wear;
    EXPECT_EQ(pack.itemAt(daggerSlot).picture, -1);
    EXPECT_EQ(g.scrHero->items[wear].kind, 0);
    EXPECT_EQ(wear, ScrHero::FIRST_HAND);
    EXPECT_EQ(g.hero->activeHand, 0);
    EXPECT_EQ(static_cast<QEL_FilterEffect*>(g.scrMain->handHighlight(0))->getFilter(), 1);
}

}  // namespace
