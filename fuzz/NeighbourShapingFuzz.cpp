// The reading of a font's shaping tables for the glyphs shaped beyond their neighbours: any
// tables read without a crash and within a bounded time, and an answer, when there is one,
// holds every glyph and is the same when the tables are read again. The program writes no
// fonts: the seeds are the tables of the fonts the tests use, each table after its length.

#include "FuzzTarget.h"

#include "platform/text/NeighbourShaping.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>

using namespace platform;

namespace fuzz {

namespace {

const char* const TableNames[] = {"GSUB", "GPOS", "GDEF", "kern"};

// The tables one after the other, each after its length (32 bits, big-endian).
QList<QByteArray> tablesOf(const QByteArray& data)
{
    QList<QByteArray> tables;
    qsizetype at = 0;
    for (int t = 0; t < 4; ++t) {
        if (at + 4 > data.size()) {
            tables.append(QByteArray());
            continue;
        }
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        at += 4;
        tables.append(data.mid(at, std::min<qsizetype>(length, data.size() - at)));
        at += tables.constLast().size();
    }
    return tables;
}

} // namespace

QList<QByteArray> seeds()
{
    QList<QByteArray> made;
    for (const char* family : {"Liberation Sans", "DejaVu Sans", "Liberation Serif"}) {
        const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(family)));
        QByteArray seed;
        for (const char* name : TableNames) {
            const QByteArray table = font.fontTable(name);
            char length[4];
            qToBigEndian<quint32>(quint32(table.size()), length);
            seed.append(length, 4);
            seed.append(table);
        }
        made.append(seed);
    }
    return made;
}

void fuzzOne(const QByteArray& data)
{
    const QList<QByteArray> t = tablesOf(data);
    const auto marked = glyphsShapedBeyondNeighbours(t.at(0), t.at(1), t.at(2), t.at(3), false);
    if (!marked)
        return;
    FUZZ_PROMISE(marked->size() == std::size_t(1) << 16, QString::number(marked->size()));
    FUZZ_PROMISE(glyphsShapedBeyondNeighbours(t.at(0), t.at(1), t.at(2), t.at(3), false) == marked,
                 QStringLiteral("another answer for the same tables"));
}

} // namespace fuzz
