#pragma once

// Paths between the system, whose file names are bytes, and Qt, which reads every name as
// UTF-8. A name that is not valid UTF-8 (a home folder or a file named on a Latin-1 system)
// would read with U+FFFD in place of its bytes, and a path made of it reach another file or
// none.
//
// A path is kept as the user's bytes from the moment it is read (the command line, the
// environment, the settings, the recent documents) to the system call that uses it: in a
// QString, each byte that is not part of valid UTF-8 is kept as one of the code points
// U+DC80..U+DCFF (lone low surrogates, which no UTF-8 name reads as), and
// nativeFromPath() gives the same bytes back. Such a path is a path like any other to
// everything that only handles its text (joins, names, extensions). What reaches the file
// system goes through the file layer (FileAccess.h, FileOperations.h, Replacement.h,
// FolderWatch.h), which hands the system the path's own bytes; Qt's file classes, which cannot
// reach such a path, get a file the layer opened (scripts/check-file-names keeps it so). Nothing stands in for such a path: no other name of it is
// made, stored, shown, put in the environment or handed to another program, and the
// environment stays the user's.
//
// Text shown to the user names a file by shownPath() or shownFileName(): each byte that is
// not text is shown as "\xNN", its value in hex, the same way in titles, menus and alerts.
// Settings keep such a path as its bytes (storedPath(), pathFromStored()).

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QUrl;

namespace platform {

// The path of the system's bytes, losslessly; a name of valid UTF-8 reads as Qt reads it.
VELTRIN_PLATFORM_EXPORT QString pathFromNative(const QByteArray& bytes);
// The system's bytes of such a path.
VELTRIN_PLATFORM_EXPORT QByteArray nativeFromPath(const QString& path);
// Whether the path keeps bytes that are not UTF-8 (and so Qt cannot reach it as it is).
VELTRIN_PLATFORM_EXPORT bool keepsBytes(const QString& path);
// An argument of the command line as an absolute path, relative ones from the current
// folder, with the bytes of both kept.
VELTRIN_PLATFORM_EXPORT QString absolutePathFromNative(const QByteArray& argument);

// The path as the settings keep it: its text, or where it keeps bytes that are not text,
// the bytes themselves (which an earlier version read as no path). pathFromStored() reads
// either.
VELTRIN_PLATFORM_EXPORT QVariant storedPath(const QString& path);
VELTRIN_PLATFORM_EXPORT QString pathFromStored(const QVariant& stored);

// The path with every link resolved and made absolute (realpath()), its bytes kept; null
// when it cannot be resolved (nothing there, a loop, no permission).
VELTRIN_PLATFORM_EXPORT QString canonicalPath(const QString& path);

// The name of the path's file (what follows its last "/"), its bytes kept: a name to
// compare, store or join, never to show.
VELTRIN_PLATFORM_EXPORT QString fileNameOfPath(const QString& path);

// The path, and the name of its file, as the user reads them: each byte that is not text
// shown as "\xNN".
VELTRIN_PLATFORM_EXPORT QString shownPath(const QString& path);
VELTRIN_PLATFORM_EXPORT QString shownFileName(const QString& path);

// A file: URL of the path whose bytes, percent-encoded, are the path's own, for another
// program (the file manager) to reach the same item; the path of such a URL (dropped or
// pasted by another program), its bytes kept; null for a URL of no local file.
VELTRIN_PLATFORM_EXPORT QUrl fileUrl(const QString& path);
VELTRIN_PLATFORM_EXPORT QString pathOfFileUrl(const QUrl& url);

// The value of the environment variable as a path, its bytes kept; null when it is unset.
VELTRIN_PLATFORM_EXPORT QString environmentPath(const char* name);

// The user's folders where the environment names them (the XDG base folders, HOME and
// TMPDIR), their bytes kept: Qt's own look-ups read the environment's bytes as UTF-8. Each
// without a separator at its end; Runtime is null when the environment names none.
enum class UserFolder { Home, Config, Data, Cache, Runtime, Temporary, Documents, Pictures };
VELTRIN_PLATFORM_EXPORT QString userFolder(UserFolder folder);
// The system's data folders (XDG_DATA_DIRS), in the order they are searched.
VELTRIN_PLATFORM_EXPORT QStringList systemDataFolders();
// The folder for short-lived files that only Qt's own classes write and read (a temporary
// folder of Qt's for a print job's spool, a converter's files): the user's temporary folder,
// or where that one keeps bytes Qt cannot reach, the system's.
VELTRIN_PLATFORM_EXPORT QString scratchFolder();

} // namespace platform
