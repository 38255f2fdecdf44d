#pragma once

// Pictures of many pixels in few bytes, made in a moment: a photo's pixel count without a
// photo's bytes, and a header stating a picture of gigabytes.

#include <QByteArray>
#include <QSize>

#include <cstdint>

namespace largepictures {

inline QByteArray bigEndian(std::uint64_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[bytes - 1 - i] = char((value >> (8 * i)) & 0xff);
    return out;
}

// A PNG chunk with its CRC.
inline QByteArray pngChunk(const char* type, const QByteArray& body)
{
    const QByteArray typed = QByteArray(type) + body;
    std::uint32_t crc = 0xffffffff;
    for (const char byte : typed) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return bigEndian(std::uint64_t(body.size()), 4) + typed + bigEndian(~crc, 4);
}

} // namespace largepictures

// A baseline JPEG of one mid grey, of any size. Every 8 × 8 block of each of its three
// channels holds nothing but a DC difference of zero, coded by one-symbol Huffman tables as
// two zero bits, so its data is a run of zero bytes (about a byte for every 85 pixels).
inline QByteArray plainJpeg(const QSize& pixels)
{
    using largepictures::bigEndian;
    const auto segment = [](char marker, const QByteArray& body) {
        return QByteArray("\xff", 1) + marker + bigEndian(std::uint64_t(body.size() + 2), 2) + body;
    };
    QByteArray out("\xff\xd8", 2);
    out += segment('\xdb', QByteArray(1, '\0') + QByteArray(64, '\x01')); // quantisation
    QByteArray frame = QByteArray(1, '\x08') + bigEndian(std::uint64_t(pixels.height()), 2)
                       + bigEndian(std::uint64_t(pixels.width()), 2) + '\x03';
    for (char component = 1; component <= 3; ++component)
        frame += QByteArray(1, component) + QByteArray("\x11\x00", 2);
    out += segment('\xc0', frame);
    // One code of one bit in each table: category 0 for DC, end of block for AC.
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(16, '\0');
    out += segment('\xc4', QByteArray(1, '\x00') + oneCode);
    out += segment('\xc4', QByteArray(1, '\x10') + oneCode);
    out += segment('\xda', QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00", 10));
    const qint64 blocks = qint64((pixels.width() + 7) / 8) * ((pixels.height() + 7) / 8) * 3;
    out += QByteArray(qsizetype((blocks * 2 + 7) / 8), '\0');
    out += QByteArray("\xff\xd9", 2);
    return out;
}

// A PNG whose header states that size and bit depth of RGBA pixels, with a few bytes of
// image data: what a file built to exhaust the memory of its reader looks like.
inline QByteArray pngStating(const QSize& pixels, int depth)
{
    using largepictures::bigEndian;
    using largepictures::pngChunk;
    const QByteArray header = bigEndian(std::uint64_t(pixels.width()), 4)
                              + bigEndian(std::uint64_t(pixels.height()), 4) + char(depth)
                              + QByteArray("\x06\x00\x00\x00", 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8))
           + pngChunk("IEND", {});
}

// A PSD whose header states that size of 8-bit RGB pixels, compressed, with a few bytes of
// rows behind it.
inline QByteArray psdStating(const QSize& pixels)
{
    using largepictures::bigEndian;
    QByteArray out("8BPS");
    out += bigEndian(1, 2) + QByteArray(6, '\0') + bigEndian(3, 2);
    out +=
        bigEndian(std::uint64_t(pixels.height()), 4) + bigEndian(std::uint64_t(pixels.width()), 4);
    out += bigEndian(8, 2) + bigEndian(3, 2);                   // depth, RGB
    out += bigEndian(0, 4) + bigEndian(0, 4) + bigEndian(0, 4); // colour data, resources, layers
    out += bigEndian(1, 2);                                     // PackBits
    return out + QByteArray(64, '\x02');
}
