// Settings and limits of the server's network side that the game's state does not carry: the
// connect-back port, the listening address, and the bounds that keep one client from taking
// more than its share. One process-wide instance; tests change it and reset it.
#pragma once

#include <cstddef>
#include <string>

struct NetSettings {
    int connectBackPort = 3011;
    // The read thread's address; any address by default, tests use the loopback.
    std::string listenAddress = "0.0.0.0";
    // Bytes of unsent packets one connect-back may hold before its client counts as not reading.
    size_t outgoingQueueBytes = 256 * 1024;
    // Received messages of one client waiting for the world thread.
    int maxQueuedMessages = 256;
    // Open lines of the read thread; connections beyond it are refused.
    int maxLines = 4096;
    // Kernel send buffer of a connect-back.
    int sendBufferBytes = 1024;
    // Periods of the socket server's work on the world thread.
    int connectStepMs = 250;
    int sweepMs = 500;
    int idleRuleMs = 1000;
    int idleLimit = 16;
    int maxConnectAttempts = 50;
};

NetSettings& netSettings();
void resetNetSettings();
