// The messages of a client's frames as text, each decoded with the client-to-server layout
// table: "CHAT -2 \"hi\"", "DROP_GOLD 50 1 3 4". Strings are quoted as they are (no escaping);
// a message the table does not know or that runs short ends its payload with "<malformed>".
#pragma once

#include <string>
#include <vector>

// One payload (the bytes after a frame's header).
std::vector<std::string> clientMessagesText(const unsigned char* payload, int length);
// Every message of the frames, in order (a header-only frame adds nothing).
std::vector<std::string> clientFramesText(const std::vector<std::vector<unsigned char>>& frames);
