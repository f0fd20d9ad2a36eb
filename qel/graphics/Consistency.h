// How the library stops on a programming error it detects (a consistency failure: a shape
// destroyed while shown, a non-widget in a widget queue, a record larger than its buffers) and
// on a kit failure it cannot go on from (a surface that cannot be made). Both print their text on
// standard error and abort; tests check them as death tests.
#pragma once

[[noreturn]] void consistencyFailure(const char* what);
[[noreturn]] void kitFatalError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
