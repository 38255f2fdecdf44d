#pragma once

// Large bytes (a photo's file as a design keeps it) held in a file of the program's cache
// folder and read through a mapping of it, rather than in the process's memory: a sheet of
// sixty different camera photos kept their files' 3 GB in memory for saving the design and
// for reading each again at the print resolution. The bytes are handed out as a QByteArray
// whose data lie in the mapping: copies share it as QByteArrays share their data, any change
// to one is made to a copy of its own in memory, and its pages count in the process only
// while they are read, until a reader done with them lets them go.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace platform {

class VELTRIN_PLATFORM_EXPORT MappedBytes
{
public:
    // From this size on bytes are worth a file of their own; smaller ones (a logo) stay in
    // memory.
    static constexpr qsizetype SmallestHeld = qsizetype(4) << 20;

    // A copy of the bytes in a new unnamed file of the cache folder, mapped; nullptr when
    // it cannot be written or mapped (a full disk, a folder the user may not write, the
    // first time told to the log), and the bytes then stay where they are. Any thread.
    static std::unique_ptr<MappedBytes> hold(QByteArrayView bytes);
    // Unmaps the bytes; no QByteArray may hold them any longer (holders() is 0).
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    // The bytes, as a QByteArray whose data lie in the mapping (their capacity is their
    // size, and a byte 0 follows them, as in any QByteArray). Any thread.
    QByteArray bytes() const;
    // How many QByteArrays hold the bytes now. Any thread.
    int holders() const;

    // Lets the system take back the pages of the mapping the bytes lie in: read again, they
    // come from the file, the same. Readers call it once done (a decoding, a write); nothing
    // for bytes in memory. Any thread.
    static void letPagesGo(const QByteArray& bytes);
    // Whether the bytes lie in such a mapping. Any thread.
    static bool isInFile(const QByteArray& bytes);
    // The folder the files are made in: the program's own in the user's cache folder.
    static QString folder();

private:
    MappedBytes() = default;
    void letPagesGo() const;

    char* _mapping = nullptr; // a page of memory holding the header, then the file
    size_t _mappingLength = 0;
    QArrayData* _header = nullptr;
    char* _data = nullptr;
    qsizetype _size = 0;
};

} // namespace platform
