// Settings and limits of the server's network side that the game's state does not carry: the
// connect-back port, the listening address, and the bounds that keep one client from taking
// more than its share. One process-wide instance; tests change it and reset it.
#pragma once

#include <cstddef>
#include <string>

struct NetSettings {
    int connectBackPort = 3011;
    // Single player: the one client's inherited descriptor (-1: none). The read thread reads it
    // as its only line instead of listening, and the sessions' connect-back writes to it.
    int pipeFd = -1;
    // The read thread's address; any address by default, tests use the loopback.
    std::string listenAddress = "0.0.0.0";
    // Bytes of unsent packets one connect-back may hold before its client counts as not reading.
    size_t outgoingQueueBytes = 256 * 1024;
    // Received messages of one client waiting for the world thread.
    int maxQueuedMessages = 256;
    // Open lines of the read thread; connections beyond it are refused. 0: follows the player
    // limit (linesForPlayers), within what the descriptor limit allows.
    int maxLines = 0;
    // Open lines one address may hold; more are refused.
    int maxLinesPerAddress = 8;
    // A line that has not sent its connect frame this long after it was accepted is closed.
    int idleLineMs = 5000;
    // Fair reading: what one line may take in one turn of the read thread.
    int readBytesPerTurn = 8192;
    int readPacketsPerTurn = 32;
    // Accepting pauses this long when the process is out of descriptors.
    int acceptPauseMs = 100;
    // Connect frames of one address: a steady rate and a burst; the excess is dropped.
    double connectFramesPerSecond = 2.0;
    double connectFrameBurst = 4.0;
    // Work one client may cause in one pass of the world thread: messages handled and bytes
    // queued for it; the rest of its input waits for the next pass.
    int passMessagesPerClient = 256;
    int passBytesPerClient = 64 * 1024;
    // What one sender's chat and region notices may make the server pass on: messages and text
    // bytes a second, each with a burst; the excess is dropped.
    double chatMessagesPerSecond = 4.0;
    double chatMessageBurst = 8.0;
    double chatBytesPerSecond = 512.0;
    double chatByteBurst = 2048.0;
    // A hero's character file is written at most once in this period; saves asked for within
    // it are written together at its end.
    int saveIntervalMs = 5000;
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

// Descriptors held by the process apart from lines and connect-backs (listener, wake and poll
// descriptors, files, the log).
constexpr int RESERVED_DESCRIPTORS = 64;
// The default cap of open lines for a player limit: two lines per client (a reconnect holds its
// old line until it is swept) and a margin.
int linesForPlayers(int playerLimit);
// Descriptors the server needs for a player limit: every line may become a session, which also
// holds a connect-back socket.
long descriptorsForPlayers(int playerLimit);
// The lines cap in force: the setting (or linesForPlayers when it is 0), lowered so that lines
// and their connect-backs fit in descriptorLimit (the process's RLIMIT_NOFILE; <= 0: unknown).
int effectiveMaxLines(int playerLimit, long descriptorLimit);
// The process's current descriptor limit (soft RLIMIT_NOFILE), -1 when unknown.
long descriptorLimit();
