#pragma once

// Tells when anything changes in a folder and the folders under it: an entry made, removed
// or renamed, a file written. The folders are watched by their own bytes (FileNames.h), so a
// tree named in bytes that are not UTF-8 is watched as any other; Qt's watcher reads a name
// as UTF-8 and watches another folder or none. Linked folders are watched as the folders
// they lead to, each once. Main thread: the changes are told between the window's events.

#include "platform/core/VeltrinPlatformExport.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace platform {

class VELTRIN_PLATFORM_EXPORT FolderWatch : public QObject
{
public:
    // `changed` is called once for whatever the system reported at one time.
    explicit FolderWatch(std::function<void()> changed, QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches the folder and every folder under it, those made since the last call too;
    // whether the folder itself is watched.
    bool watchTree(const QString& folder);

private:
    bool watch(const QString& folder, QSet<int>& seen);
    void readChanges();

    std::function<void()> _changed;
    int _descriptor = -1;
    QSocketNotifier* _notifier = nullptr;
};

} // namespace platform
