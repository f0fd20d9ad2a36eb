// LIST_CHARACTERS and CREATE_CHARACTER over TCP: accounts by name and password, characters in
// their slots, and names that may not become folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "qel/foundation/MsgTypes.h"
#include "server/heroes/AccountStore.h"
#include "server/heroes/PasswordWorker.h"
#include "server/net/ClientMsgTypes.h"
#include "tests/server/net/LiveServerFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GameDataFiles.h"

namespace {

// Drives log-ins, character creation and character lists against a live server and checks which
// slots each session gets back. list and create build the raw messages; exchange sends them with a
// PING behind them and decodes the CHARACTER_SLOT answers that arrive before the PONG into Slot
// values. This works because a session's messages are handled in order, even when one has to wait
// for a password check. The later tests hold the shared password worker, so that checks pile up or
// outlive their client, and release it at a chosen moment.
struct Slot {
    int slot, level, heroClass;
    std::string name;
    int choice;
};

class CharacterListThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        AccountSettings cheap;
        // Zero memory and zero passes ask for the cheapest hashing, which keeps the hundreds of
        // log-ins below short.
        cheap.hashMemoryBytes = 0;
        cheap.hashPasses = 0;
        resetAccountStore(cheap);
        // The letters give the fields after the type byte: three ints, a string and an int, the
        // same order exchange reads them in.
        ScriptedClient::setLayout(MsgType::CHARACTER_SLOT, "iiisi");
        live = std::make_unique<LiveServer>([](WorldFixture& world) {
            auto table = characterTableFile(10);
            world.writeFile("table/table_1.dat", table.data(), table.size());
        });
        ASSERT_TRUE(live->started());
    }
    void TearDown() override {
        // A test that leaves through a failed ASSERT may still hold the worker, so the hold is
        // lifted before the server is taken down. The account store is reset only after the server
        // that uses it is gone.
        passwordWorker().holdForTests(false);
        live.reset();
        resetAccountStore();
    }

    static std::vector<unsigned char> list(const std::string& user, const std::string& password) {
        std::vector<unsigned char> m = {ClientMsgType::LIST_CHARACTERS};
        pushTestString(m, user);
        pushTestString(m, password);
        return m;
    }
    // The fields must be pushed in exactly this order, since they carry no names. Slot and name go
    // out unchecked, which lets tests send a slot of -1 or a name with a slash.
    static std::vector<unsigned char> create(const std::string& user, const std::string& password, int slot,
                                             const std::string& name, int heroClass, int choice) {
        std::vector<unsigned char> m = {ClientMsgType::CREATE_CHARACTER};
        pushTestString(m, user);
        pushTestString(m, password);
        pushTestInt(m, slot);
        pushTestString(m, name);
        pushTestInt(m, 1);  // gender
        pushTestInt(m, heroClass);
        pushTestInt(m, choice);
        pushTestInt(m, 0);  // magic skill
        return m;
    }

    // Sends the payload, then a PING; everything the server sent before the PONG.
    std::vector<Slot> exchange(ScriptedClient& c, const std::vector<unsigned char>& payload) {
        // Drops what earlier exchanges left, so only answers that arrive from here on are counted.
        c.inbox().clear();
        std::vector<unsigned char> all = payload;
        // An empty payload is allowed: the frame then holds the PING alone and the result shows
        // what reached the session unasked.
        all.push_back(ClientMsgType::PING);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(c.sendFrame(all));
        ScriptedMsg m;
        EXPECT_TRUE(c.waitFor(MsgType::PONG, m, 5000));
        std::vector<Slot> slots;
        for (const ScriptedMsg& got : c.inbox()) {
            if (got.type != MsgType::CHARACTER_SLOT) continue;
            const auto& b = got.bytes;
            // The length counts a closing zero byte. For "Hilda" it is 6: the name fills bytes 17
            // to 21, the zero is at 22 and choice starts at 23.
            const int len = readTestInt(b, 13);
            slots.push_back({readTestInt(b, 1), readTestInt(b, 5), readTestInt(b, 9),
                             std::string(b.begin() + 17, b.begin() + 17 + len - 1),
                             readTestInt(b, 17 + len)});
        }
        return slots;
    }

    std::unique_ptr<LiveServer> live;
};

TEST_F(CharacterListThreaded, AccountsSeeOnlyTheirOwnCharacters) {
    // Must exist before the first log-in, so that the check at the end covers the messages of the
    // whole test.
    DiagCapture diag;
    auto c = live->session("127.0.0.2");
    ASSERT_TRUE(c);
    EXPECT_TRUE(exchange(*c, list("Dana", "Se-cr3t")).empty());
    std::vector<unsigned char> both = create("Dana", "Se-cr3t", 2, "Hilda", 4, 7);
    const auto l = list("Dana", "Se-cr3t");
    both.insert(both.end(), l.begin(), l.end());
    // Creation itself sends no slot, as the third session below shows, so the single slot comes
    // from the list request behind it in the same frame.
    const auto slots = exchange(*c, both);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].slot, 2);
    EXPECT_EQ(slots[0].level, 1);
    EXPECT_EQ(slots[0].heroClass, 4);
    EXPECT_EQ(slots[0].name, "Hilda");
    EXPECT_EQ(slots[0].choice, 7);

    // Another session: the wrong password sees nothing; the split of ("ab","c") is its own account.
    auto other = live->session("127.0.0.3");
    ASSERT_TRUE(other);
    EXPECT_TRUE(exchange(*other, list("Dana", "wrong")).empty());
    auto third = live->session("127.0.0.4");
    ASSERT_TRUE(third);
    EXPECT_TRUE(exchange(*third, create("ab", "c", 0, "One", 0, 0)).empty());
    EXPECT_EQ(exchange(*third, list("ab", "c")).size(), 1u);
    auto fourth = live->session("127.0.0.5");
    ASSERT_TRUE(fourth);
    // Joined together, "a" and "bc" give the same text as "ab" and "c"; the empty list shows that
    // name and password are kept apart.
    EXPECT_TRUE(exchange(*fourth, list("a", "bc")).empty());
    // A session that has logged in creates in no other account.
    EXPECT_TRUE(exchange(*c, create("Eve", "Se-cr3t", 0, "Intruder", 0, 0)).empty());
    // Asked from a different session, since the first one is already bound to Dana and its own
    // answer would prove less.
    EXPECT_TRUE(exchange(*fourth, list("Eve", "Se-cr3t")).empty());
    EXPECT_FALSE(std::filesystem::exists(live->world().path("characters/457665")));
    // The password is in no file name and no diagnostic.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(live->world().path("characters")))
        EXPECT_EQ(entry.path().string().find("Se-cr3t"), std::string::npos) << entry.path();
    EXPECT_FALSE(diag.contains("Se-cr3t"));
}

TEST_F(CharacterListThreaded, UnfitNamesAndSlotsTouchNoFile) {
    auto c = live->session("127.0.0.2");
    ASSERT_TRUE(c);
    // A path separator, the parent folder, a colon and a name of 33 characters.
    const std::string names[] = {"a/b", "..", "c:", std::string(33, 'x')};
    for (const std::string& name : names) {
        EXPECT_TRUE(exchange(*c, create(name, "pw", 1, "X", 0, 0)).empty()) << name;
        EXPECT_TRUE(exchange(*c, list(name, "pw")).empty()) << name;
    }
    // The name is fit here, so only the slot can be the reason for the refusal.
    EXPECT_TRUE(exchange(*c, create("Fred", "pw", 5, "X", 0, 0)).empty());
    EXPECT_TRUE(exchange(*c, create("Fred", "pw", -1, "X", 0, 0)).empty());
    // Not even the parent folder may appear, so the refusals must come before anything is created
    // on disk.
    EXPECT_FALSE(std::filesystem::exists(live->world().path("characters")));
}

// While log-ins wait for their password checks, the world thread goes on with its passes: other
// sessions are answered, and each waiting session's later messages run after its check, in order.
TEST_F(CharacterListThreaded, WorldAnswersWhileLogInsWaitForTheirChecks) {
    constexpr int N = 6;
    std::vector<std::unique_ptr<ScriptedClient>> users;
    for (int k = 0; k < N; ++k) {
        users.push_back(live->session("127.0.1." + std::to_string(k + 1)));
        ASSERT_TRUE(users.back());
    }
    auto watcher = live->session("127.0.2.1");
    ASSERT_TRUE(watcher);
    // Held only once all sessions are open, and before the first log-in, so that no check can
    // finish early.
    passwordWorker().holdForTests(true);
    for (int k = 0; k < N; ++k) {
        const std::string user = "User" + std::to_string(k);
        std::vector<unsigned char> m = create(user, "pw", 1, "Hero" + std::to_string(k), 2, 0);
        const auto l = list(user, "pw");
        m.insert(m.end(), l.begin(), l.end());
        m.push_back(ClientMsgType::PING);
        ASSERT_TRUE(users[k]->sendFrame(m));
    }
    // Six checks and not twelve: each session's list request also carries a password, but it waits
    // behind the create request.
    ASSERT_TRUE(LiveServer::waitUntil([] { return passwordWorker().outstanding() == N; }, 5000));
    for (int k = 0; k < 5; ++k) EXPECT_GE(pingRoundTripMs(*watcher, 5000), 0.0);
    for (auto& u : users) {
        // Takes in whatever has arrived; without it the count of 0 below could just mean that
        // nothing was read yet.
        u->pump();
        EXPECT_EQ(u->countInInbox(MsgType::PONG), 0);
    }
    passwordWorker().holdForTests(false);
    for (auto& u : users) {
        ScriptedMsg m;
        ASSERT_TRUE(u->waitFor(MsgType::PONG, m, 10000));
        // One slot shows the order was kept: the list ran after the create, and both before the
        // PING.
        EXPECT_EQ(u->countInInbox(MsgType::CHARACTER_SLOT), 1);
    }
}

// More log-ins at once than the password threads can hash: each waits for its turn and every
// player gets the character list it asked for.
TEST_F(CharacterListThreaded, FiveHundredLogInsAtOnceAllGetTheirLists) {
    constexpr int N = 500;
    ScriptedCrowd crowd;
    ASSERT_TRUE(crowd.open(N, live->clientOptions("")));
    // Every client has to be greeted by the server before the log-ins start.
    ASSERT_EQ(crowd.waitAll(MsgType::SERVER_INFO, 30000), N);
    passwordWorker().holdForTests(true);
    for (int k = 0; k < N; ++k) {
        const std::string user = "Crowd" + std::to_string(k);
        std::vector<unsigned char> m = create(user, "pw", 0, "Hero", 2, 0);
        const auto l = list(user, "pw");
        m.insert(m.end(), l.begin(), l.end());
        m.push_back(ClientMsgType::PING);
        ASSERT_TRUE(crowd[k].sendFrame(m));
    }
    // EXPECT lets the test go on after a shortfall, so the hold is still released, and the message
    // tells how many checks had queued.
    EXPECT_TRUE(LiveServer::waitUntil([] { return passwordWorker().outstanding() == N; }, 20000))
        << passwordWorker().outstanding() << " checks waiting";
    passwordWorker().holdForTests(false);
    EXPECT_EQ(crowd.waitAll(MsgType::PONG, 60000), N);
    int listed = 0;
    // Counts a client only when it got exactly one slot, so a missing and a doubled list cannot
    // cancel out in the sum.
    for (int k = 0; k < N; ++k) listed += crowd[k].countInInbox(MsgType::CHARACTER_SLOT) == 1 ? 1 : 0;
    EXPECT_EQ(listed, N);
}

// A client that leaves while its check waits: no account is made, nothing reaches the next
// session of its address, and nothing breaks.
TEST_F(CharacterListThreaded, AClientGoneDuringItsCheckGetsNothing) {
    DiagCapture diag;
    const std::string address = "127.0.0.9";
    auto c = live->session(address);
    ASSERT_TRUE(c);
    passwordWorker().holdForTests(true);
    std::vector<unsigned char> m = create("Gone", "pw", 0, "Ghost", 0, 0);
    const auto l = list("Gone", "pw");
    m.insert(m.end(), l.begin(), l.end());
    ASSERT_TRUE(c->sendFrame(m));
    // The check has to be queued before the client leaves, or the test would not cover a check
    // that outlives its session.
    ASSERT_TRUE(LiveServer::waitUntil([] { return passwordWorker().outstanding() == 1; }, 5000));
    c.reset();
    // The server must have dropped the old client first, so that the next session of this address
    // is a new one.
    ASSERT_TRUE(LiveServer::waitUntil([&] { return !live->hasClient(address); }, 10000));
    auto again = live->session(address);
    ASSERT_TRUE(again);
    // Released only now, so the old check finishes while another session has its address.
    passwordWorker().holdForTests(false);
    ASSERT_TRUE(LiveServer::waitUntil([] { return passwordWorker().outstanding() == 0; }, 10000));
    // Only a PING is sent, so any slot found here would be an answer meant for the client that
    // left.
    EXPECT_TRUE(exchange(*again, {}).empty());
    EXPECT_FALSE(std::filesystem::exists(live->world().path("characters/476f6e65")));
    // The new session proved nothing: the account it would list does not exist.
    EXPECT_TRUE(exchange(*again, list("Gone", "pw")).empty());
}

}  // namespace
