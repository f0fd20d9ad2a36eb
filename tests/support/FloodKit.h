// One client flooding a live server over TCP while a player beside it times its PING round
// trips: the players (a pinger, bystanders and the flooder) log in by the whole road into the
// world on the sample world, then one kind of flood runs for a number of seconds. The same
// number of bytes sent as PINGs is the yardstick the flood's round trips are compared with, and
// the diagnostic bytes written meanwhile are the log's growth.
//
// The floods: SAVE_CHARACTER with confirmation, chat to everybody, GAME_COMMAND 142 log-ins of
// fresh sessions that never listed their account, REQUEST_MAP of another map again and again
// (restarting its download), and GAME_COMMAND 142 re-entries of the hero in play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedClient.h"

namespace flood {

enum class Kind { SAVES, CHAT, ENTRIES_WITHOUT_LIST, MAP_RESTARTS, REENTRIES, PINGS };
const char* kindName(Kind kind);

struct Figures {
    Kind kind = Kind::PINGS;
    double seconds = 0;
    long bytesSent = 0;  // by the flooder, frames included
    long messagesSent = 0;
    std::vector<double> roundTripsMs;  // the pinger's
    long logBytes = 0;                 // diagnostic bytes written during the flood
    bool flooderCut = false;           // the server closed the flooder's line or connect-back

    double p50Ms() const;
    double p99Ms() const;
    double maxMs() const;
    double logBytesPerSecond() const { return seconds > 0 ? logBytes / seconds : 0; }
};

// The players of a flood. Addresses come from testClientAddress(first ...).
class Stage {
public:
    // base: the server's ports; bystanders: players in the world besides the pinger and the
    // flooder (they receive what the world tells everybody).
    Stage(const ScriptedClient::Options& base, int bystanders, int firstAddress = 0);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Every player into the world; false with the reason in error().
    bool open();
    const std::string& error() const { return error_; }

    // One flood of seconds. bytesPerSecond > 0 paces the flooder to that rate (the PING
    // yardstick); otherwise it sends as fast as its line takes the bytes.
    Figures run(Kind kind, double seconds, double bytesPerSecond = 0);
    // The flood, then the same bytes a second as PINGs: the two figures.
    std::pair<Figures, Figures> runWithYardstick(Kind kind, double seconds);

private:
    std::unique_ptr<ScriptedClient> session(const std::string& address);
    bool fail(const std::string& why);
    // A new flooder (a new account) in the world in place of the last one.
    bool freshFlooder();

    ScriptedClient::Options base_;
    int bystanderCount_;
    int firstAddress_;
    int nextAddress_;
    std::unique_ptr<ScriptedClient> pinger_, flooder_;
    int flooders_ = 0;
    bool flooderCut_ = false;
    std::vector<std::unique_ptr<ScriptedClient>> bystanders_;
    std::string error_;
};

}  // namespace flood
