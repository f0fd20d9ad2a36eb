// Account store settings whose password hashes cost next to nothing, for tests that log in.
#pragma once

#include "server/heroes/AccountStore.h"

inline AccountSettings cheapAccountSettings() {
    AccountSettings s;
    s.hashMemoryBytes = 0;  // the library's minimum
    s.hashPasses = 0;
    return s;
}
