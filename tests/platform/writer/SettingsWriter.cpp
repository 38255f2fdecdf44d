// Another program changing the settings file a test uses, as another start of the program,
// or an earlier version writing it with Qt's settings, does.
//
//   settings_writer ours <file> <group> <count>   the program's settings: keys
//   settings_writer qt <file> <group> <count>     Qt's settings: the same
//   settings_writer hold <file>                   holds the lock Qt's settings take on the
//                                                 file until its input ends
//
// The writers set "<group>/Key <n>" to n for n from 0 to count - 1, each change written as
// it is made; they exit 0 once every change was written, else 1. The holder says "held" on its
// output once it holds the lock.

#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    const QString file = arguments.value(2);
    if (mode == QLatin1String("hold") && arguments.size() == 3) {
        QLockFile lock(file + QStringLiteral(".lock"));
        if (!lock.lock())
            return 1;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        return 0;
    }
    if (arguments.size() != 5)
        return 2;
    const QString group = arguments.at(3);
    const int count = arguments.at(4).toInt();
    const auto key = [&group](int n) { return group + QStringLiteral("/Key %1").arg(n); };
    if (mode == QLatin1String("ours")) {
        platform::UserDefaults defaults(file);
        // (A write that waited for the other program's in vain keeps its change for the
        // next.)
        for (int n = 0; n < count; ++n) {
            defaults.setInteger(n, key(n));
            defaults.synchronize();
        }
        return defaults.synchronize() ? 0 : 1;
    }
    if (mode == QLatin1String("qt")) {
        QSettings settings(file, QSettings::IniFormat);
        for (int n = 0; n < count; ++n) {
            settings.setValue(key(n), n);
            settings.sync();
            if (settings.status() != QSettings::NoError)
                return 1;
        }
        return 0;
    }
    return 2;
}
