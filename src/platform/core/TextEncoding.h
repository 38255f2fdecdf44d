#pragma once

// The encoding of text that comes from outside without saying it (records files).
//
// Told for certain where the bytes say it or can be nothing else: a byte-order mark
// (UTF-8, UTF-16, UTF-32), valid UTF-8, or UTF-16 without a mark, whose ASCII characters
// put their NUL bytes on one side of each pair throughout the start of the text (its line
// ends whole characters of it, and it reads as text). Otherwise the encoding is assumed,
// and the user is to be asked:
// - bytes that are UTF-8 but for a few faults (see fewFaults), with more lines holding
//   UTF-8 characters past ASCII than lines holding bytes that are no UTF-8, are UTF-8;
//   so is ASCII text with a few NUL bytes;
// - else a multi-byte encoding of East Asia (Shift JIS, GB 18030, Big 5, EUC) when it reads
//   the bytes without fault as mostly the first-level characters of its script and not as
//   letters glued to Latin words; else the single-byte encoding the system's charset
//   detection finds likeliest (Windows-1252 for Latin-1, whose control characters are
//   never better than 1252's letters);
// - where both UTF-16 and an 8-bit reading with a few faults would do, the 8-bit one.
// In text without a mark a NUL byte is no character but a fault; bytes with more than a few
// NUL bytes that are not UTF-16 are no text.
//
// Encodings are named as the system's converters name them ("Shift_JIS", "windows-1252").

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

class VELTRIN_PLATFORM_EXPORT TextEncoding
{
public:
    // An encoding offered to the user, with its title ("Japanese (Shift JIS)").
    struct Choice
    {
        QByteArray name;
        QString title;
    };
    // The encodings offered, Unicode first, then by region.
    static const QList<Choice>& choices();
    // The title of an encoding offered; the name itself for another.
    static QString title(const QByteArray& name);

    // How the lines of a text in UTF-8 read. A line ends in a line feed, in text without
    // one in a carriage return; the last counts though it has no end. Faults are bytes that
    // are no UTF-8 and, as asked, NUL bytes and replacement characters (U+FFFD, which a
    // conversion puts for bytes its encoding does not allow). Offsets are the text's.
    struct Lines
    {
        qsizetype count = 0;
        qsizetype faulty = 0; // lines holding a fault
        qsizetype faults = 0;
        qsizetype firstFault = -1;
        qsizetype firstPastAscii = -1; // the first byte past ASCII
        bool nul = false;              // a NUL byte, fault or not
    };
    static Lines linesOf(QByteArrayView utf8, bool nulIsFault, bool replacementIsFault);
    // Whether a text's faults are few enough to read it with them, each shown as U+FFFD:
    // the lines holding them at most 1 in 100 of its lines (one line in a text of fewer than
    // 200), and the faults at most 1 in 16 of its bytes.
    static bool fewFaults(const Lines& lines, qsizetype bytes);

    struct Detected
    {
        QByteArray name;
        bool assumed = false;     // the likeliest, not for certain: the user is to be asked
        qsizetype markLength = 0; // the byte-order mark's bytes at the start
        // UTF-8 only: how the lines after the mark read, NUL bytes faults where there is no
        // mark. (Another encoding's faults show as it converts.)
        std::optional<Lines> lines;
    };
    // The encoding of the text; std::nullopt for bytes that are no text. A told encoding's
    // faults are for the caller to weigh.
    static std::optional<Detected> detect(QByteArrayView data);
    // The byte-order mark of the encoding at the start of the data: its length, else 0.
    static qsizetype markLength(QByteArrayView data, const QByteArray& name);

    // Told now and then how far a conversion is, from 0 to 1; answering false stops it.
    using Progress = std::function<bool(double fraction)>;
    // The text in UTF-8, read a piece at a time; bytes the encoding does not allow become
    // U+FFFD and are counted in `faults`. std::nullopt for an encoding the system does not
    // know, or when `progress` stopped it.
    static std::optional<QByteArray> toUtf8(QByteArrayView data, const QByteArray& name,
                                            qsizetype* faults = nullptr,
                                            const Progress& progress = {});
};

} // namespace platform
