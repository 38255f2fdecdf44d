#pragma once

// A photo-like JPEG for the benchmarks of large pictures: soft gradients with noise (which
// JPEG cannot squeeze away, so its bytes are a photo's), at quality 85.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>

#include <algorithm>

inline QByteArray noisyPhotoJpeg(const QSize& size)
{
    QImage pixels(size, QImage::Format_RGB32);
    QPainter painter(&pixels);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(230, 190, 120));
    painter.fillRect(pixels.rect(), sky);
    painter.end();
    QRandomGenerator random(7);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int noise = int(random.bounded(24)) - 12;
            const QRgb p = row[x];
            row[x] =
                qRgb(std::clamp(qRed(p) + noise, 0, 255), std::clamp(qGreen(p) + noise, 0, 255),
                     std::clamp(qBlue(p) + noise, 0, 255));
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(pixels))
        return QByteArray();
    return out;
}
