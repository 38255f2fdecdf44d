#include "platform/core/UserDefaults.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileNames.h"
#include "platform/core/IniText.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The INI form keeps only texts and byte arrays as themselves; numbers and booleans come
// back as texts, and list elements lose their types. Every other value is therefore stored
// wrapped in a one-element list, which the INI form writes as a typed, serialised value
// (@Variant) and reads back exactly. Texts stay readable in the file.
QVariant encode(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return value;
    return QVariantList{value};
}

QVariant decode(const QVariant& stored)
{
    switch (stored.metaType().id()) {
    case QMetaType::QVariantList: {
        const QVariantList list = stored.toList();
        return list.size() == 1 ? list.first() : stored;
    }
    case QMetaType::QStringList: {
        // "a, b" written by hand reads as a list of texts.
        QVariantList list;
        for (const QString& text : stored.toStringList())
            list.append(text);
        return list;
    }
    default: return stored;
    }
}

// "<config home>/<organisation>/<application>.ini", its bytes kept.
QString standardPath()
{
    QString organization = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Orvane");
    if (application.isEmpty())
        application = QStringLiteral("Veltrin");
    return userFolder(UserFolder::Config) + QLatin1Char('/') + organization + QLatin1Char('/')
           + application + QStringLiteral(".ini");
}

// How long a write waits for another program writing the settings: one that holds them
// longer has hung.
std::atomic<int> lockWaitLimit{10000};
// How long the write a moment after a change waits for another program's: it tries again a
// moment later, so that a change made meanwhile is written with it.
constexpr int BackgroundLockWaitMs = 100;
// How long the quit's write runs unseen before its progress shows: it mostly ends sooner.
constexpr int QuitProgressDelayMs = 500;

// A change not yet written: the new value, or none for a removal; numbered in the order the
// changes were made, so that a write takes out of the pending changes only those it wrote.
struct PendingChange
{
    std::optional<QVariant> value;
    quint64 number = 0;
};

// Removes the key and every key of its group ("key/...").
template <typename Map>
void removeKeyAndGroup(Map& values, const QString& key)
{
    values.remove(key);
    const QString group = key + QLatin1Char('/');
    for (auto it = values.lowerBound(group); it != values.end() && it.key().startsWith(group);)
        it = values.erase(it);
}

QString dialogString(const char* key)
{
    return LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
}

// What one write came to: written, or why not (a sentence for the user), and whether
// another program held the lock all the time it waited.
struct WriteResult
{
    bool written = true;
    bool busy = false;
    QString failure;

    // The line the log keeps of a failure.
    QString logLine() const
    {
        return failure
               + (busy ? QStringLiteral(" The changes are kept, to be written once it lets go.")
                       : QStringLiteral(" The changes are kept for the next write."));
    }
};

// What a write on a worker came to, for the window's thread; a worker let go may still set
// it after the window stopped waiting.
class WriteOutcome
{
public:
    void set(const WriteResult& result)
    {
        const std::lock_guard lock(_mutex);
        _result = result;
    }
    std::optional<WriteResult> get() const
    {
        const std::lock_guard lock(_mutex);
        return _result;
    }

private:
    mutable std::mutex _mutex;
    std::optional<WriteResult> _result;
};

} // namespace

// The values of the file as last read, with this process's changes, and the changes not
// yet written, which a write puts into the file as it is then, holding the settings' lock
// (FileLock.h, "<file>.lock", the lock Qt's settings hold) from reading the file to
// replacing it: another program's changes of other keys meanwhile stay, whichever program
// (this one, another start of it, Qt's settings) made them, and two writes of this process
// take the lock in turn too. The file is written by its path's own bytes (FileNames.h) as a
// save writes (replaceFile()). Shared with the writes on workers: one let go keeps it. The
// mutex guards the values and changes only, never a wait for the disk or the lock, so that
// the window reads a setting at once while a write waits.
struct UserDefaults::State
{
    explicit State(const QString& file) : path(file) {}

    // The file's values; none (and the reason) when a file is there that cannot be read now.
    std::optional<QVariantMap> fileValues(QString* reason = nullptr) const
    {
        const QByteArray text = readFile(path, reason);
        if (text.isNull() && itemExists(path))
            return std::nullopt;
        return text.isNull() ? QVariantMap() : valuesOfIniText(text);
    }

    // The file's values with this process's changes over them (the mutex held).
    void takeIn(QVariantMap file)
    {
        values = std::move(file);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it->value)
                values.insert(it.key(), *it->value);
            else
                removeKeyAndGroup(values, it.key());
        }
    }

    void change(const QString& key, const std::optional<QVariant>& value)
    {
        const QMutexLocker lock(&mutex);
        if (value) {
            values.insert(key, *value);
        } else {
            // (A group's removal takes the changes of its keys with it.)
            removeKeyAndGroup(values, key);
            removeKeyAndGroup(pending, key);
        }
        pending.insert(key, PendingChange{value, ++changes});
    }

    bool hasPendingChanges() const
    {
        const QMutexLocker lock(&mutex);
        return !pending.isEmpty();
    }

    WriteResult failed(const QString& why, bool busy = false)
    {
        const QMutexLocker lock(&mutex);
        failure = why;
        return WriteResult{false, busy, why};
    }

    // Reads the file again and writes this process's changes into it, waiting for another
    // program that holds the settings' lock at most `lockWaitMs` (below 0: until the work of
    // the worker thread it runs on is told to stop). A change made meanwhile stays pending.
    WriteResult write(int lockWaitMs)
    {
        if (!hasPendingChanges()) {
            // (A file that cannot be read now leaves the values as they were.)
            if (std::optional<QVariantMap> file = fileValues()) {
                const QMutexLocker lock(&mutex);
                takeIn(std::move(*file));
                if (pending.isEmpty())
                    failure.clear();
            }
            return WriteResult{};
        }
        const QString shown = shownPath(path);
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (!makeFolders(folder))
            return failed(QStringLiteral("The settings file \"%1\" cannot be written: its folder "
                                         "\"%2\" cannot be made.")
                              .arg(shown, shownPath(folder)));
        QString reason;
        FileLock fileLock(path + QStringLiteral(".lock"));
        switch (fileLock.lock(lockWaitMs, &reason)) {
        case FileLock::Result::Taken: break;
        case FileLock::Result::Busy:
            return failed(QStringLiteral("The settings file \"%1\" cannot be written now: %2.")
                              .arg(shown, reason),
                          true);
        case FileLock::Result::Failed: {
            // The reason the user can act on, where the place tells it (a folder that is
            // read-only to the user, a disk that cannot be written).
            Error denied;
            return failed(mayReplaceItem(path, &denied)
                              ? QStringLiteral("The settings file \"%1\" cannot be written: %2.")
                                    .arg(shown, reason)
                              : QStringLiteral("The settings file \"%1\" cannot be written. %2")
                                    .arg(shown, denied.description));
        }
        }
        // A file there that cannot be read now is not written over with what this process
        // knows of it: the user's other settings would go.
        std::optional<QVariantMap> file = fileValues(&reason);
        if (!file)
            return failed(QStringLiteral("The settings file \"%1\" cannot be read, so it is not "
                                         "written over: %2.")
                              .arg(shown, reason));
        QByteArray text;
        quint64 upTo = 0;
        {
            const QMutexLocker lock(&mutex);
            takeIn(std::move(*file));
            text = iniTextOfValues(values);
            upTo = changes;
        }
        Error error;
        if (!replaceFile(path, text, &error))
            return failed(QStringLiteral("The settings file \"%1\" cannot be written. %2")
                              .arg(shown, error.description));
        const QMutexLocker lock(&mutex);
        for (auto it = pending.begin(); it != pending.end();)
            it = it->number <= upTo ? pending.erase(it) : std::next(it);
        failure.clear();
        return WriteResult{};
    }

    const QString path;
    mutable QMutex mutex;
    QVariantMap values;
    QMap<QString, PendingChange> pending;
    QVariantMap registered;
    quint64 changes = 0; // how many changes were made, to number the next
    QString failure;     // of the last write
    // Whether the end of the process has waited for a write: the writes after it only try.
    std::atomic<bool> endWaited{false};
};

// The writes of the window's thread: a moment after the first change of a burst (at a
// launch, the writes would otherwise come before the first window is drawn), those of the
// burst together, and the quit's, each an operation of the document controller with a
// worker; synchronize() and the end of the process write at once.
struct UserDefaults::Private
{
    static constexpr int delayMilliseconds = 1000;

    explicit Private(const QString& file) : state(std::make_shared<State>(file))
    {
        timer.setSingleShot(true);
        timer.setInterval(delayMilliseconds);
        QObject::connect(&timer, &QTimer::timeout, [this] { writeInBackground(); });
        quitBound.setSingleShot(true);
        QObject::connect(&quitBound, &QTimer::timeout, [this] {
            // (Its end is told before the call returns.)
            DocumentController::sharedDocumentController().stop(quitWrite);
        });
        if (std::optional<QVariantMap> values = state->fileValues())
            state->values = std::move(*values);
    }

    // A write on this thread, waited for; a failure logged.
    bool writeNow(int lockWaitMs)
    {
        const WriteResult result = state->write(lockWaitMs);
        if (!result.written)
            qWarning().noquote() << result.logLine();
        return result.written;
    }

    // The write a moment after a change, on a worker. While another program holds the
    // settings' lock it tries again a moment later, and tells so once; a write that fails
    // otherwise is tried again with the next change.
    void writeInBackground()
    {
        if (quitWrite)
            return;
        if (backgroundWrite) {
            again = true;
            return;
        }
        again = false;
        auto outcome = std::make_shared<WriteOutcome>();
        DocumentController::LongWork writing;
        writing.shown = false;
        writing.owner = &context;
        writing.title = QStringLiteral("The writing of the settings");
        writing.work = [state = state, outcome](WorkProgress&, Error*) {
            outcome->set(state->write(BackgroundLockWaitMs));
            return true;
        };
        writing.ended = [this, outcome](const Error& error) {
            backgroundWrite = 0;
            const std::optional<WriteResult> result = outcome->get();
            if (quitWrite || applicationEnded)
                return;
            if (error.domain == CancelledErrorDomain || !result) {
                // Stopped (documents closing stop what runs): written later.
                if (state->hasPendingChanges())
                    timer.start();
                return;
            }
            if (result->busy) {
                if (!toldBusy)
                    qWarning().noquote() << result->logLine();
                toldBusy = true;
                timer.start();
                return;
            }
            toldBusy = false;
            if (!result->written)
                qWarning().noquote() << result->logLine();
            if (again)
                timer.start();
        };
        backgroundWrite = DocumentController::sharedDocumentController().run(std::move(writing));
    }

    void change(const QString& key, const std::optional<QVariant>& value)
    {
        state->change(key, value);
        QMetaObject::invokeMethod(&timer, [this] {
            if (!timer.isActive() && !quitWrite && !applicationEnded)
                timer.start();
        });
    }

    // The writes on workers stopped (their ends told).
    void stopWrites()
    {
        DocumentController& controller = DocumentController::sharedDocumentController();
        for (const quint64 operation : {quitWrite, backgroundWrite}) {
            if (operation)
                controller.stop(operation);
        }
    }

    const std::shared_ptr<State> state;
    QTimer timer;
    bool toldBusy = false; // that another program holds the lock, since the last write
    // The operations writing: the one a moment after a change, and whether another change
    // came meanwhile; the quit's, and its bound.
    quint64 backgroundWrite = 0;
    bool again = false;
    quint64 quitWrite = 0;
    QTimer quitBound;
    // Why the end's last write failed, as the log was told.
    QString toldAtEnd;
    // Whether the application has ended (the standard settings' last write made): no write
    // starts on a worker after it.
    bool applicationEnded = false;
    // The owner of the operations: gone first, it stops them untold.
    QObject context;
};

UserDefaults::UserDefaults(const QString& path) : d(std::make_unique<Private>(path))
{}

UserDefaults::~UserDefaults()
{
    d->stopWrites();
    synchronizeBeforeExit();
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Never destroyed: its destructor would run among those of the other statics, and write
    // after some of what a write uses (the file layer's known digests, its removals) went.
    // What is left to write is written as the application ends instead, while all of it
    // lives, the writes on workers stopped first so that none runs on past the end; nothing
    // is written after.
    static UserDefaults* const defaults = [] {
        auto* made = new UserDefaults(standardPath());
        qAddPostRoutine([] {
            UserDefaults& standard = standardUserDefaults();
            standard.d->applicationEnded = true;
            standard.d->timer.stop();
            standard.d->stopWrites();
            standard.synchronizeBeforeExit();
        });
        return made;
    }();
    return *defaults;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    const QMutexLocker lock(&d->state->mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        d->state->registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (key.isEmpty())
        return QVariant();
    const QMutexLocker lock(&d->state->mutex);
    const auto stored = d->state->values.constFind(key);
    if (stored != d->state->values.cend() && stored->isValid())
        return decode(*stored);
    return d->state->registered.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QString::number(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return QString();
    }
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QVariantList
        || value.metaType().id() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.metaType().id() == QMetaType::QVariantMap
        || value.metaType().id() == QMetaType::QVariantHash)
        return value.toMap();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    return integerValue(objectForKey(key));
}

double UserDefaults::floatForKey(const QString& key) const
{
    return floatValue(objectForKey(key));
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return doubleValue(objectForKey(key));
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return boolValue(objectForKey(key));
}

void UserDefaults::setObject(const QVariant& value, const QString& forKey)
{
    if (forKey.isEmpty())
        return;
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(forKey);
        return;
    }
    d->change(forKey, encode(value));
}

void UserDefaults::setInteger(qint64 value, const QString& forKey)
{
    setObject(QVariant(value), forKey);
}

void UserDefaults::setFloat(double value, const QString& forKey)
{
    // Kept at single precision, as a float setting is.
    setObject(QVariant(double(float(value))), forKey);
}

void UserDefaults::setDouble(double value, const QString& forKey)
{
    setObject(QVariant(value), forKey);
}

void UserDefaults::setBool(bool value, const QString& forKey)
{
    setObject(QVariant(value), forKey);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    if (!key.isEmpty())
        d->change(key, std::nullopt);
}

bool UserDefaults::synchronize()
{
    return d->writeNow(lockWaitLimit);
}

void UserDefaults::reload()
{
    d->writeNow(lockWaitLimit);
}

QString UserDefaults::lastFailure() const
{
    const QMutexLocker lock(&d->state->mutex);
    return d->state->failure;
}

void UserDefaults::synchronizeBeforeQuitting(QObject* receiver,
                                             std::function<void(const QString& failure)> ended)
{
    Private& p = *d;
    Q_ASSERT(receiver && !p.quitWrite);
    p.timer.stop();
    p.state->endWaited = true;
    // (A write a moment after a change, still under way, holds the lock a moment longer:
    // this one follows it, within the bound.)
    auto outcome = std::make_shared<WriteOutcome>();
    DocumentController::LongWork writing;
    writing.owner = &p.context;
    writing.title = dialogString("Saving the Settings");
    writing.message = dialogString("Writing the settings\u2026");
    writing.progressDelayMs = QuitProgressDelayMs;
    writing.indeterminate = true;
    writing.holdsDocument = false;
    writing.work = [state = p.state, outcome](WorkProgress&, Error* error) {
        // Waits for the lock until stopped: the bound below stops it.
        const WriteResult result = state->write(-1);
        outcome->set(result);
        return result.written || Error::fail(error, QString(), 0, result.failure);
    };
    writing.ended = [&p, outcome, receiver = QPointer<QObject>(receiver),
                     ended = std::move(ended)](const Error& error) {
        p.quitBound.stop();
        p.quitWrite = 0;
        QString failure;
        if (!error.description.isEmpty()) {
            // Stopped by its bound or Cancel: why it had not ended, as far as it knows.
            const std::optional<WriteResult> result = outcome->get();
            failure = result && !result->written
                          ? result->failure
                          : dialogString("The disk of the settings did not answer in time.");
            qWarning().noquote() << failure;
            p.toldAtEnd = failure;
        }
        if (receiver && ended)
            ended(failure);
    };
    p.quitWrite = DocumentController::sharedDocumentController().run(std::move(writing));
    p.quitBound.start(lockWaitLimit.load());
}

bool UserDefaults::synchronizeBeforeExit()
{
    const bool waited = d->state->endWaited.exchange(true);
    const WriteResult result = d->state->write(waited ? 0 : lockWaitLimit.load());
    // (Said once: the writes of the end that follow the quit's mostly fail alike.)
    if (!result.written && std::exchange(d->toldAtEnd, result.failure) != result.failure)
        qWarning().noquote() << result.failure
                             << QStringLiteral("What was changed is lost with the program.");
    return result.written;
}

int UserDefaults::lockWaitLimitMs()
{
    return lockWaitLimit;
}

void UserDefaults::setLockWaitLimitMs(int milliseconds)
{
    lockWaitLimit = milliseconds;
}

} // namespace platform
