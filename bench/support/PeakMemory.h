#pragma once

// The peak resident set of the benchmark process so far, MiB (0 where the system does not
// say): run one case a process to read it for that case, or set it back before the case.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>

// A figure of the process's status in kB ("VmHWM:", "VmRSS:"), as MiB.
inline double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

inline double peakResidentMiB()
{
    return statusMiB("VmHWM:");
}

// The resident set now, MiB (0 where the system does not say).
inline double residentMiB()
{
    return statusMiB("VmRSS:");
}

// Hands the memory freed so far back to the system and sets the peak resident set back to
// the resident set now (Linux), so the peak read after the runs is theirs.
inline void resetPeakResident()
{
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}
