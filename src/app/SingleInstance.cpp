#include "app/SingleInstance.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alert.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The user's runtime folder; the system's temporary folder under a name of the user when
// there is none.
QString runtimeFolder()
{
    // (As the environment names them, their bytes kept: FileNames.h.)
    const QString runtime = platform::userFolder(platform::UserFolder::Runtime);
    if (!runtime.isEmpty())
        return runtime;
    QString user = platform::environmentPath("USER");
    if (user.isEmpty() || user.contains(u'/'))
        user = QString::number(::geteuid());
    return platform::userFolder(platform::UserFolder::Temporary) + QStringLiteral("/veltrin-")
           + user;
}

// A socket of the local domain at the path's own bytes; -1 and errno when the path is too
// long for one.
int localSocket(const QString& path, sockaddr_un* address)
{
    const QByteArray name = platform::nativeFromPath(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address->sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Makes the folder (only the user may use it) when it is missing and checks that it is the
// user's own: a folder, not a link, owned by the user, and no one else may use it. Whoever
// could write into it could take the lock and the socket and receive every document the
// user opens. Made by the user with other permissions (by an earlier version), it is
// closed to others. Why it cannot be used; empty when it can.
QString claimOwnFolder(const QString& folder)
{
    const QByteArray path = platform::nativeFromPath(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat there = {};
    if (::lstat(path.constData(), &there) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(there.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(there.st_mode))
        return QStringLiteral("it is not a folder");
    if (there.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if ((there.st_mode & 077) != 0) {
        // The user's own: opened without following a link and checked again on the open
        // folder, so that what is closed is the folder just looked at.
        const int descriptor =
            ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened = {};
        const bool closed = descriptor >= 0 && ::fstat(descriptor, &opened) == 0
                            && opened.st_dev == there.st_dev && opened.st_ino == there.st_ino
                            && opened.st_uid == ::geteuid() && ::fchmod(descriptor, 0700) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        if (!closed)
            return QStringLiteral("other users may use it");
    }
    return QString();
}

// Tells when a socket takes its name in its folder (made there, or renamed to it), by the
// system's notice of the folder's changes (inotify). Watched from its making on: a socket
// named meanwhile is not missed.
class SocketAppearing
{
public:
    explicit SocketAppearing(const QString& socket)
        : _name(platform::nativeFromPath(QFileInfo(socket).fileName())),
          _notices(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (_notices >= 0
            && ::inotify_add_watch(
                   _notices, platform::nativeFromPath(QFileInfo(socket).absolutePath()).constData(),
                   IN_CREATE | IN_MOVED_TO)
                   < 0) {
            ::close(_notices);
            _notices = -1;
        }
    }
    ~SocketAppearing()
    {
        if (_notices >= 0)
            ::close(_notices);
    }
    SocketAppearing(const SocketAppearing&) = delete;
    SocketAppearing& operator=(const SocketAppearing&) = delete;

    // Waits until the socket takes its name again (true), or the deadline passes (false).
    // Without the system's notices (its limit of watches reached) it cannot be told: false.
    bool wait(const QDeadlineTimer& deadline) const
    {
        if (_notices < 0)
            return false;
        while (!deadline.hasExpired()) {
            pollfd ready{_notices, POLLIN, 0};
            const int waited = ::poll(&ready, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
            if (waited < 0 && errno != EINTR)
                return false;
            if (waited <= 0)
                continue;
            alignas(inotify_event) char notices[4096];
            const ssize_t got = ::read(_notices, notices, sizeof notices);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto* notice = reinterpret_cast<const inotify_event*>(notices + at);
                if (notice->len > 0 && _name == QByteArray(notice->name))
                    return true;
                at += ssize_t(sizeof(inotify_event) + notice->len);
            }
        }
        return false;
    }

private:
    QByteArray _name;
    int _notices;
};

// The most a later start hands over: the paths of its command line take far less.
constexpr qsizetype kLargestHandOver = 4 * 1024 * 1024;

// What the running program answers a later start once its files are whole.
constexpr char kFilesTaken = '1';
constexpr char kQuitting = 'q';

// A later start's connection, read as its bytes come between the window's other events:
// once its files are whole it is told they arrived, and it goes; their handler runs on a
// later turn, since the files may put up an alert (a nested event loop). While the program
// quits, the start is told so instead, and the connection stays until the program's end,
// which the start waits for.
class LaterStart : public QObject
{
public:
    LaterStart(int descriptor, std::function<void(const QStringList&)> handler,
               std::function<bool()> quitting, int* waitingForTheEnd, QObject* parent)
        : QObject(parent),
          _descriptor(descriptor),
          _handler(std::move(handler)),
          _quitting(std::move(quitting)),
          _waitingForTheEnd(waitingForTheEnd),
          _readable(descriptor, QSocketNotifier::Read, this)
    {
        connect(&_readable, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~LaterStart() override
    {
        _readable.setEnabled(false);
        ::close(_descriptor);
    }

private:
    void read()
    {
        char bytes[4096];
        bool hungUp = false;
        for (;;) {
            const ssize_t got = ::recv(_descriptor, bytes, sizeof bytes, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got <= 0) {
                hungUp = true;
                break;
            }
            // More than any start hands over.
            if (_message.size() + got > kLargestHandOver) {
                end();
                return;
            }
            _message.append(bytes, got);
        }
        QDataStream stream(_message);
        QStringList files;
        stream >> files;
        if (stream.status() != QDataStream::Ok) {
            // More to come, unless it hung up before its files were whole.
            if (hungUp)
                end();
            return;
        }
        if (_quitting && _quitting()) {
            // The start keeps its files; the connection goes with this program.
            (void)::send(_descriptor, &kQuitting, 1, MSG_NOSIGNAL);
            _readable.setEnabled(false);
            ++*_waitingForTheEnd;
            return;
        }
        (void)::send(_descriptor, &kFilesTaken, 1, MSG_NOSIGNAL);
        QMetaObject::invokeMethod(
            parent(), [handler = _handler, files] { handler(files); }, Qt::QueuedConnection);
        end();
    }

    void end()
    {
        _readable.setEnabled(false);
        deleteLater();
    }

    int _descriptor;
    std::function<void(const QStringList&)> _handler;
    std::function<bool()> _quitting;
    int* _waitingForTheEnd;
    QSocketNotifier _readable;
    QByteArray _message;
};

// Sends the whole message before the deadline; false when it could not.
bool sendBefore(int descriptor, const QByteArray& message, const QDeadlineTimer& deadline)
{
    qsizetype sent = 0;
    while (sent < message.size()) {
        const qint64 left = qMax<qint64>(deadline.remainingTime(), 1);
        const timeval wait{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        if (::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0)
            return false;
        const ssize_t written = ::send(descriptor, message.constData() + sent,
                                       size_t(message.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR && !deadline.hasExpired())
            continue;
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

// Whether the connection has something to read (or was closed) before the deadline.
bool readableBefore(int descriptor, const QDeadlineTimer& deadline)
{
    pollfd readable{descriptor, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&readable, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR && !deadline.hasExpired())
            continue;
        return ready > 0;
    }
}

// What the running program answers once it read the files, before the deadline; 0 for no
// answer.
char answerBefore(int descriptor, const QDeadlineTimer& deadline)
{
    if (!readableBefore(descriptor, deadline))
        return 0;
    char answer = 0;
    return ::recv(descriptor, &answer, 1, 0) == 1 ? answer : 0;
}

// Whether the other end of the connection closed it before the deadline: a program that
// said it quits, at its end.
bool closedBefore(int descriptor, const QDeadlineTimer& deadline)
{
    while (readableBefore(descriptor, deadline)) {
        char bytes[64];
        const ssize_t got = ::recv(descriptor, bytes, sizeof bytes, 0);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            return true;
    }
    return false;
}

// How often a later start hands its files over: again after a quitting program ended and
// another start took its place first.
constexpr int kMostHandOverRounds = 3;

} // namespace

SingleInstance::SingleInstance()
{
    const QString folder = QFileInfo(lockFilePath()).absolutePath();
    if (const QString problem = claimOwnFolder(folder); !problem.isEmpty()) {
        _withoutHandOver = true;
        qWarning().noquote()
            << QStringLiteral("Veltrin runs on its own, without taking documents from later "
                              "starts or handing them to a running Veltrin: the folder \"%1\" "
                              "cannot be used (%2).")
                   .arg(platform::shownPath(folder), problem);
        return;
    }
    takeLock();
}

bool SingleInstance::takeLock()
{
    if (_lockDescriptor >= 0)
        return true;
    // The file stays when the lock goes: removing it would let a later start lock a file
    // no longer in the folder while a third locks a new one.
    const int descriptor = ::open(platform::nativeFromPath(lockFilePath()).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return false;
    // Held per open file, so a second instance in this process does not get it either.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        _lockDescriptor = descriptor;
    else
        ::close(descriptor);
    return _lockDescriptor >= 0;
}

SingleInstance::~SingleInstance()
{
    // The lock first: the later starts waiting for this program's end find it free once
    // their connections close.
    if (_lockDescriptor >= 0)
        ::close(_lockDescriptor);
    // (Its later starts with it.)
    delete _server;
    if (_serverDescriptor >= 0)
        ::close(_serverDescriptor);
}

bool SingleInstance::isRunningProgram() const
{
    return _lockDescriptor >= 0 || _withoutHandOver;
}

bool SingleInstance::runsWithoutHandOver() const
{
    return _withoutHandOver;
}

QString SingleInstance::lockFilePath()
{
    return runtimeFolder() + QStringLiteral("/Veltrin.lock");
}

QString SingleInstance::serverName()
{
    return runtimeFolder() + QStringLiteral("/Veltrin.socket");
}

bool SingleInstance::listen(std::function<void(const QStringList&)> handler,
                            std::function<bool()> quitting)
{
    if (_lockDescriptor < 0)
        return false;
    // The socket is made at its path's own bytes (Qt's would read them as UTF-8), in a folder
    // only the user may use, under a name of its own until it listens: a later start that
    // waits for it (handOver()) is told when it takes its name, and then finds it listening.
    // Holding the lock, any socket there is a dead program's, which it replaces.
    const QString listening = serverName() + QStringLiteral(".%1").arg(::getpid());
    platform::removeFile(listening);
    sockaddr_un address;
    const int socket = localSocket(listening, &address);
    if (socket < 0)
        return false;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(socket, 16) != 0 || ::fcntl(socket, F_SETFL, O_NONBLOCK) != 0
        || ::rename(platform::nativeFromPath(listening).constData(),
                    platform::nativeFromPath(serverName()).constData())
               != 0) {
        ::close(socket);
        platform::removeFile(listening);
        return false;
    }
    // Watched by the event loop itself: the program needs no network library for its few
    // bytes a start, and starts without loading one.
    _serverDescriptor = socket;
    _server = new QSocketNotifier(socket, QSocketNotifier::Read);
    QObject::connect(_server, &QSocketNotifier::activated, _server, [this, handler, quitting] {
        for (;;) {
            const int connection =
                ::accept4(_serverDescriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (connection < 0 && errno == EINTR)
                continue;
            if (connection < 0)
                return;
            new LaterStart(connection, handler, quitting, &_waitingForTheEnd, _server);
        }
    });
    return true;
}

int SingleInstance::laterStartsWaitingForTheEnd() const
{
    return _waitingForTheEnd;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& files, int timeoutMilliseconds,
                                                  int quitMilliseconds)
{
    QStringList absolute;
    for (const QString& file : files)
        absolute << (file.startsWith(u'/')
                         ? file
                         : platform::absolutePathFromNative(platform::nativeFromPath(file)));
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream << absolute;
    }

    // A running program gone meanwhile (its quit ended, or it died) leaves the lock free:
    // this start takes its place.
    for (int round = 0; round < kMostHandOverRounds; ++round) {
        const QDeadlineTimer deadline(timeoutMilliseconds);
        const int descriptor = connectedBefore(deadline);
        if (descriptor < 0)
            return isRunningProgram() ? HandOver::TookOver : HandOver::NotAnswered;
        // Done once the running program confirms it read the files.
        const char answer =
            sendBefore(descriptor, message, deadline) ? answerBefore(descriptor, deadline) : 0;
        if (answer != kQuitting) {
            ::close(descriptor);
            if (answer != 0)
                return HandOver::Handed;
            return takeLock() ? HandOver::TookOver : HandOver::NotAnswered;
        }
        // It quits: its end closes the connection, its lock let go first.
        const bool ended = closedBefore(descriptor, QDeadlineTimer(quitMilliseconds));
        ::close(descriptor);
        if (!ended)
            return HandOver::StillQuitting;
        if (takeLock())
            return HandOver::TookOver;
        // Another start took its place first (or it still goes): the files go to whoever
        // runs now.
    }
    return HandOver::NotAnswered;
}

int SingleInstance::connectedBefore(const QDeadlineTimer& deadline)
{
    // The running program may still be starting: its socket is waited for until it takes its
    // name (listen()), by the system's word on the folder, not by trying again and again.
    const SocketAppearing appearing(serverName());
    while (true) {
        sockaddr_un address;
        const int descriptor = localSocket(serverName(), &address);
        // A running program that hangs with its queue of callers full would keep connect()
        // waiting without end: it waits no longer than the time left.
        const qint64 left = qMax<qint64>(deadline.remainingTime(), 1);
        const timeval wait{time_t(left / 1000), suseconds_t(left % 1000 * 1000)};
        const bool connected =
            descriptor >= 0
            && ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) == 0
            && ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address)
                   == 0;
        if (connected)
            return descriptor;
        if (descriptor >= 0)
            ::close(descriptor);
        // No program listens: one still starting holds the lock, one gone let it go (one
        // that died, a moment after its socket).
        if (takeLock())
            return -1;
        if (!appearing.wait(deadline)) {
            takeLock();
            return -1;
        }
    }
}

namespace {

// An alert that the running program did not take this start's files: the message, and what
// to do with no files or with the files (named by %1).
void alertFilesNotTaken(const QStringList& files, const char* message, const char* withoutFiles,
                        const char* withFiles)
{
    const auto text = [](const char* key) {
        return platform::LocalizedString(QString::fromUtf8(key), QStringLiteral("DialogStrings"));
    };
    platform::Alert alert;
    alert.style = platform::Alert::Critical;
    alert.messageText = text(message);
    if (files.isEmpty()) {
        alert.informativeText = text(withoutFiles);
    } else {
        QStringList names;
        for (const QString& file : files)
            names << platform::shownFileName(file);
        alert.informativeText = text(withFiles).arg(names.join(QStringLiteral(", ")));
    }
    qWarning().noquote() << alert.messageText << alert.informativeText;
    alert.runModal();
}

} // namespace

void SingleInstance::alertRunningProgramDoesNotAnswer(const QStringList& files)
{
    alertFilesNotTaken(files, "Veltrin is already running but does not respond.",
                       "Wait until it responds, or quit it and start Veltrin again.",
                       "These files were not opened: %1. Wait until it responds, or quit it, and "
                       "open them again.");
}

void SingleInstance::alertRunningProgramStillQuits(const QStringList& files)
{
    alertFilesNotTaken(files, "Veltrin is still quitting.", "Start Veltrin again once it has quit.",
                       "These files were not opened: %1. Open them again once it has quit.");
}
