// Whatever receives key messages before the focused widget: messages 256 (key down), 257 (key
// up) and 258 (character), with the key and the message flags.
#pragma once

class QEL_HotKeySet {
public:
    virtual ~QEL_HotKeySet() = default;
    // Nonzero when the key was consumed.
    virtual int handleKey(int message, int key, int flags) = 0;
};
