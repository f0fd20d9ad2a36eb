/*
 * Holds the process-wide network settings and derives line and descriptor counts from a player
 * limit.
 */
#include "server/net/NetSettings.h"

#include <sys/resource.h>

#include <algorithm>

NetSettings& netSettings() {
    static NetSettings settings;
    return settings;
}

void resetNetSettings() {
    netSettings() = NetSettings();
}

int linesForPlayers(int playerLimit) {
    return 2 * std::max(playerLimit, 1) + 64;
}

long descriptorsForPlayers(int playerLimit) {
    return 2L * linesForPlayers(playerLimit) + RESERVED_DESCRIPTORS;
}

int effectiveMaxLines(int playerLimit, long limit) {
    const int configured = netSettings().maxLines;
    int lines = configured > 0 ? configured : linesForPlayers(playerLimit);
    if (limit > 0) {
        // Each line counts twice, for itself and its connect-back: a limit of 256 leaves (256 -
        // 64) / 2 = 96 lines, and one too small for any still yields 1.
        long fit = (limit - RESERVED_DESCRIPTORS) / 2;
        if (fit < lines) lines = static_cast<int>(std::max(fit, 1L));
    }
    return lines;
}

long descriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return -1;
    return r.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(r.rlim_cur);
}
