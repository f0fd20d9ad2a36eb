// The dispatcher's walk over a payload: each client-to-server type consumes exactly its message,
// a message cut short ends the payload without a read past it, and unknown type bytes follow
// their twenty-and-one rule.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/log/DiagGate.h"
#include "server/net/ClientMsgHandler.h"
#include "server/net/ClientMsgTypes.h"
#include "server/net/ServedClient.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TempBase.h"

void PrintTo(const ClientMsgLayout& row, std::ostream* os) {
    *os << row.name;
}

namespace {

using Bytes = std::vector<unsigned char>;

struct Builder {
    Bytes b;
    Builder& byte(int v) {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Builder& i32(int v) {
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * k)));
        return *this;
    }
    Builder& str(const std::string& s) {
        i32(static_cast<int>(s.size()) + 1);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
    Builder& raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// A well-formed message of a type, its fields filled from the layout with varied values.
Bytes fixtureFor(const ClientMsgLayout& row) {
    Builder m;
    m.byte(row.type);
    int n = 0;
    for (const char* f = row.fields; *f; ++f, ++n) {
        switch (*f) {
            case 'i':
                m.i32(1000 + 37 * n);
                break;
            case 'b':
                m.byte(0x80 | n);
                break;
            case 's':
                m.str(n % 2 ? "" : "Orrin map " + std::to_string(n));
                break;
            case 'I':
                m.i32(3).i32(7).i32(-8).i32(9);
                break;
            case 'P':
                m.i32(2).i32(10).i32(11).i32(12).i32(13);
                break;
            case 'G':
                m.i32(ClientMsgType::GAME_COMMAND_ENTER_WORLD).str("user").str("secret").i32(2);
                break;
            default:
                ADD_FAILURE() << "layout letter " << *f;
        }
    }
    return m.b;
}

// Runs one payload from an exactly sized heap block, so that a read past it is caught.
void run(ServedClient& client, const Bytes& payload) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[payload.size() ? payload.size() : 1]);
    if (!payload.empty()) std::memcpy(exact.get(), payload.data(), payload.size());
    client.processMessages(exact.get(), static_cast<int>(payload.size()));
}

std::string unknownLines(int upTo) {
    std::string s;
    for (int i = 0; i < upTo; ++i) s += "Got Unknown Message cnt = " + std::to_string(i) + "...\n";
    return s;
}

// Lines of the unknown-type rule and of the field readers; other handlers' own diagnostics
// (a table read out of range, for instance) are not the walk's business.
int walkDiagnostics(const DiagCapture& diag) {
    return diag.count("Unknown Message") + diag.count("Unkown Message") + diag.count("alformed");
}
int malformedLines(const DiagCapture& diag) {
    return diag.count("alformed");
}

const Bytes LOGOUT_MSG = {static_cast<unsigned char>(ClientMsgType::LOGOUT)};

TEST(DispatchDecode, EveryTypeConsumesExactlyItsMessage) {
    for (const ClientMsgLayout& row : CLIENT_MSG_LAYOUTS) {
        SCOPED_TRACE(row.name);
        DiagCapture diag;
        ServedClient client(0x0200007f);
        // Twice over, then LOGOUT: the walk must land on each following type byte.
        Bytes one = fixtureFor(row);
        run(client, Builder().raw(one).raw(one).raw(LOGOUT_MSG).b);
        EXPECT_EQ(client.dead, 1);
        EXPECT_EQ(walkDiagnostics(diag), 0) << diag.out() << diag.err();
    }
}

TEST(DispatchDecode, EveryTypeCutShortEndsThePayload) {
    for (const ClientMsgLayout& row : CLIENT_MSG_LAYOUTS) {
        Bytes whole = fixtureFor(row);
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            SCOPED_TRACE(std::string(row.name) + " cut at " + std::to_string(cut));
            DiagCapture diag;
            ServedClient client(0x0200007f);
            run(client, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
            EXPECT_EQ(malformedLines(diag), 1) << diag.err();
            EXPECT_EQ(walkDiagnostics(diag), 1) << diag.out();
            EXPECT_EQ(client.dead, 0);
        }
    }
}

// The layout table against the record sizes the wire format fixes.
TEST(DispatchLayout, RecordsHaveTheirWireSizes) {
    TempBase base;  // the account and character that CREATE_CHARACTER makes go here
    struct Case {
        int type;
        Bytes msg;
    };
    std::vector<Case> cases = {
        // An NPC named with 5 characters is 27 bytes.
        {ClientMsgType::EDIT_MAP_ADD_NPC, Builder().byte(58).i32(1).i32(2).i32(17).i32(4).str("Morla").b},
        // A map link: cell, eleven strings, ten ints.
        {ClientMsgType::EDIT_MAP_ADD_LINK,
         [] {
             Builder m;
             m.byte(24).i32(5);
             for (int k = 0; k < 11; ++k) m.str(k == 3 ? "" : "t" + std::to_string(k));
             for (int k = 0; k < 10; ++k) m.i32(k);
             return m.b;
         }()},
        // Bytes for layer and walkable.
        {ClientMsgType::EDIT_MAP_SET_LAYER, Builder().byte(18).i32(3).byte(2).i32(192).i32(7).byte(1).b},
        {ClientMsgType::RESERVED_164, Builder().byte(164).byte(0xFF).b},
        {ClientMsgType::CREATE_ITEM,
         [] {
             Builder m;
             m.byte(138).i32(1).i32(2).i32(3).i32(4).str("Blade");
             for (int k = 0; k < 9; ++k) m.i32(k);
             return m.b;
         }()},
        {ClientMsgType::CREATE_CHARACTER,
         Builder().byte(143).str("u").str("p").i32(0).str("Hero").i32(1).i32(4).i32(0).i32(5).b},
        {ClientMsgType::SAVE_CHARACTER,
         Builder().byte(147).i32(0).i32(1).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).b},
        {ClientMsgType::ITEM_USABLE_QUERY,
         Builder().byte(188).i32(0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).b},
        {ClientMsgType::WALK_PATH, Builder().byte(6).i32(0).b},
        {ClientMsgType::SET_TABLE_ROW, Builder().byte(23).i32(7).i32(1).i32(0).b},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        ServedClient client(1);
        run(client, Builder().raw(c.msg).raw(LOGOUT_MSG).b);
        EXPECT_EQ(client.dead, 1) << c.type;
        EXPECT_EQ(walkDiagnostics(diag), 0) << c.type << ": " << diag.err();
    }
    EXPECT_EQ(cases[0].msg.size(), 27u);
}

// Every sub-command of GAME_COMMAND carries its own fields; unknown ones carry nothing.
TEST(DispatchLayout, GameCommandFieldsFollowTheSubCommand) {
    std::vector<Bytes> cases = {
        Builder().byte(166).i32(9).str("link").str("map").b,
        Builder().byte(166).i32(48).i32(3).i32(4).str("startmap").b,
        Builder().byte(166).i32(96).i32(3).i32(4).str("startmap").b,
        Builder().byte(166).i32(153).i32(3).i32(4).str("").b,
        Builder().byte(166).i32(142).str("user").str("pw").i32(4).b,
        Builder().byte(166).i32(0).b,
        Builder().byte(166).i32(-1).b,
    };
    for (const Bytes& msg : cases) {
        DiagCapture diag;
        ServedClient client(1);
        run(client, Builder().raw(msg).raw(LOGOUT_MSG).b);
        EXPECT_EQ(client.dead, 1) << msg.size();
        EXPECT_EQ(walkDiagnostics(diag), 0) << diag.err();
    }
}

// A count or size that the reading rules refuse ends the payload: the LOGOUT behind it never runs.
TEST(DispatchMalformed, RefusedCountsEndThePayload) {
    struct Case {
        const char* what;
        Bytes msg;
    };
    auto stringOfSize = [](int size, const std::string& body) {
        Builder m;
        m.byte(ClientMsgType::TEXT_NOTICE).i32(size);
        m.b.insert(m.b.end(), body.begin(), body.end());
        return m.b;
    };
    std::vector<Case> cases = {
        {"string size 0", stringOfSize(0, "")},
        {"string size 10001", stringOfSize(10001, std::string(10001, 'a'))},
        {"string size negative", stringOfSize(-4, "abc")},
        {"string shorter than its size", stringOfSize(5, std::string("ab\0de", 5))},
        {"string without NUL", stringOfSize(3, "abc")},
        {"string longer than the payload", stringOfSize(1000, "abc")},
        {"int array 1001", Builder().byte(23).i32(1).i32(2).i32(1001).b},
        {"table row over its room", Builder().byte(23).i32(1).i32(2).i32(513).raw(Bytes(513 * 4, 0)).b},
        {"int array negative", Builder().byte(23).i32(1).i32(2).i32(-1).b},
        {"int array past the payload", Builder().byte(23).i32(1).i32(2).i32(100).i32(1).b},
        {"point list 1000", Builder().byte(6).i32(1000).raw(Bytes(8000, 0)).b},
        {"point list negative", Builder().byte(6).i32(-1).b},
        {"point list huge", Builder().byte(6).i32(0x7fffffff).b},
        {"link with bad eighth string",
         [] {
             Builder m;
             m.byte(24).i32(5);
             for (int k = 0; k < 7; ++k) m.str("x");
             m.i32(0);
             return m.b;
         }()},
    };
    for (const Case& c : cases) {
        DiagCapture diag;
        ServedClient client(1);
        run(client, Builder().raw(c.msg).raw(LOGOUT_MSG).b);
        EXPECT_EQ(client.dead, 0) << c.what;
        EXPECT_EQ(malformedLines(diag), 1) << c.what << ": " << diag.err();
        EXPECT_EQ(walkDiagnostics(diag), 1) << c.what << ": " << diag.out();
    }
}

TEST(DispatchMalformed, LargestAcceptedCountsAreRead) {
    std::vector<Bytes> cases = {
        Builder().byte(23).i32(1).i32(2).i32(512).raw(Bytes(512 * 4, 1)).b,
        Builder().byte(6).i32(999).raw(Bytes(999 * 8, 1)).b,
        Builder().byte(8).str(std::string(9999, 'q')).b,
    };
    for (const Bytes& msg : cases) {
        DiagCapture diag;
        ServedClient client(1);
        run(client, Builder().raw(msg).raw(LOGOUT_MSG).b);
        EXPECT_EQ(client.dead, 1) << msg.size();
        EXPECT_EQ(walkDiagnostics(diag), 0) << diag.err();
    }
}

TEST(DispatchUnknown, TwentyLooksThenTheRestIsDroppedWithGatedLines) {
    // NO_OP, LOGOUT run; type 0 then stops the payload; the PING-sized tail is never looked at.
    // Of the twenty lines about the same byte, the gate of their kind lets the first ten through.
    for (int bad : {0, 5, 48, 106, 189, 191, 255}) {
        DiagCapture diag;
        ServedClient client(1);
        run(client, Bytes{1, 2, static_cast<unsigned char>(bad), 1, 1});
        EXPECT_EQ(client.dead, 1);
        EXPECT_EQ(diag.out(),
                  unknownLines(DiagGate::LINES_PER_WINDOW) + "Got Bad Unkown Message cnt = 20...\n")
            << bad;
        EXPECT_EQ(diag.err(), "");
    }
}

TEST(DispatchUnknown, CountStartsAgainForEachPayloadAndTheLinesStayBounded) {
    FakeClock clock;
    DiagCapture diag;
    ServedClient client(1);
    const std::string bad = "Got Bad Unkown Message cnt = 20...\n";
    for (int n = 0; n < 50; ++n) run(client, Bytes{0});
    // One window: ten lines of each kind, whatever the flood.
    EXPECT_EQ(diag.out(), unknownLines(DiagGate::LINES_PER_WINDOW) + bad + bad + bad + bad + bad + bad + bad +
                              bad + bad + bad);
    EXPECT_EQ(client.dead, 0);
    // The next window tells how many were left out before its first line.
    diag.clear();
    clock.advance(DiagGate::WINDOW_MS);
    run(client, Bytes{0});
    EXPECT_EQ(diag.out(), "990 lines like the next were left out\n" +
                              unknownLines(DiagGate::LINES_PER_WINDOW) +
                              "40 lines like the next were left out\n" + bad);
}

TEST(DispatchUnknown, ReservedTypesStepOneByteAndSendNothing) {
    DiagCapture diag;
    ServedClient client(1);
    client.idleCount = 9;
    run(client, Bytes{0x01, 0x02, 0x0A, 0x37, 0x7A});
    EXPECT_EQ(client.dead, 1);
    EXPECT_EQ(client.idleCount, 0);
    EXPECT_EQ(diag.out() + diag.err(), "");
}

TEST(DispatchUnknown, EmptyPayloadDoesNothing) {
    DiagCapture diag;
    ServedClient client(1);
    client.idleCount = 3;
    run(client, Bytes{});
    client.processMessages(nullptr, 0);
    EXPECT_EQ(client.idleCount, 0);
    EXPECT_EQ(diag.out() + diag.err(), "");
}

}  // namespace
