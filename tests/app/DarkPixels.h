#pragma once

// What a user sees of bars and marks in a picture of the screen or of an export: the box
// of its dark pixels, how many there are, and where they lie within that box, so that two
// pictures of one barcode are compared at their own resolution; and the light mark the
// design puts where a wider record's barcode reaches.

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>

// The box of the dark pixels within `area`; empty when there are none.
inline QRect darkPixelsBox(const QImage& picture, const QRect& area)
{
    QRect box;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

inline int darkPixelCount(const QImage& picture, const QRect& area)
{
    int count = 0;
    const QRect within = area.intersected(picture.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            count += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

// The dark pixels of each quarter of the box (top left, top right, bottom left, bottom
// right): a barcode turned or mirrored has its caption and its bars' pattern elsewhere.
inline std::array<int, 4> darkPixelsByQuarter(const QImage& picture, const QRect& box)
{
    const QPoint middle = box.center();
    return {darkPixelCount(picture, QRect(box.topLeft(), middle)),
            darkPixelCount(
                picture, QRect(QPoint(middle.x() + 1, box.top()), QPoint(box.right(), middle.y()))),
            darkPixelCount(picture, QRect(QPoint(box.left(), middle.y() + 1),
                                          QPoint(middle.x(), box.bottom()))),
            darkPixelCount(picture, QRect(middle + QPoint(1, 1), box.bottomRight()))};
}

// Whether the pixel is of the mark the design puts where a wider record's barcode reaches:
// light orange, neither white nor dark.
inline bool inWidestRecordMark(const QImage& picture, const QPoint& at)
{
    const QColor c = picture.pixelColor(at);
    return c.red() > c.blue() + 20 && qGray(c.rgb()) >= 128;
}
