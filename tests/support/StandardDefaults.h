#pragma once

// The test program's user defaults (kept in the isolated settings folder the shared main
// sets up), as the tests read and change them.

#include "platform/core/UserDefaults.h"

inline platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}
