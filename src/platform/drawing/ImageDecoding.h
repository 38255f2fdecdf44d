#pragma once

// What the bitmap decoders of Image share (Image.cpp for the formats Qt reads, Image+PSD.cpp
// for our own): the bounds every one of them meets from the picture's header, before it makes
// room for a pixel, and the size a picture is read at. Not part of the platform's interface.

#include <QSize>
#include <QString>

namespace platform::imagedecoding {

// Whether a picture of `pixels` is refused for its size, decoded `bytesPerPixel` a pixel:
// more pixels than Image::MostPixels, or more bytes than one decoded picture may take.
bool isTooLargeToDecode(const QSize& pixels, qint64 bytesPerPixel);

// What a refused picture is told by: "The PNG picture of 20000 × 20000 pixels is too large
// to read." for the kind "PNG".
QString tooLargeMessage(const QString& kind, const QSize& pixels);

// The size to read a picture of `stored` pixels at: the largest of its halvings (a half,
// a quarter...) that fits Image::HeldPixels, then the smallest of them that still gives
// `enough` across and down. Halvings are what the JPEG decoder shrinks by as it reads.
QSize decodeSize(const QSize& stored, const QSize& enough);

} // namespace platform::imagedecoding
