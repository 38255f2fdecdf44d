#pragma once

// How much of a mapping the process holds in memory now, for tests of bytes held in a file
// and read through a mapping of it (Linux).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

// The resident bytes ("Rss:" of /proc/self/smaps) of the mapping the address lies in; -1
// when no mapping holds it or the system does not say.
inline qint64 residentBytesOfMappingAt(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const quintptr place = quintptr(address);
    bool within = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping starts with its range, "start-end perms ...", in hexadecimal.
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool startRead = false;
            bool endRead = false;
            const quintptr start = line.left(dash).toULongLong(&startRead, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16);
            if (startRead && endRead) {
                within = start <= place && place < end;
                continue;
            }
        }
        if (within && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
