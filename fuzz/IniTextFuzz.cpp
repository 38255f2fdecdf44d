// The settings file's reader: any text reads without a crash, and what it reads the writer
// writes so that every key reads back, as a text that reads and writes again to itself.
// (Values need not come back of the very type they were read as: Qt's settings, whose form
// this is, write a list of one text as the text.)

#include "FuzzTarget.h"

#include "platform/core/IniText.h"

#include <QRect>

using namespace platform;

namespace fuzz {

QList<QByteArray> seeds()
{
    return {
        iniTextOfValues({{"Recent Documents", QVariantList{QByteArray("/home/caf\xe9/Card.quarnlb"),
                                                           QStringLiteral("/home/Plain.quarnlb")}},
                         {"Window/Frame", QRect(10, -20, 300, 400)},
                         {"Text", QStringLiteral(" a, b; c = \"d\" \\ \u6771")},
                         {"Wrapped", QVariantList{qint64(5)}},
                         {"general/lower", QString(QChar(0xDC80))}}),
        "\xEF\xBB\xBF[Window]\nFrame=@Rect(1 2 3 4)\n; a remark\nNote=first \\\n second\n"
        "q=\"a\nb\" ; after\n",
        "[%General]\nk=@ByteArray(\\0\\xff), @Size(1 2), \"x, y\"\n%U6771=\\x41\\101\\q\n"
        "[a\\b]\nc=@@d\ne=@String(\\0)\n",
    };
}

void fuzzOne(const QByteArray& data)
{
    const QVariantMap read = valuesOfIniText(data);
    const QByteArray written = iniTextOfValues(read);
    const QVariantMap again = valuesOfIniText(written);
    FUZZ_PROMISE(again.keys() == read.keys(),
                 QString::fromLatin1(written.toPercentEncoding(" =[]\n")));
    FUZZ_PROMISE(iniTextOfValues(again) == written,
                 QString::fromLatin1(written.toPercentEncoding(" =[]\n")));
}

} // namespace fuzz
