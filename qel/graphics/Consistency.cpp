/*
 * Prints a failure message to the error diagnostics and then aborts, so neither function returns
 * to its caller.
 */
#include "qel/graphics/Consistency.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/log/Diag.h"

void consistencyFailure(const char* what) {
    diagErr("Consistency failure: %s\n", what);
    std::abort();
}

void kitFatalError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    diagV(DiagStream::Err, fmt, args);
    va_end(args);
    diagErr("\n");
    std::abort();
}
