// The heartbeat of one served client: every heartbeatSeconds it sends HEARTBEAT, notes the reply
// time when HEARTBEAT_REPLY comes back, and marks the client dead after more than 60 beats in a
// row without a reply. Beats run on the world thread; a dead client gets no further beat.
#pragma once

#include "qel/foundation/TimeReq.h"

class MsgBuffer;
class ServedClient;

// The beat period in seconds.
extern int heartbeatSeconds;

class hbServer : public QEL_Callback {
public:
    static constexpr int MISSED_LIMIT = 60;

    hbServer();
    ~hbServer() override = default;
    hbServer(const hbServer&) = delete;
    hbServer& operator=(const hbServer&) = delete;

    // Keeps the buffer and client (not owned) and schedules the first beat one period on.
    void start(MsgBuffer* buffer, int clientId, ServedClient* client);
    void callback(int code) override;
    void sendBeat(int type);
    void setAnswered(int a);
    void recordReply();
    // The reply time of the last beat.
    int pingTime();

    int getAnswered() const { return answered_; }
    int getEverAnswered() const { return everAnswered_; }
    int getMissedBeats() const { return missedBeats_; }
    bool isScheduled() const { return request_.isQueued(); }

private:
    int answered_ = 1;
    int missedBeats_ = 0;
    int everAnswered_ = 0;
    int clientId_ = 0;
    ServedClient* client_ = nullptr;
    MsgBuffer* msgBuffer_ = nullptr;
    int sentAt_ = 0;
    int repliedAt_ = 1;  // no reply is owed before the first beat
    int pingMillis_ = 0;
    QEL_TimeReq request_;
};
