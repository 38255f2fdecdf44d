// The settings file's text, read and written by the program's own code, against Qt's
// settings themselves: every value Qt's settings write reads here as Qt reads it, what is
// written here reads in Qt as Qt's own writing does, and a file edited by hand reads as Qt
// reads it.

#include "platform/core/IniText.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString described(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

class IniTextTest : public ::testing::Test
{
protected:
    // The values as Qt's settings read the text: from a file of its own, so that no settings
    // object of the process answers from what it holds.
    QVariantMap qtReading(const QByteArray& text)
    {
        const QString path = freshPath();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        QVariantMap values;
        for (const QString& key : settings.allKeys()) {
            // (A key of an empty name or group is listed, but cannot be asked for.)
            if (!key.isEmpty() && !key.startsWith(u'/') && !key.endsWith(u'/')
                && !key.contains(QLatin1String("//")))
                values.insert(key, settings.value(key));
        }
        return values;
    }

    // The text Qt's settings write for the values.
    QByteArray qtWriting(const QVariantMap& values)
    {
        const QString path = freshPath();
        {
            QSettings settings(path, QSettings::IniFormat);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Every key of either with the same value of the same type in both.
    static void expectSameValues(const QVariantMap& read, const QVariantMap& byQt)
    {
        QStringList keys = read.keys() + byQt.keys();
        keys.removeDuplicates();
        for (const QString& key : std::as_const(keys)) {
            const QVariant value = read.value(key);
            const QVariant expected = byQt.value(key);
            EXPECT_TRUE(read.contains(key) == byQt.contains(key)
                        && value.typeId() == expected.typeId() && value == expected)
                << key.toStdString() << ": " << described(value).toStdString()
                << (read.contains(key) ? "" : " (none)") << ", Qt's settings read "
                << described(expected).toStdString() << (byQt.contains(key) ? "" : " (none)");
        }
    }

private:
    QString freshPath() { return _folder.filePath(QStringLiteral("%1.ini").arg(++_files)); }

    QTemporaryDir _folder;
    int _files = 0;
};

// A value of every kind Qt's settings write, under keys that need escaping too.
QVariantMap valuesOfEveryKind()
{
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    const QString longText =
        QStringLiteral("Zo\u00eb, \"quoted\"; back\\slash = \u6771\U0001F600 ").repeated(4000);
    return {
        {"Top", QStringLiteral("in [General]")},
        {"Text/plain", QStringLiteral("Label")},
        {"Text/empty", QString(QStringLiteral(""))},
        {"Text/spaces at its ends", QStringLiteral("  two  ")},
        {"Text/marks", QStringLiteral("a, b; c = d \"q\" \\ e")},
        {"Text/controls", QStringLiteral("tab\tline\nreturn\r bell\a \x01"
                                         "1 \x7f end")},
        {"Text/NULs", QString::fromUtf16(u"a\0"
                                         u"1b\0",
                                         5)},
        {"Text/Unicode",
         QStringLiteral("Zo\u00eb \u00c5ngstr\u00f6m \u2014 \u6771\u4eac \U0001F600")},
        {"Text/at", QStringLiteral("@a")},
        {"Text/at at", QStringLiteral("@@b")},
        {"Text/tags as texts", QStringLiteral("@Rect(1 2 3 4)")},
        {"Text/bytes as text", QStringLiteral("@ByteArray(x)")},
        {"Text/none as text", QStringLiteral("@Invalid()")},
        {"Text/very long", longText},
        {"Numbers/int", 7},
        {"Numbers/long", qint64(1) << 40},
        {"Numbers/unsigned", 4000000000u},
        {"Numbers/double", 0.1},
        {"Numbers/float", 1.5f},
        {"Numbers/bool", true},
        {"Bytes/every byte", everyByte},
        {"Bytes/empty", QByteArray("")},
        {"Bytes/tag inside", QByteArray("@ByteArray(\0)", 13)},
        {"Bytes/very long", everyByte.repeated(400)},
        {"Lists/texts", QStringList{"a", "@b", "c, d", " e ", ""}},
        {"Lists/one text", QStringList{"solo"}},
        {"Lists/no text", QStringList{}},
        {"Lists/recent documents",
         QVariantList{QByteArray("/home/caf\xe9/Card.quarnlb"), QStringLiteral("/home/x.quarnlb")}},
        {"Lists/one value", QVariantList{QByteArray("\xff")}},
        {"Lists/values", QVariantList{1, QStringLiteral("two"), 3.5, true}},
        {"Lists/geometry", QVariantList{QRect(1, 2, 3, 4), QSize(5, 6)}},
        {"Lists/lists", QVariantList{QVariantList{1, 2}, QStringLiteral("x")}},
        {"Geometry/rect", QRect(1, -2, 30, 40)},
        {"Geometry/size", QSize(5, 6)},
        {"Geometry/point", QPoint(-7, 8)},
        {"Geometry/rect in points", QRectF(0.5, 1, 2.25, -3)},
        {"Geometry/size in points", QSizeF(612, 792.5)},
        {"Geometry/point in points", QPointF(-0.1, 1e10)},
        {"Dates/UTC", QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 123), Qt::UTC)},
        {"Dates/offset", QDateTime(QDate(1999, 12, 31), QTime(23, 59), QTimeZone(3600 * 5 + 1800))},
        {"Dates/local", QDateTime(QDate(2030, 7, 1), QTime(8, 0))},
        {"Dates/day", QDate(1604, 7, 4)},
        {"Dates/time", QTime(6, 30, 15)},
        {"Variants/map", QVariantMap{{"a", 1}, {"b", QVariantList{QStringLiteral("c")}}}},
        {"Variants/colour", QColor(10, 20, 30, 40)},
        {"Variants/keys", QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
        {"Variants/address", QUrl(QStringLiteral("https://example.org/a b?c=d"))},
        {"Variants/none", QVariant()},
        {"Keys/with spaces", 1},
        {"Keys/Caf\u00e9 \u6771", 2},
        {"Keys/a=b;c,d\"e\"", 3},
        {"Keys/%41 [x] #y", 4},
        {"Keys/deep/er/still", 5},
        {"General/in a group named General", 6},
    };
}

} // namespace

TEST_F(IniTextTest, WhatQtsSettingsWriteReadsAsTheyReadIt)
{
    const QByteArray written = qtWriting(valuesOfEveryKind());
    expectSameValues(platform::valuesOfIniText(written), qtReading(written));
}

TEST_F(IniTextTest, WhatIsWrittenReadsInQtsSettingsAsTheirOwnWriting)
{
    const QVariantMap values = valuesOfEveryKind();
    const QVariantMap byQt = qtReading(qtWriting(values));
    const QByteArray ours = platform::iniTextOfValues(values);
    expectSameValues(qtReading(ours), byQt);
    expectSameValues(platform::valuesOfIniText(ours), byQt);

    // What Qt's own writing would not keep reads back whole in both: a text keeping bytes of
    // a path that are not UTF-8 (FileNames.h), which has no form in UTF-8, a byte-order mark
    // after escaped characters (read as the mark of the UTF-8 that follows them), and a
    // group named "general" in other letters than "General".
    const QVariantMap kept{{"Path", QString(QChar(0xDC80)) + QStringLiteral("x\u00e9")},
                           {"Paths", QStringList{QString(QChar(0xDCE9)), QStringLiteral("a")}},
                           {"Marked", QStringLiteral("\x01\ufeffx")},
                           {"general/lower case", QStringLiteral("kept")}};
    const QByteArray keptText = platform::iniTextOfValues(kept);
    expectSameValues(qtReading(keptText), kept);
    expectSameValues(platform::valuesOfIniText(keptText), kept);
}

// Files edited by hand as Qt's settings allow, each read as they read it.
TEST_F(IniTextTest, AFileEditedByHandReadsAsQtsSettingsReadIt)
{
    const struct
    {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a byte-order mark before the first section",
         "\xEF\xBB\xBF[Window]\nFrame=@Rect(1 2 3 4)\nName=first\n"},
        {"lines continued by a backslash",
         "[General]\nNote=first \\\n  second\\\r\nthird\nNext=x\\\n\rafter\nLast=y\\"},
        {"quotes holding line breaks and comment marks", "k=\"one\ntwo ; three\"\nj=\"a\r\nb\"\n"},
        {"comments", "; top\n[A] ; after a section\nk=v ; after a value\n ;k2=hidden\nq=\"not "
                     "; one\" ; but this\n"},
        {"lines of no key, and hash marks", "[A]\njust words\n#k=v\n# a remark\n=no key\nk=v\n"},
        {"sections and keys given twice", "[B]\nk=2\n[A]\nk=1\nk=3\n[B]\nj=4\n[A]\nk=5\n"},
        {"sections named General",
         "[general]\na=1\n[%General]\nb=2\n[%general]\nc=3\n[ General ]\nd=4\n[]\ne=5\n"},
        {"keys raw and escaped",
         "Caf\xc3\xa9=1\n%41%U6771=2\na\\b\\c=3\n%zz=4\n%=5\n%U12=6\n  spaced key  =7\n"},
        {"escapes", "o=\\101\\0601\\7777777\nx=\\x41\\x4g\\xzz\\x1F600\nq=\\\"\\?\\'\\\\\\a\\v\n"
                    "unknown=\\q\\z!\nlast=\\x"},
        {"blanks and quotes",
         "a=  x y  \nb=\" x \"\nc=\"a\" b \nd=\t\ttab\t\ne=x\\t \nf=\\ \ng= \" \" \" \" \n"},
        {"lists", "l=a, \"b, c\" , d\ne=a,\nf=,\ng=@ByteArray(x), y\nh=@@a, b\ni=\"@a\", b\n"
                  "j=@Rect(1 2 3 4), @Invalid()\n"},
        {"tags of every kind",
         "r=@Rect(1 2 3 4)\ns=@Size(5 6)\np=@Point(-7 8)\nbad=@Rect(1 2)\nodd=@Rect(1)2 3 4)\n"
         "st=@String(a)\nb=@ByteArray(\\0\\xff)\ni=@Invalid()\nopen=@Rect(1 2 3 4\nat=@\n"
         "v=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n"},
        {"line ends of every system", "[A]\r\nk=1\r\n\r\n[B]\rj=2\rl=3\n\rm=4"},
        {"UTF-8 split by quotes and escapes", "u=\"\xc3\"\xa9 \xe6\\q\x9d\xb1\nbad=\xff\xfe x\n"},
        {"nothing", ""},
        {"blanks only", " \n\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameValues(platform::valuesOfIniText(c.text), qtReading(c.text));
    }
}
