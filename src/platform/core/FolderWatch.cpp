/*
 * Watches a folder tree through one inotify descriptor, opened non-blocking and close-on-exec. A
 * `QSocketNotifier` on it calls `readChanges` from the Qt event loop whenever the descriptor is
 * readable. `watchTree` adds watches recursively, stopping at folders already watched in that
 * call. `readChanges` drains pending events without decoding them and calls the callback once. If
 * `inotify_init1` fails, no notifier exists and `watchTree` returns false.
 */
#include "platform/core/FolderWatch.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// `IN_ONLYDIR` makes adding a watch fail for anything that is not a folder.
constexpr uint32_t watchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
                                    | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF
                                    | IN_ONLYDIR;

} // namespace

FolderWatch::FolderWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), _changed(std::move(changed))
{
    _descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_descriptor < 0)
        return;
    _notifier = new QSocketNotifier(qintptr(_descriptor), QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { readChanges(); });
}

FolderWatch::~FolderWatch()
{
    // The notifier goes before the descriptor closes, so it never watches a closed descriptor.
    delete _notifier;
    if (_descriptor >= 0)
        ::close(_descriptor);
}

bool FolderWatch::watchTree(const QString& folder)
{
    QSet<int> seen;
    return watch(folder, seen);
}

bool FolderWatch::watch(const QString& folder, QSet<int>& seen)
{
    if (_descriptor < 0)
        return false;
    // (A folder watched already answers its watch again: the same folder by another path,
    // through a link, is gone into once.)
    const int watch =
        ::inotify_add_watch(_descriptor, nativeFromPath(folder).constData(), watchedChanges);
    // inotify returns the same watch number for a folder already watched, so a repeat counts as
    // success without descending again.
    if (watch < 0 || seen.contains(watch))
        return watch >= 0;
    seen.insert(watch);
    // Subfolder failures are ignored; only the top folder decides the result.
    for (const QString& entry : folderEntries(folder, Entries::Folders))
        this->watch(folder + u'/' + entry, seen);
    return true;
}

void FolderWatch::readChanges()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool told = false;
    for (;;) {
        // Reading repeats until a non-blocking read returns -1 (no more events) or 0; the events'
        // contents are discarded.
        const ssize_t read = ::read(_descriptor, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        told = true;
    }
    if (told && _changed)
        _changed();
}

} // namespace platform
