// The server host's trace of received client messages: one line per message, its fields
// decoded with the client-to-server layout table ("client 2130706434 PLAY_CHARACTER 1"),
// strings quoted, escaped and cut, and the password fields of the log-in messages as ***.
#pragma once

#include <string>

// The line of one message (without the newline).
std::string traceLine(int clientId, const unsigned char* message, int length);
// Writes a line per received message to the file from now on; false when it cannot be opened.
bool openMessageTrace(const char* path);
void closeMessageTrace();
