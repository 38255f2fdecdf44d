#pragma once

// Reading a file that comes from outside the program (a document and its pictures, a
// picture placed, contacts, records, a kit, a store, a list) whole. Such a file can say
// anything about its size: a sparse file of 200 GB takes a few kilobytes of disk. Every one
// is read through here, with the bound of its kind, so the program never asks for memory
// the size a file claims. A file beyond its bound is refused with a sentence naming the
// file and its size, which reaches the user by the reader's own error road.
//
// Only regular files are read: a FIFO or a device is refused without waiting on it.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

namespace platform {

// The largest file of one kind that is read, with the kind as the user reads it.
struct VELTRIN_PLATFORM_EXPORT FileBound
{
    qint64 bytes;
    const char* kind; // "a picture", completing "more than Veltrin reads as …"

    // The bounds of the kinds of outside files, generous for real use (in decimal units,
    // as file managers show sizes):
    // A document's contents: the graphics list with any imported records (a million
    // records of a 100 MB file come to some 150 MB in it).
    static const FileBound DocumentContents;
    // A picture placed, a document's picture, a kit's picture: a large scan or layered
    // photo is some hundreds of megabytes.
    static const FileBound Picture;
    // A vCard file: a card with a 60 MB photo is some 80 MB as text, and a file may hold
    // many cards.
    static const FileBound ContactFile;
    // A records file imported for merging: a million records is about 100 MB.
    static const FileBound RecordsFile;
    // A kit's contents list.
    static const FileBound KitContents;
    // A list in property-list text: merge-field lists, layouts, string tables, stock and
    // shape files.
    static const FileBound ListFile;
    // A store's database, which is read by pages, not whole: only a size no real store
    // reaches is refused.
    static const FileBound Store;
};

inline constexpr FileBound FileBound::DocumentContents{1'000'000'000, "a document's contents"};
inline constexpr FileBound FileBound::Picture{1'000'000'000, "a picture"};
inline constexpr FileBound FileBound::ContactFile{500'000'000, "a contacts file"};
inline constexpr FileBound FileBound::RecordsFile{1'000'000'000, "a records file"};
inline constexpr FileBound FileBound::KitContents{200'000'000, "a kit's contents"};
inline constexpr FileBound FileBound::ListFile{200'000'000, "a list"};
inline constexpr FileBound FileBound::Store{50'000'000'000, "a store"};

// A size as people read it: "512 bytes", "1.5 kB", "60 MB", "200 GB".
VELTRIN_PLATFORM_EXPORT QString readableFileSize(qint64 bytes);

// The bytes of the regular file at `path`; nullopt and *error (naming the file, and for a
// file beyond the bound its size) when it is none, cannot be read, is larger than the
// bound, or there is no memory for it.
VELTRIN_PLATFORM_EXPORT std::optional<QByteArray>
readOutsideFile(const QString& path, const FileBound& bound, QString* error = nullptr);
// The same for a file opened already (read from where it stands); `name` is the file's name
// for the error.
VELTRIN_PLATFORM_EXPORT std::optional<QByteArray>
readOutsideFile(QFile& file, const QString& name, const FileBound& bound, QString* error = nullptr);

// Opens the regular file at `path` for reading, once: without waiting (opening a FIFO would
// wait for a writer), and then checks what was opened, so a FIFO or a larger file put there
// after a look at the path is never what is read. False and *error, as readOutsideFile()
// says it, when it is none, cannot be opened or is larger than the bound; `file` is then
// closed. A resource of the program (":/...") is opened as it is.
VELTRIN_PLATFORM_EXPORT bool openOutsideFile(QFile& file, const QString& path,
                                             const FileBound& bound, QString* error = nullptr);
// The same for a path as the file system spells it (a name that is no text in the locale's
// encoding), with `name` the file's name for the error.
bool openOutsideFile(QFile& file, const QByteArray& systemPath, const QString& name,
                     const FileBound& bound, QString* error = nullptr);

// Whether the file at `path` is a regular file within the bound, for files others read
// (a store's database, a picture a decoder reads from the file itself); false and *error
// as readOutsideFile() says it.
VELTRIN_PLATFORM_EXPORT bool outsideFileWithin(const QString& path, const FileBound& bound,
                                               QString* error = nullptr);

} // namespace platform
