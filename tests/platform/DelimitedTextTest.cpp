#include "platform/core/DelimitedText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>

using platform::DelimitedText;

TEST(DelimitedTextTest, RecordsAndFields)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        char separator;
        QList<QStringList> records;
    } cases[] = {
        {"CR LF, a short second line",
         "a\tb\tc\r\nd\te\r\n",
         '\t',
         {{"a", "b", "c"}, {"d", "e", " "}}},
        {"LF with a final line end", "a\nb\n", '\t', {{"a"}, {"b"}}},
        {"LF without a final line end", "a\nb", '\t', {{"a"}, {"b"}}},
        {"CR only", "a,b\rc,d\r", ',', {{"a", "b"}, {"c", "d"}}},
        // A line end splits the text only before more text: one at the very end does not
        // choose the lines' end, and a CR LF there ends the last line.
        {"LF lines, CR LF at the very end", "a\nb\nc\r\n", ',', {{"a"}, {"b"}, {"c"}}},
        {"CR lines, CR LF at the very end", "a\rb\r\n", ',', {{"a"}, {"b"}}},
        {"LF lines, a CR at the very end", "a\nb\r", ',', {{"a"}, {"b"}}},
        {"one line ended by CR", "a,b\r", ',', {{"a", "b"}}},
        {"a CR that splits comes before LF", "a\rb\nc\n", ',', {{"a"}, {"b\nc"}}},
        {"CR LF lines, an LF inside a line is text", "a\nb\r\nc\r\n", ',', {{"a\nb"}, {"c"}}},
        {"a quoted comma is one field",
         "\"Smith, Ann\",Springfield\n",
         ',',
         {{"Smith, Ann", "Springfield"}}},
        {"quotes inside stay text", "ab\"c,d\n", ',', {{"ab\"c", "d"}}},
        {"a doubled quote", "\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
        {"a line end inside quotes", "\"one\ntwo\",3\n4,5\n", ',', {{"one\ntwo", "3"}, {"4", "5"}}},
        {"a quoted CR does not choose the line end",
         "\"x\ry\",1\n2,3\n",
         ',',
         {{"x\ry", "1"}, {"2", "3"}}},
        {"the widest record sets the columns",
         "a\nb,c,d\n",
         ',',
         {{"a", " ", " "}, {"b", "c", "d"}}},
        {"an empty line is a record", "a\n\nb\n", ',', {{"a"}, {""}, {"b"}}},
        {"tabs are text in a comma file", "a\tb,c\n", ',', {{"a\tb", "c"}}},
        {"UTF-8 with a mark", "\xEF\xBB\xBFM\xC3\xBCller\n", ',', {{"Müller"}}},
        {"a second mark is text",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "6\n",
         ',',
         {{QString(QChar(0xFEFF)) + QLatin1String("6")}}},
        {"UTF-16",
         QByteArray("\xFF\xFE"
                    "a\0,\0b\0\n\0",
                    10),
         ',',
         {{"a", "b"}}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto text = DelimitedText::read(c.data, QLatin1Char(c.separator), &error);
        EXPECT_TRUE(text) << c.name << ": " << error.toStdString();
        if (!text)
            continue;
        EXPECT_EQ(text->records(), c.records) << c.name;
        EXPECT_EQ(text->columns(), c.records.first().size()) << c.name;
    }
}

namespace {

// The text in the encoding, with the encoding's byte-order mark when asked for.
QByteArray encodedText(const QString& text, const char* encoding, bool marked)
{
    QStringEncoder encoder(encoding,
                           marked ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

} // namespace

// Records files come in the encodings of the systems that wrote them. What a byte-order
// mark, valid UTF-8 or UTF-16's NUL bytes tell is certain; the others are assumed, as
// likely as their bytes make them: Latin-1's letters read as Windows-1252's, whose
// punctuation (the euro sign, dashes, quotes) and Central European letters Latin-1 lacks.
TEST(DelimitedTextTest, RecordsReadInTheEncodingTheFileIsIn)
{
    const QString invoices = QStringLiteral("Invoice\tNote\n€ 25 – paid\tŠtefan Žák\n"
                                            "€ 40 – “due”\tZoë Brontë\n");
    const QString japanese =
        QStringLiteral("名前\t住所\n山田太郎\t東京都新宿区\n佐藤花子\t大阪市北区\n");
    const QString chinese = QStringLiteral("姓名\t城市\n王小明\t北京\n李华\t上海\n张伟\t广州\n");
    const QString western =
        QStringLiteral("Name\tCity\nStefan Müller\tZürich\nJosé García\tMálaga\n");
    struct Case
    {
        const char* name;
        QString text;
        const char* encoding; // written in
        bool marked;
        const char* read; // read in
        bool assumed;
    } cases[] = {
        {"UTF-8", invoices, "UTF-8", false, "UTF-8", false},
        {"UTF-8 with a mark", japanese, "UTF-8", true, "UTF-8", false},
        {"UTF-16 LE with a mark", invoices, "UTF-16LE", true, "UTF-16LE", false},
        {"UTF-16 BE with a mark", japanese, "UTF-16BE", true, "UTF-16BE", false},
        {"UTF-16 LE without a mark", japanese, "UTF-16LE", false, "UTF-16LE", false},
        {"UTF-16 BE without a mark", invoices, "UTF-16BE", false, "UTF-16BE", false},
        {"UTF-32 LE with a mark", chinese, "UTF-32LE", true, "UTF-32LE", false},
        {"Latin-1", western, "ISO-8859-1", false, "windows-1252", true},
        {"Windows-1252", invoices, "windows-1252", false, "windows-1252", true},
        {"Shift JIS", japanese, "Shift_JIS", false, "Shift_JIS", true},
        {"GB 18030", chinese, "GB18030", false, "GB18030", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = encodedText(c.text, c.encoding, c.marked);
        EXPECT_FALSE(data.isEmpty());
        QString error;
        const auto text = DelimitedText::read(data, QLatin1Char('\t'), &error);
        EXPECT_TRUE(text) << error.toStdString();
        if (data.isEmpty() || !text)
            continue;
        QList<QStringList> expected;
        for (const QString& line : c.text.split(u'\n', Qt::SkipEmptyParts))
            expected << line.split(u'\t');
        EXPECT_EQ(text->records(), expected);
        EXPECT_EQ(text->encoding(), QByteArray(c.read));
        EXPECT_EQ(text->encodingAssumed(), c.assumed);
    }

    // The encoding the user chooses reads the file, what it does not allow as U+FFFD.
    const QByteArray shiftJis = encodedText(japanese, "Shift_JIS", false);
    const auto asked =
        DelimitedText::read(shiftJis, QLatin1Char('\t'), nullptr, {}, "windows-1252");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->encoding(), QByteArray("windows-1252"));
    EXPECT_FALSE(asked->encodingAssumed());
    EXPECT_EQ(asked->field(1, 0), QStringLiteral("ŽR“c‘¾˜Y"));
    const auto broken = DelimitedText::read(shiftJis, QLatin1Char('\t'), nullptr, {}, "UTF-8");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->field(1, 0).contains(QChar(0xFFFD)));
}

namespace {

// UTF-8 records of people, the first 1,500 plain ASCII and every tenth after them with
// accented letters, one of them ("René", at record 2,800, far past the start any guess
// looks at) in Latin-1 as a stray edit would leave it.
QByteArray peopleWithOneLatin1Name()
{
    QByteArray text = "Name,City\n";
    for (int i = 1; i <= 3000; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i == 2800)
            text += "Ren\xE9 Dupont " + n + ",Paris\n";
        else if (i > 1500 && i % 10 == 0)
            text += "Jos\xC3\xA9 Garc\xC3\xAD\x61 " + n + ",M\xC3\xA1laga\n"; // \x61: "a"
        else
            text += "Person " + n + ",Springfield\n";
    }
    return text;
}

// Text in UTF-16, little end first, with a mark or not, the "a" of its first "Pa" an
// unpaired surrogate.
QByteArray utf16WithALoneSurrogate(const QString& text, bool marked)
{
    QByteArray bytes = encodedText(text, "UTF-16LE", marked);
    const qsizetype a = bytes.indexOf(QByteArray("P\0a\0", 4)) + 2;
    bytes[a] = '\0';
    bytes[a + 1] = '\xD8';
    return bytes;
}

} // namespace

// What the bytes say of their encoding is told; where they do not say it, or hold bytes the
// encoding does not allow, the reader says so (the encoding assumed, the lines holding
// faults), so the user can be asked; and the sample record is one that shows what the
// encoding made of the text, wherever it is. A NUL byte or two do not make 8-bit text
// UTF-16, a few bad bytes do not make UTF-8 Windows-1252, and one bad unit does not make
// a file no text.
TEST(DelimitedTextTest, EncodingsAreToldWhereTheBytesSayThemAndAskedAboutElsewhere)
{
    const QString western = QStringLiteral("Name,City\nZoë,Zürich\n");
    const QString japanese = QStringLiteral("名前,住所\n山田太郎,東京都新宿区\n");
    const QString people = QStringLiteral("Name,City\nAnn,Paris\nBob,Rome\n");
    const QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    struct Case
    {
        const char* name;
        QByteArray data;
        const char* encoding; // empty: refused as no text
        bool asked;
        qsizetype faultLines;
        QString sample; // the sample record's fields, joined by "|"
    } cases[] = {
        // A NUL byte or two in 8-bit text: read as it is, each NUL shown as U+FFFD.
        {"a NUL after the last line", QByteArray("Name,City\nAnn,Paris\n\0", 21), "UTF-8", true, 1,
         QStringLiteral("\uFFFD")},
        {"ASCII with a NUL after its first line",
         QByteArray("Name,City\n\0Ann,Paris\nBob,Rome\n", 30), "UTF-8", true, 1,
         QStringLiteral("\uFFFDAnn|Paris")},
        {"UTF-8 with a NUL at its end",
         QByteArray("Names,City\nJos\xC3\xA9,K\xC3\xB6ln\nZo\xC3\xAB,Bonn\n\0", 34), "UTF-8", true,
         1, QStringLiteral("\uFFFD")},
        // UTF-8 but for one byte far down: UTF-8, the byte shown as U+FFFD.
        {"UTF-8 with one Latin-1 byte far down", peopleWithOneLatin1Name(), "UTF-8", true, 1,
         QStringLiteral("Ren\uFFFD Dupont 2800|Paris")},
        // Cyrillic letters in pairs read as East Asian characters too, but as rare ones.
        {"a short Windows-1251 file",
         encodedText(QStringLiteral("Олег Петров,Москва\nНина Белова,Самара\n"
                                    "Лена Орлова,Казань\n"),
                     "windows-1251", false),
         "windows-1251", true, 0, QStringLiteral("Олег Петров|Москва")},
        // One unpaired surrogate: the rest of the file reads.
        {"UTF-16 with a mark and an unpaired surrogate", utf16WithALoneSurrogate(people, true),
         "UTF-16LE", false, 1, QStringLiteral("Ann|P\uFFFDris")},
        {"UTF-16 without a mark and an unpaired surrogate", utf16WithALoneSurrogate(people, false),
         "UTF-16LE", false, 1, QStringLiteral("Ann|P\uFFFDris")},
        // As they always read.
        {"UTF-8 with a mark", encodedText(western, "UTF-8", true), "UTF-8", false, 0,
         QStringLiteral("Zoë|Zürich")},
        {"UTF-16 LE with a mark", encodedText(western, "UTF-16LE", true), "UTF-16LE", false, 0,
         QStringLiteral("Zoë|Zürich")},
        {"UTF-16 BE with a mark", encodedText(western, "UTF-16BE", true), "UTF-16BE", false, 0,
         QStringLiteral("Zoë|Zürich")},
        {"UTF-16 LE without a mark", encodedText(japanese, "UTF-16LE", false), "UTF-16LE", false, 0,
         QStringLiteral("名前|住所")},
        {"UTF-16 BE without a mark", encodedText(western, "UTF-16BE", false), "UTF-16BE", false, 0,
         QStringLiteral("Zoë|Zürich")},
        {"Windows-1252", encodedText(western, "windows-1252", false), "windows-1252", true, 0,
         QStringLiteral("Zoë|Zürich")},
        {"Shift JIS", encodedText(japanese, "Shift_JIS", false), "Shift_JIS", true, 0,
         QStringLiteral("名前|住所")},
        {"a zip file's start", QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10), "", false, 0, {}},
        {"a PNG file's start", png, "", false, 0, {}},
        {"NUL bytes", QByteArray(4096, '\0'), "", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto text = DelimitedText::read(c.data, QLatin1Char(','), &error);
        if (!*c.encoding) {
            EXPECT_FALSE(text);
            EXPECT_EQ(error, QStringLiteral("The file is not text."));
            continue;
        }
        EXPECT_TRUE(text) << error.toStdString();
        if (!text)
            continue;
        EXPECT_EQ(text->encoding(), QByteArray(c.encoding));
        EXPECT_EQ(text->encodingAssumed(), c.asked);
        EXPECT_EQ(text->faultLines(), c.faultLines);
        const qsizetype sample = text->sampleRecord();
        EXPECT_LT(sample, text->recordCount());
        if (sample < text->recordCount()) {
            EXPECT_EQ(text->record(sample).mid(0, text->fieldCount(sample)).join(u'|'), c.sample);
        }
    }

    // The records around the bad byte read right.
    const auto people8 = DelimitedText::read(peopleWithOneLatin1Name(), QLatin1Char(','));
    ASSERT_TRUE(people8);
    EXPECT_EQ(people8->field(2790, 0), QStringLiteral("José García 2790"));
    EXPECT_EQ(people8->field(2790, 1), QStringLiteral("Málaga"));
}

TEST(DelimitedTextTest, EmptyAndBinaryDataAreRejected)
{
    QString error;
    EXPECT_FALSE(DelimitedText::read(QByteArray(), QLatin1Char(','), &error));
    EXPECT_EQ(error, QStringLiteral("The file is empty."));
    EXPECT_FALSE(
        DelimitedText::read(QByteArray("PK\x03\x04\0\0\x01", 7), QLatin1Char(','), &error));
    EXPECT_EQ(error, QStringLiteral("The file is not text."));
    // UTF-16 with a lone surrogate and an odd last byte.
    EXPECT_FALSE(DelimitedText::read(QByteArray::fromBase64("//7/0OnYOQNwYAAA0A=="),
                                     QLatin1Char(','), &error));
    EXPECT_EQ(error, QStringLiteral("The file is not text."));
}

// Short records stay short in storage and are padded only as they are read, and a record's
// fields and all the fields padded are bounded: a small file cannot ask for gigabytes.
TEST(DelimitedTextTest, ShortRecordsStayShortAndTheFieldsAreBounded)
{
    const QByteArray widest(DelimitedText::MaxColumns - 1, ',');
    QString error;
    const auto text =
        DelimitedText::read(widest + "\n" + QByteArray(999, '\n') + "x", QLatin1Char(','), &error);
    ASSERT_TRUE(text) << error.toStdString();
    ASSERT_EQ(text->recordCount(), 1001);
    EXPECT_EQ(text->columns(), DelimitedText::MaxColumns);
    EXPECT_EQ(text->fieldCount(0), DelimitedText::MaxColumns);
    for (qsizetype r = 1; r < text->recordCount(); ++r)
        ASSERT_EQ(text->fieldCount(r), 1) << r;
    EXPECT_EQ(text->field(1000, 0), QStringLiteral("x"));
    EXPECT_EQ(text->field(1000, 1), QStringLiteral(" "));
    EXPECT_EQ(text->record(1).size(), DelimitedText::MaxColumns);

    struct Case
    {
        const char* name;
        QByteArray data;
        const char* error;
    } cases[] = {
        {"a record past the widest allowed", widest + ",\n",
         "A record has more than 16384 fields."},
        {"a short line past it", "a\n" + widest + ",", "A record has more than 16384 fields."},
        {"padded, more fields than allowed in all", widest + QByteArray(1024, '\n') + "x",
         "The file has more than 16777216 fields."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DelimitedText::read(c.data, QLatin1Char(','), &error)) << c.name;
        EXPECT_EQ(error, QLatin1String(c.error)) << c.name;
    }
}

TEST(DelimitedTextTest, WrittenRecordsReadBackEqual)
{
    const QList<QStringList> records{{"plain", "with, comma", "with \"quote\""},
                                     {"two\nlines", "", "x"}};
    const auto text =
        DelimitedText::read(DelimitedText::write(records, QLatin1Char(',')), QLatin1Char(','));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->records(), records);
    EXPECT_EQ(text->flattened().size(), 6);
}

// A long reading tells how far it is, in order, and stops when it is told to: no records
// and no reason then.
TEST(DelimitedTextTest, AReadingTellsHowFarItIsAndStopsWhenTold)
{
    QByteArray data;
    for (int r = 0; r < 200000; ++r)
        data += "record " + QByteArray::number(r) + ",x\n";
    QList<double> told;
    QString error;
    const auto text = DelimitedText::read(data, QLatin1Char(','), &error, [&told](double done) {
        told << done;
        return true;
    });
    ASSERT_TRUE(text) << error.toStdString();
    EXPECT_EQ(text->recordCount(), 200000);
    ASSERT_GE(told.size(), 2);
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));
    EXPECT_GT(told.first(), 0.0);
    EXPECT_LT(told.last(), 1.0);

    int asked = 0;
    error = QStringLiteral("unchanged");
    EXPECT_FALSE(DelimitedText::read(data, QLatin1Char(','), &error, [&asked](double) {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}
