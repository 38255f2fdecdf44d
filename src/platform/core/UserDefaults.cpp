#include "platform/core/UserDefaults.h"

#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileNames.h"
#include "platform/core/IniText.h"
#include "platform/core/Replacement.h"
#include "platform/core/TextForms.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <optional>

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

// How long a write that the program waits for (synchronize(), the write at the end) waits
// for another program writing the settings: one that holds them longer has hung.
std::atomic<int> lockWaitLimit{10000};
// How long the write a moment after a change waits for another program's: the window it
// runs on does not stall, and it tries again a moment later.
constexpr int BackgroundLockWaitMs = 100;

// A change not yet written: the new value, or none for a removal.
using PendingChange = std::optional<QVariant>;

// Removes the key and every key of its group ("key/...").
template <typename Map>
void removeKeyAndGroup(Map& values, const QString& key)
{
    values.remove(key);
    const QString group = key + QLatin1Char('/');
    for (auto it = values.lowerBound(group); it != values.end() && it.key().startsWith(group);)
        it = values.erase(it);
}

} // namespace

// The values of the file as last read, with this process's changes, and the changes not
// yet written, which a write puts into the file as it is then, holding the settings' lock
// (FileLock.h, "<file>.lock", the lock Qt's settings hold) from reading the file to
// replacing it: another program's changes of other keys meanwhile stay, whichever program
// (this one, another start of it, Qt's settings) made them. The file is written by its
// path's own bytes (FileNames.h) as a save writes (replaceFile()). Writing waits for the
// disk, which at a launch would come before the first window is drawn: changes are written
// a moment after the first of a burst, those of the burst together; synchronize(), the end
// of the application and the instance's end write at once.
struct UserDefaults::Private
{
    static constexpr int delayMilliseconds = 1000;

    explicit Private(const QString& file) : path(file)
    {
        timer.setSingleShot(true);
        timer.setInterval(delayMilliseconds);
        QObject::connect(&timer, &QTimer::timeout, [this] { writeInBackground(); });
        read();
    }

    // The file's values with this process's changes over them; false, the values kept as
    // they were, when a file is there that cannot be read now.
    bool read(QString* reason = nullptr)
    {
        const QByteArray text = readFile(path, reason);
        if (text.isNull() && itemExists(path))
            return false;
        values = text.isNull() ? QVariantMap() : valuesOfIniText(text);
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            if (it.value())
                values.insert(it.key(), *it.value());
            else
                removeKeyAndGroup(values, it.key());
        }
        return true;
    }

    // Reads the file again and writes this process's changes into it, waiting for another
    // program that holds the settings' lock at most `lockWaitMs`; false when they could not
    // be written (they are kept for the next write), with *busy telling whether another
    // program held the lock all that time.
    bool sync(int lockWaitMs, bool* busy = nullptr)
    {
        const QMutexLocker lock(&mutex);
        if (busy)
            *busy = false;
        if (pending.isEmpty()) {
            // (A file that cannot be read now leaves the values as they were.)
            read();
            return written;
        }
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        QString reason;
        FileLock fileLock(path + QStringLiteral(".lock"));
        const FileLock::Result locked =
            makeFolders(folder) ? fileLock.lock(lockWaitMs, &reason) : FileLock::Result::Failed;
        if (locked != FileLock::Result::Taken) {
            if (busy)
                *busy = locked == FileLock::Result::Busy;
            if (!busy || !*busy)
                qWarning().noquote() << cannotBeWritten(locked, reason);
            written = false;
            return false;
        }
        // A file there that cannot be read now is not written over with what this process
        // knows of it: the user's other settings would go.
        if (!read(&reason)) {
            qWarning().noquote() << QStringLiteral(
                                        "The settings in \"%1\" cannot be read, so they are not "
                                        "written: %2")
                                        .arg(shownPath(path), reason);
            written = false;
            return false;
        }
        Error error;
        written = replaceFile(path, iniTextOfValues(values), &error);
        if (written)
            pending.clear();
        else
            qWarning().noquote() << QStringLiteral("The settings cannot be written to \"%1\": %2")
                                        .arg(shownPath(path), error.description);
        return written;
    }

    QString cannotBeWritten(FileLock::Result locked, const QString& reason) const
    {
        return locked == FileLock::Result::Busy
                   ? QStringLiteral("The settings cannot be written to \"%1\" now: %2. The "
                                    "changes are kept, to be written once it lets go.")
                         .arg(shownPath(path), reason)
                   : QStringLiteral("The settings cannot be written to \"%1\": %2")
                         .arg(shownPath(path), reason.isEmpty()
                                                   ? QStringLiteral("its folder cannot be made")
                                                   : reason);
    }

    // The write a moment after a change. While another program holds the settings' lock it
    // tries again a moment later, and tells so once.
    void writeInBackground()
    {
        const QMutexLocker lock(&mutex);
        bool busy = false;
        if (sync(BackgroundLockWaitMs, &busy) || !busy) {
            toldBusy = false;
            return;
        }
        if (!toldBusy) {
            qWarning().noquote() << cannotBeWritten(
                FileLock::Result::Busy, QStringLiteral("another program holds \"%1\"")
                                            .arg(shownPath(path + QStringLiteral(".lock"))));
            toldBusy = true;
        }
        timer.start();
    }

    void change(const QString& key, const PendingChange& value)
    {
        {
            const QMutexLocker lock(&mutex);
            if (value) {
                values.insert(key, *value);
            } else {
                // (A group's removal takes the changes of its keys with it.)
                removeKeyAndGroup(values, key);
                removeKeyAndGroup(pending, key);
            }
            pending.insert(key, value);
        }
        QMetaObject::invokeMethod(&timer, [this] {
            if (!timer.isActive())
                timer.start();
        });
    }

    const QString path;
    mutable QRecursiveMutex mutex;
    QVariantMap values;
    QMap<QString, PendingChange> pending;
    QVariantMap registered;
    bool written = true;
    bool toldBusy = false; // that another program holds the lock, since the last write
    QTimer timer;
};

UserDefaults::UserDefaults(const QString& path) : d(std::make_unique<Private>(path))
{}

UserDefaults::~UserDefaults()
{
    d->sync(lockWaitLimit);
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults(standardPath());
    static const bool writtenAtExit = [] {
        // Pending changes reach the file while the application still exists; whatever is
        // left is written when the instance goes away.
        qAddPostRoutine([] { standardUserDefaults().synchronize(); });
        return true;
    }();
    Q_UNUSED(writtenAtExit);
    return defaults;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    const QMutexLocker lock(&d->mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        d->registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    if (key.isEmpty())
        return QVariant();
    const QMutexLocker lock(&d->mutex);
    const auto stored = d->values.constFind(key);
    if (stored != d->values.cend() && stored->isValid())
        return decode(*stored);
    return d->registered.value(key);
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
    return d->sync(lockWaitLimit);
}

void UserDefaults::reload()
{
    d->sync(lockWaitLimit);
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
