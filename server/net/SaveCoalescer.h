// The saves one session asks for (SAVE_CHARACTER): its hero's character file is written at most
// once in NetSettings::saveIntervalMs, so that no client can keep the world thread at the disk.
// A save asked for after a quiet period is written at once; the ones asked for within the period
// after a write are written together at its end, from the hero as it is then. CHARACTER_SAVED
// goes only after the file is in place: one for every write that a confirmed request went into.
// A save still waiting is written before the hero goes or its file is read again.
//
// World thread only (the time request it waits on runs there).
#pragma once

#include <cstdint>

#include "qel/foundation/TimeReq.h"

class ServedClient;

class SaveCoalescer : public QEL_Callback {
public:
    explicit SaveCoalescer(ServedClient& client) : client_(client) {}
    SaveCoalescer(const SaveCoalescer&) = delete;
    SaveCoalescer& operator=(const SaveCoalescer&) = delete;

    // A save of the client's hero; confirm asks for CHARACTER_SAVED after the write.
    void request(bool confirm);
    // Whether a save waits for the end of the period.
    bool waiting() const { return waiting_; }
    // Writes the waiting save now, if any.
    void flush();

    void callback(int code) override;

private:
    void write();

    ServedClient& client_;
    QEL_TimeReq due_;
    bool waiting_ = false;
    bool confirm_ = false;
    bool written_ = false;
    uint32_t lastWrite_ = 0;
};
