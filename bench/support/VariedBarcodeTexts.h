#pragma once

// Texts for barcodes of each symbology that differ from one iteration to the next, each
// valid for its symbology: barcodes keep one drawing per symbology and text, so a benchmark
// that encodes the same text again measures a look-up, not the encoding. A text is a fixed
// head and tail around a number of a fixed count of digits (10^digits texts before one
// comes again).

#include "platform/drawing/Barcode.h"

#include <QString>

#include <array>

struct VariedBarcodeText
{
    platform::Barcode::Symbology symbology;
    const char* head;
    int digits;
    const char* tail;

    // The n-th text: n's last `digits` digits between the head and the tail.
    QString operator()(qint64 n) const
    {
        qint64 modulus = 1;
        for (int i = 0; i < digits; ++i)
            modulus *= 10;
        return QString::fromLatin1(head)
               + QStringLiteral("%1").arg(n % modulus, digits, 10, QLatin1Char('0'))
               + QString::fromLatin1(tail);
    }
};

// By the barcode graphic's type (0 to 15), with the lengths of its sample texts. UPC-E's
// head is its number system; its last digit (6) expands only after a digit that is not 0,
// so the tail gives that digit (5) too;
// Codabar's start and stop characters are given, as the library needs them.
inline constexpr std::array<VariedBarcodeText, 16> kVariedBarcodeTexts{{
    {platform::Barcode::Symbology::Code39, "66", 10, ""},
    {platform::Barcode::Symbology::Code128, "ABC", 5, ""},
    {platform::Barcode::Symbology::ExtendedCode39, "ABC", 5, ""},
    {platform::Barcode::Symbology::Interleaved2of5, "", 6, ""},
    {platform::Barcode::Symbology::Industrial2of5, "", 5, ""},
    {platform::Barcode::Symbology::UPCA, "1", 10, ""},
    {platform::Barcode::Symbology::UPCE, "0", 4, "56"},
    {platform::Barcode::Symbology::EAN, "1", 11, ""},
    {platform::Barcode::Symbology::EAN, "1", 6, ""},
    {platform::Barcode::Symbology::POSTNET, "", 5, ""},
    {platform::Barcode::Symbology::MSIPlessey, "", 5, ""},
    {platform::Barcode::Symbology::Plessey, "", 5, ""},
    {platform::Barcode::Symbology::Codabar, "A", 5, "A"},
    {platform::Barcode::Symbology::RoyalMail, "ABC", 5, ""},
    {platform::Barcode::Symbology::PLANET, "1", 10, ""},
    {platform::Barcode::Symbology::JapanPost, "", 7, ""},
}};
