#pragma once

// A PDF picture made for a test: one page of a size in points, with a rectangle of it filled.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The maker's name, when given, tells apart PDFs otherwise alike (a picture the run has
// already read is not read again).
inline QByteArray onePagePdf(const QSizeF& points, const QRectF& filled, const QColor& colour,
                             const QString& maker = QString())
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    if (!maker.isEmpty())
        writer.setCreator(maker);
    QPainter painter(&writer);
    painter.fillRect(filled, colour);
    painter.end();
    return pdf;
}
