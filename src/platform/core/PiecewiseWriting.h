#pragma once

// Writing a property-list text of which one data value is most of the bytes (a document
// holding a large merge's records) a piece at a time, in the very bytes the whole writers
// give, never holding that value whole, as bytes or as text (what PiecewiseReading.h reads
// back):
// - ArchivedStringListWriter gives the archived data of a list of strings (what
//   Archive::archivedDataWithArray() writes for one) a string at a time.
// - DataTextWriter gives the text of a data value ("<0a0b0c0d 0e>", as
//   PropertyList::toText() writes it) of bytes given in pieces.
// Each appends to the caller's buffer, which the caller writes out and empties as it likes.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

class VELTRIN_PLATFORM_EXPORT ArchivedStringListWriter
{
public:
    ArchivedStringListWriter();

    // The archive's bytes for the next string (the archive's beginning before the first).
    void append(const QString& string, QByteArray& out);
    // After the last string: the archive's end (a list of no strings whole).
    void finish(QByteArray& out);

private:
    // The archive's text before the first string's, between two strings' and after the
    // last string's.
    QByteArray _head;
    QByteArray _between;
    QByteArray _tail;
    bool _any = false;
};

class VELTRIN_PLATFORM_EXPORT DataTextWriter
{
public:
    // The opening bracket.
    void begin(QByteArray& out);
    // The next bytes' digits.
    void append(QByteArrayView bytes, QByteArray& out);
    // The closing bracket.
    void finish(QByteArray& out);

private:
    qint64 _written = 0;
};

} // namespace platform
