#pragma once

// The path toolkit's preconditions ("zig must be > 0", "cannot operate with a nil
// delegate", ...). Every argument they check is one the program builds itself, so a broken
// one is a programming error, never bad outside data: a debug build stops at it, naming the
// toolkit file ("LBPathGeometry", "LBPathText") and the condition; a release build logs the
// same and the function goes on to the degenerate result it documents. Nothing is thrown,
// so no failure of the toolkit can reach the event loop.

#include <QtGlobal>

namespace pathtoolkit {

// True when the condition holds; otherwise asserts (debug) or logs (release) and is false,
// so the caller returns its degenerate result.
inline bool require(bool condition, const char* sourceFile, const char* message)
{
    if (condition) [[likely]]
        return true;
    Q_ASSERT_X(false, sourceFile, message);
    qWarning("%s: %s", sourceFile, message);
    return false;
}

} // namespace pathtoolkit
