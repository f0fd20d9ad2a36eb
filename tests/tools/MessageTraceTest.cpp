// The server host's message trace: fields by the client-to-server layouts, passwords masked,
// strings escaped and cut, malformed and unknown messages named.
#include <gtest/gtest.h>

#include <vector>

#include "qel/foundation/ClientMsgTypes.h"
#include "tests/support/ScriptedClient.h"
#include "tools/serverhost/MessageTrace.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Strings go in before integers, whatever a layout wants, so this suits only messages whose
// strings come first. The mixed layouts below are built by hand.
Bytes msg(int type, std::initializer_list<int> ints = {}, std::initializer_list<std::string> strings = {}) {
    Bytes b{static_cast<unsigned char>(type)};
    for (const std::string& s : strings) pushTestString(b, s);
    for (int v : ints) pushTestInt(b, v);
    return b;
}

TEST(MessageTraceTest, LinesByLayoutWithPasswordsMasked) {
    Bytes create{ClientMsgType::CREATE_CHARACTER};
    pushTestString(create, "ann");
    pushTestString(create, "hunter2");
    pushTestInt(create, 0);
    pushTestString(create, "Ann");
    for (int v : {1, 4, 2, 0}) pushTestInt(create, v);
    Bytes enter{ClientMsgType::GAME_COMMAND};
    // The layout hangs on the command number: 142 has its second string masked, while 9 below
    // shows both of its strings.
    pushTestInt(enter, 142);
    pushTestString(enter, "ann");
    pushTestString(enter, "hunter2");
    pushTestInt(enter, 3);
    Bytes link{ClientMsgType::GAME_COMMAND};
    pushTestInt(link, 9);
    pushTestString(link, "DarkWood");
    pushTestString(link, "gate");
    Bytes odd{ClientMsgType::CHAT};
    pushTestInt(odd, 0);
    // The string has 4 + 80 = 84 characters, and the expected line keeps 4 + 60 = 64. The cut
    // therefore counts characters before escaping, and the dots follow the closing quote.
    pushTestString(odd, std::string("a\"b\n") + std::string(80, 'z'));
    // In the malformed case the two bytes after the type do not make up the integer that the first
    // case carries. Type 0 has no name, so its number is printed.
    struct Case {
        Bytes message;
        std::string line;
    } cases[] = {
        {msg(ClientMsgType::PLAY_CHARACTER, {1}), "client 7 PLAY_CHARACTER 1"},
        {msg(ClientMsgType::MAP_CHUNK_ACK), "client 7 MAP_CHUNK_ACK"},
        {msg(ClientMsgType::LIST_CHARACTERS, {}, {"ann", "hunter2"}), "client 7 LIST_CHARACTERS \"ann\" ***"},
        {create, "client 7 CREATE_CHARACTER \"ann\" *** 0 \"Ann\" 1 4 2 0"},
        {enter, "client 7 GAME_COMMAND 142 \"ann\" *** 3"},
        {link, "client 7 GAME_COMMAND 9 \"DarkWood\" \"gate\""},
        {odd, "client 7 CHAT 0 \"a\\\"b\\x0A" + std::string(60, 'z') + "\"..."},
        {Bytes{ClientMsgType::PLAY_CHARACTER, 1, 0}, "client 7 PLAY_CHARACTER <malformed>"},
        {Bytes{0}, "client 7 TYPE_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(traceLine(7, c.message.data(), static_cast<int>(c.message.size())), c.line);
}

}  // namespace
