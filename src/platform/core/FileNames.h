#pragma once

// Paths between the system, whose file names are bytes, and Qt, which reads every name as
// UTF-8. A name that is not valid UTF-8 (a home folder or a file named on a Latin-1 system)
// would read with U+FFFD in place of its bytes, and a path made of it reach another file or
// none: the program would write its settings beside the user's home and call a file there
// missing.
//
// Such bytes are kept in a path's text as the code points U+DC80..U+DCFF, one for each byte
// (lone low surrogates, which no UTF-8 name reads as), and are given back as the same bytes.
// Qt cannot reach a path that holds them: reachablePath() gives one that it can, through
// the folder or file (the last name of the path that holds such bytes) opened once and
// kept open for the rest of the run, "/proc/self/fd/<n>" followed by the rest of the path.
// Everything under that alias reads and writes as anywhere else; canonicalPath() resolves
// links as QFileInfo does but keeps what lies under an alias there, and nativeForm() gives
// the path the alias stands for, to store.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QString>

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

// A path Qt can reach for the path: the path itself unless it keeps bytes, else through an
// alias; null with the system's reason when the item with those bytes cannot be opened
// (`missing` set when nothing is there).
VELTRIN_PLATFORM_EXPORT QString reachablePath(const QString& path, QString* reason = nullptr,
                                              bool* missing = nullptr);
// Whether the path is an alias itself (of the folder or file it was opened as).
VELTRIN_PLATFORM_EXPORT bool isAlias(const QString& path);
// The path as it was before it was reached through an alias (keeping its bytes); any other
// path as it is.
VELTRIN_PLATFORM_EXPORT QString nativeForm(const QString& path);
// The path with every link resolved (as QFileInfo::canonicalFilePath()), under an alias
// where the real path keeps bytes; null when it cannot be resolved so.
VELTRIN_PLATFORM_EXPORT QString canonicalPath(const QString& path);
// The name of the path's file as the user reads it: the name an alias stands for, bytes
// that are not UTF-8 shown as U+FFFD.
VELTRIN_PLATFORM_EXPORT QString shownFileName(const QString& path);

// The folders the environment names (HOME, the XDG folders, TMPDIR) made reachable: each
// that keeps bytes is replaced by its alias, the folder made first when missing, so that
// Qt and every library of the process find the user's own folders. Called first thing at
// start-up, before any thread starts. The aliases stay open in child processes too, where
// the environment names them as well.
VELTRIN_PLATFORM_EXPORT void makeEnvironmentFoldersReachable();

} // namespace platform
