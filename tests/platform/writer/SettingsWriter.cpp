// Another program changing the settings file a test uses, as another start of the program,
// or an earlier version writing it with Qt's settings, does.
//
//   settings_writer ours <file> <group> <count>   the program's settings: keys
//   settings_writer qt <file> <group> <count>     Qt's settings: the same
//   settings_writer hold <file>                   holds the lock Qt's settings take on the
//                                                 file until its input ends
//   settings_writer end <count> [held]            the program's own settings (in the config
//                                                 home, as the program keeps them): keys
//                                                 changed and left to the end of the process
//
// The writers set "<group>/Key <n>" to n for n from 0 to count - 1, each change written as
// it is made; they exit 0 once every change was written, else 1. The holder says "held" on its
// output once it holds the lock.
//
// The end sets "End/Key <n>" to n as the writers do, but writes nothing itself: the end of the
// process does, as it does in the program when the system stops it. A file is saved after
// the changes, as a save would, so that the file layer's own state is made after the
// settings. With "held", another program (a holder, a child of this one) holds the settings'
// lock from before the changes to the end of the application, and lets go once it ended,
// while the rest of the process ends. It exits 0.

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Replacement.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// This program holding the settings' lock in a child ("hold"), from once it says so until
// this one lets go: the child's input closed and its end waited for.
class OtherHolder
{
public:
    OtherHolder(const char* program, const QString& file)
    {
        int input[2] = {-1, -1};
        int output[2] = {-1, -1};
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        const QByteArray name = platform::nativeFromPath(file);
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::execl(program, program, "hold", name.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        _input = input[1];
        char said[5] = {};
        size_t got = 0;
        while (_pid > 0 && got < sizeof said) {
            const ssize_t read = ::read(output[0], said + got, sizeof said - got);
            if (read <= 0)
                break;
            got += size_t(read);
        }
        ::close(output[0]);
        _held = got == sizeof said && std::memcmp(said, "held\n", sizeof said) == 0;
    }
    ~OtherHolder()
    {
        if (_input >= 0)
            ::close(_input);
        if (_pid > 0)
            ::waitpid(_pid, nullptr, 0);
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    bool held() const { return _held; }

private:
    pid_t _pid = -1;
    int _input = -1;
    bool _held = false;
};

int changeAndEnd(int argc, char** argv)
{
    // (Made before the application, so that it lets go once the application has ended.)
    std::optional<OtherHolder> holder;
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Veltrin"));
    const QStringList arguments = QCoreApplication::arguments();
    const int count = arguments.value(2).toInt();
    const QString folder =
        platform::userFolder(platform::UserFolder::Config) + QStringLiteral("/Orvane");
    if (!platform::makeFolders(folder))
        return 2;
    if (arguments.value(3) == QLatin1String("held")) {
        holder.emplace(argv[0], folder + QStringLiteral("/Veltrin.ini"));
        if (!holder->held())
            return 2;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // (The holder lets go only once the end's write has given up: no need to wait long.)
    platform::UserDefaults::setLockWaitLimitMs(100);
    for (int n = 0; n < count; ++n)
        defaults.setInteger(n, QStringLiteral("End/Key %1").arg(n));
    const QString saved = folder + QStringLiteral("/Saved.txt");
    const QByteArray bytes = QByteArrayLiteral("saved");
    if (!platform::replaceFile(saved, bytes))
        return 2;
    platform::ItemStamp::rememberDigest(saved, platform::ItemStamp::digestOfBytes(bytes));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "end") == 0)
        return changeAndEnd(argc, argv);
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
