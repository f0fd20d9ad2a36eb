// The server host's operator commands, read line by line from standard input: the console's
// services without its windows. Each command runs its service on the world thread and answers
// with text.
//   players                  the connected clients and their heroes
//   chat                     the chat log
//   chat TEXT                the game master speaks to every player
//   chat @ID TEXT            ... to the client with that id
//   save ID | kill ID | disconnect ID   the character editor's actions on a client's hero
//   help
#pragma once

#include <atomic>
#include <string>

#include "server/world/ConsoleServices.h"

class HostCommands {
public:
    explicit HostCommands(ConsoleServices& services) : services_(services) {}

    // One command line; the answer, every line ending in a line break.
    std::string run(const std::string& line);

    // Reads standard input until it ends or stop is set, answering each line on standard
    // output. Never blocks longer than a fraction of a second without looking at stop.
    void readStdin(const std::atomic<bool>& stop);

private:
    ConsoleServices& services_;
};
