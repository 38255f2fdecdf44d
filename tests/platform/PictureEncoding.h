#pragma once

// Pictures written by Qt's own image writers, as another program would have saved them, for
// the picture readers' tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtGlobal>

#include <gtest/gtest.h>

inline constexpr qreal kMetersPerInch = 0.0254;

// The picture in `format`, at the writer's own quality unless `quality` (0-100) is given.
inline QByteArray encodeWithQt(const QImage& picture, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    EXPECT_TRUE(writer.write(picture)) << format;
    return bytes;
}
