#include "app/LBAppController.h"
#include "app/RunningProgramFolder.h"
#include "app/SingleInstance.h"

#include "document/LBDocument.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"

#include <QApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include "FileTestSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <dirent.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The environment the program is started in: offscreen, and given a home, with its
// settings and folders there.
QProcessEnvironment programEnvironment(const QTemporaryDir* home = nullptr)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (home) {
        environment.insert(QStringLiteral("HOME"), home->path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            environment.insert(QLatin1String(name), home->filePath(QLatin1String(name)));
    }
    return environment;
}

// A new card saved at the path, for the program to open.
::testing::AssertionResult savedCard(const QString& path)
{
    LBDocument card;
    platform::Error error;
    if (card.saveToFile(path, LBDocument::LabelDocumentType, platform::Document::SaveToOperation,
                        &error))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.description.toStdString();
}

// The program (or what starts it) started in the environment with the arguments, once it
// runs.
::testing::AssertionResult
startedProgram(QProcess& program, const QProcessEnvironment& environment,
               const QStringList& arguments,
               const QString& executable = QStringLiteral(VELTRIN_PROGRAM))
{
    program.setProcessEnvironment(environment);
    program.start(executable, arguments);
    if (program.waitForStarted(10000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program.errorString().toStdString();
}

} // namespace

TEST(Program, ASystemStopEndsItWithoutQuestionsAndRunsTheQuit)
{
    // The program in a home of its own: settings, folders and the running-program lock.
    QTemporaryDir home;
    QProcessEnvironment environment = programEnvironment(&home);
    const QString runtime = home.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString document = home.filePath(QStringLiteral("Card.quarnlb"));
    ASSERT_TRUE(savedCard(document));

    QProcess program;
    ASSERT_TRUE(startedProgram(program, environment, {}));
    // It listens for later starts from its first moment, and answers them once its event
    // loop runs, its stop handling in place by then.
    const QString socketPath = runtime + QStringLiteral("/Veltrin.socket");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socketPath); }))
        << program.readAllStandardError().toStdString();

    // A document window, handed over as a second start does.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(10000));
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream << QStringList{document};
    }
    socket.write(message);
    ASSERT_TRUE(socket.waitForBytesWritten(10000));
    ASSERT_TRUE(socket.waitForReadyRead(20000));

    program.terminate(); // SIGTERM
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The quit ran: the user's fields are written, and nothing is left in "Temporary
    // Files" but whole AutoRecover copies in the program's folder (the document may still
    // count as changed if the stop comes right after it was read).
    const QString folders = QStringLiteral("/Orvane/Veltrin/");
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("XDG_DATA_HOME")) + folders
                                  + QStringLiteral("CustomFields.plist")));
    const QDir temporary(home.filePath(QStringLiteral("XDG_CACHE_HOME")) + folders
                         + QStringLiteral("Temporary Files"));
    for (const QString& folder :
         temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        EXPECT_TRUE(folder.startsWith(QLatin1String("Program-"))) << folder.toStdString();
        for (const QString& copy : RunningProgramFolder::entries(temporary.filePath(folder))) {
            SCOPED_TRACE(copy.toStdString());
            platform::Error error;
            EXPECT_NE(
                LBDocument::initWithContentsOfFile(copy, LBDocument::LabelDocumentType, &error),
                nullptr);
        }
    }
}

TEST(Program, ASecondStartHandsItsFilesToTheRunningProgramAndEnds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Card.quarnlb"));
    ASSERT_TRUE(savedCard(path));
    // This test is the running program.
    SingleInstance running;
    ASSERT_TRUE(running.isRunningProgram());
    EXPECT_FALSE(SingleInstance().isRunningProgram());
    LBAppController controller;
    QList<QStringList> handed;
    ASSERT_TRUE(running.listen([&](const QStringList& files) {
        handed << files;
        controller.applicationOpenFiles(files);
    }));

    const auto start = [&](const QStringList& arguments) {
        QProcess second;
        // A relative path is handed over made absolute.
        second.setWorkingDirectory(folder.path());
        EXPECT_TRUE(startedProgram(second, programEnvironment(), arguments));
        EXPECT_TRUE(waitFor([&second] { return second.state() == QProcess::NotRunning; }))
            << "the second start did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    };
    start({QStringLiteral("Card.quarnlb")});
    ASSERT_TRUE(waitFor([&handed] { return !handed.isEmpty(); })) << "nothing handed over";
    ASSERT_EQ(handed, QList<QStringList>({{path}}));
    auto& documents = platform::DocumentController::sharedDocumentController();
    ASSERT_EQ(documents.documents().size(), 1);
    EXPECT_EQ(documents.documents().first()->fileName(), path);

    // Without files it only asks for the front window.
    start({});
    ASSERT_TRUE(waitFor([&handed] { return handed.size() >= 2; })) << "nothing handed over";
    ASSERT_EQ(handed.size(), 2);
    EXPECT_TRUE(handed[1].isEmpty());
    EXPECT_EQ(documents.documents().size(), 1);
    documents.closeAllDocuments();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Program, ASecondStartSaysSoWhenTheRunningProgramDoesNotAnswer)
{
    // This test is the running program, frozen: it runs no events while a start waits.
    SingleInstance running;
    ASSERT_TRUE(running.isRunningProgram());
    QStringList handed;
    ASSERT_TRUE(running.listen([&](const QStringList& files) { handed << files; }));

    SingleInstance second;
    EXPECT_EQ(second.handOver({QStringLiteral("/cards/Card.quarnlb")}, 200),
              SingleInstance::HandOver::NotAnswered);
    QStringList alerts;
    {
        const RecordedAlerts recorded;
        SingleInstance::alertRunningProgramDoesNotAnswer({QStringLiteral("/cards/Card.quarnlb")});
        SingleInstance::alertRunningProgramDoesNotAnswer({});
        alerts = recorded.messagesAndInformativeTexts();
    }
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[0].startsWith("Veltrin is already running but does not respond.|"));
    EXPECT_TRUE(alerts[0].contains("Card.quarnlb")) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[1].startsWith("Veltrin is already running but does not respond.|"));

    // The program itself: after its wait it says so (and stays, showing the alert),
    // instead of ending without a word.
    QProcess start;
    start.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(
        startedProgram(start, programEnvironment(), {QStringLiteral("/cards/Card.quarnlb")}));
    QByteArray said;
    const QDeadlineTimer deadline(30000);
    while (!said.contains("does not respond") && !deadline.hasExpired()
           && start.state() == QProcess::Running) {
        start.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
        said += start.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("does not respond")) << said.toStdString();
    EXPECT_TRUE(said.contains("Card.quarnlb")) << said.toStdString();
    EXPECT_EQ(start.state(), QProcess::Running) << "the alert is up";
    start.kill();
    start.waitForFinished(10000);
    EXPECT_TRUE(handed.isEmpty());
}

TEST(Program, AProgramKilledWhileRunningLeavesItsLockToTheNextStart)
{
    QLocalServer::removeServer(SingleInstance::serverName());
    QProcess program;
    ASSERT_TRUE(startedProgram(program, programEnvironment(), {}));
    // It listens once it holds the lock.
    ASSERT_TRUE(waitFor([&program] {
        return QFileInfo::exists(SingleInstance::serverName())
               || program.state() != QProcess::Running;
    }));
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::serverName()));
    EXPECT_FALSE(SingleInstance().isRunningProgram());
    // Ended without a word: nothing of its own removes the lock.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_TRUE(SingleInstance().isRunningProgram());
}

TEST(Program, ALockLeftByAProgramThatDiedIsTakenOver)
{
    QFile lock(SingleInstance::lockFilePath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // A process number no process has, the program's name, this machine.
    lock.write(QByteArray::number(std::numeric_limits<int>::max() - 1) + "\nVeltrin\n"
               + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance instance;
    EXPECT_TRUE(instance.isRunningProgram());
}

namespace {

// Makes the folder, open to all, as the user "nobody" (another user); false where the tests
// cannot change user (not run as root).
bool makeFolderAsNobody(const QString& path)
{
    if (::geteuid() != 0)
        return false;
    QProcess process;
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), QStringLiteral("mkdir"), QStringLiteral("-m"),
                   QStringLiteral("0777"), path});
    return process.waitForFinished(generousDeadlineMs)
           && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A system temporary folder of its own, as the system's is: anyone may make entries in it.
// Without a runtime folder the hand-off folder lies in it; the one the toolkit would take
// in its place is taken by another user first, as anyone may.
struct SharedTemporaryFolder
{
    SharedTemporaryFolder()
    {
        ::chmod(QFile::encodeName(root.path()).constData(), 01777);
        // The toolkit names its folder after the user's account; the program after $USER,
        // set to the same.
        if (const passwd* account = ::getpwuid(::geteuid()))
            user = QString::fromLocal8Bit(account->pw_name);
        handOff = root.filePath(QStringLiteral("veltrin-") + user);
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedTemporary = qgetenv("TMPDIR");
        savedUser = qgetenv("USER");
    }
    ~SharedTemporaryFolder()
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        if (savedTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemporary);
        if (savedUser.isNull())
            qunsetenv("USER");
        else
            qputenv("USER", savedUser);
    }
    // This process without a runtime folder, its temporary folder this one.
    void use()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(root.path()));
        qputenv("USER", user.toLocal8Bit());
    }
    // The toolkit's own stand-in for the runtime folder, taken by another user.
    bool takeToolkitFolder()
    {
        return makeFolderAsNobody(root.filePath(QStringLiteral("runtime-") + user));
    }

    QTemporaryDir root;
    QString user;
    QString handOff;
    QByteArray savedRuntime;
    QByteArray savedTemporary;
    QByteArray savedUser;
};

} // namespace

TEST(Program, AHandOffFolderThatIsNotTheUsersOwnIsNotUsed)
{
    SharedTemporaryFolder temporary;
    if (!temporary.takeToolkitFolder())
        GTEST_SKIP() << "needs root, to make folders as another user";
    temporary.use();

    // Made by another user; a link to a folder of the user's; the user's own, open to
    // others (as an earlier version made it): closed and used.
    struct Case
    {
        const char* name;
        std::function<bool()> make;
        bool used;
    };
    QTemporaryDir elsewhere;
    const QList<Case> cases = {
        {"another user's", [&] { return makeFolderAsNobody(temporary.handOff); }, false},
        {"a link", [&] { return QFile::link(elsewhere.path(), temporary.handOff); }, false},
        {"the user's, open to others",
         [&] {
             return QDir().mkdir(temporary.handOff)
                    && ::chmod(QFile::encodeName(temporary.handOff).constData(), 0777) == 0;
         },
         true},
        {"missing", [] { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), temporary.handOff});
        ASSERT_TRUE(c.make());
        SingleInstance instance;
        EXPECT_TRUE(instance.isRunningProgram());
        EXPECT_EQ(instance.runsWithoutHandOver(), !c.used);
        EXPECT_EQ(QFileInfo(SingleInstance::lockFilePath()).absolutePath(), temporary.handOff);
        if (c.used) {
            struct stat folder = {};
            ASSERT_EQ(::lstat(QFile::encodeName(temporary.handOff).constData(), &folder), 0);
            EXPECT_EQ(folder.st_mode & 0777, 0700u);
            EXPECT_FALSE(SingleInstance().isRunningProgram()) << "the lock is not held";
        } else {
            EXPECT_FALSE(QFileInfo::exists(SingleInstance::lockFilePath()));
            EXPECT_TRUE(SingleInstance().isRunningProgram()) << "each start runs on its own";
        }
    }
}

TEST(Program, AStartDoesNotHandItsDocumentsToAnotherUsersFolder)
{
    SharedTemporaryFolder temporary;
    if (!temporary.takeToolkitFolder())
        GTEST_SKIP() << "needs root, to make folders as another user";
    // Another user made the hand-off folder first and listens there as a running program.
    ASSERT_TRUE(makeFolderAsNobody(temporary.handOff));
    QFile lock(temporary.handOff + QStringLiteral("/Veltrin.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(temporary.handOff + QStringLiteral("/Veltrin.socket")));
    bool reached = false;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] { reached = true; });

    QTemporaryDir home;
    QProcessEnvironment environment = programEnvironment(&home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.root.path());
    environment.insert(QStringLiteral("USER"), temporary.user);
    const QString document = home.filePath(QStringLiteral("Card.quarnlb"));
    ASSERT_TRUE(savedCard(document));
    QProcess program;
    ASSERT_TRUE(startedProgram(program, environment, {document}));
    QByteArray said;
    ASSERT_TRUE(waitFor([&] {
        said += program.readAllStandardError();
        return said.contains("runs on its own") || program.state() != QProcess::Running;
    })) << said.toStdString();
    EXPECT_TRUE(said.contains(QFile::encodeName(temporary.handOff))) << said.toStdString();
    EXPECT_TRUE(said.contains("belongs to another user")) << said.toStdString();
    // Past the hand-off, the program runs itself and opens the document.
    EXPECT_EQ(program.state(), QProcess::Running) << "it ended: " << said.toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached || listener.hasPendingConnections())
        << "the document went to the other user's program";
    program.kill();
    program.waitForFinished(10000);
}

namespace {

// The names of a folder's entries, as the system's bytes.
QList<QByteArray> entryBytes(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* listing = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(listing);
    }
    return names;
}

bool isFolder(const QByteArray& path)
{
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What the process's open descriptors are opened on, as the system names them.
QList<QByteArray> descriptorTargets(qint64 process)
{
    QList<QByteArray> targets;
    const QByteArray folder = "/proc/" + QByteArray::number(process) + "/fd";
    for (const QByteArray& name : entryBytes(folder)) {
        char target[4096];
        const ssize_t length = ::readlink((folder + '/' + name).constData(), target, sizeof target);
        if (length > 0)
            targets << QByteArray(target, qsizetype(length));
    }
    return targets;
}

} // namespace

// A home folder and a document's folder named in bytes that are not UTF-8 (a Latin-1 "é"
// from an older system): the program keeps its settings, caches and AutoRecover copies in
// that home, not in a folder beside it named with U+FFFD, and opens the document named on
// its command line, which it remembers among the recent ones by its own bytes.
TEST(Program, FoldersAndFilesNamedInLatin1KeepTheirBytes)
{
    QTemporaryDir root;
    const QByteArray base = QFile::encodeName(root.path());
    const auto removed = qScopeGuard([&base] { removeTreeOfBytes(base); });
    const QByteArray home = base + "/caf\xe9";
    const QByteArray documents = base + "/\xe9t\xe9";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    ASSERT_EQ(::mkdir(documents.constData(), 0700), 0);
    const QString card = root.filePath(QStringLiteral("Card.quarnlb"));
    ASSERT_TRUE(savedCard(card));
    ASSERT_EQ(::rename(QFile::encodeName(card).constData(), documents + "/Card.quarnlb"), 0);
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = programEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    // The shell hands the program the bytes, which no QString holds.
    QProcess program;
    program.setWorkingDirectory(root.path());
    ASSERT_TRUE(
        startedProgram(program, environment,
                       {QStringLiteral("-c"),
                        QStringLiteral("HOME=\"$PWD/$(printf 'caf\\351')\" exec \"$0\" \"$(printf "
                                       "'\\351t\\351/Card.quarnlb')\""),
                        QStringLiteral(VELTRIN_PROGRAM)},
                       QStringLiteral("/bin/sh")));
    const auto stopped = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(10000);
    });
    // The document is read once the program runs, and noted among the recent ones.
    const QString settingsFile = platform::pathFromNative(home + "/.config/Orvane/Veltrin.ini");
    ASSERT_TRUE(waitFor([&] {
        return platform::readFile(settingsFile).contains("Recent%20Documents")
               || program.state() != QProcess::Running;
    })) << "the document was not opened";
    // No folder of the user's stays open, nor the document once read: each is opened by its
    // name for as long as a reading or writing needs it (the program's lock of its own
    // working folder stays).
    QList<QByteArray> held;
    EXPECT_TRUE(waitFor([&] {
        held.clear();
        for (const QByteArray& target : descriptorTargets(program.processId()))
            if (target.startsWith(documents) || (target.startsWith(home) && isFolder(target)))
                held << target;
        return held.isEmpty();
    })) << held.join(' ').toStdString();
    program.terminate(); // SIGTERM: the quit runs
    ASSERT_TRUE(program.waitForFinished(20000)) << "still running after SIGTERM";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QVariantList recent =
        platform::UserDefaults(settingsFile).arrayForKey(QStringLiteral("Recent Documents"));
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].toByteArray(), documents + "/Card.quarnlb");
    EXPECT_TRUE(isFolder(home + "/.cache/Orvane/Veltrin/Temporary Files"));
    struct stat status = {};
    EXPECT_EQ(
        ::stat((home + "/.local/share/Orvane/Veltrin/CustomFields.plist").constData(), &status), 0);
    // Nothing was made under a name of U+FFFD.
    for (const QByteArray& folder : {base, home, documents})
        for (const QByteArray& name : entryBytes(folder))
            EXPECT_FALSE(name.contains("\xEF\xBF\xBD")) << (folder + '/' + name).toStdString();
    EXPECT_EQ(entryBytes(documents), QList<QByteArray>{"Card.quarnlb"});
}
