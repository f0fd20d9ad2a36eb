#include "server/net/NetSettings.h"

NetSettings& netSettings() {
    static NetSettings settings;
    return settings;
}

void resetNetSettings() {
    netSettings() = NetSettings();
}
