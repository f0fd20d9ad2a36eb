// The client's transport to a game server: TCP towards a remote server, or the single-player
// server. Frames go out whole (header and body); received packets wait in the transport until
// the game loop takes them.
#pragma once

#include <vector>

class QEL_ClientComm {
public:
    virtual ~QEL_ClientComm() = default;
    // A frame with the transport's length prefix; the result is the transport's.
    virtual int send(const unsigned char* frame, int length, int target) = 0;
    // A frame handed over as it is (single player).
    virtual int sendDirect(const unsigned char* frame, int length) { return send(frame, length, 0); }
    // The oldest received packet into packet; false when none waits.
    virtual bool takePacket(std::vector<unsigned char>& packet) = 0;
    virtual void shutdown() = 0;
};
