/*
 * Tests a property list reader and writer in a text form and an XML form. Text cases check the
 * exact bytes PropertyList::toText writes, what fromText reads back, and errors that begin with
 * "line N: ". Text reading gives numbers and booleans back as strings, and only data blocks come
 * back typed. The piecewise TextBuilder is checked against toText at many split points. The two
 * list-key readers are checked on what they hand to their callback. XML cases check that round
 * trips keep types, and that foreign layouts, hexadecimal integers, second-precision dates and
 * refused entity declarations behave as expected. They also check that the direct byte reader
 * agrees with the expat-based PropertyListTree on both value and error.
 */
#include "platform/core/PropertyList.h"
#include "platform/core/PiecewiseReading.h"
#include "platform/core/PropertyListTree.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using platform::PropertyList;
using platform::PropertyListTree;

namespace {

// Reads a text that the test needs accepted. On failure it records a test failure that shows the
// error and the text, then returns an invalid QVariant, so the caller's later comparisons fail as
// well instead of reading from an empty optional.
QVariant parseText(const QByteArray& text)
{
    QString error;
    const std::optional<QVariant> value = PropertyList::fromText(text, &error);
    EXPECT_TRUE(value.has_value()) << error.toStdString() << "\n" << text.toStdString();
    return value.value_or(QVariant());
}

// The error of a text that must be rejected; empty when it was accepted.
QString textError(const QByteArray& text)
{
    QString error;
    if (PropertyList::fromText(text, &error))
        return QString();
    return error;
}

// The XML counterpart of textError. An empty result means fromXml accepted the input, so callers
// use isEmpty() to test for acceptance and the message's prefix to test for the line.
QString xmlError(const QByteArray& xml)
{
    QString error;
    if (PropertyList::fromXml(xml, &error))
        return QString();
    return error;
}

// Puts depth opening tokens before depth closing ones. For example, nested(2, "(", ")") gives
// "(())", and nested(2, "{x=", "}") gives "{x={x=}}", which is one way to reach the nesting limit
// with dictionaries rather than arrays.
QByteArray nested(int depth, const char* open, const char* close)
{
    return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
}

// A document as the writer lays it out: sorted keys, quotes only where needed, \U escapes.
const QByteArray document =
    "{\n"
    "    \"\" = \"\";\n"
    "    Bounds = \"{{10, 20}, {100, 50}}\";\n"
    "    Empty = {};\n"
    "    FillColor = <0a0b0c0d 0e0f1011 12>;\n"
    "    GraphicsList = (\n"
    "        (\n"
    "            {\n"
    "                Class = LBTextArea;\n"
    "                Text = \"Caf\\U00e9 \\U201cquoted\\U201d \\\"x\\\" a\\\\b\\nnext\\tcol\";\n"
    "            },\n"
    "            ()\n"
    "        ),\n"
    "        \"\"\n"
    "    );\n"
    "    Path = \"/tmp/x-y_z+1:$\";\n"
    "    \"Quarn Print Line\" = \"/tmp/a b.pdf\";\n"
    "    Rotation = 0.00;\n"
    "}";

// How keys and single values are given to the builder: as they are, or written already
// (toText() of each), each alone or a dictionary's entry at once.
enum class Given { AsTheyAre, Written, WrittenEntries };

// True only for QVariantMap and QVariantList. A QStringList or QVariantHash has a type id of its
// own, so build() treats it as a leaf and hands it to the builder whole at any depth.
bool isContainer(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList;
}

// Feeds value to the builder: the containers down to `depth` levels begun and ended piece
// by piece, what lies deeper given whole.
void build(PropertyList::TextBuilder& builder, const QVariant& value, int depth,
           Given given = Given::AsTheyAre)
{
    // Only a QVariantMap is opened piecewise. At depth 0 even a map goes whole to builder.value(),
    // so the builder's writing of a whole container is compared against toText as well.
    if (depth > 0 && value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        builder.beginDictionary();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            // The key goes through toText in every mode, so the written modes give the builder
            // exactly the bytes the writer would use, quotes included. For example, "two words"
            // becomes "\"two words\"".
            const QByteArray key = PropertyList::toText(entry.key());
            // In WrittenEntries mode a leaf entry is handed over as one key-and-value pair. An
            // entry holding a container still goes through a key and recursion, because
            // writtenEntry is only given written leaf text here.
            if (given == Given::WrittenEntries && !isContainer(entry.value())) {
                builder.writtenEntry(key, PropertyList::toText(entry.value()));
                continue;
            }
            // AsTheyAre passes the raw QString key and the other two modes pass its written form,
            // so both of the builder's key paths are exercised over the same values.
            if (given == Given::AsTheyAre)
                builder.key(entry.key());
            else
                builder.writtenKey(key);
            // Each level of nesting spends one unit of depth. At depth 1 only the top container is
            // opened piecewise and its children go whole. At depth 2 their children go whole, and
            // so on.
            build(builder, entry.value(), depth - 1, given);
        }
        builder.endDictionary();
    } else if (depth > 0 && value.typeId() == QMetaType::QVariantList) {
        builder.beginArray();
        for (const QVariant& element : value.toList())
            build(builder, element, depth - 1, given);
        builder.endArray();
    } else if (given != Given::AsTheyAre && !isContainer(value)) {
        builder.writtenValue(PropertyList::toText(value));
    } else {
        // Leaves in AsTheyAre mode, and containers below the piecewise depth in any mode, reach
        // the builder here as whole values.
        builder.value(value);
    }
}

} // namespace

// The document is laid out as the writer lays it out, so parsing and writing again must reproduce
// every byte. The checks that follow show how text reading types values: numbers stay strings and
// <...> blocks become QByteArray.
TEST(PropertyListText, DocumentRoundTripsByteForByte)
{
    const QVariant value = parseText(document);
    EXPECT_EQ(PropertyList::toText(value), document);

    const QVariantMap map = value.toMap();
    EXPECT_EQ(map.value(QString()), QString(""));
    EXPECT_EQ(map.value("Quarn Print Line"), QString("/tmp/a b.pdf"));
    EXPECT_EQ(map.value("FillColor").typeId(), QMetaType::QByteArray);
    // The spaces between groups in the data block are only layout: the nine bytes come back
    // contiguous, in the order written.
    EXPECT_EQ(map.value("FillColor").toByteArray(), QByteArray::fromHex("0a0b0c0d0e0f101112"));
    // The value written as 0.00 reads back as the string "0.00", not as a number. That is why
    // writing it again keeps both zeros and the round trip above holds byte for byte.
    EXPECT_EQ(map.value("Rotation"), QString("0.00"));
    const QVariantList pages = map.value("GraphicsList").toList();
    ASSERT_EQ(pages.size(), 2);
    const QVariantList layers = pages[0].toList();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[1], QVariantList());
    // The \U escapes decode to their UTF-16 characters and the backslash escapes to quote,
    // backslash, newline and tab.
    EXPECT_EQ(layers[0].toMap().value("Text").toString(),
              QString::fromUtf8("Caf\u00e9 \u201cquoted\u201d \"x\" a\\b\nnext\tcol"));
}

// Each value maps to the exact bytes toText writes. Strings made of letters, digits and a few
// punctuation characters go bare, and the rest are quoted. A null string and an invalid QVariant
// both become "".
TEST(PropertyListText, WriterForms)
{
    struct Case
    {
        QVariant value;
        const char* text;
    };
    // The date is built in UTC, so the written form carries a +0000 offset whatever the local
    // zone.
    const QDateTime date(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // A character outside the BMP is written as its two UTF-16 surrogates, each with \U. Control
    // bytes and 0x7f become three-digit octal, so 0x01 gives \001 and 0x7f gives \177. 1e20 is
    // quoted because its form has '+'. Ten data bytes give groups of 4, 4 and 2. A QStringList is
    // written as a list and a QVariantHash as a dictionary with sorted keys.
    const Case cases[] = {
        {QString("LBRect"), "LBRect"},
        {QString("a/b:c.d-e_f$g"), "a/b:c.d-e_f$g"},
        {QString("1+2"), "\"1+2\""}, // other readers take no '+' bare
        {QString(""), "\"\""},
        {QString(), "\"\""},
        {QVariant(), "\"\""},
        {QString("two words"), "\"two words\""},
        {QString("a,b"), "\"a,b\""},
        {QString("//x"), "\"//x\""},
        {QString("a/*b"), "\"a/*b\""},
        {QString::fromUtf8("\u00e9\U0001F600"), "\"\\U00e9\\Ud83d\\Ude00\""},
        {QString("q\"b\\\r\x01\x7f"), "\"q\\\"b\\\\\\r\\001\\177\""},
        {QByteArray(), "<>"},
        {QByteArray::fromHex("00ff10"), "<00ff10>"},
        {QByteArray::fromHex("0102030405060708090a"), "<01020304 05060708 090a>"},
        {qint64(-9223372036854775807LL - 1), "-9223372036854775808"},
        {42, "42"},
        {quint64(18446744073709551615ULL), "18446744073709551615"},
        {0.1, "0.1"},
        {841.88976399, "841.88976399"},
        {-2.5, "-2.5"},
        {1e20, "\"1e+20\""},
        {0.1f, "0.1"},
        // Nothing that is not finite is stored: 0 stands in its place.
        {qInf(), "0"},
        {QVariantList{1.5, qQNaN(), -qInf(), 2}, "(\n    1.5,\n    0,\n    0,\n    2\n)"},
        {float(qInf()), "0"},
        {true, "YES"},
        {false, "NO"},
        {date, "\"2001-02-03 04:05:06 +0000\""},
        {QVariantMap(), "{}"},
        {QVariantList(), "()"},
        {QStringList{"a", "b c"}, "(\n    a,\n    \"b c\"\n)"},
        {QVariantHash{{"b", 1}, {"a", QVariantList{QVariantMap{{"k", "v"}}}}},
         "{\n    a = (\n        {\n            k = v;\n        }\n    );\n    b = 1;\n}"},
    };
    // The expected text is streamed as the failure message, so a failing case can be picked out of
    // the list.
    for (const Case& c : cases)
        EXPECT_EQ(PropertyList::toText(c.value), QByteArray(c.text)) << c.text;
}

// Data of every length around the writer's blocks of sixteen bytes, and every byte value:
// two lower-case digits a byte, a space after every fourth byte but the last. Read back,
// short blocks and long ones (which the reader does not share) come out as they went in.
TEST(PropertyListText, DataOfEveryByteAndLengthIsWrittenInGroupsOfFour)
{
    // 167 is odd and so shares no factor with 256. Hence (b * 167 + 13) % 256 takes each value
    // from 0 to 255 exactly once as b runs over 0..255.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char((b * 167 + 13) % 256); // every value once, in a mixed order
    // Repeating the 256 bytes eight times gives 2048, enough for the longest length tried, 2000.
    bytes = bytes.repeated(8);
    // The lengths sit on and around multiples of four and sixteen, such as 15, 16 and 17, or 47,
    // 48 and 49. 2000 crosses many blocks.
    for (const qsizetype length : {1, 4, 5, 15, 16, 17, 20, 21, 32, 33, 47, 48, 49, 256, 2000}) {
        const QByteArray data = bytes.left(length);
        QByteArray expected = "<";
        // The expected text is built here on its own terms: the hex of each four-byte slice,
        // separated by spaces. For length 5 that is eight hex digits, a space and two more.
        for (qsizetype i = 0; i < length; i += 4) {
            if (i > 0)
                expected += ' ';
            expected += data.mid(i, 4).toHex();
        }
        expected += '>';
        EXPECT_EQ(PropertyList::toText(data), expected) << length;
        // Reading the expected text back must give the same QByteArray, with no bytes lost or
        // added at the group boundaries.
        EXPECT_EQ(PropertyList::fromText(expected), std::optional<QVariant>(data)) << length;
    }
    // The first and fourth blocks are equal. The third and fifth are equal and are a prefix of the
    // first. The second is the first shifted by one byte. Each must still read back to its own
    // bytes.
    const QVariantList blocks{bytes.left(1000), bytes.mid(1, 1000), bytes.left(300),
                              bytes.left(1000), bytes.left(300)};
    EXPECT_EQ(PropertyList::fromText(PropertyList::toText(blocks)),
              std::optional<QVariant>(blocks));
}

// Compares the builder with toText for every value, every depth from 0 to 7 and each Given mode,
// so that piecewise and whole writing agree wherever the split falls.
TEST(PropertyListText, BuilderWritesWhatTheTreeWrites)
{
    // Keys and values of every length the writer copies in its own way, quoted or not, at
    // nestings whose indent is more than sixteen spaces.
    QVariantMap lengths;
    // QString(n, u'k') repeats one letter n times. n = 0 gives the empty key and empty value, both
    // of which must be written quoted as "".
    for (const int n : {0, 1, 7, 8, 9, 16, 17, 31, 32, 33, 70})
        lengths.insert(QString(n, u'k'), QString(n, u'v'));
    lengths.insert("with space", QByteArray("\x00\x01\xff", 3));
    // lengths ends up six containers deep, map inside list inside map and so on. At four spaces
    // per level its entries are indented 24 spaces.
    const QVariantMap deep{
        {"a", QVariantList{QVariantMap{{"b", QVariantList{QVariantMap{{"c", lengths}}}}}}}};
    const QVariant values[] = {
        parseText(document),
        QVariantMap(),
        QVariantList(),
        QString("top"),
        QVariantList{QVariantList(), QVariantMap(), QVariantList{QVariantList{}}, "x"},
        QVariantMap{{"a", QVariantMap{{"b", QVariantMap()}}}, {"c", QVariantList{1, 2}}},
        lengths,
        deep,
    };
    for (const QVariant& value : values) {
        // The deepest value nests six containers, so depths 6 and 7 open every container
        // piecewise, and depth 0 hands each value whole.
        for (int depth = 0; depth <= 7; ++depth) {
            for (const Given given : {Given::AsTheyAre, Given::Written, Given::WrittenEntries}) {
                // Each combination gets a builder of its own, so nothing written in one mode can
                // carry over into the next comparison.
                PropertyList::TextBuilder builder;
                build(builder, value, depth, given);
                EXPECT_EQ(builder.text(), PropertyList::toText(value))
                    << "depth " << depth << ", given " << int(given) << "\n"
                    << PropertyList::toText(value).toStdString();
            }
        }
    }

    // Told the size to expect (that of the text written last), right or wrong, a builder
    // writes the same; a text of megabytes crosses the stretches its buffer is readied in.
    QVariantList many;
    // Each entry is written quoted on its own indented line, about twenty bytes, so the list comes
    // to over a megabyte.
    for (int i = 0; i < 60000; ++i)
        many.append(QStringLiteral("value %1").arg(i));
    for (const QVariant& value : {values[0], QVariant(many)}) {
        const QByteArray expected = PropertyList::toText(value);
        // The sizes are far too small (1), a third too small, exact, and three times too large.
        // The text must not depend on which one is given.
        for (const qsizetype size :
             {qsizetype(1), expected.size() / 3, expected.size(), 3 * expected.size()}) {
            PropertyList::TextBuilder builder(size);
            // Depth 1 opens only the top container, so these long texts are mostly written through
            // builder.value() calls for single elements.
            build(builder, value, 1);
            EXPECT_EQ(builder.text(), expected) << "expecting " << size;
        }
    }
}

TEST(PropertyListText, BuilderLeavesEveryTextItHandedOutAsItWasWritten)
{
    // A builder writes into the buffer of the thread's last text once no one holds that
    // text: a text still held stays as it was however many are written after it, and a
    // small text written in the buffer of a large one does not keep that buffer.
    const auto listOf = [](const QString& form, int count) {
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(form.arg(i));
        return QVariant(list);
    };
    // The builder is destroyed on return, so only the returned text can keep whatever buffer it
    // was written in.
    const auto written = [](const QVariant& value) {
        PropertyList::TextBuilder builder;
        build(builder, value, 1);
        return builder.text();
    };
    // At about twenty bytes an entry, the large list's text runs to megabytes and the small list's
    // to a few dozen bytes, far on either side of the 64 KiB bound checked below.
    const QVariant large = listOf(QStringLiteral("first %1"), 200000);
    const QVariant other = listOf(QStringLiteral("second %1"), 150000);
    const QVariant small = listOf(QStringLiteral("small %1"), 3);
    // The reference texts come from toText, which does not go through the builder's reused buffer.
    const QByteArray largeText = PropertyList::toText(large);
    const QByteArray otherText = PropertyList::toText(other);
    const QByteArray smallText = PropertyList::toText(small);

    QByteArray held = written(large);
    EXPECT_EQ(written(other), otherText); // held meanwhile: written elsewhere
    EXPECT_EQ(held, largeText);
    held = written(other); // the first let go: its buffer taken again
    EXPECT_EQ(held, otherText);
    const QByteArray smallHeld = written(small);
    EXPECT_EQ(smallHeld, smallText);
    EXPECT_EQ(held, otherText);
    // Dropping the last holder of the other text leaves no text held that could keep a large
    // buffer alive for the next builder.
    held.clear();
    for (int round = 0; round < 3; ++round) {
        const QByteArray text = written(small);
        EXPECT_EQ(text, smallText);
        // A three-entry text needs only a few dozen bytes. A capacity near the large text's would
        // mean the small text kept the large buffer.
        EXPECT_LT(text.capacity(), 64 * 1024) << "a small text holds a large buffer";
        // Writing the large text again just after the small one means the next round's small text
        // is again written right after a large buffer was in use.
        EXPECT_EQ(written(large), largeText);
    }
    // smallHeld was held through every later write, so none of them may have changed it.
    EXPECT_EQ(smallHeld, smallText);
}

TEST(PropertyListText, WrittenTextIsSevenBitAndReadsBackAsStrings)
{
    const QVariantMap map{
        {QString::fromUtf8("Schl\u00fcssel"), QString::fromUtf8("\u65e5\u672c\u8a9e \U0001F600")},
        {"Count", 7},
        {"Scale", 0.5},
        {"Locked", true},
        {"Data", QByteArray("\x00\x01\xff", 3)},
    };
    const QByteArray text = PropertyList::toText(map);
    // Every byte must be below 0x80: the non-ASCII key and values can leave the writer only as \U
    // escapes.
    for (char c : text)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << text.toStdString();
    // Read back through text, the count, scale and flag come as strings ("7", "0.5", "YES"), while
    // the data stays a QByteArray.
    const QVariantMap back = parseText(text).toMap();
    EXPECT_EQ(back.value(QString::fromUtf8("Schl\u00fcssel")),
              QString::fromUtf8("\u65e5\u672c\u8a9e \U0001F600"));
    EXPECT_EQ(back.value("Count"), QString("7"));
    EXPECT_EQ(back.value("Scale"), QString("0.5"));
    EXPECT_EQ(back.value("Locked"), QString("YES"));
    EXPECT_EQ(back.value("Data"), QByteArray("\x00\x01\xff", 3));
}

TEST(PropertyListText, ReaderAcceptsTheWholeGrammar)
{
    // Covers line and block comments, bare and quoted strings, letter escapes, octal escapes,
    // short \U escapes, raw UTF-8, data split by spaces and newlines in mixed case, and a trailing
    // comma in a list. It also covers a repeated key, '+' inside a bare word, and a last entry
    // with no ';' before '}'.
    const QByteArray text =
        "// a comment\n"
        "{ /* block\n comment */ a = plain; \"b\"=\"q\\\"\\\\\\'\\a\\b\\f\\n\\r\\t\\v\";\n"
        "  octal = \"\\101\\0\\12x\"; short = \"\\U41\\Ue9!\"; raw = \"caf\xc3\xa9\";\n"
        "  data = < 0A0b 0 c\n 0d >; list = (1, (2), {k = v;},); empty = ();\n"
        "  dup = first; dup = second; plus = a+b; last = value }";
    const QVariantMap map = parseText(text).toMap();
    EXPECT_EQ(map.value("a"), QString("plain"));
    EXPECT_EQ(map.value("b"), QString("q\"\\'\a\b\f\n\r\t\v"));
    // \101 is octal 65, 'A'. \0 is a NUL and \12 is octal 10, a newline. That makes four
    // characters with the NUL kept, hence fromLatin1 with an explicit length.
    EXPECT_EQ(map.value("octal"), QString::fromLatin1("A\0\nx", 4));
    // \U takes fewer than four hex digits when fewer follow: \U41 gives 'A' and \Ue9 gives the
    // accented e.
    EXPECT_EQ(map.value("short"), QString::fromUtf8("A\u00e9!"));
    EXPECT_EQ(map.value("raw"), QString::fromUtf8("caf\u00e9"));
    // Hex digits may be of either case and split anywhere by white space, even inside a byte: "0
    // c" gives 0x0c.
    EXPECT_EQ(map.value("data"), QByteArray::fromHex("0a0b0c0d"));
    // The trailing comma is accepted, and the numbers in the list read as strings.
    EXPECT_EQ(map.value("list"), (QVariantList{"1", QVariantList{"2"}, QVariantMap{{"k", "v"}}}));
    EXPECT_EQ(map.value("empty"), QVariantList());
    EXPECT_EQ(map.value("dup"), QString("second"));
    EXPECT_EQ(map.value("plus"), QString("a+b"));
    EXPECT_EQ(map.value("last"), QString("value"));

    // Top levels other than a dictionary, and the bare pairs of a string table.
    EXPECT_EQ(parseText("( a, \"b\" )"), (QVariantList{"a", "b"}));
    // A lone bare word, with white space around it, is a top-level string value.
    EXPECT_EQ(parseText("  word  "), QString("word"));
    EXPECT_EQ(parseText("<dead beef>"), QByteArray::fromHex("deadbeef"));
    // After a byte order mark, bare pairs with no enclosing braces read as a string table: the
    // pairs form a top-level dictionary.
    EXPECT_EQ(parseText("\xEF\xBB\xBF/* table */\n\"Undo %@\" = \"Undo %@\";\nCut = \"Cut it\";\n"),
              (QVariantMap{{"Undo %@", "Undo %@"}, {"Cut", "Cut it"}}));
}

TEST(PropertyListText, ReadsTheFormsOtherWritersProduce)
{
    const QString bom(QChar(QChar::ByteOrderMark)); // fromUtf8 would drop it
    struct Case
    {
        const char* what;
        QByteArray text;
        QVariant value;
    };
    // Empty or comment-only text reads as an empty dictionary. A backslash before any other
    // character keeps that character, even a multibyte one. A key followed only by ';' stands for
    // itself as its value. Equal digits stay apart by form: <3132> gives the bytes "12", while the
    // bare and quoted forms give the string "3132".
    const Case cases[] = {
        {"empty text", "", QVariantMap()},
        {"white space only", " \n\t\r\n", QVariantMap()},
        {"a string table holding only comments", "\xEF\xBB\xBF/* Localized texts */\n// none yet\n",
         QVariantMap()},
        {"unknown escapes stand for the character", "{ a = \"\\$\\q\\\xc3\xa9\\8\"; }",
         QVariantMap{{"a", QString::fromUtf8("$q\u00e98")}}},
        {"a // comment ends at CR", "{ a = b; // note\r c = d; }",
         QVariantMap{{"a", "b"}, {"c", "d"}}},
        {"single quotes", "{ 'a b' = 'say \"hi\"'; c = 'it\\'s'; d = (''); }",
         QVariantMap{{"a b", "say \"hi\""}, {"c", "it's"}, {"d", QVariantList{""}}}},
        {"a string table's key; stands for key = key;", "Cancel;\n\"Save As\" = Save;\n'Help';",
         QVariantMap{{"Cancel", "Cancel"}, {"Save As", "Save"}, {"Help", "Help"}}},
        {"a byte order mark is a character",
         "( \"\xEF\xBB\xBFx\", \"\\n\xEF\xBB\xBFy\", \"\\U00e9\xEF\xBB\xBF\" )",
         QVariantList{bom + "x", "\n" + bom + "y", QString::fromUtf8("\u00e9") + bom}},
        {"data and strings of the same digits stay apart",
         "( <3132>, 3132, \"3132\", '3132', <31 32>, <3132>, \"caf\\U00e9\", 'caf\\U00e9', "
         "\"caf\\U00e9\" )",
         QVariantList{QByteArray("12"), "3132", "3132", "3132", QByteArray("12"), QByteArray("12"),
                      QString::fromUtf8("caf\u00e9"), QString::fromUtf8("caf\u00e9"),
                      QString::fromUtf8("caf\u00e9")}},
        {"quotes, escapes and other than ASCII far into long strings",
         "( \"0123456789abcdef\\\"ghij\\\\\", 'abcdefghijklmnop\"qrstuvwx', "
         "\"abcdefghijklmnopq\xc3\xa9rstuvwxyz\", \"abcdefghijklmnopqrstuvwxyz012345\" )",
         QVariantList{"0123456789abcdef\"ghij\\", "abcdefghijklmnop\"qrstuvwx",
                      QString::fromUtf8("abcdefghijklmnopq\u00e9rstuvwxyz"),
                      "abcdefghijklmnopqrstuvwxyz012345"}},
        {"a repeated key takes its last value, whatever the first",
         "{ a = (x); a = x; b = x; b = {k = v;}; c = <00>; c = (); }",
         QVariantMap{{"a", "x"}, {"b", QVariantMap{{"k", "v"}}}, {"c", QVariantList()}}},
    };
    // Each case must parse. On failure the case's name and the reader's error are shown, and the
    // loop stops.
    for (const Case& c : cases) {
        QString error;
        const std::optional<QVariant> value = PropertyList::fromText(c.text, &error);
        ASSERT_TRUE(value) << c.what << ": " << error.toStdString();
        EXPECT_EQ(*value, c.value) << c.what;
    }
    // What the writer writes of such values reads back the same.
    for (const Case& c : cases)
        EXPECT_EQ(PropertyList::fromText(PropertyList::toText(c.value)), c.value) << c.what;
}

TEST(PropertyListText, BadInputIsRejectedWithItsLine)
{
    struct Case
    {
        QByteArray text;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"{\n  a = b;\n  c = (d,\n", 4, "not closed"},
        {"{\n  a = \"open\n\n", 2, "unterminated quoted string"},
        {"{ a = \"x\\\"; }", 1, "unterminated quoted string"},
        {"{ a = 'x\\'; }", 1, "unterminated quoted string"},
        {"( \"0123456789abcdefgh\\", 1, "unterminated quoted string"},
        {"( \"0123456789abcdefgh\\\"", 1, "unterminated quoted string"},
        {"{ a = b; }\n}", 2, "unexpected '}'"},
        {"(a b)", 1, "expected ','"},
        {"{ a = b }\n)", 2, "unexpected ')'"},
        {"{ a = \"\\U\"; }", 1, "bad escape"},
        {"{ a = \"\\400\"; }", 1, "bad escape"},
        {"{\n\n <00> = b; }", 3, "key must be a string"},
        {"{ (a) = b; }", 1, "key must be a string"},
        {"{ a b; }", 1, "expected '='"},
        {"{ a = b c; }", 1, "expected ';'"},
        {"{ a = ; }", 1, "unexpected ';'"},
        {"{ a = <0g>; }", 1, "in a data block"},
        {"{ a = <abc>; }", 1, "odd number"},
        {"{ a = <ab; }", 1, "unterminated data block"},
        {"{ a = b; } /* open", 1, "unterminated comment"},
        {"{ a = \"\xff\xfe\"; }", 1, "UTF-8"},
        {"{ a = b\xc3\xa9; }", 1, "byte 0xc3"},
        {"a = b; c", 1, "after a key"},
        {"a b", 1, "unexpected 'b' after"},
        {nested(PropertyList::MaximumDepth + 1, "(", ")"), 1, "nesting deeper than 512"},
        {"a =" + nested(PropertyList::MaximumDepth, "{x=", "}") + ";", 1,
         "nesting deeper than 512"},
    };
    for (const Case& c : cases) {
        const QString error = textError(c.text);
        // The error must begin with "line N: " and contain the case's words. Only the text's first
        // 60 bytes are printed, so a failing nesting case does not dump hundreds of brackets.
        EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line))
                    && error.contains(c.words))
            << "text: " << c.text.left(60).toStdString() << "\nerror: " << error.toStdString();
    }
    // Exactly MaximumDepth levels are accepted, so the limit counts inclusively and only one level
    // more is refused.
    EXPECT_TRUE(PropertyList::fromText(nested(PropertyList::MaximumDepth, "(", ")")).has_value());
    // A null error pointer is allowed. The reader still reports failure through the empty
    // optional.
    EXPECT_FALSE(PropertyList::fromText("(a", nullptr).has_value()); // no error wanted
}

TEST(PropertyListText, ManyShortKeysAndValuesEachKeepTheirOwn)
{
    // Thousands of spellings of a few bytes, alike in length and unlike by one byte, in a
    // text short enough that many meet in the reader's table of shared values.
    QByteArray text = "{";
    QVariantMap expected;
    QVariantList list;
    QByteArray listText = "(";
    // Keys k0..k2999 and values v0..v2999 differ by one digit. In the list, each number appears
    // once as data and once as a quoted string. For example, 12 gives the block <3132>, which
    // reads back as the bytes "12".
    for (int i = 0; i < 3000; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "k" + n + "=v" + n + ";";
        expected.insert("k" + n, QString("v" + n));
        listText += "<" + n.toHex() + ">,\"" + n + "\",";
        // The expected list alternates a QByteArray and a QString of the same digits, so a shared
        // value must not give one element the other's type.
        list << n << QString(n);
    }
    text += "list=" + listText + ");}";
    expected.insert("list", list);
    EXPECT_EQ(parseText(text), expected);
}

TEST(PropertyListText, ElementsOfTheListKeyAreHandedOnAsTheyAreRead)
{
    // The dictionaries in the list and its nested lists, and only those, become what the
    // reader makes of them, in order; everything else reads as it always does.
    const QByteArray text = "{ A = ({ N = 0; }); List = ({ N = 1; Inner = ({ N = 9; }); }, "
                            "({ N = 2; }, x, ({ N = 3; })), <ff>); Z = { List = ({ N = 8; }); }; }";
    // seen records the N of each dictionary handed to the callback, in the order the callback is
    // called.
    QStringList seen;
    // propertyListFromText reads the text as fromText would. Each dictionary inside the top-level
    // List array, at any depth of nested arrays, is passed to the callback, and the value returned
    // takes its place. Dictionaries elsewhere, and those inside a passed dictionary, read as
    // usual.
    const auto read = platform::propertyListFromText(
        text, QStringLiteral("List"), [&seen](QVariantMap&& dictionary) {
            seen << dictionary.value("N").toString();
            return QVariant(QStringLiteral("made %1").arg(dictionary.value("N").toString()));
        });
    ASSERT_TRUE(read.has_value());
    // Only 1, 2 and 3 are passed, in text order. 0 lies under A, 9 inside a passed dictionary, and
    // 8 under a List key nested in Z.
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    QVariantMap expected = parseText(text).toMap();
    // Only the passed dictionaries change. The bare x and the <ff> data stay as they read.
    expected["List"] = QVariantList{QStringLiteral("made 1"),
                                    QVariantList{QStringLiteral("made 2"), QStringLiteral("x"),
                                                 QVariantList{QStringLiteral("made 3")}},
                                    QByteArray("\xff")};
    EXPECT_EQ(read->toMap(), expected);

    // A list key whose value is no list hands on nothing; bad text fails as it does alone.
    seen.clear();
    // Here List holds a dictionary, not an array, so nothing is passed to the callback and the
    // value reads as usual.
    const auto plain = platform::propertyListFromText(
        "{ List = { N = 1; }; }", QStringLiteral("List"), [&seen](QVariantMap&& dictionary) {
            seen << QStringLiteral("x");
            return QVariant(dictionary);
        });
    EXPECT_TRUE(plain.has_value() && seen.isEmpty());
    QString error;
    // A truncated text fails with the same error text fromText gives for it alone.
    EXPECT_FALSE(platform::propertyListFromText(
        "{ List = ({ N = 1; }, ", QStringLiteral("List"),
        [](QVariantMap&& d) { return QVariant(d); }, &error));
    EXPECT_EQ(error, textError("{ List = ({ N = 1; }, "));
}

TEST(PropertyListText, ElementsOfTheListKeyAreHandedOnAsTheirEntries)
{
    // The same elements as their entries in the text's order, a repeated key as often as it
    // stands; what an element holds reads as it always does, and so does the rest.
    const QByteArray text =
        "{ A = ({ N = 0; }); List = ({ N = 1; B = <ff>; N = \"one\"; Inner = ({ N = 9; }); "
        "In = { K = v; }; }, ({ }, x)); Z = 1; }";
    using Entries = platform::PropertyListEntries;
    QList<Entries> seen;
    // This overload receives each element as its entries, key and value pairs in text order, with
    // a repeated key kept each time it stands.
    const auto read = platform::propertyListFromText(
        text, QStringLiteral("List"), [&seen](const Entries& entries) {
            seen.append(entries);
            return QVariant(QStringLiteral("made %1").arg(seen.size()));
        });
    ASSERT_TRUE(read.has_value());
    // N appears twice, as "1" and as "one". The nested list and dictionary inside the element read
    // whole, as usual.
    const Entries first = {{"N", QStringLiteral("1")},
                           {"B", QByteArray("\xff")},
                           {"N", QStringLiteral("one")},
                           {"Inner", QVariantList{QVariantMap{{"N", QStringLiteral("9")}}}},
                           {"In", QVariantMap{{"K", QStringLiteral("v")}}}};
    // The empty dictionary gives empty entries. The bare x is not passed.
    EXPECT_EQ(seen, (QList<Entries>{first, Entries()}));
    QVariantMap expected = parseText(text).toMap();
    expected["List"] = QVariantList{QStringLiteral("made 1"),
                                    QVariantList{QStringLiteral("made 2"), QStringLiteral("x")}};
    EXPECT_EQ(read->toMap(), expected);

    // An element that makes nothing stops the reading; bad text fails as it does alone.
    QString error;
    // A callback returning an invalid QVariant makes the whole read fail, and some error text is
    // set.
    EXPECT_FALSE(platform::propertyListFromText(
        text, QStringLiteral("List"), [](const Entries&) { return QVariant(); }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(platform::propertyListFromText(
        "{ List = ({ N = 1; }, ", QStringLiteral("List"),
        [](const Entries&) { return QVariant(1); }, &error));
    // The same error variable is reused, and it must now hold exactly the error fromText gives for
    // the truncated text.
    EXPECT_EQ(error, textError("{ List = ({ N = 1; }, "));
}

TEST(PropertyListText, EveryTruncationOfADocumentFailsCleanly)
{
    // Each strict non-empty prefix is unbalanced, whatever token it cuts.
    for (qsizetype n = 1; n < document.size(); ++n) {
        // Each prefix from one byte up to one short of the whole document is tried, cut inside
        // strings, escapes and data blocks alike. Each must be rejected with a line-numbered
        // error.
        const QString error = textError(document.left(n));
        ASSERT_TRUE(error.contains(QRegularExpression("^line \\d+: ")))
            << n << ": " << error.toStdString();
    }
}

TEST(PropertyListXml, RoundTripKeepsTypes)
{
    // One entry for each XML type. The integer 1 inside the list checks that a nested Int comes
    // back as a 64-bit integer too.
    const QVariantMap map{
        {"string", QString::fromUtf8("a < b & \u00e9")},
        {"empty", QString("")},
        {"data", QByteArray("\x00\x01\xfe\xff", 4)},
        {"integer", qint64(-9223372036854775807LL - 1)},
        {"real", 841.88976399},
        {"yes", true},
        {"no", false},
        {"date", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC)},
        {"list", QVariantList{1, QVariantList{}, QVariantMap{}}},
        {"nested", QVariantMap{{"k", QVariantList{QString("v")}}}},
    };
    const QByteArray xml = PropertyList::toXml(map);
    // The writer's layout: an XML declaration, the plist element, the dict, and keys indented by a
    // tab.
    EXPECT_TRUE(xml.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>"))
        << xml.toStdString();
    QString error;
    const std::optional<QVariant> back = PropertyList::fromXml(xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    const QVariantMap result = back->toMap();
    // Every value comes back equal and of the same type, except that Int reads back as LongLong,
    // since XML integers are read as 64-bit.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        EXPECT_EQ(result.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(result.value(it.key()).typeId(),
                  it.value().typeId() == QMetaType::Int ? QMetaType::LongLong : it.value().typeId())
            << it.key().toStdString();
    }
    EXPECT_EQ(result.value("list").toList().value(0).typeId(), QMetaType::LongLong);
    // Written twice, the same bytes.
    EXPECT_EQ(PropertyList::toXml(result), xml);

    // Characters XML cannot carry are replaced, so the file still reads; the rest survive.
    // A real that is not finite is stored as 0, in its place.
    const QVariantList awkward{
        QString("a\r\nb\t]]>\"'"), QString("x\x01y"), qInf(), -qInf(), qQNaN(), 2.5};
    // 0x01 cannot appear in XML 1.0 and comes back as U+FFFD. CR LF, tab, "]]>" and both quote
    // characters survive. Both infinities and NaN come back as 0.0.
    const std::optional<QVariant> read =
        PropertyList::fromXml(PropertyList::toXml(awkward), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, (QVariantList{QString("a\r\nb\t]]>\"'"), QString::fromUtf8("x\uFFFDy"), 0.0,
                                   0.0, 0.0, 2.5}));
}

TEST(PropertyListXml, ReadsForeignLayoutAndRejectsBadInput)
{
    // Has a document type, a comment, a layout other than the writer's, base64 split over lines
    // with white space, an empty <string/>, spaces around an integer, a real with an exponent, and
    // <false></false> in its long form.
    const QByteArray foreign =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
        "<!-- comment -->\n"
        "<plist version=\"1.0\"><array>\n"
        "  "
        "<dict><key>paperCode</key><string>Mine</string><key>labelWidth</key><real>252</real></"
        "dict>\n"
        "  <data>\n    AAEC\n    /w==\n  </data>\n"
        "  <string/><integer> 12 </integer><real>-1.5e3</real><true/><false></false>\n"
        "</array></plist>\n";
    QString error;
    const std::optional<QVariant> value = PropertyList::fromXml(foreign, &error);
    ASSERT_TRUE(value) << error.toStdString();
    const QVariantList list = value->toList();
    // Seven values: the dictionary, the data, the empty string, the integer, the real and the two
    // booleans.
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list[0], (QVariantMap{{"paperCode", "Mine"}, {"labelWidth", 252.0}}));
    EXPECT_EQ(list[1], QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(list[2], QString(""));
    EXPECT_EQ(list[3], qint64(12));
    EXPECT_EQ(list[4], -1500.0);
    EXPECT_EQ(list[5], true);
    EXPECT_EQ(list[6], false);

    const QByteArray head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n";
    struct Case
    {
        QByteArray xml;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"{ a = b; }", 1, ""},
        {"<root/>", 1, "no <plist>"},
        {head + "</plist>", 3, "no value"},
        {head + "<dict>\n<integer>1</integer><string>x</string></dict></plist>", 4,
         "expected <key>"},
        {head + "<dict><key>a</key></dict></plist>", 3, "has no value"},
        {head + "<integer>12x</integer></plist>", 3, "bad integer"},
        {head + "<integer>99999999999999999999</integer></plist>", 3, "bad integer"},
        {head + "<real>abc</real></plist>", 3, "bad real"},
        {head + "<data>!!</data></plist>", 3, "bad base64"},
        {head + "<date>yesterday</date></plist>", 3, "bad date"},
        {head + "<set/></plist>", 3, "unknown element"},
        {head + "<string><b/></string></plist>", 3, ""},
        {head + "<true>x</true></plist>", 3, "holds text"},
        {head + "<array>\n<string>a</string>\n", 5, ""},
        {head + "<string>a</string><string>b</string></plist>", 3, "more than one value"},
        {head + "<string>a</string></plist><plist/>", 3, ""},
        {head + "text</plist>", 3, "unexpected text"},
        {head + nested(PropertyList::MaximumDepth + 1, "<array>", "</array>") + "</plist>", 3,
         "nesting deeper"},
    };
    for (const Case& c : cases) {
        const QString message = xmlError(c.xml);
        EXPECT_TRUE(message.startsWith(QStringLiteral("line %1: ").arg(c.line))
                    && message.contains(c.words))
            << "xml: " << c.xml.toStdString() << "\nerror: " << message.toStdString();
    }
    // Exactly MaximumDepth nested arrays are accepted, matching the limit of the text reader.
    EXPECT_TRUE(PropertyList::fromXml(
        head + nested(PropertyList::MaximumDepth, "<array>", "</array>") + "</plist>"));

    const QByteArray xml = PropertyList::toXml(QVariantMap{{"a", QVariantList{1, 2.5, "x"}}});
    // n stays below size - 9, so each prefix, the empty one included, lacks at least the
    // document's last nine bytes and must be rejected.
    for (qsizetype n = 0; n < xml.size() - 9; ++n) // up to the end of </plist>
        ASSERT_FALSE(xmlError(xml.left(n)).isEmpty()) << n;
}

TEST(PropertyListXml, IntegersMayBeHexadecimal)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> value;
    };
    // The 0x prefix may be of either case, with a sign before it. Both ends of the qint64 range
    // are accepted, and 0x8000000000000000 is one beyond the largest positive value. "017" reads
    // as decimal 17, not octal.
    const Case cases[] = {
        {"0x1F", 31},
        {"0XfF", 255},
        {"-0x10", -16},
        {"+0x7fffffffffffffff", Q_INT64_C(9223372036854775807)},
        {"-0x8000000000000000", std::numeric_limits<qint64>::min()},
        {"0x8000000000000000", std::nullopt},
        {"0x", std::nullopt},
        {"0x-1", std::nullopt},
        {"0x 1", std::nullopt},
        {"0x1g", std::nullopt},
        {"017", 17},
    };
    for (const Case& c : cases) {
        // Each integer is wrapped in a minimal plist with no declaration.
        const QByteArray xml = QByteArray("<plist><integer>") + c.text + "</integer></plist>";
        QString error;
        const std::optional<QVariant> value = PropertyList::fromXml(xml, &error);
        if (c.value) {
            ASSERT_TRUE(value) << c.text << ": " << error.toStdString();
            EXPECT_EQ(*value, QVariant(*c.value)) << c.text;
        } else {
            EXPECT_FALSE(value) << c.text;
            EXPECT_TRUE(error.contains("bad integer")) << c.text << ": " << error.toStdString();
        }
    }
}

TEST(PropertyListXml, DatesAreKeptToTheSecond)
{
    // As written: what is read writes and reads back the same.
    struct Case
    {
        const char* text;
        QDateTime date;
    };
    // Fractions of a second are dropped, not rounded: .8 and .999 both give :34. An offset is
    // converted to UTC, so 00:59:34+01:00 gives 23:59:34 on the day before. Before the Unix epoch,
    // .5 is still dropped, keeping :59.
    const Case cases[] = {
        {"2024-02-29T23:59:34Z", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 34), Qt::UTC)},
        {"2024-02-29T23:59:34.8Z", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 34), Qt::UTC)},
        {"2024-03-01T00:59:34.999+01:00",
         QDateTime(QDate(2024, 2, 29), QTime(23, 59, 34), Qt::UTC)},
        {"1969-12-31T23:59:59.5Z", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59), Qt::UTC)},
    };
    for (const Case& c : cases) {
        const std::optional<QVariant> value =
            PropertyList::fromXml(QByteArray("<plist><date>") + c.text + "</date></plist>");
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(value->toDateTime(), c.date) << c.text;
        // Writing the read date and reading it again gives the same value, so only whole seconds
        // are ever written.
        EXPECT_EQ(PropertyList::fromXml(PropertyList::toXml(*value)), value) << c.text;
    }
}

TEST(PropertyListXml, EntityDeclarationsAreRefused)
{
    // A few kilobytes that would expand to gigabytes, and a single harmless entity: a
    // property list needs neither, so both are refused before any text is expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a0 \"ha\">\n";
    // Each entity a_i is four references to a_{i-1}, so a39 would expand to 4^39 copies of "ha".
    for (int i = 1; i < 40; ++i)
        laughs +=
            QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;\">\n").arg(i).arg(i - 1).toLatin1();
    laughs += "]>\n<plist version=\"1.0\"><string>&a39;</string></plist>\n";
    const QByteArray single = "<!DOCTYPE plist [ <!ENTITY name \"Quarn\"> ]>\n"
                              "<plist><string>&name;</string></plist>";
    // Both documents are refused with an error naming the entity declarations, and the
    // form-detecting read refuses them too.
    for (const QByteArray& xml : {laughs, single}) {
        QString error;
        EXPECT_FALSE(PropertyList::fromXml(xml, &error));
        EXPECT_TRUE(error.contains("declares entities")) << error.toStdString();
        EXPECT_FALSE(PropertyList::read(xml));
    }

    // The predefined entities and character references are no declarations.
    const std::optional<QVariant> plain = PropertyList::fromXml(
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"plist.dtd\">\n"
        "<plist><string>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</string></plist>");
    // The five predefined entities and the decimal and hexadecimal character references decode to
    // "<&>\"'AB".
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, QVariant(QString("<&>\"'AB")));
}

TEST(PropertyListXml, PlainDocumentsReadAsExpatReadsThem)
{
    // Plain documents are read straight from their bytes, the rest through expat; both
    // readers give the same value or the same error for every document.
    const auto through = [](const QByteArray& xml, QString* error) -> std::optional<QVariant> {
        const std::optional<PropertyListTree> tree =
            PropertyListTree::fromXmlThroughExpat(xml, error);
        return tree ? std::optional<QVariant>(tree->root().toVariant()) : std::nullopt;
    };
    const QByteArray head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n";
    struct Case
    {
        const char* what;
        QByteArray xml;
        QVariant value; // invalid when the document is refused
    };
    // Carriage returns are normalized as XML requires, CR LF and lone CR both becoming LF. A
    // declared Latin-1 encoding reads the byte e9 as one character. Cases with an invalid value
    // must be refused by both readers.
    const Case cases[] = {
        {"references",
         head + "<string>&lt;&amp;&gt;&quot;&apos;&#65;&#x1F600;&#13;</string></plist>",
         QString::fromUtf8("<&>\"'A\U0001F600\r")},
        {"byte order marks in text",
         head
             + "<array><string>\xef\xbb\xbf\xef\xbb\xbfk</string><string>a\xef\xbb\xbf</string>"
               "</array></plist>",
         QVariantList{QStringLiteral("\uFEFF\uFEFFk"), QStringLiteral("a\uFEFF")}},
        {"empty elements and attributes",
         "<plist version='1.0' a=\"x>y\"><dict><key/><string/><key>k</key><array/></dict></plist>",
         QVariantMap{{"", QString()}, {"k", QVariantList{}}}},
        {"repeated key", head + "<dict><key>a</key><true/><key>a</key><false/></dict></plist>",
         QVariantMap{{"a", false}}},
        {"comment", head + "<array><!-- x --><true/></array></plist>", QVariantList{true}},
        {"CDATA", head + "<string><![CDATA[<&>]]></string></plist>", QString("<&>")},
        {"carriage returns", "<plist>\r\n<string>a\r\nb\rc</string>\r\n</plist>",
         QString("a\nb\nc")},
        {"document type",
         "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n<plist><integer>7</integer></plist>", qint64(7)},
        {"another spelling of UTF-8",
         "<?xml version=\"1.0\" encoding=\"utf8\"?><plist><string>\xc3\xa9</string></plist>",
         QString::fromUtf8("\u00e9")},
        {"Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xe9</string></plist>",
         QString::fromUtf8("\u00e9")},
        {"control character", head + "<string>a\x01</string></plist>", QVariant()},
        {"U+FFFF", head + "<string>\xef\xbf\xbf</string></plist>", QVariant()},
        {"overlong UTF-8", head + "<string>\xc0\xaf</string></plist>", QVariant()},
        {"reference to no character", head + "<string>&#0;</string></plist>", QVariant()},
        {"\"]]>\" in text", head + "<string>]]></string></plist>", QVariant()},
        {"unknown entity", head + "<string>&nbsp;</string></plist>", QVariant()},
        {"repeated attribute", "<plist a='1' a='2'><true/></plist>", QVariant()},
        {"mismatched tag", head + "<string>x</strong></plist>", QVariant()},
        {"bad real", head + "<array>\n<real>1e</real></array></plist>", QVariant()},
        {"text after the list", head + "<true/></plist>x", QVariant()},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<QVariant> value = PropertyList::fromXml(c.xml, &error);
        QString expatError;
        const std::optional<QVariant> expat = through(c.xml, &expatError);
        // Both the value and the error string must match exactly, so the two readers report the
        // same line and words.
        EXPECT_EQ(value, expat) << c.what;
        EXPECT_EQ(error, expatError) << c.what;
        if (c.value.isValid()) {
            ASSERT_TRUE(value) << c.what << ": " << error.toStdString();
            EXPECT_EQ(*value, c.value) << c.what;
            // The type is compared as well, so an integer must come back as qint64 from both
            // readers.
            EXPECT_EQ(value->typeId(), c.value.typeId()) << c.what;
        } else {
            EXPECT_FALSE(value) << c.what;
            // A refusal must carry a line prefix and at least one character of message after it.
            EXPECT_TRUE(error.contains(QRegularExpression("^line \\d+: ."))) << c.what;
        }
    }
}

TEST(PropertyList, ReadDetectsTheForm)
{
    const QVariantMap map{{"a", "b"}};
    // read() picks the form from the content: text form, XML after a byte order mark, XML with no
    // declaration, and data at top level.
    EXPECT_EQ(PropertyList::read(PropertyList::toText(map)), QVariant(map));
    EXPECT_EQ(PropertyList::read("\xEF\xBB\xBF" + PropertyList::toXml(map)), QVariant(map));
    EXPECT_EQ(PropertyList::read("<plist version=\"1.0\"><string>x</string></plist>"),
              QVariant("x"));
    EXPECT_EQ(PropertyList::read("<00ff>"), QVariant(QByteArray::fromHex("00ff")));
    QString error;
    // Ten bytes, the binary header followed by two more. The binary form is refused with an error
    // that mentions binary.
    EXPECT_FALSE(PropertyList::read(QByteArray("bplist00\x00\x01", 10), &error));
    EXPECT_TRUE(error.contains("binary")) << error.toStdString();
}
