#pragma once

// Another program holding the lock of the program's settings, as Qt's settings take it: a
// stopped program that was writing them, or one of another machine on a shared home.

#include "WaitFor.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// The folder of the program's settings and their file, in the tests' config home.
inline QString settingsFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane");
}

inline QString settingsFile()
{
    return settingsFolder() + QStringLiteral("/Veltrin.ini");
}

// The other program, once it says it holds the lock; it lets go once its input is closed.
inline std::unique_ptr<QProcess> settingsLockHolder()
{
    // (The settings' folder is there once they were first written.)
    EXPECT_TRUE(QDir().mkpath(settingsFolder()));
    auto holder = std::make_unique<QProcess>();
    holder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder->start(QStringLiteral(VELTRIN_SETTINGS_WRITER),
                  {QStringLiteral("hold"), settingsFile()});
    while (!holder->canReadLine() && holder->waitForReadyRead(generousDeadlineMs)) {
    }
    EXPECT_EQ(holder->readLine(), "held\n") << "the other program does not hold the lock";
    return holder;
}
