#pragma once

// The encoding of text that comes from outside without saying it (records files).
//
// Told for certain where the bytes say it or can be nothing else: a byte-order mark
// (UTF-8, UTF-16, UTF-32), valid UTF-8, or UTF-16 without a mark, whose ASCII characters
// put their NUL bytes on one side of each pair. Otherwise the encoding is assumed: a
// multi-byte encoding of East Asia (Shift JIS, GB 18030, Big 5, EUC) when it reads the
// bytes without fault as the common characters of its script and not as letters glued to
// Latin words, else the single-byte encoding the system's charset detection finds likeliest
// (Windows-1252 for Latin-1, whose control characters are never better than 1252's
// letters). Other bytes with NUL in them are no text.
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

    struct Detected
    {
        QByteArray name;
        bool assumed = false;     // the likeliest, not for certain
        qsizetype markLength = 0; // the byte-order mark's bytes at the start
    };
    // The encoding of the text; std::nullopt for bytes that are no text.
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
