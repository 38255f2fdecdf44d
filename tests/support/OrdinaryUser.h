#pragma once

// An ordinary user for the tests of what the system refuses a user (a file the user may not
// read, a folder the user may not write in). The administrator may read and change
// anything, and the tests run as the administrator on CI: there, while an AsOrdinaryUser
// lives, the whole process acts as the user "nobody", without the administrator's groups,
// and the system decides what it may do as it does for any user. Elsewhere the tests' own
// user is such a user, and nothing changes.

#include "platform/core/FileNames.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

class AsOrdinaryUser
{
public:
    static constexpr uid_t nobody = 65534;

    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        _groups.resize(size_t(std::max(0, ::getgroups(0, nullptr))));
        _groups.resize(size_t(std::max(0, ::getgroups(int(_groups.size()), _groups.data()))));
        // (The saved ids stay the administrator's, to come back.)
        _switched = ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, 0) == 0
                    && ::setresuid(nobody, nobody, 0) == 0;
        EXPECT_TRUE(_switched) << "cannot act as an ordinary user";
    }
    ~AsOrdinaryUser()
    {
        if (!_switched)
            return;
        EXPECT_EQ(::setresuid(0, 0, 0), 0);
        EXPECT_EQ(::setresgid(0, 0, 0), 0);
        EXPECT_EQ(::setgroups(_groups.size(), _groups.data()), 0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // The user and group the process acts as while one lives.
    static uid_t user() { return ::geteuid() == 0 ? nobody : ::geteuid(); }
    static gid_t group() { return ::geteuid() == 0 ? nobody : ::getegid(); }

    // Gives the item (a folder the test made) to that user, so that the user may work in
    // it; whether it could be.
    static bool giveItem(const QString& path)
    {
        return ::lchown(platform::nativeFromPath(path).constData(), user(), group()) == 0;
    }

private:
    std::vector<gid_t> _groups;
    bool _switched = false;
};
