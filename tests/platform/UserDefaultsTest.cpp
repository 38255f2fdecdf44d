#include "platform/core/UserDefaults.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrapper.h"

#include "MessageLog.h"
#include "OrdinaryUser.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    QString path(const QString& name = QStringLiteral("settings.ini")) const
    {
        return dir.filePath(name);
    }

    QByteArray fileText(const QString& name = QStringLiteral("settings.ini")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// Values of every kind the application stores, with the type each must come back as.
QVariantMap typedValues()
{
    return {
        {"Map", QVariantMap{{"Sizes", QVariantList{qint64(1), 2.5, QStringLiteral("3")}},
                            {"Nested", QVariantMap{{"On", true}}}}},
        {"List", QVariantList{QStringLiteral("solo")}},
        {"Data", QByteArray("\0\1\2@ByteArray(", 15)},
        {"Flag", false},
        {"Real", 0.1},
        {"Big", qint64(1) << 40},
        {"NumberText", QStringLiteral("42")},
        {"AtText", QStringLiteral("@Variant(, a; b)")},
        {"EmptyText", QString(QStringLiteral(""))},
        {"When", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC)},
    };
}

void expectTypedValues(const UserDefaults& defaults, const char* where)
{
    const QVariantMap expected = typedValues();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant value = defaults.objectForKey(it.key());
        EXPECT_STREQ(value.metaType().name(), it.value().metaType().name())
            << where << ' ' << qPrintable(it.key());
        EXPECT_TRUE(value == it.value())
            << where << ' ' << qPrintable(it.key()) << ": " << qPrintable(value.toString());
    }
}

} // namespace

TEST_F(UserDefaultsTest, ValuesKeepTheirTypesAcrossARestart)
{
    {
        UserDefaults first(path());
        const QVariantMap values = typedValues();
        for (auto it = values.begin(); it != values.end(); ++it)
            first.setObject(it.value(), it.key());
        expectTypedValues(first, "same instance");
        ASSERT_TRUE(first.synchronize());
    }
    UserDefaults second(path());
    expectTypedValues(second, "second instance");

    // A copy under another name is read from the file, not from the in-process cache.
    ASSERT_TRUE(QFile::copy(path(), path("copy.ini")));
    UserDefaults copy(path("copy.ini"));
    expectTypedValues(copy, "copied file");

    // Texts stay readable in the file.
    EXPECT_TRUE(fileText().contains("NumberText=42\n"));
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnTheirOwnAMomentLater)
{
    UserDefaults defaults(path());
    // Runs the event loop until the file holds `text`, or for at most five seconds.
    const auto fileComesToHold = [&](const char* text) {
        const QDeadlineTimer deadline(5000);
        while (!fileText().contains(text) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return fileText().contains(text);
    };
    defaults.setInteger(1, "First");
    defaults.setInteger(2, "Burst");
    // Not on the event loop's next turn: a launch's changes wait for its first window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fileText().contains("First"));
    EXPECT_TRUE(fileComesToHold("First"));
    EXPECT_TRUE(fileText().contains("Burst"));
    // A later change is written too, once written ones are.
    defaults.setInteger(3, "Later");
    EXPECT_TRUE(fileComesToHold("Later"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAreReadButNeverWritten)
{
    {
        UserDefaults defaults(path());
        defaults.registerDefaults({{"Width", 100}, {"Name", "Label"}, {"Show", true}});
        defaults.registerDefaults({{"Width", 120}}); // a later registration wins
        EXPECT_EQ(defaults.integerForKey("Width"), 120);
        EXPECT_TRUE(defaults.boolForKey("Show"));

        defaults.setInteger(7, "Width");
        EXPECT_EQ(defaults.integerForKey("Width"), 7);
        defaults.removeObjectForKey("Width"); // the default shows through again
        EXPECT_EQ(defaults.integerForKey("Width"), 120);

        defaults.setBool(false, "Show");
        defaults.setObject(QStringLiteral("temp"), "Gone");
        defaults.setObject(QVariant(), "Gone"); // a null value removes
        EXPECT_FALSE(defaults.objectForKey("Gone").isValid());
        ASSERT_TRUE(defaults.synchronize());
    }
    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("Show=")) << text.constData();
    EXPECT_FALSE(text.contains("Width")) << text.constData();
    EXPECT_FALSE(text.contains("Name")) << text.constData();
    EXPECT_FALSE(text.contains("Gone")) << text.constData();

    UserDefaults reopened(path());
    EXPECT_FALSE(reopened.objectForKey("Width").isValid());
    EXPECT_FALSE(reopened.boolForKey("Show"));
}

TEST_F(UserDefaultsTest, GettersCoerceLikeStoredTexts)
{
    UserDefaults defaults(path());
    struct Case
    {
        const char* key;
        QVariant value;
        qint64 integer;
        double real;
        bool flag;
        QString text;
    };
    const Case cases[] = {
        {"Text", QStringLiteral(" 12.75 mm"), 12, 12.75, true, QStringLiteral(" 12.75 mm")},
        {"Yes", QStringLiteral("YES"), 0, 0, true, QStringLiteral("YES")},
        {"Zeros", QStringLiteral("007"), 7, 7, true, QStringLiteral("007")},
        {"Real", -2.5, -2, -2.5, true, QStringLiteral("-2.5")},
        {"Integer", qint64(5), 5, 5, true, QStringLiteral("5")},
        {"Bool", true, 1, 1, true, QStringLiteral("1")},
        {"List", QVariantList{1, 2}, 0, 0, false, QString()},
        {"Unset", QVariant(), 0, 0, false, QString()},
    };
    for (const Case& c : cases) {
        defaults.setObject(c.value, QString::fromLatin1(c.key));
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(defaults.doubleForKey(c.key), c.real) << c.key;
        EXPECT_EQ(defaults.boolForKey(c.key), c.flag) << c.key;
        EXPECT_EQ(defaults.stringForKey(c.key), c.text) << c.key;
        EXPECT_EQ(defaults.stringForKey(c.key).isNull(), c.text.isNull()) << c.key;
    }

    defaults.setFloat(0.1, "Single");
    EXPECT_EQ(defaults.floatForKey("Single"), double(0.1f));
    defaults.setDouble(0.1, "Double");
    EXPECT_EQ(defaults.doubleForKey("Double"), 0.1);
    EXPECT_EQ(defaults.floatForKey("Double"), double(0.1f));

    // Typed getters of the wrong kind give empty values.
    EXPECT_EQ(defaults.arrayForKey("List"), QVariantList({1, 2}));
    EXPECT_TRUE(defaults.arrayForKey("Text").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("List").isEmpty());
    EXPECT_TRUE(defaults.dataForKey("Text").isNull());
    EXPECT_TRUE(defaults.arrayForKey("Unset").isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey("Unset").isEmpty());
    EXPECT_TRUE(defaults.dataForKey("Unset").isNull());
    EXPECT_FALSE(defaults.objectForKey("Unset").isValid());
}

// A settings file there that cannot be read now is not written over with this process's
// changes alone, which would lose the user's other settings: the change waits, and joins
// them once the file reads again. (The administrator reads every file: the settings are an
// ordinary user's.)
TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsNotWrittenOver)
{
    ASSERT_TRUE(AsOrdinaryUser::giveItem(dir.path()));
    const AsOrdinaryUser user;
    {
        UserDefaults first(path());
        first.setInteger(1, QStringLiteral("Kept"));
        ASSERT_TRUE(first.synchronize());
    }
    UserDefaults defaults(path());
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    defaults.setInteger(2, QStringLiteral("Changed"));
    EXPECT_FALSE(defaults.synchronize());
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(defaults.synchronize());
    const UserDefaults again(path());
    EXPECT_EQ(again.integerForKey(QStringLiteral("Kept")), 1);
    EXPECT_EQ(again.integerForKey(QStringLiteral("Changed")), 2);
}

TEST_F(UserDefaultsTest, HandWrittenAndDamagedFilesRead)
{
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n"
                   "Count=12abc\n"
                   "Flag=true\n"
                   "Names=a, b\n"
                   "Broken=@Variant(\\0\\0\\0\\x7f\\xff)\n"
                   "Cut=@ByteArray(\\0\n"
                   "no equals sign here\n"
                   "[Unclosed\n");
    }
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.integerForKey("Count"), 12);
    EXPECT_EQ(defaults.stringForKey("Count"), "12abc");
    EXPECT_TRUE(defaults.boolForKey("Flag"));
    EXPECT_EQ(defaults.arrayForKey("Names"), QVariantList({"a", "b"}));
    EXPECT_EQ(defaults.integerForKey("Broken"), 0);
    EXPECT_EQ(defaults.integerForKey("Cut"), 0);
}

// A file Qt's settings wrote (an earlier version's) keeps its values through this program's
// writes: each reads as Qt reads it and is written back so, not as the text it would
// otherwise be read as ("@@Rect(...)" for good); recent documents kept as bytes come back
// as bytes.
TEST_F(UserDefaultsTest, AFileQtsSettingsWroteKeepsItsValuesThroughAWrite)
{
    const QVariantMap earlier = {
        {"Recent Documents", QVariantList{QByteArray("/home/caf\xe9/Card.quarnlb"),
                                          QStringLiteral("/home/Plain.quarnlb")}},
        {"Names", QStringList{"@first", "second"}},
        {"Last Checked", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7), Qt::UTC)},
        {"Window/Frame", QRect(10, -20, 300, 400)},
        {"Window/Size", QSize(640, 480)},
        {"Window/Origin", QPoint(5, 6)},
    };
    {
        QSettings qt(path(), QSettings::IniFormat);
        for (auto it = earlier.begin(); it != earlier.end(); ++it)
            qt.setValue(it.key(), it.value());
    }
    {
        UserDefaults defaults(path());
        EXPECT_EQ(defaults.arrayForKey("Recent Documents"), earlier.value("Recent Documents"));
        EXPECT_EQ(defaults.arrayForKey("Names"), QVariantList({"@first", "second"}));
        EXPECT_EQ(defaults.objectForKey("Window/Frame"), QRect(10, -20, 300, 400));
        defaults.setInteger(1, "Changed");
        ASSERT_TRUE(defaults.synchronize());
    }
    // Read again by Qt's settings, from a copy: the earlier object answers from what it holds.
    ASSERT_TRUE(QFile::copy(path(), path("copy.ini")));
    const QSettings again(path("copy.ini"), QSettings::IniFormat);
    for (auto it = earlier.begin(); it != earlier.end(); ++it)
        EXPECT_TRUE(again.value(it.key()) == it.value())
            << qPrintable(it.key()) << ": " << qPrintable(again.value(it.key()).toString());
}

namespace {

// Another program changing the settings file, or holding its lock (the settings writer,
// tests/platform/writer/SettingsWriter.cpp), started.
std::unique_ptr<QProcess> startSettingsWriter(const QStringList& arguments)
{
    auto program = std::make_unique<QProcess>();
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(VELTRIN_SETTINGS_WRITER), arguments);
    return program;
}

// A program holding the settings' lock as Qt's settings take it, once it says it holds it;
// it lets go once its input is closed.
std::unique_ptr<QProcess> startLockHolder(const QString& file)
{
    auto holder = startSettingsWriter({QStringLiteral("hold"), file});
    while (!holder->canReadLine() && holder->waitForReadyRead(generousDeadlineMs)) {
    }
    EXPECT_EQ(holder->readLine(), "held\n") << "the other program does not hold the lock";
    return holder;
}

} // namespace

// Two programs changing the settings at once, each writing every change as it makes it:
// every change of both stays, whichever settings the other writes them with (another start
// of this program, or Qt's settings, as an earlier version), as each holds the lock between
// programs from reading the file to replacing it.
TEST_F(UserDefaultsTest, TwoProgramsChangingTheSettingsAtOnceKeepEveryChange)
{
    constexpr int count = 50;
    for (const QString& other : {QStringLiteral("ours"), QStringLiteral("qt")}) {
        SCOPED_TRACE(other.toStdString());
        const QString file = path(other + QStringLiteral(".ini"));
        const auto first = startSettingsWriter(
            {QStringLiteral("ours"), file, QStringLiteral("First"), QString::number(count)});
        const auto second =
            startSettingsWriter({other, file, QStringLiteral("Second"), QString::number(count)});
        for (QProcess* program : {first.get(), second.get()}) {
            EXPECT_TRUE(program->waitForFinished(4 * generousDeadlineMs)) << "a writer hangs";
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program->exitCode(), 0);
        }
        const UserDefaults written(file);
        QStringList lost;
        for (const char* group : {"First", "Second"}) {
            for (int n = 0; n < count; ++n) {
                const QString key = QStringLiteral("%1/Key %2").arg(QLatin1String(group)).arg(n);
                if (!written.objectForKey(key).isValid() || written.integerForKey(key) != n)
                    lost << key;
            }
        }
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << 2 * count
                                    << " changes lost, the first " << lost.first().toStdString();
    }
}

// A program that was killed while it held the settings' lock leaves its lock file: no
// lock, taken at once, however short the wait allowed, and removed once let go.
TEST_F(UserDefaultsTest, TheLockOfAProgramThatIsGoneIsNotWaitedFor)
{
    const int limit = UserDefaults::lockWaitLimitMs();
    const auto restore = qScopeGuard([limit] { UserDefaults::setLockWaitLimitMs(limit); });
    const auto holder = startLockHolder(path());
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(generousDeadlineMs));
    ASSERT_TRUE(QFile::exists(path() + ".lock")) << "the killed program left no lock file";

    UserDefaults::setLockWaitLimitMs(0);
    UserDefaults defaults(path());
    defaults.setInteger(1, "After");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(fileText().contains("After=")) << fileText().constData();
    EXPECT_FALSE(QFile::exists(path() + ".lock"));
}

// While a program holds the settings' lock and does not let go (it hangs), nothing is
// written: the write a moment after a change says so once and tries again, and
// synchronize() gives up after its wait; the change stays, and reaches the file once the
// lock is let go, with no other change to bring it.
TEST_F(UserDefaultsTest, AChangeWaitsForAProgramHoldingTheLockAndIsWrittenOnceItLetsGo)
{
    const int limit = UserDefaults::lockWaitLimitMs();
    const auto restore = qScopeGuard([limit] { UserDefaults::setLockWaitLimitMs(limit); });
    UserDefaults defaults(path());
    defaults.setInteger(1, "Before");
    ASSERT_TRUE(defaults.synchronize());
    const auto holder = startLockHolder(path());

    const MessageLog log;
    defaults.setInteger(2, "During");
    EXPECT_TRUE(waitFor([&log] { return log.contains(QStringLiteral("another program holds")); }))
        << "the write a moment after the change did not find the lock held";
    UserDefaults::setLockWaitLimitMs(0);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(fileText().contains("During")) << fileText().constData();
    EXPECT_EQ(defaults.integerForKey("During"), 2);

    holder->closeWriteChannel();
    ASSERT_TRUE(holder->waitForFinished(generousDeadlineMs));
    EXPECT_TRUE(waitFor([this] { return fileText().contains("During="); }))
        << "the change was not written once the lock was let go";
    EXPECT_TRUE(fileText().contains("Before="));
}

namespace {

// Holds every write of the settings' bytes made off the window's thread (their worker's)
// until released; released and undone as it goes.
class HeldWorkerWrites
{
public:
    HeldWorkerWrites()
    {
        platform::FileWrapper::setWriteHook(
            [hold = _hold, window = QThread::currentThread()](int descriptor, const char* data,
                                                              size_t size) -> long {
                if (QThread::currentThread() != window) {
                    std::unique_lock lock(hold->mutex);
                    hold->entered = true;
                    hold->changed.notify_all();
                    hold->changed.wait(lock, [&hold] { return hold->released; });
                }
                return ::write(descriptor, data, size);
            });
    }
    ~HeldWorkerWrites()
    {
        release();
        platform::FileWrapper::setWriteHook(nullptr);
    }
    bool entered() const
    {
        const std::lock_guard lock(_hold->mutex);
        return _hold->entered;
    }
    void release() const
    {
        const std::lock_guard lock(_hold->mutex);
        _hold->released = true;
        _hold->changed.notify_all();
    }

private:
    struct Hold
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
    };
    const std::shared_ptr<Hold> _hold = std::make_shared<Hold>();
};

} // namespace

// A change made while a write is under way on its worker (held here in its write of the
// file's bytes) is not taken for one that write wrote: it reaches the file with the next,
// and so does what the first wrote.
TEST_F(UserDefaultsTest, AChangeMadeWhileAWriteIsUnderWayIsWrittenToo)
{
    const HeldWorkerWrites held;

    UserDefaults defaults(path());
    defaults.setInteger(1, "First");
    ASSERT_TRUE(waitFor([&held] { return held.entered(); }))
        << "no write came a moment after the change";
    defaults.setInteger(2, "Second");
    held.release();
    EXPECT_TRUE(waitFor([this] { return fileText().contains("Second="); }))
        << "the change made during the write was never written: " << fileText().constData();
    EXPECT_TRUE(fileText().contains("First="));
}

// A lock file this process left (its write, held here in its write of the file's bytes,
// could not remove it: the process acted meanwhile as a user who may not reach the folder,
// as the tests of what the system refuses a user do) is no lock once nothing of the
// process holds it: the next write takes it at once and writes every change.
TEST_F(UserDefaultsTest, ALockThisProcessLeftIsNotWaitedFor)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator may act as another user";
    const HeldWorkerWrites held;
    const int limit = UserDefaults::lockWaitLimitMs();
    const auto restore = qScopeGuard([limit] { UserDefaults::setLockWaitLimitMs(limit); });

    UserDefaults defaults(path());
    defaults.setInteger(1, "First");
    ASSERT_TRUE(waitFor([&held] { return held.entered(); }))
        << "no write came a moment after the change";
    {
        const MessageLog log;
        const AsOrdinaryUser other;
        held.release();
        ASSERT_TRUE(waitFor([&log] { return log.contains(QStringLiteral("cannot be written")); }))
            << "the write did not end";
    }
    ASSERT_TRUE(QFile::exists(path() + ".lock")) << "the write could remove its lock file";

    UserDefaults::setLockWaitLimitMs(0);
    EXPECT_TRUE(defaults.synchronize()) << defaults.lastFailure().toStdString();
    EXPECT_TRUE(fileText().contains("First=")) << fileText().constData();
    EXPECT_FALSE(QFile::exists(path() + ".lock"));
}

// The quit's write waits for another program holding the settings' lock once, bounded, and
// says why it could not write; the writes of the process's end after it (the application's,
// the instance's) only try, never wait again. The change is kept all along, and a write once
// the other program let go writes it.
TEST_F(UserDefaultsTest, TheQuitWaitsOnceForTheLockAndTheEndOfTheProcessNoMore)
{
    const int limit = UserDefaults::lockWaitLimitMs();
    const auto restore = qScopeGuard([limit] { UserDefaults::setLockWaitLimitMs(limit); });
    {
        UserDefaults defaults(path());
        defaults.setInteger(1, "Kept");
        const auto holder = startLockHolder(path());
        UserDefaults::setLockWaitLimitMs(300);
        QObject receiver;
        std::optional<QString> told;
        defaults.synchronizeBeforeQuitting(&receiver,
                                           [&told](const QString& failure) { told = failure; });
        ASSERT_TRUE(waitFor([&told] { return told.has_value(); }))
            << "the quit's write did not end";
        EXPECT_TRUE(told->contains(QStringLiteral("another program holds"))) << told->toStdString();
        EXPECT_TRUE(told->contains(path() + ".lock")) << told->toStdString();
        EXPECT_EQ(defaults.lastFailure(), *told);

        // A wait now would last far longer than the test waits for anything.
        UserDefaults::setLockWaitLimitMs(2 * generousDeadlineMs);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(defaults.synchronizeBeforeExit());
        EXPECT_LT(clock.elapsed(), generousDeadlineMs) << "the end of the process waited again";
        EXPECT_EQ(defaults.integerForKey("Kept"), 1);
        EXPECT_FALSE(fileText().contains("Kept="));

        holder->closeWriteChannel();
        ASSERT_TRUE(holder->waitForFinished(generousDeadlineMs));
        // (The instance's end tries once more.)
    }
    EXPECT_TRUE(fileText().contains("Kept=")) << fileText().constData();
}

// A program ending with changes to its settings not yet written (the system stopped it)
// writes them as its application ends, and nothing after, while the file layer's own state
// still lives: with the lock free, every change is in the file; while another program holds
// the lock to the end of the application and lets go as the rest of the process ends, the
// write gives up within its wait and says the changes are lost, and the file stays as it
// was. Either way the program ends cleanly, and leaves no lock.
TEST(UserDefaultsAtTheEnd, AProgramEndingWithChangesWritesThemWholeOrSaysTheyAreLost)
{
    constexpr int count = 20;
    struct Case
    {
        const char* name;
        bool held;
    };
    for (const Case& c : {Case{"the lock free", false}, Case{"the lock held to the end", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        program.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("end"), QString::number(count)};
        if (c.held)
            arguments << QStringLiteral("held");
        program.start(QStringLiteral(VELTRIN_SETTINGS_WRITER), arguments);
        ASSERT_TRUE(program.waitForFinished(generousDeadlineMs)) << "the program did not end";
        const QString told = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << told.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << told.toStdString();

        const QString file = config.path() + QStringLiteral("/Orvane/Veltrin.ini");
        UserDefaults written(file);
        int kept = 0;
        for (int n = 0; n < count; ++n) {
            const QString key = QStringLiteral("End/Key %1").arg(n);
            kept += written.objectForKey(key).isValid() && written.integerForKey(key) == n;
        }
        if (c.held) {
            EXPECT_EQ(kept, 0) << "written after the end's write gave up";
            EXPECT_TRUE(told.contains(QStringLiteral("What was changed is lost with the program.")))
                << told.toStdString();
        } else {
            EXPECT_EQ(kept, count);
        }
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
    }
}

TEST(UserDefaultsStandard, LivesInTheRedirectedConfigFolder)
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(configHome.isEmpty()); // the test main moves it away from the user's
    const QString expected = configHome + QStringLiteral("/Orvane/Veltrin.ini");

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(&defaults, &UserDefaults::standardUserDefaults());
    defaults.setObject(QStringLiteral("present"), "StandardDefaultsTest");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(QFile::exists(expected));
    defaults.removeObjectForKey("StandardDefaultsTest");
    defaults.synchronize();

    UserDefaults direct(expected);
    EXPECT_FALSE(direct.objectForKey("StandardDefaultsTest").isValid());
}

// The settings file is the same file for Qt's own settings (an earlier version wrote it
// with them, and may read it again): each reads what the other wrote, groups and keys that
// need escaping too. A file in a folder named in bytes that are not UTF-8 is written there,
// not beside it under a name of U+FFFD.
TEST_F(UserDefaultsTest, TheFileReadsAsQtSettingsReadItAndLiesAtItsOwnBytes)
{
    const QVariantMap values = {
        {"Plain", QStringLiteral("text")},
        {"Spaced, listed; text", QStringLiteral(" a, b; c ")},
        {"Unicode/Caf\u00e9 \u2014 \u6771", QStringLiteral("\u00e9\u6771\U0001F600")},
        {"Window Frames/Main Window", QVariantList{QStringLiteral("1"), QStringLiteral("2")}},
        {"Bytes", QByteArray("\0\xff\x01", 3)},
        {"Number", qint64(7)},
    };
    {
        UserDefaults ours(path());
        for (auto it = values.begin(); it != values.end(); ++it)
            ours.setObject(it.value(), it.key());
        ASSERT_TRUE(ours.synchronize());
    }
    QSettings qt(path(), QSettings::IniFormat);
    // (Texts and bytes as themselves, every other value wrapped in a list of one.)
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int type = it.value().typeId();
        const QVariant expected = type == QMetaType::QString || type == QMetaType::QByteArray
                                      ? it.value()
                                      : QVariant(QVariantList{it.value()});
        EXPECT_TRUE(qt.value(it.key()) == expected) << qPrintable(it.key());
    }
    qt.setValue("Written by Qt/Key, with; marks", QStringLiteral(" x, y "));
    qt.sync();
    UserDefaults again(path());
    EXPECT_EQ(again.stringForKey("Written by Qt/Key, with; marks"), QStringLiteral(" x, y "));
    EXPECT_EQ(again.stringForKey("Unicode/Caf\u00e9 \u2014 \u6771"),
              QStringLiteral("\u00e9\u6771\U0001F600"));

    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9";
    const QString named = platform::pathFromNative(folder + "/settings.ini");
    {
        UserDefaults inLatin1(named);
        inLatin1.setObject(QStringLiteral("kept"), "Where");
        ASSERT_TRUE(inLatin1.synchronize());
    }
    EXPECT_TRUE(platform::readFile(named).contains("Where=kept"));
    EXPECT_EQ(platform::folderEntries(dir.path()),
              QStringList{platform::pathFromNative("caf\xe9")} << QStringLiteral("settings.ini"));
    EXPECT_EQ(UserDefaults(named).stringForKey("Where"), QStringLiteral("kept"));
}
