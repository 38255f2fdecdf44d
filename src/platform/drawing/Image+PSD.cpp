// PSD pictures: the merged image that layered files carry beside their layers, 8 or 16
// bits a channel, raw or run-length (PackBits) compressed, in RGB, greyscale or CMYK.
// Anything else (other colour modes and depths, compressed with zip, the large-document
// variant) is refused with a message saying what. Every length and offset is checked
// against the data, which comes from outside. The picture meets the bounds of every other
// format before room is made for it, and is read a row at a time into the pixels asked
// for, never held whole on its way.

#include "platform/drawing/Image.h"

#include "platform/drawing/ImageDecoding.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr qreal kMetersPerInch = 0.0254;

// A cursor over big-endian data that fails, never reads, past the end.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : _data(data) {}
    bool ok() const { return _ok; }
    qsizetype at() const { return _at; }
    qsizetype left() const { return _data.size() - _at; }
    bool skip(qint64 bytes)
    {
        if (!_ok || bytes < 0 || bytes > left())
            return _ok = false;
        _at += qsizetype(bytes);
        return true;
    }
    bool seek(qsizetype to)
    {
        if (!_ok || to < 0 || to > _data.size())
            return _ok = false;
        _at = to;
        return true;
    }
    quint32 u32() { return read<quint32>(); }
    quint16 u16() { return read<quint16>(); }
    quint8 u8() { return read<quint8>(); }
    const uchar* bytes(qint64 count)
    {
        const uchar* start = reinterpret_cast<const uchar*>(_data.constData()) + _at;
        return skip(count) ? start : nullptr;
    }

private:
    template <typename T>
    T read()
    {
        if (!_ok || left() < qsizetype(sizeof(T))) {
            _ok = false;
            return 0;
        }
        const T value = qFromBigEndian<T>(_data.constData() + _at);
        _at += sizeof(T);
        return value;
    }

    const QByteArray& _data;
    qsizetype _at = 0;
    bool _ok = true;
};

enum ColourMode { Greyscale = 1, RGB = 3, CMYK = 4 };

// PackBits: a count byte n, then n + 1 literal bytes (n 0 to 127) or one byte repeated
// 1 - n times (n -1 to -127); -128 does nothing. False when the row does not come out
// exactly `length` bytes from exactly the packed bytes.
bool unpackBits(const uchar* in, qsizetype packed, uchar* out, qsizetype length)
{
    qsizetype i = 0, o = 0;
    while (i < packed) {
        const int n = qint8(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > packed || o + n + 1 > length)
                return false;
            std::memcpy(out + o, in + i, std::size_t(n + 1));
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= packed || o + 1 - n > length)
                return false;
            std::memset(out + o, in[i++], std::size_t(1 - n));
            o += 1 - n;
        }
    }
    return o == length;
}

// What the header and the sections before the picture say, read and checked without
// touching a pixel.
struct PsdHeader
{
    quint32 width = 0;
    quint32 height = 0;
    int depth = 8;
    int mode = RGB;
    int channels = 0;
    int colourChannels = 0;
    // Whether the first channel after the colours is the merged picture's transparency.
    bool alpha = false;
    int compression = 0;
    double dpiX = 72.0;
    double dpiY = 72.0;
    // Where the picture's data starts, after its compression.
    qsizetype pixelsAt = 0;
    // Refused for its size: nothing after the fixed header was read.
    bool tooLarge = false;

    QSize pixels() const { return QSize(int(width), int(height)); }
    int kept() const { return colourChannels + (alpha ? 1 : 0); }
    int sampleBytes() const { return depth / 8; }
    qint64 rowBytes() const { return qint64(width) * sampleBytes(); }
    // 8-bit channels are decoded into 32 bits a pixel, 16-bit ones into 64.
    qint64 decodedBytesPerPixel() const { return depth == 8 ? 4 : 8; }
    QSizeF pointSize() const { return QSizeF(width * 72.0 / dpiX, height * 72.0 / dpiY); }
};

// The header of PSD data; nothing, with the reason in *why, for a PSD of a kind that is not
// read or one damaged before its picture. A picture refused for the size its fixed header
// states is told so (tooLarge) before anything after that header is looked at, as for every
// format: a header of a few bytes may state a picture of gigabytes.
std::optional<PsdHeader> readPsdHeader(const QByteArray& data, QString* why)
{
    const auto fail = [why](const QString& reason) -> std::optional<PsdHeader> {
        *why = reason;
        return std::nullopt;
    };
    PsdHeader header;
    Reader in(data);
    in.skip(4); // "8BPS"
    const quint16 version = in.u16();
    in.skip(6);
    header.channels = in.u16();
    header.height = in.u32();
    header.width = in.u32();
    header.depth = in.u16();
    header.mode = in.u16();
    if (!in.ok())
        return fail(QStringLiteral("the data ends inside its header."));
    if (version != 1)
        return fail(QStringLiteral("only the standard form is read, not the large-document form."));
    if (header.mode != Greyscale && header.mode != RGB && header.mode != CMYK)
        return fail(
            QStringLiteral("only RGB, greyscale and CMYK pictures are read, not colour mode %1.")
                .arg(header.mode));
    if (header.depth != 8 && header.depth != 16)
        return fail(
            QStringLiteral("only 8 and 16 bits a channel are read, not %1.").arg(header.depth));
    header.colourChannels = header.mode == Greyscale ? 1 : header.mode == RGB ? 3 : 4;
    if (header.channels < header.colourChannels || header.channels > 56)
        return fail(QStringLiteral("%1 channels do not make a picture of its colour mode.")
                        .arg(header.channels));
    if (header.width == 0 || header.height == 0 || header.width > 300000 || header.height > 300000)
        return fail(QStringLiteral("its size %1 × %2 is not a picture's.")
                        .arg(header.width)
                        .arg(header.height));
    if (imagedecoding::isTooLargeToDecode(header.pixels(), header.decodedBytesPerPixel())) {
        header.tooLarge = true;
        return header;
    }

    // Colour mode data (none for these modes), then the resources: the resolution.
    in.skip(in.u32());
    const quint32 resourcesLength = in.u32();
    const qsizetype resourcesEnd = in.at() + qsizetype(resourcesLength);
    while (in.ok() && in.at() + 12 <= resourcesEnd) {
        if (in.u32() != 0x3842494d) // "8BIM"
            break;
        const quint16 id = in.u16();
        const quint8 nameLength = in.u8();
        in.skip(nameLength + ((nameLength + 1) % 2)); // the name padded to an even length
        const quint32 size = in.u32();
        const qsizetype next = in.at() + qsizetype(size) + qsizetype(size % 2);
        if (id == 0x03ed && size >= 16) {
            // Resolution: 16.16 fixed-point values, unit 1 per inch, 2 per centimetre.
            const auto resolution = [&in]() {
                const double value = in.u32() / 65536.0;
                const quint16 unit = in.u16();
                in.skip(2);
                return unit == 2 ? value * 2.54 : value;
            };
            const double x = resolution();
            const double y = resolution();
            // Below 1 dpi a resolution is absurd (a few pixels metres wide): unstated.
            if (x >= 1.0 && y >= 1.0 && std::isfinite(x) && std::isfinite(y)) {
                header.dpiX = x;
                header.dpiY = y;
            }
        }
        if (next > resourcesEnd)
            break;
        in.seek(next);
    }
    in.seek(resourcesEnd);

    // Layers: only whether the first extra channel is the merged picture's transparency
    // (the layer count is negative then).
    const quint32 layersLength = in.u32();
    const qsizetype layersEnd = in.at() + qsizetype(layersLength);
    bool mergedAlpha = false;
    if (layersLength >= 6) {
        in.u32(); // the layer information's length
        mergedAlpha = qint16(in.u16()) < 0;
    }
    in.seek(layersEnd);
    header.compression = in.u16();
    if (!in.ok())
        return fail(QStringLiteral("the data ends before its picture."));
    if (header.compression != 0 && header.compression != 1)
        return fail(QStringLiteral("its picture is compressed in a way that is not read (%1).")
                        .arg(header.compression));
    header.alpha = mergedAlpha && header.channels > header.colourChannels;
    header.pixelsAt = in.at();
    return header;
}

// The rows of the kept channels of a PSD's picture, handed out one y at a time for every
// channel together: raw rows where they lie in the data, packed rows unpacked into room for
// one row a channel. The whole planes are never held.
class PsdRows
{
public:
    PsdRows(const QByteArray& data, const PsdHeader& header) : _data(data), _header(header) {}

    // Why the data cannot hold the picture's rows: checked from the lengths alone, before
    // room is made for anything; empty when it can.
    QString missing()
    {
        const qint64 rowBytes = _header.rowBytes();
        const qint64 height = _header.height;
        const qint64 left = _data.size() - _header.pixelsAt;
        if (_header.compression == 0) {
            // The planes one after the other, the kept ones first.
            if (left < rowBytes * height * _header.kept())
                return QStringLiteral("the data ends inside its picture.");
            for (int c = 0; c < _header.kept(); ++c)
                _next.push_back(_header.pixelsAt + qsizetype(rowBytes * height * c));
            return {};
        }
        // A packed length for every row of every channel, then the rows; a packed row takes
        // at least two bytes for every 128 it unpacks to.
        const qint64 lengths = qint64(_header.channels) * height * 2;
        const qint64 leastRows = qint64(_header.kept()) * height * 2 * ((rowBytes + 127) / 128);
        if (left < lengths + leastRows)
            return QStringLiteral("the data ends inside its row lengths.");
        qint64 at = _header.pixelsAt + lengths;
        for (int c = 0; c < _header.kept(); ++c) {
            _next.push_back(qsizetype(at));
            for (qint64 y = 0; y < height; ++y)
                at += packedLength(c, y);
        }
        if (at > _data.size())
            return QStringLiteral("the data ends inside its picture.");
        _rows.assign(std::size_t(_header.kept()) * std::size_t(rowBytes), 0);
        return {};
    }

    // Row y of every kept channel, in *rows; false for a packed row that is damaged. Rows
    // are asked for in order, each once.
    bool read(quint32 y, std::vector<const uchar*>& rows)
    {
        const qint64 rowBytes = _header.rowBytes();
        const auto* bytes = reinterpret_cast<const uchar*>(_data.constData());
        rows.resize(std::size_t(_header.kept()));
        for (int c = 0; c < _header.kept(); ++c) {
            if (_header.compression == 0) {
                rows[std::size_t(c)] = bytes + _next[std::size_t(c)];
                _next[std::size_t(c)] += qsizetype(rowBytes);
                continue;
            }
            const qint64 packed = packedLength(c, y);
            uchar* out = _rows.data() + std::size_t(c) * std::size_t(rowBytes);
            if (!unpackBits(bytes + _next[std::size_t(c)], qsizetype(packed), out,
                            qsizetype(rowBytes)))
                return false;
            _next[std::size_t(c)] += qsizetype(packed);
            rows[std::size_t(c)] = out;
        }
        return true;
    }

private:
    qint64 packedLength(int channel, qint64 y) const
    {
        const qsizetype at =
            _header.pixelsAt + qsizetype((qint64(channel) * _header.height + y) * 2);
        return qFromBigEndian<quint16>(_data.constData() + at);
    }

    const QByteArray& _data;
    const PsdHeader _header;
    // Where the next row of each kept channel starts.
    std::vector<qsizetype> _next;
    // Room for one unpacked row a kept channel.
    std::vector<uchar> _rows;
};

void setReason(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

QString cannotRead(const QString& why)
{
    return QStringLiteral("The PSD picture cannot be read: %1").arg(why);
}

} // namespace

std::optional<QSize> Image::psdTooLargeToRead(const QByteArray& data)
{
    QString why;
    const std::optional<PsdHeader> header = readPsdHeader(data, &why);
    return header && header->tooLarge ? std::optional<QSize>(header->pixels()) : std::nullopt;
}

std::optional<QSizeF> Image::psdStatedSize(const QByteArray& data, QString* error)
{
    QString why;
    std::optional<PsdHeader> header = readPsdHeader(data, &why);
    if (header && header->tooLarge) {
        setReason(error, imagedecoding::tooLargeMessage(QStringLiteral("PSD"), header->pixels()));
        return std::nullopt;
    }
    if (header)
        why = PsdRows(data, *header).missing();
    if (!why.isEmpty()) {
        setReason(error, cannotRead(why));
        return std::nullopt;
    }
    return header->pointSize();
}

ImagePtr Image::fromPSDData(const QByteArray& data, QString* error, const QSize& enough)
{
    QString why;
    const std::optional<PsdHeader> read = readPsdHeader(data, &why);
    if (read && read->tooLarge) {
        setReason(error, imagedecoding::tooLargeMessage(QStringLiteral("PSD"), read->pixels()));
        return nullptr;
    }
    if (!read) {
        setReason(error, cannotRead(why));
        return nullptr;
    }
    const PsdHeader& header = *read;
    PsdRows rows(data, header);
    if (const QString missing = rows.missing(); !missing.isEmpty()) {
        setReason(error, cannotRead(missing));
        return nullptr;
    }

    // Read at the pixels needed, within what a picture is held at: each pixel made of the
    // stored pixels it covers, averaged (weighted by their transparency).
    const QSize stored = header.pixels();
    const QSize size = imagedecoding::decodeSize(stored, enough);
    QImage bitmap(size, header.depth == 8 ? QImage::Format_ARGB32 : QImage::Format_RGBA64);
    if (bitmap.isNull()) {
        setReason(error, cannotRead(QStringLiteral("it is too large.")));
        return nullptr;
    }
    const int sampleBytes = header.sampleBytes();
    const int colours = header.colourChannels;
    // Sample of channel c at x in its row as 0-1.
    const auto sample = [&](const std::vector<const uchar*>& row, int c, quint32 x) {
        const uchar* at = row[std::size_t(c)] + std::size_t(x) * std::size_t(sampleBytes);
        return header.depth == 8 ? at[0] / 255.0 : qFromBigEndian<quint16>(at) / 65535.0;
    };
    // The stored columns each pixel covers end where the next one's start.
    std::vector<quint32> columnEnds(std::size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columnEnds[std::size_t(x)] = quint32(qint64(x + 1) * header.width / size.width());
    // For each pixel of a row: red, green and blue, each times its transparency, and the
    // transparency, summed over what it covers.
    std::vector<double> sums(std::size_t(size.width()) * 4);
    std::vector<const uchar*> row;
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const quint32 firstRow = quint32(qint64(y) * header.height / size.height());
        const quint32 endRow = quint32(qint64(y + 1) * header.height / size.height());
        for (quint32 storedY = firstRow; storedY < endRow; ++storedY) {
            if (!rows.read(storedY, row)) {
                setReason(error, cannotRead(QStringLiteral("a compressed row is damaged.")));
                return nullptr;
            }
            std::size_t pixel = 0;
            for (quint32 x = 0; x < header.width; ++x) {
                if (x >= columnEnds[pixel])
                    ++pixel;
                double rgb[3];
                if (header.mode == Greyscale) {
                    rgb[0] = rgb[1] = rgb[2] = sample(row, 0, x);
                } else if (header.mode == RGB) {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = sample(row, c, x);
                } else {
                    // CMYK is stored inverted (1 is no ink): each colour times the black.
                    const double k = sample(row, 3, x);
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = sample(row, c, x) * k;
                }
                double a = 1.0;
                if (header.alpha) {
                    // The merged colours are blended with white where the picture is not
                    // opaque: take the white out again.
                    a = sample(row, colours, x);
                    for (double& v : rgb)
                        v = a > 0.0 ? std::clamp((v - (1.0 - a)) / a, 0.0, 1.0) : 0.0;
                }
                double* sum = sums.data() + pixel * 4;
                for (int c = 0; c < 3; ++c)
                    sum[c] += rgb[c] * a;
                sum[3] += a;
            }
        }
        const double rowsCovered = endRow - firstRow;
        quint32 columnStart = 0;
        for (int x = 0; x < size.width(); ++x) {
            const double* sum = sums.data() + std::size_t(x) * 4;
            const double covered = (columnEnds[std::size_t(x)] - columnStart) * rowsCovered;
            columnStart = columnEnds[std::size_t(x)];
            const double a = sum[3] / covered;
            double rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = sum[3] > 0.0 ? std::clamp(sum[c] / sum[3], 0.0, 1.0) : 0.0;
            if (header.depth == 8)
                reinterpret_cast<QRgb*>(bitmap.scanLine(y))[x] =
                    qRgba(qRound(rgb[0] * 255), qRound(rgb[1] * 255), qRound(rgb[2] * 255),
                          qRound(a * 255));
            else
                reinterpret_cast<QRgba64*>(bitmap.scanLine(y))[x] = QRgba64::fromRgba64(
                    quint16(qRound(rgb[0] * 65535)), quint16(qRound(rgb[1] * 65535)),
                    quint16(qRound(rgb[2] * 65535)), quint16(qRound(a * 65535)));
        }
    }
    // The resolution goes with the pixels, so the picture keeps its size in points.
    bitmap.setDotsPerMeterX(qRound(header.dpiX * size.width() / stored.width() / kMetersPerInch));
    bitmap.setDotsPerMeterY(qRound(header.dpiY * size.height() / stored.height() / kMetersPerInch));

    auto image = std::make_shared<Image>(Key{});
    image->_kind = RepresentationKind::Bitmap;
    image->_size = header.pointSize();
    image->_reducedFromData = size != stored;
    image->_bitmap = std::move(bitmap);
    image->_sourceData = data;
    return image;
}

} // namespace platform
