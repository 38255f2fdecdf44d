// The main of every test executable: one QApplication, offscreen unless told otherwise,
// with the user's home, settings, caches and data folders moved into a temporary folder so
// tests never read or write the real ones, and the machine's fonts, language, time zone and
// printers out of their sight. Built with VELTRIN_TEST_OWN_DISPLAY, the windows live
// on an X display of the program's own instead (an Xvfb it starts and ends), where other
// X clients of the tests meet them as other programs do.
#include "platform/core/ThreadsLetGo.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/PDFReading.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VELTRIN_TEST_OWN_DISPLAY
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

extern "C" {
// Leaks inside system libraries (fontconfig, Qt plugin loading) are listed in a
// suppression file kept with the tests; leak detection itself stays on.
const char* __lsan_default_options()
{
    return "suppressions=" VELTRIN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
// The sanitizer's record of dynamic thread-local storage (of plugins loaded at run time,
// such as Qt's image format plugins) can hold a bogus block on this system's C library,
// and the leak check then crashes at exit while scanning it, depending only on how the
// test program happens to be laid out; so that record is not kept.
const char* __asan_default_options()
{
#ifdef VELTRIN_TEST_OWN_DISPLAY
    // The X keyboard library copies names out of the server's replies with strndup, whose
    // buffers hold no terminating zero: legal, but what the strict checks report.
    return "detect_leaks=1:intercept_tls_get_addr=0";
#else
    return "detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0";
#endif
}
}

namespace {

// Every test starts as a new user does: a test program runs all its tests in one process
// (run directly or shuffled), and the settings an earlier test stored (grid shown, window
// frames, import choices) would otherwise decide what a later one finds. The application's
// settings hold their values in memory and write their changes a moment later: what the last
// test changed is written first, the file emptied, then read again, so that neither a value
// held nor a change still to be written outlives the test.
class FreshSettingsForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.synchronize();
        QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                           QCoreApplication::organizationName(),
                           QCoreApplication::applicationName());
        settings.clear();
        settings.sync();
        defaults.reload();
    }
};

// The tests see the same machine wherever they run: what the machine has installed and how
// its user set it up (fonts, language, time zone, printers, the home folder's files, data
// other programs share, such as designs of the program's installed for every user, the
// desktop's look) decide nothing a test sees. The fonts are those scripts/install-deps
// installs, named by a font configuration of the tests'; the language and time zone are
// CI's; no print server is reached but one a test starts itself (PrintServer.h); the home
// folder is the run's own, and so is the system's data folder, which holds only the
// system's descriptions of file types (which Qt's file panels name kinds by). Every process
// a test starts inherits the same.
void useTheTestsOwnSurroundings(const QByteArray& home)
{
    qputenv("HOME", home);
    const QByteArray systemData = home + "/XDG_DATA_DIRS";
    QDir().mkpath(QString::fromLocal8Bit(systemData));
    const QByteArray given = qgetenv("XDG_DATA_DIRS");
    for (const QByteArray& folder :
         (given.isEmpty() ? "/usr/local/share:/usr/share" : given).split(':')) {
        if (QFileInfo::exists(QString::fromLocal8Bit(folder + "/mime/mime.cache"))) {
            QFile::link(QString::fromLocal8Bit(folder + "/mime"),
                        QString::fromLocal8Bit(systemData + "/mime"));
            break;
        }
    }
    qputenv("XDG_DATA_DIRS", systemData);
    qputenv("FONTCONFIG_FILE", VELTRIN_TEST_FONTS);
    for (const char* name : {"LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE",
                             "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS",
                             "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        qunsetenv(name);
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    qputenv("CUPS_SERVER", home + "/no-print-server");
    for (const char* name : {"PRINTER", "LPDEST"})
        qunsetenv(name);
    for (const char* name :
         {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
          "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
          "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
}

#ifdef VELTRIN_TEST_OWN_DISPLAY
// An Xvfb of the program's own, which DISPLAY names while the program runs; it ends with
// the program, however that ends. None when the machine has none or it does not come up:
// the windows are then offscreen and the tests that need the display say so.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const pid_t parent = ::getpid();
        _server = ::fork();
        if (_server == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::close(fds[0]);
            // (Its notes on the keyboard and fonts are no test's output.)
            if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
                ::dup2(quiet, STDERR_FILENO);
            // It picks a free display number and writes it on the pipe once it listens.
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "1600x1200x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (_server < 0) {
            ::close(fds[0]);
            return;
        }
        // The number ends with a new line; a server that fails closes the pipe first.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (c != '\n' || number.empty())
            return;
        qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    ~OwnDisplay()
    {
        if (_server <= 0)
            return;
        ::kill(_server, SIGTERM);
        ::waitpid(_server, nullptr, 0);
    }

    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

private:
    pid_t _server = -1;
};

// Listing the tests (as CTest does to find them) needs no display.
bool listsTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // A test program reads PDF pictures in children of its own, as the program does.
    if (const std::optional<int> read = platform::servePDFReadingIfAsked(argc, argv))
        return *read;
#ifdef VELTRIN_TEST_OWN_DISPLAY
    std::optional<OwnDisplay> display;
    if (!listsTests(argc, argv))
        display.emplace();
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, QByteArray(home.path().toLocal8Bit() + '/' + name));
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    useTheTestsOwnSurroundings(home.path().toLocal8Bit());

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("Veltrin"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsForEveryTest);
    const int status = RUN_ALL_TESTS();
    platform::ThreadsLetGo::endProcessIfAnyRuns(status);
    return status;
}
