// A text of which one data value is most of the bytes, read a piece at a time: the value's
// bytes handed on as they are decoded, the rest kept for the whole reader; and an archived
// list of strings read from such pieces into its strings.

#include "platform/core/Archive.h"
#include "platform/core/PiecewiseReading.h"
#include "platform/core/PiecewiseWriting.h"
#include "platform/core/PropertyList.h"

#include <QByteArray>
#include <QColor>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstring>

using platform::Archive;
using platform::PropertyList;

namespace {

const QString key = QStringLiteral("ImportTextArray");

struct Split
{
    bool read = true;
    bool finished = true;
    QByteArray handedOn;
    int values = 0;
    QByteArray rest;
    QString error;
    // Where the first piece was read into, with intoRoom.
    const char* room = nullptr;
};

// The text given in pieces of `size` bytes: copied in, or with intoRoom read into the
// splitter's room as a file's read would, the rest's block first reserved for the text.
Split split(const QByteArray& text, qsizetype size, bool intoRoom = false)
{
    Split result;
    platform::PropertyListDataSplitter splitter(key, [&result](QByteArrayView bytes) {
        result.handedOn.append(bytes);
        return true;
    });
    if (intoRoom)
        splitter.reserveRest(text.size());
    for (qsizetype at = 0; at < text.size() && result.read; at += size) {
        const QByteArray piece = text.mid(at, size);
        if (!intoRoom) {
            result.read = splitter.read(piece);
            continue;
        }
        char* room = splitter.room(piece.size());
        std::memcpy(room, piece.constData(), size_t(piece.size()));
        if (!result.room)
            result.room = room;
        result.read = splitter.readRoom(piece.size());
    }
    result.finished = result.read && splitter.finish();
    result.values = splitter.valuesHandedOn();
    result.rest = splitter.takeRest();
    result.error = splitter.error();
    return result;
}

} // namespace

TEST(LargeValuesInPieces, OnlyTheTopDictionarysDataOfTheKeyIsHandedOnAndTheRestReadsAlike)
{
    struct Case
    {
        const char* text;
        QByteArray handedOn; // empty: the text is kept whole
    };
    const Case cases[] = {
        {"{ A = x; ImportTextArray = <0a0b 0C>; B = <ff>; }", QByteArray("\x0a\x0b\x0c")},
        {"{ \"ImportTextArray\" = <01>; }", QByteArray("\x01")},
        {"{ 'ImportTextArray'=<0102\n03>}", QByteArray("\x01\x02\x03")},
        {"{ ImportTextArray /* a */ = // b\n <0102>; C = \"<03>\"; }", QByteArray("\x01\x02")},
        {"{ G = { ImportTextArray = <01>; }; }", {}},
        {"{ L = ( { ImportTextArray = <01>; } ); }", {}},
        {"{ A = ImportTextArray; B = <01>; }", {}},
        {"{ /* ImportTextArray = <01>; */ A = 1; // ImportTextArray = <02>\n }", {}},
        {"{ A = \"ImportTextArray = <01>\"; B = \"\\\"\"; }", {}},
        {"{ ImportTextArray = (a, b); }", {}},
        {"{ ImportTextArrayX = <01>; XImportTextArray = <02>; }", {}},
        {"{ \"Import\\TextArray\" = <01>; }", {}}, // spelt with an escape: read whole
        {"{ A/B = ImportTextArray; ImportTextArray = <ab>; }", QByteArray("\xab")},
        // No spelling of the key at all; and one that comes only after text whose brackets
        // stand in comments, strings and data, which are read as such once it comes.
        {"{ A = <01>; B = (\"x\", { C = y; }); }", {}},
        {"{ C = /* ( */ <0102>; \"a)\" = ({ D = \"}\"; }); // )\n ImportTextArray = <fe>; }",
         QByteArray("\xfe")},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.text);
        SCOPED_TRACE(c.text);
        QVariantMap expected = PropertyList::fromText(text)->toMap();
        if (!c.handedOn.isEmpty())
            expected[key] = QByteArray();
        for (const bool intoRoom : {false, true}) {
            for (qsizetype size :
                 {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), text.size()}) {
                SCOPED_TRACE(testing::Message()
                             << "pieces of " << size << (intoRoom ? " in place" : ""));
                const Split s = split(text, size, intoRoom);
                ASSERT_TRUE(s.finished) << s.error.toStdString();
                EXPECT_EQ(s.handedOn, c.handedOn);
                EXPECT_EQ(s.values, c.handedOn.isEmpty() ? 0 : 1);
                if (c.handedOn.isEmpty()) {
                    EXPECT_EQ(s.rest, text);
                    // Read where it stays: the block reserved, never copied to another.
                    if (intoRoom) {
                        EXPECT_EQ(s.rest.constData(), s.room);
                    }
                }
                const auto rest = PropertyList::fromText(s.rest);
                ASSERT_TRUE(rest.has_value());
                EXPECT_EQ(rest->toMap(), expected);
            }
        }
    }
}

TEST(LargeValuesInPieces, BadDigitsAnUnendedValueAndAStoppedSinkEndTheReading)
{
    const Split bad = split("{\n ImportTextArray = <01zz>; }", 3);
    EXPECT_FALSE(bad.read);
    EXPECT_TRUE(bad.error.startsWith(QLatin1String("line 2: ")) && bad.error.contains("data block"))
        << bad.error.toStdString();
    // Lines inside other data blocks count, whichever pieces they fall in.
    for (const qsizetype size : {qsizetype(1), qsizetype(4), qsizetype(64)}) {
        const Split later =
            split("{\n B = <01\n02>; C = (<03\n>);\n ImportTextArray = <zz>; }", size);
        EXPECT_TRUE(later.error.startsWith(QLatin1String("line 5: "))) << later.error.toStdString();
    }
    const Split odd = split("{ ImportTextArray = <012>; }", 4);
    EXPECT_FALSE(odd.read);
    EXPECT_TRUE(odd.error.contains(QLatin1String("odd number"))) << odd.error.toStdString();
    const Split unended = split("{ ImportTextArray = <0102", 5);
    EXPECT_TRUE(unended.read);
    EXPECT_FALSE(unended.finished);
    EXPECT_FALSE(unended.error.isEmpty());

    platform::PropertyListDataSplitter stopped(key, [](QByteArrayView) { return false; });
    EXPECT_FALSE(stopped.read("{ ImportTextArray = <0102>; }"));
    EXPECT_TRUE(stopped.error().isEmpty());
}

TEST(LargeValuesInPieces, AnArchivedListOfStringsReadsInPiecesAsWholeAndOtherArchivesAreRefused)
{
    const QStringList strings{QStringLiteral("100000"),
                              QString(),
                              QStringLiteral("Jos\u00e9 <&> \"M\u00fcller\""),
                              QStringLiteral("two\nlines"),
                              QStringLiteral("  spaced  "),
                              QStringLiteral("\U0001F600 past the first plane")};
    QVariantList list;
    for (const QString& s : strings)
        list.append(s);
    const QByteArray data = Archive::archivedDataWithArray(list);
    ASSERT_FALSE(data.isEmpty());
    const auto whole = Archive::arrayFromArchivedData(data);
    ASSERT_TRUE(whole.has_value());

    const auto readInPieces = [](const QByteArray& bytes,
                                 qsizetype size) -> std::optional<QStringList> {
        platform::ArchivedStringListReader reader;
        for (qsizetype at = 0; at < bytes.size(); at += size) {
            if (!reader.read(bytes.mid(at, size)))
                return std::nullopt;
        }
        return reader.finish();
    };
    for (qsizetype size : {qsizetype(1), qsizetype(5), qsizetype(64), data.size()}) {
        SCOPED_TRACE(size);
        const auto read = readInPieces(data, size);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, strings);
        ASSERT_EQ(read->size(), whole->size());
        for (qsizetype i = 0; i < read->size(); ++i)
            EXPECT_EQ(read->at(i), whole->at(i).toString());
    }
    EXPECT_EQ(readInPieces(Archive::archivedDataWithArray({}), 7), QStringList());

    // Other archives, damaged ones, and a list ended early: the whole reader's to judge.
    const QByteArray others[] = {
        Archive::archivedDataWithArray({QStringLiteral("a"), qint64(2)}),
        Archive::archivedDataWithArray(QVariantList{QVariant(QVariantList{QStringLiteral("a")})}),
        Archive::archivedDataWithColor(QColor(Qt::red)),
        QByteArray("not an archive"),
        data.left(data.size() / 2),
        QByteArray(data).replace("<integer>1</integer>", "<integer>2</integer>"),
    };
    for (const QByteArray& other : others) {
        SCOPED_TRACE(other.left(200).toStdString());
        EXPECT_FALSE(readInPieces(other, 16).has_value());
    }
}

TEST(LargeValuesInPieces, WrittenInPiecesTheTextIsTheBytesTheWholeWritersGive)
{
    // Archived lists of strings, a string at a time.
    const QList<QStringList> lists = {
        {},
        {QStringLiteral("Ann")},
        {QString(), QStringLiteral("x & y < z > w"), QStringLiteral("\u00fcber \u2014 \U0001F600"),
         QStringLiteral("tab\tline\ncarriage\rend"), QStringLiteral("bell\x07")},
    };
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join(u'|').toStdString());
        platform::ArchivedStringListWriter writer;
        QByteArray pieces;
        for (const QString& string : list)
            writer.append(string, pieces);
        writer.finish(pieces);
        QVariantList whole;
        for (const QString& string : list)
            whole.append(string);
        EXPECT_EQ(pieces, Archive::archivedDataWithArray(whole));
    }

    // A data value's text, of bytes given in pieces of every size.
    for (int size = 0; size <= 9; ++size) {
        QByteArray data;
        for (int i = 0; i < size; ++i)
            data.append(char(i * 37 + 5));
        const QByteArray whole = PropertyList::toText(QVariantMap{{key, data}});
        for (qsizetype piece = 1; piece <= 4; ++piece) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
            platform::DataTextWriter writer;
            QByteArray text;
            writer.begin(text);
            for (qsizetype at = 0; at < data.size(); at += piece)
                writer.append(data.mid(at, piece), text);
            writer.finish(text);
            EXPECT_TRUE(whole.contains(key.toLatin1() + " = " + text + ";")) << whole.constData();
        }
    }
}
