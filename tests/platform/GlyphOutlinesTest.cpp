#include "platform/text/GlyphOutlines.h"

#include "TestFont.h"

#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The same outline: element for element, each point within a sixteenth of a pixel. The font
// engine's hinting may move a point by a 64th between two askings of one glyph (it depends
// on what was drawn before); another glyph or size differs by whole pixels.
testing::AssertionResult sameOutline(const QPainterPath& a, const QPainterPath& b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return testing::AssertionFailure()
               << a.elementCount() << " elements against " << b.elementCount();
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element p = a.elementAt(i);
        const QPainterPath::Element q = b.elementAt(i);
        if (p.type != q.type || std::abs(p.x - q.x) > 1.0 / 16 || std::abs(p.y - q.y) > 1.0 / 16)
            return testing::AssertionFailure() << "element " << i << " at " << p.x << "," << p.y
                                               << " against " << q.x << "," << q.y;
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(GlyphOutlines, CachedOutlinesMatchTheFontPerSizeAndGlyph)
{
    for (qreal pixelSize : {12.0, 30.0}) {
        QFont font = testFont();
        font.setPixelSize(int(pixelSize));
        const QRawFont sized = QRawFont::fromFont(font);
        ASSERT_TRUE(sized.isValid());
        for (QChar c : QStringLiteral("Ag%")) {
            const quint32 glyph = sized.glyphIndexesForString(QString(c)).value(0);
            const QPainterPath expected = sized.pathForGlyph(glyph);
            EXPECT_TRUE(sameOutline(platform::glyphOutline(sized, glyph), expected))
                << pixelSize << " " << int(c.unicode());
            EXPECT_TRUE(sameOutline(platform::glyphOutline(sized, glyph), expected))
                << "from the cache";
        }
    }
    EXPECT_TRUE(platform::glyphOutline(QRawFont(), 1).isEmpty());
}
