/*
 * Tests the vCard reader and the contact store. The reader tests cover card text in its versions,
 * charsets, encodings, folds and structured values, with issues reported by file and line. The
 * store tests cover reading a folder into people and groups, how a person stores its values,
 * search, and the shared store with its background read. Reader tests pass byte strings or fixture
 * files to VCardReader::read and inspect the ContactPerson objects it returns. Store tests build
 * folders on disk, some with raw POSIX calls so names need not be UTF-8, or add people directly,
 * then query people, groups and matches. The shared-store tests change process-wide state and
 * reset it with setSharedStore(nullptr), so the next user reads the default folder again.
 */
#include "platform/core/ContactStore.h"
#include "platform/core/VCardReader.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace contact_store_test {

using namespace platform;

namespace {

// Fixtures live under the contacts subfolder of the folder the build passes in as
// VELTRIN_TEST_DATA; every file-based test below resolves its names against it.
const QString DataFolder = QStringLiteral(VELTRIN_TEST_DATA "/contacts");

// Reads one fixture file and returns the people parsed from it. The file's own name is passed as
// the source name, so reported issues and generated identifiers such as "v21-latin1.vcf#0" carry
// it.
QList<std::shared_ptr<ContactPerson>> readFixture(const QString& name,
                                                  QList<ContactReadIssue>* issues = nullptr)
{
    QFile file(DataFolder + QLatin1Char('/') + name);
    // A missing fixture fails the current test without ending it: readAll on an unopened file
    // gives empty data, the reader is still called, and the later assertions on its result fail
    // too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return VCardReader::read(file.readAll(), name, issues);
}

// Gives the text of a single-valued property. An absent property gives an invalid QVariant and so
// an empty string, which lets tests compare against empty text without a separate presence check.
QString text(const ContactPerson& p, const QString& property)
{
    return p.value(property).toString();
}

} // namespace

// Reads the vCard 2.1 fixture with quoted-printable Latin-1 values and soft line breaks. The
// expected street keeps a CR LF pair between its two lines, while the soft breaks leave nothing
// behind.
TEST(VCardReaderTest, Version21QuotedPrintableLatin1WithSoftBreaks)
{
    QList<ContactReadIssue> issues;
    const auto people = readFixture(QStringLiteral("v21-latin1.vcf"), &issues);
    ASSERT_EQ(people.size(), 1);
    EXPECT_TRUE(issues.isEmpty());
    const ContactPerson& p = *people.first();
    EXPECT_EQ(text(p, ContactLastNameProperty), QStringLiteral("Müller"));
    EXPECT_EQ(text(p, ContactFirstNameProperty), QStringLiteral("Jürgen"));
    // Addresses come back as a multi-value whose entries hold QVariantMaps keyed by the address
    // keys; the country code is expected as a lower-case two-letter code.
    const std::optional<ContactMultiValue> address = p.multiValue(ContactAddressProperty);
    ASSERT_TRUE(address);
    ASSERT_EQ(address->count(), 1);
    const QVariantMap a = address->entries.first().value.toMap();
    EXPECT_EQ(a.value(ContactAddressStreetKey).toString(),
              QStringLiteral("Hauptstraße 5\r\nHinterhaus"));
    EXPECT_EQ(a.value(ContactAddressCityKey).toString(), QStringLiteral("München"));
    EXPECT_EQ(a.value(ContactAddressZIPKey).toString(), QStringLiteral("80331"));
    EXPECT_EQ(a.value(ContactAddressCountryCodeKey).toString(), QStringLiteral("de"));
    EXPECT_EQ(address->entries.first().label, ContactHomeLabel);
    const std::optional<ContactMultiValue> phones = p.multiValue(ContactPhoneProperty);
    ASSERT_TRUE(phones);
    ASSERT_EQ(phones->count(), 2);
    EXPECT_EQ(phones->entries.at(0).label, ContactWorkLabel);
    EXPECT_EQ(phones->entries.at(1).label, ContactMobileLabel);
    EXPECT_EQ(phones->primaryIndex(), 1); // the 2.1 bare PREF
    // Without a UID: the file and the card's position.
    EXPECT_EQ(p.uniqueId(), QStringLiteral("v21-latin1.vcf#0"));
}

// Each case builds a 2.1 card whose N and FN lines declare the same charset, so every converter
// decodes two lines per card. The final part checks a value whose bytes break off inside a
// character.
TEST(VCardReaderTest, EveryCharsetTheConvertersKnowIsReadAndAnUnknownOneIsReported)
{
    struct Case
    {
        // This text is pasted into the parameter list verbatim, so one case also carries an
        // ENCODING parameter after the charset name.
        const char* charset;
        QByteArray value; // the N property's value: last name; first name
        QString last;
        QString first;
        int issues; // reported
    };
    // Every charset the converters know gives zero issues. The unknown name gives exactly one,
    // although it appears on two lines, because it is reported once per card.
    const Case cases[] = {
        {"SHIFT_JIS", "\x93\xfa\x96\x7b;\x91\xbe\x98\x59", QStringLiteral("日本"),
         QStringLiteral("太郎"), 0},
        {"Shift_JIS;ENCODING=QUOTED-PRINTABLE", "=93=FA=96=7B;=91=BE=98=59", QStringLiteral("日本"),
         QStringLiteral("太郎"), 0},
        {"EUC-JP", "\xc6\xfc\xcb\xdc;\xc2\xc0\xcf\xba", QStringLiteral("日本"),
         QStringLiteral("太郎"), 0},
        {"GB18030", "\xd6\xd0;\xce\xc4", QStringLiteral("中"), QStringLiteral("文"), 0},
        {"BIG5", "\xa4\xa4;\xa4\xe5", QStringLiteral("中"), QStringLiteral("文"), 0},
        {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4;\xed\xc9\xd2", QStringLiteral("Привет"),
         QStringLiteral("Мир"), 0},
        {"ISO-2022-JP", "\x1b$BF|K\\\x1b(B;Taro", QStringLiteral("日本"), QStringLiteral("Taro"),
         0},
        // Unknown: read as undeclared text (UTF-8 here), and said once for the card.
        {"X-NO-SUCH", "J\xc3\xb6rg;J\xc3\xb6rg", QStringLiteral("Jörg"), QStringLiteral("Jörg"), 1},
    };
    for (const Case& c : cases) {
        // The card is assembled from the case's charset text; both name lines carry it, along with
        // the same raw value.
        const QByteArray card = QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=") + c.charset
                                + ':' + c.value + "\r\nFN;CHARSET=" + c.charset + ':' + c.value
                                + "\r\nEND:VCARD\r\n";
        QList<ContactReadIssue> issues;
        const auto people = VCardReader::read(card, QStringLiteral("c.vcf"), &issues);
        ASSERT_EQ(people.size(), 1) << c.charset;
        EXPECT_EQ(text(*people.first(), ContactLastNameProperty), c.last) << c.charset;
        EXPECT_EQ(text(*people.first(), ContactFirstNameProperty), c.first) << c.charset;
        EXPECT_EQ(issues.size(), c.issues) << c.charset;
        // Every reported issue must name the charset as it was written, compared without regard to
        // case.
        for (const ContactReadIssue& issue : std::as_const(issues))
            EXPECT_TRUE(issue.message.contains(QString::fromLatin1(c.charset), Qt::CaseInsensitive))
                << issue.message.toStdString();
    }
    // Bytes that are no Shift_JIS character are replaced, and said.
    QList<ContactReadIssue> issues;
    // This card has no VERSION line. Its last name ends partway through a multibyte character.
    const auto people =
        VCardReader::read("BEGIN:VCARD\r\nN;CHARSET=SHIFT_JIS:\x93\xfa\x96;x\r\nEND:VCARD\r\n",
                          QStringLiteral("c.vcf"), &issues);
    ASSERT_EQ(people.size(), 1);
    EXPECT_TRUE(text(*people.first(), ContactLastNameProperty).startsWith(QStringLiteral("日")));
    // Two characters are expected: the one decoded character followed by a single replacement for
    // the broken bytes, with exactly one issue naming the charset.
    EXPECT_EQ(text(*people.first(), ContactLastNameProperty).size(), 2);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_TRUE(issues.first().message.contains(QStringLiteral("SHIFT_JIS")));
}

// Unknown charsets must be reported once per card, at their first line, and later mentions of the
// same name in other capitals must add nothing. With 300 names, this also exercises a reader
// holding many names it has already reported.
TEST(VCardReaderTest, EachUnknownCharsetIsReportedOnceACardOnTheLineWhereItFirstOccurs)
{
    // Many different unknown charsets, each named again further down in capitals.
    constexpr int count = 300;
    QByteArray card("BEGIN:VCARD\nN:A;B\n");
    for (int i = 0; i < count; ++i)
        card += "NOTE;CHARSET=x-cs" + QByteArray::number(i) + ":\xe9\n";
    // The same 300 names are written again in capitals and in reverse order; compared without
    // regard to case they repeat earlier names, so they must add no issues.
    for (int i = count - 1; i >= 0; --i)
        card += "X-NOTE;CHARSET=X-CS" + QByteArray::number(i) + ":\xe9\n";
    card += "END:VCARD\n";
    // Lines in one card: BEGIN, N, 2 × count property lines and END, so 2 × 300 + 3 = 603.
    const qint64 cardLines = 2 * count + 3;

    QList<ContactReadIssue> issues;
    // Two copies of the card in one stream: each card reports its own 300 issues, so the count is
    // per card, not per read.
    const auto people = VCardReader::read(card + card, QStringLiteral("c.vcf"), &issues);
    ASSERT_EQ(people.size(), 2);
    // Every NOTE holds the same single byte, so whichever NOTE value is kept reads as the same
    // character.
    EXPECT_EQ(text(*people.first(), ContactNoteProperty), QStringLiteral("é")); // as Windows-1252
    ASSERT_EQ(issues.size(), 2 * count);
    for (int i = 0; i < 2 * count; ++i) {
        const qint64 line = i < count ? i + 3 : cardLines + i - count + 3;
        // Each message quotes the charset as first written, in lower case and between curly
        // quotes; the capitalised later spellings never appear.
        const QString charset = QStringLiteral("\u201cx-cs%1\u201d").arg(i % count);
        EXPECT_EQ(issues.at(i).line, line) << i;
        EXPECT_TRUE(issues.at(i).message.contains(charset)) << issues.at(i).message.toStdString();
    }
}

// Reads the 3.0 fixture. The checks cover backslash-escaped commas and newlines in text, a BDAY
// read as a QDate, a base64 photo that must decode to a 1×1 image, and the preferred email being
// the work address.
TEST(VCardReaderTest, Version30Base64PhotoAndEscapes)
{
    const auto people = readFixture(QStringLiteral("v30-photo.vcf"));
    ASSERT_EQ(people.size(), 1);
    const ContactPerson& p = *people.first();
    EXPECT_EQ(p.uniqueId(), QStringLiteral("ann-1"));
    EXPECT_EQ(text(p, ContactTitleProperty), QStringLiteral("Dr."));
    EXPECT_EQ(text(p, ContactOrganizationProperty), QStringLiteral("Smith, Jones & Co"));
    EXPECT_EQ(text(p, ContactDepartmentProperty), QStringLiteral("Sales"));
    EXPECT_EQ(text(p, ContactNoteProperty), QStringLiteral("Likes tea, biscuits\nand cake"));
    EXPECT_EQ(p.value(ContactBirthdayProperty).toDate(), QDate(1980, 2, 1));
    QImage photo;
    // imageData() holds encoded image bytes, which QImage must recognise and decode.
    ASSERT_TRUE(photo.loadFromData(p.imageData()));
    EXPECT_EQ(photo.size(), QSize(1, 1));
    const std::optional<ContactMultiValue> email = p.multiValue(ContactEmailProperty);
    ASSERT_TRUE(email);
    // The preferred entry, found through primaryIndex(), must be the work address.
    EXPECT_EQ(email->entries.at(email->primaryIndex()).value.toString(),
              QStringLiteral("ann@work.example"));
    EXPECT_FALSE(p.isCompany());
}

// The 4.0 fixture holds two people. The first is an organisation with no first name, an embedded
// photo and three phones. The second has a spouse, two dated events, an unknown property and a
// picture given by URL.
TEST(VCardReaderTest, Version40DataPhotoPrefKindOrgSpouseAndCustomLabels)
{
    const auto people = readFixture(QStringLiteral("v40.vcf"));
    ASSERT_EQ(people.size(), 2);
    const ContactPerson& acme = *people.at(0);
    EXPECT_TRUE(acme.isCompany());
    EXPECT_EQ(acme.uniqueId(), QStringLiteral("acme"));
    EXPECT_EQ(text(acme, ContactOrganizationProperty), QStringLiteral("Acme Ltd"));
    EXPECT_FALSE(acme.value(ContactFirstNameProperty).isValid());
    EXPECT_FALSE(acme.imageData().isEmpty());
    const std::optional<ContactMultiValue> phones = acme.multiValue(ContactPhoneProperty);
    ASSERT_TRUE(phones);
    ASSERT_EQ(phones->count(), 3);
    // The preferred phone is the fax at index 1; the third phone keeps its custom text as its
    // label.
    EXPECT_EQ(phones->primaryIndex(), 1);
    EXPECT_EQ(phones->entries.at(1).label, ContactFaxLabel);
    EXPECT_EQ(phones->entries.at(2).label, QStringLiteral("Night line"));
    const QVariantMap address =
        acme.multiValue(ContactAddressProperty)->entries.first().value.toMap();
    EXPECT_EQ(address.value(ContactAddressCountryCodeKey).toString(), QStringLiteral("us"));

    const ContactPerson& lee = *people.at(1);
    const std::optional<ContactMultiValue> related = lee.multiValue(ContactRelatedNamesProperty);
    ASSERT_TRUE(related);
    EXPECT_EQ(related->entries.first().label, ContactSpouseLabel);
    EXPECT_EQ(related->entries.first().value.toString(), QStringLiteral("Kim Lee"));
    const std::optional<ContactMultiValue> dates = lee.multiValue(ContactOtherDatesProperty);
    ASSERT_TRUE(dates);
    ASSERT_EQ(dates->count(), 2);
    EXPECT_EQ(dates->entries.at(0).value.toDate(), QDate(2010, 6, 12));
    EXPECT_EQ(dates->entries.at(0).label, ContactAnniversaryLabel);
    // A year as early as 1604 must come back as a valid QDate.
    EXPECT_EQ(dates->entries.at(1).value.toDate(), QDate(1604, 7, 4));
    // Unknown properties stay as searchable text; a picture by URL is not fetched.
    EXPECT_EQ(text(lee, QStringLiteral("X-SHOE-SIZE")), QStringLiteral("44"));
    EXPECT_TRUE(lee.imageData().isEmpty());
}

// Reading goes on after each fault: the card's last name and phones are still read, and exactly
// three issues are described in the form "file, line N: message".
TEST(VCardReaderTest, BrokenCardKeepsWhatItReadAndReportsFileAndLine)
{
    QList<ContactReadIssue> issues;
    const auto people = readFixture(QStringLiteral("broken.vcf"), &issues);
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(text(*people.first(), ContactLastNameProperty), QStringLiteral("Broken"));
    ASSERT_TRUE(people.first()->multiValue(ContactPhoneProperty));
    QStringList described;
    // description() puts the source name, the line and the message together in one sentence.
    for (const ContactReadIssue& issue : issues)
        described.append(issue.description());
    EXPECT_EQ(described.size(), 3) << described.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(described.contains(
        QStringLiteral("broken.vcf, line 4: The line has no colon; it was skipped.")));
    EXPECT_TRUE(described.contains(
        QStringLiteral("broken.vcf, line 5: The value of PHOTO cannot be decoded.")));
    EXPECT_TRUE(described.contains(
        QStringLiteral("broken.vcf, line 1: The card has no END; what it held was kept.")));
}

TEST(VCardReaderTest, BinaryAndEmptyDataGiveNoPeopleAndAReport)
{
    QList<ContactReadIssue> issues;
    EXPECT_TRUE(readFixture(QStringLiteral("binary.vcf"), &issues).isEmpty());
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.first().line, 0);
    issues.clear();
    // Plain words with no BEGIN give at least one issue. Empty data is only checked to give no
    // people.
    EXPECT_TRUE(VCardReader::read("just some words\n", QStringLiteral("t.vcf"), &issues).isEmpty());
    EXPECT_FALSE(issues.isEmpty());
    issues.clear();
    EXPECT_TRUE(VCardReader::read(QByteArray(), QStringLiteral("e.vcf"), &issues).isEmpty());
}

// The same card must read alike as UTF-8, as UTF-16 with a byte order mark, and with CR LF line
// ends.
TEST(VCardReaderTest, Utf16AndLineEndsReadAlike)
{
    const QString card =
        QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Øster;Åsa\nNOTE:long\n  folded\nEND:VCARD\n");
    // FF FE is the little-endian UTF-16 byte order mark. The code units after it are copied
    // straight from the QString's storage, in the host's byte order.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(card.utf16()), card.size() * 2);
    QString crlf = card;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The folded NOTE continues on a line starting with two spaces. Unfolding removes one of them,
    // so "long" and " folded" join as "long folded".
    for (const QByteArray& data : {card.toUtf8(), utf16, crlf.toUtf8()}) {
        const auto people = VCardReader::read(data, QStringLiteral("x.vcf"), nullptr);
        ASSERT_EQ(people.size(), 1);
        EXPECT_EQ(text(*people.first(), ContactLastNameProperty), QStringLiteral("Øster"));
        EXPECT_EQ(text(*people.first(), ContactNoteProperty), QStringLiteral("long folded"));
    }
}

// The blank line after the first END ends that line, so the space-led line after it cannot fold
// into it. It stands alone between the cards and gives one issue, while both cards are still read.
TEST(VCardReaderTest, ABlankLineEndsTheLineBeforeIt)
{
    QList<ContactReadIssue> issues;
    const auto people = VCardReader::read(
        "BEGIN:VCARD\nN:A;B\nEND:VCARD\n\n folded\nBEGIN:VCARD\nN:C;D\nEND:VCARD\n",
        QStringLiteral("x.vcf"), &issues);
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(issues.size(), 1); // the stray continuation, outside any card
}

// Only FN is given. The first and last names taken from it must have no whitespace left at their
// ends, whether the gap was spaces, a tab or a no-break space.
TEST(VCardReaderTest, NamesFromTheFormattedNameAreTrimmedAsThoseOfN)
{
    const struct
    {
        QString formatted, first, last;
    } cases[] = {
        {QStringLiteral("Ann Lee"), QStringLiteral("Ann"), QStringLiteral("Lee")},
        {QStringLiteral("Ann \tLee"), QStringLiteral("Ann"), QStringLiteral("Lee")},
        {QStringLiteral("Ann  \u00a0Lee"), QStringLiteral("Ann"), QStringLiteral("Lee")},
        {QStringLiteral("Ann\t Lee"), QStringLiteral("Ann"), QStringLiteral("Lee")},
    };
    for (const auto& c : cases) {
        const auto people =
            VCardReader::read("BEGIN:VCARD\nFN:" + c.formatted.toUtf8() + "\nEND:VCARD\n",
                              QStringLiteral("x.vcf"), nullptr);
        ASSERT_EQ(people.size(), 1);
        EXPECT_EQ(text(*people.first(), ContactFirstNameProperty), c.first)
            << c.formatted.toStdString();
        EXPECT_EQ(text(*people.first(), ContactLastNameProperty), c.last)
            << c.formatted.toStdString();
    }
}

TEST(VCardReaderTest, SoftBreaksAreFoundWhereverTheColonOfAFoldedLineComes)
{
    // Five hundred continuation lines, each holding only " =" after its fold, which put a line's
    // colon or end hundreds of physical lines away from its start.
    const QByteArray pad = QByteArray("\n =").repeated(500);
    const struct
    {
        const char* name;
        QByteArray lines; // between N and END
        // The NOTE text expected after unfolding and quoted-printable decoding.
        QString note;
        QString issue = {}; // the one reported, if any
    } cases[] = {
        {"colon on a later continuation",
         "NOTE;ENCODING=\n QUOTED-PRINTABLE;CHARSET=UTF-8\n :a=\n=3D=\nb\n", "a=b"},
        {"quoted colon before a '=' break",
         "NOTE;X-P=\"a:=\n b:\";ENCODING=QUOTED-PRINTABLE:c=\n=3D\n", "c="},
        {"many continuations before the colon",
         "NOTE;ENCODING=QUOTED-PRINTABLE;X-PAD=" + pad + "\n :a=\n=3Db\n", "a=b"},
        {"many soft breaks after it",
         "NOTE;ENCODING=QUOTED-PRINTABLE:" + QByteArray("a=\n").repeated(500) + "b\n",
         QString(500, u'a') + u'b'},
        {"each line judged afresh", "X-Q;ENCODING=QUOTED-PRINTABLE:a=\nb\nNOTE:c=\nX-B:d\n", "c="},
        // A value ending in '=' goes on to the next line only where its parameters make it
        // quoted-printable, not its property's name.
        {"only parameters make a line quoted-printable",
         "X-QUOTED-PRINTABLE:a=\nNOTE:kept\nX-NOTE;ENCODING=QUOTED-PRINTABLE:b=\n=3D\n", "kept"},
        {"many continuations and never a colon", "X" + pad + "\nNOTE:kept\n", "kept",
         "x.vcf, line 3: The line has no colon; it was skipped."},
    };
    for (const auto& c : cases) {
        QList<ContactReadIssue> issues;
        const auto people = VCardReader::read("BEGIN:VCARD\nN:A;B\n" + c.lines + "END:VCARD\n",
                                              QStringLiteral("x.vcf"), &issues);
        ASSERT_EQ(people.size(), 1) << c.name;
        EXPECT_EQ(text(*people.first(), ContactNoteProperty), c.note) << c.name;
        QStringList described;
        for (const ContactReadIssue& issue : std::as_const(issues))
            described.append(issue.description());
        // Either exactly the one listed issue or none. In "each line judged afresh", the X-Q
        // line's trailing '=' joins "b" as a soft break. NOTE is not quoted-printable, so its
        // trailing '=' stays, and "X-B" begins a line of its own.
        EXPECT_EQ(described, c.issue.isEmpty() ? QStringList() : QStringList{c.issue}) << c.name;
    }
}

// A property's head is read whatever the case of its names, quotes around its values or
// folds within it: the labels, the primary entry and the decoding it asks for are the same.
TEST(VCardReaderTest, HeadsAreReadWhateverTheirCaseQuotesAndFolds)
{
    // Each case gives one TEL line. Its label, and whether it is the primary entry, must not
    // depend on letter case, quoting or folds inside the head.
    const struct
    {
        const char* name;
        QByteArray lines; // between N and END
        QString phone, label;
        bool primary = false;
    } cases[] = {
        {"lower-case names", "tel;type=WORK;type=fax:1\n", "1", ContactWorkFaxLabel},
        {"a quoted list", "TEL;TYPE=\"cell,voice\":2\n", "2", ContactMobileLabel},
        {"quoted type and preference", "TEL;type=\"home\";PREF=\"1\":3\n", "3", ContactHomeLabel,
         true},
        {"a head folded", "TEL;TY\n PE=wo\n rk;pr\n ef=1:4\n", "4", ContactWorkLabel, true},
        {"a group in either case, quoted", "ITEM2.TEL;TYPE=\"x\":5\nitem2.X-ABLabel:Boat\n", "5",
         QStringLiteral("Boat")},
        {"a bare type", "TEL;CELL;Pref:6\n", "6", ContactMobileLabel, true},
    };
    for (const auto& c : cases) {
        const auto people = VCardReader::read("BEGIN:VCARD\nN:A;B\n" + c.lines + "END:VCARD\n",
                                              QStringLiteral("x.vcf"), nullptr);
        ASSERT_EQ(people.size(), 1) << c.name;
        const auto phones = people.first()->multiValue(ContactPhoneProperty);
        // Exactly one phone is expected, so entry 0 is the only candidate for primary.
        ASSERT_TRUE(phones && phones->count() == 1) << c.name;
        EXPECT_EQ(phones->entries.first().value.toString(), c.phone) << c.name;
        EXPECT_EQ(phones->entries.first().label, c.label) << c.name;
        // primary holds the primary entry's index, and comparing it with 0 tells whether the lone
        // entry was marked preferred. In "a bare type", the bare "Pref" marks it; in the group
        // case, nothing does.
        EXPECT_EQ(phones->primary == 0, c.primary) << c.name;
    }
    // NOTE lines whose encoding or charset parameters vary in case, quoting or form must pick the
    // same decoding as the usual spellings.
    const struct
    {
        const char* name;
        QByteArray line;
        QString note;
    } notes[] = {
        {"an encoding in lower case", "NOTE;encoding=quoted-printable:a=3Db\n", "a=b"},
        {"a bare encoding", "NOTE;Quoted-Printable:a=3D=\nb\n", "a=b"},
        {"a quoted charset", "NOTE;Charset=\"ISO-8859-1\":caf\xe9\n", QStringLiteral("caf\u00e9")},
        {"base64 in lower case", "NOTE;encoding=b:aGk=\n", QString()},
    };
    // In "a bare encoding", "=3D" decodes to '=' and the trailing '=' joins "b" from the next
    // line, giving "a=b". The base64 case expects no note text at all.
    for (const auto& c : notes) {
        const auto people = VCardReader::read("BEGIN:VCARD\nN:A;B\n" + c.line + "END:VCARD\n",
                                              QStringLiteral("x.vcf"), nullptr);
        ASSERT_EQ(people.size(), 1) << c.name;
        EXPECT_EQ(text(*people.first(), ContactNoteProperty), c.note) << c.name;
    }
}

// A card's lines in any order: a property given again keeps its first place and its last
// value, the entries of a multi-value stay together whatever comes between them, and the
// strongest preference (its first line) makes the primary entry.
TEST(VCardReaderTest, RepeatedAndInterleavedPropertiesKeepTheirPlacesAndLastValues)
{
    // The card repeats N, NOTE, X-FOO, TEL and EMAIL, with other lines between the repeats. The
    // second N comes at the very end.
    const auto people = VCardReader::read("BEGIN:VCARD\nVERSION:3.0\nUID:u1\nN:Doe;Jan;;;\n"
                                          "TEL;TYPE=home:111\nEMAIL;PREF=2:a@x\nTEL;PREF=2:222\n"
                                          "NOTE:first\nX-FOO:one\nEMAIL;PREF=1:b@x\n"
                                          "TEL;PREF=1:333\nTEL;PREF=1:444\nBDAY:1980-02-01\n"
                                          "item1.TEL:555\nitem1.X-ABLABEL:Boat\nNOTE:second\n"
                                          "X-FOO:two\nN:Roe;Ann;;;\nEND:VCARD\n",
                                          QStringLiteral("x.vcf"), nullptr);
    ASSERT_EQ(people.size(), 1);
    const ContactPerson& p = *people.first();
    // The expected property order is fixed: N's late repeat moves nothing, and the last and first
    // names keep the places N first gave them.
    EXPECT_EQ(p.properties(),
              (QStringList{ContactLastNameProperty, ContactFirstNameProperty, ContactNoteProperty,
                           ContactBirthdayProperty, ContactUIDProperty, ContactPhoneProperty,
                           ContactEmailProperty, QStringLiteral("X-FOO")}));
    // The last N line wins: Roe and Ann replace Doe and Jan.
    EXPECT_EQ(text(p, ContactLastNameProperty), QStringLiteral("Roe"));
    EXPECT_EQ(text(p, ContactFirstNameProperty), QStringLiteral("Ann"));
    EXPECT_EQ(text(p, ContactNoteProperty), QStringLiteral("second"));
    EXPECT_EQ(p.value(ContactBirthdayProperty).toDate(), QDate(1980, 2, 1));
    EXPECT_EQ(text(p, QStringLiteral("X-FOO")), QStringLiteral("two"));
    const struct
    {
        const QString& property;
        QStringList values;
        QStringList labels;
        // Expected primary indices. For phones it is 2, because 333 is the first line with PREF=1,
        // the strongest preference; 444 has the same preference but comes later. For emails it is
        // 1, because b@x with PREF=1 beats a@x with PREF=2.
        qsizetype primary;
    } multi[] = {
        {ContactPhoneProperty,
         {"111", "222", "333", "444", "555"},
         {ContactHomeLabel, ContactOtherLabel, ContactOtherLabel, ContactOtherLabel, "Boat"},
         2},
        {ContactEmailProperty, {"a@x", "b@x"}, {ContactOtherLabel, ContactOtherLabel}, 1},
    };
    // The item1 group's X-ABLABEL gives 555 the label Boat. A TEL with only a PREF gets the Other
    // label, and a TYPE=home one gets Home.
    for (const auto& m : multi) {
        const std::optional<ContactMultiValue> values = p.multiValue(m.property);
        ASSERT_TRUE(values) << m.property.toStdString();
        QStringList read;
        QStringList labels;
        for (const ContactMultiValue::Entry& e : values->entries) {
            read.append(e.value.toString());
            labels.append(e.label);
        }
        EXPECT_EQ(read, m.values) << m.property.toStdString();
        EXPECT_EQ(labels, m.labels) << m.property.toStdString();
        EXPECT_EQ(values->primary, m.primary) << m.property.toStdString();
    }
}

// In the tree fixture, ann is stored twice on disk but becomes a single person, shared by the Work
// and Friends groups.
TEST(ContactStoreTest, FolderTreeGivesGroupsSubgroupsAndOnePersonPerUid)
{
    QList<ContactReadIssue> issues;
    QString error;
    const auto store =
        ContactStore::readFolder(DataFolder + QStringLiteral("/tree"), &issues, &error);
    ASSERT_TRUE(store) << error.toStdString();
    EXPECT_TRUE(issues.isEmpty());
    EXPECT_EQ(store->people().size(), 4); // sam, ann (twice on disk), bob, cy
    ASSERT_EQ(store->topLevelGroups().size(), 2);
    const ContactGroupPtr friends = store->topLevelGroups().at(0);
    const ContactGroupPtr work = store->topLevelGroups().at(1);
    EXPECT_EQ(friends->name, QStringLiteral("Friends"));
    ASSERT_EQ(friends->subgroups.size(), 1);
    EXPECT_EQ(friends->subgroups.first()->name, QStringLiteral("Close"));
    // groups() includes subgroups: Friends, Close and Work make three, while only two are
    // top-level.
    EXPECT_EQ(store->groups().size(), 3);
    ASSERT_EQ(work->members.size(), 2);
    // Pointer equality: both groups hold the same shared ContactPerson, not copies of it.
    EXPECT_EQ(work->members.first(), friends->members.first()); // the same person
    EXPECT_EQ(store->personForUniqueId(QStringLiteral("bob")),
              friends->subgroups.first()->members.first());
}

namespace {

// A card of vCard 3.0 holding the lines.
QByteArray cardHolding(const QByteArray& lines)
{
    // Uses CR LF line ends, so the lines passed in must already end in CR LF.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// A card whose UID and name are the text.
QByteArray cardOf(const QByteArray& uid)
{
    // N carries the text as the last name with its other parts empty, and FN repeats it.
    return cardHolding("UID:" + uid + "\r\nN:" + uid + ";;;;\r\nFN:" + uid + "\r\n");
}

// The file at the path's own bytes, holding the text.
void writeFileOfBytes(const QByteArray& path, const QByteArray& text)
{
    // O_EXCL makes the open fail if the name already exists, so writing one name twice fails the
    // assertion. The path is passed as raw bytes, so names need not be valid UTF-8.
    const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(handle, 0) << path.toStdString();
    // The count written must equal the length. The handle is closed whether or not the write was
    // complete.
    EXPECT_EQ(::write(handle, text.constData(), size_t(text.size())), text.size());
    ::close(handle);
}

} // namespace

// A folder of cards read as the user keeps it: its people (by their UIDs, or by their file
// and place for a card without one), its groups, and what is reported of its files, named
// as the user reads them. Linked folders are followed and each real folder read once (a
// loop of links ends, a folder reached twice is one group); folders and files named in
// bytes that are not UTF-8 (a Latin-1 locale's, an old archive's) are read like any, their
// names shown readably; a file named like a placeholder ("%2") keeps its name, in what is
// reported and in the identifier of a card without one; only files ending in .vcf or .vcard,
// in any case, are cards.
TEST(ContactStoreTest, AFolderOfCardsGivesItsPeopleGroupsAndReportsByTheirNames)
{
    // Each case builds its own tree under a fresh temporary root, passed to make as file-system
    // bytes.
    struct Case
    {
        const char* what;
        const char* read; // the folder read, in the one made
        std::function<void(const QByteArray& root)> make;
        QStringList people;   // their UIDs, sorted
        QStringList groups;   // "name: its members' UIDs", in the store's order
        QStringList reported; // sorted
    };
    // Creates a folder with mode 0700. A failure fails the test, but the ASSERT returns only from
    // this lambda, so the case goes on.
    const auto folder = [](const QByteArray& path) {
        ASSERT_EQ(::mkdir(path, 0700), 0) << path.data();
    };
    // Makes path a symbolic link to target; a relative target such as ".." is resolved from the
    // folder holding the link.
    const auto link = [](const QByteArray& target, const QByteArray& path) {
        ASSERT_EQ(::symlink(target, path), 0) << path.data();
    };
    // Five card names: .vcf and .vcard in varied case, plus one with an extra dot before .vcf.
    const QStringList cards{"a.vcf", "b.VCF", "c.vcard", "d.VCard", "e.x.vcf"};
    const Case cases[] = {
        {"linked folders: a loop back up, a second way to one, the top one, one outside",
         "Contacts",
         [&](const QByteArray& root) {
             // Up leads back to Contacts, More is a second way into Friends, Self links Contacts
             // to itself, and Work leads out to Elsewhere/Work. The expected groups are just
             // Friends and Work, each once.
             for (const char* made :
                  {"/Contacts", "/Contacts/Friends", "/Elsewhere", "/Elsewhere/Work"})
                 folder(root + made);
             writeFileOfBytes(root + "/Contacts/Friends/ann.vcf", cardOf("ann"));
             writeFileOfBytes(root + "/Elsewhere/Work/bob.vcf", cardOf("bob"));
             link("..", root + "/Contacts/Friends/Up");
             link(root + "/Contacts/Friends", root + "/Contacts/More");
             link(root + "/Contacts", root + "/Contacts/Self");
             link(root + "/Elsewhere/Work", root + "/Contacts/Work");
         },
         {"ann", "bob"},
         {"Friends: ann", "Work: bob"},
         {}},
        {"names that are not UTF-8",
         "",
         [&](const QByteArray& root) {
             // "M\u00fcller", "J\u00f6rg.vcf" and "Andr\u00e9.vcf" in Latin-1.
             folder(root + "/M\xfcller");
             // The card's fifth line (after BEGIN, VERSION, UID and N) is "broken", which gives
             // the one reported issue. The report shows the folder and file names decoded
             // readably.
             writeFileOfBytes(root + "/M\xfcller/J\xf6rg.vcf",
                              cardHolding("UID:jorg\r\nN:Keller;J\xc3\xb6rg;;;\r\nbroken\r\n"));
             writeFileOfBytes(root + "/Andr\xe9.vcf",
                              cardHolding("UID:andre\r\nN:Roux;Andr\xc3\xa9;;;\r\n"));
         },
         {"andre", "jorg"},
         {"M\u00fcller: jorg"},
         {"M\u00fcller/J\u00f6rg.vcf, line 5: The line has no colon; it was skipped."}},
        {"names that read like placeholders",
         "",
         [&](const QByteArray& root) {
             for (const char* name : {"/Team %2 %3.vcf", "/Team 0 %3.vcf"})
                 writeFileOfBytes(root + name, cardHolding("N:Lee;Bo;;;\r\nbroken\r\n"));
         },
         {"Team %2 %3.vcf#0", "Team 0 %3.vcf#0"},
         {},
         {"Team %2 %3.vcf, line 4: The line has no colon; it was skipped.",
          "Team 0 %3.vcf, line 4: The line has no colon; it was skipped."}},
        {"cards and other files",
         "Contacts",
         [&](const QByteArray& root) {
             folder(root + "/Contacts");
             // Every file holds a valid card whose UID is its own name, so the people read show
             // exactly which files were read. The five card names are expected; f.vcf.txt, g.txt,
             // vcf and h.vcfx must be skipped.
             for (const QString& name : cards + QStringList{"f.vcf.txt", "g.txt", "vcf", "h.vcfx"})
                 writeFileOfBytes(root + "/Contacts/" + name.toUtf8(), cardOf(name.toUtf8()));
         },
         cards,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // The root as file-system bytes, so raw non-UTF-8 names can be joined onto it.
        const QByteArray root = QFile::encodeName(dir.path());
        // (The temporary folder removes no name that is not UTF-8.)
        const auto removed = qScopeGuard([&root] { removeTreeOfBytes(root); });
        c.make(root);
        QList<ContactReadIssue> issues;
        QString error;
        // An empty read name means the temporary folder itself is read.
        const QString read = *c.read ? dir.filePath(QLatin1String(c.read)) : dir.path();
        const auto store = ContactStore::readFolder(read, &issues, &error);
        // EXPECT rather than ASSERT, so a failing case skips only its own checks and the loop
        // moves on.
        EXPECT_TRUE(store) << error.toStdString();
        if (!store)
            continue;
        QStringList people;
        for (const ContactPersonPtr& person : store->people())
            people.append(person->uniqueId());
        // People are compared as sorted identifiers; groups are compared in store order, with
        // members in their stored order.
        people.sort();
        EXPECT_EQ(people, c.people);
        QStringList groups;
        for (const ContactGroupPtr& group : store->groups()) {
            QStringList members;
            for (const ContactPersonPtr& member : group->members)
                members.append(member->uniqueId());
            groups.append(group->name + QStringLiteral(": ") + members.join(u','));
        }
        EXPECT_EQ(groups, c.groups);
        QStringList reported;
        for (const ContactReadIssue& issue : std::as_const(issues))
            reported.append(issue.description());
        reported.sort();
        EXPECT_EQ(reported, c.reported);
    }
}

// A path with missing parents is created as a folder. A path whose parent is a regular file cannot
// be, and readFolder returns null with an error.
TEST(ContactStoreTest, MissingFolderIsMadeAndUnreadableOneIsReported)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/a/b/Contacts");
    QString error;
    auto store = ContactStore::readFolder(folder, nullptr, &error);
    ASSERT_TRUE(store);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(store->people().isEmpty());
    // A file standing where the folder should be.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(ContactStore::readFolder(blocker.fileName() + QStringLiteral("/Contacts"), nullptr,
                                          &error));
    // The error text must name the blocking file's path.
    EXPECT_TRUE(error.contains(blocker.fileName())) << error.toStdString();
}

// Two people come from the 4.0 fixture and one from the 3.0 fixture. Each listed word is expected
// in exactly one of them, "zzz" in none, and an empty word matches nobody rather than everyone.
TEST(ContactStoreTest, SearchIsCaseInsensitiveOverEveryValue)
{
    ContactStore store;
    for (const auto& person : readFixture(QStringLiteral("v40.vcf")))
        store.addPerson(person);
    for (const auto& person : readFixture(QStringLiteral("v30-photo.vcf")))
        store.addPerson(person);
    struct Case
    {
        const char* word;
        int count;
    } cases[] = {{"acme", 1},     {"SPRINGFIELD", 1}, {"kim", 1}, {"44", 1},
                 {"biscuits", 1}, {"ann@", 1},        {"zzz", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(store.peopleMatching(QString::fromUtf8(c.word)).size(), c.count) << c.word;
}

// An address given as a dictionary is kept as every read address is: its texts under the
// address keys (others dropped), the primary one's ZIP sorted by, every text searched, and
// the dictionary of its non-empty texts given back to readers of any dictionary value.
TEST(ContactStoreTest, AddressesGivenAsDictionariesAreKeptAsAddresses)
{
    // home carries an extra "Unknown" key that must be dropped when stored. work uses only known
    // keys and must come back unchanged.
    const QVariantMap home{{ContactAddressStreetKey, QStringLiteral("1 Elm St\nApt 2")},
                           {ContactAddressCityKey, QStringLiteral("Springfield")},
                           {ContactAddressZIPKey, QStringLiteral("62701")},
                           {QStringLiteral("Unknown"), QStringLiteral("dropped")}};
    const QVariantMap work{{ContactAddressCityKey, QStringLiteral("Berlin")},
                           {ContactAddressZIPKey, QStringLiteral("10115")},
                           {ContactAddressCountryCodeKey, QStringLiteral("de")}};
    auto person = std::make_shared<ContactPerson>();
    ContactMultiValue addresses;
    addresses.entries = {{ContactHomeLabel, home}, {ContactWorkLabel, work}};
    // Primary 1 makes the work address primary, so sortNames() gives its ZIP 10115, not home's
    // 62701.
    addresses.primary = 1;
    person->setMultiValue(ContactAddressProperty, addresses);
    ContactStore store;
    store.addPerson(person);

    // The same person object is read after addPerson, so the stored form of the address shows
    // through this pointer.
    const std::optional<ContactMultiValue> kept = person->multiValue(ContactAddressProperty);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->count(), 2);
    // contactAddressIn gives the ContactAddress held in a variant, or null when there is none. The
    // entry must now hold one, even though a QVariantMap was set.
    const ContactAddress* first = contactAddressIn(kept->entries.at(0).value);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->street, QStringLiteral("1 Elm St\nApt 2"));
    EXPECT_EQ(first->city, QStringLiteral("Springfield"));
    EXPECT_TRUE(first->state.isEmpty());
    QVariantMap expected = home;
    expected.remove(QStringLiteral("Unknown"));
    // toMap() gives only the non-empty texts under known keys: home without "Unknown", and no
    // state, since state is empty.
    EXPECT_EQ(kept->entries.at(0).value.toMap(), expected);
    EXPECT_EQ(kept->entries.at(1).value.toMap(), work);
    EXPECT_EQ(first->value(ContactAddressZIPKey), QStringLiteral("62701"));
    // value() of a name outside the address keys gives empty text.
    EXPECT_TRUE(first->value(QStringLiteral("Unknown")).isEmpty());
    EXPECT_EQ(person->sortNames().zip(), QStringLiteral("10115"));
    EXPECT_EQ(store.peopleMatching(QStringLiteral("apt 2")).size(), 1);
    EXPECT_EQ(store.peopleMatching(QStringLiteral("BERLIN")).size(), 1);
    // The dropped text is not searchable either.
    EXPECT_TRUE(store.peopleMatching(QStringLiteral("dropped")).isEmpty());
}

// A person keeps the values of every kind it is given as they were given, whichever way it
// holds them: texts, dates and addresses of the usual properties, and anything else (other
// kinds of values, dates far out, properties of other names, empty or odd multi-values). A
// value set again replaces the old one in its place, an invalid one removes it.
TEST(ContactStoreTest, ValuesOfEveryKindReadBackAsGiven)
{
    // home goes into a QVariant as a ContactAddress, so the entries holding it are compared as
    // addresses further down.
    ContactAddress home;
    home.street = QStringLiteral("1 Elm St\nApt 2");
    home.city = QStringLiteral("K\u00f8benhavn");
    home.countryCode = QStringLiteral("dk");
    // Builds a multi-value from entries and a primary index. Indices such as -1, or 5 with a
    // single entry, must read back exactly as given.
    const auto multi = [](QList<ContactMultiValue::Entry> entries, qsizetype primary) {
        ContactMultiValue values;
        values.entries = std::move(entries);
        values.primary = primary;
        return values;
    };
    // The single values: texts, a list, a valid date, a date far in the past, an invalid date, raw
    // bytes and unknown names. The phone and other-dates properties are also set as multi-values
    // below.
    const std::pair<QString, QVariant> singles[] = {
        {ContactFirstNameProperty, QStringLiteral("J\u00fcrgen")},
        {ContactLastNameProperty, QString()},
        // Latin-1 and wider texts side by side, one at an odd place.
        {ContactMiddleNameProperty, QStringLiteral("Zo\u00eb")},
        {ContactTitleProperty, QStringLiteral("\u0394\u03c1.")},
        {ContactSuffixProperty, QStringLiteral("\U0001F600 \u0141ukasz")},
        {ContactNoteProperty, QVariantList{QStringLiteral("a"), 2}},
        {ContactBirthdayProperty, QDate(1980, 2, 29)},
        {ContactOtherDatesProperty, QDate(-6000, 1, 1)},
        {ContactJobTitleProperty, QVariant::fromValue(QDate())},
        {ContactPhoneProperty, QStringLiteral("555-0100 (single)")},
        {QStringLiteral("Photo"), QByteArray("\x89PNG", 4)},
        {QStringLiteral("X-PET"), QStringLiteral("Rex")},
    };
    // Multi-values with an empty entry list, an empty label and value, a default ContactAddress, a
    // primary past the end, a list value, and a property with a name of its own.
    const std::pair<QString, ContactMultiValue> multis[] = {
        {ContactPhoneProperty, multi({{ContactWorkLabel, QStringLiteral("1")},
                                      {QStringLiteral("Night line"), QStringLiteral("2")},
                                      {QStringLiteral("\u591c"), QStringLiteral("\u4e00\u4e8c")},
                                      {QString(), QString()}},
                                     1)},
        {ContactAddressProperty, multi({{QStringLiteral("Cabin"), QVariant::fromValue(home)},
                                        {ContactHomeLabel, QVariant::fromValue(ContactAddress())}},
                                       -1)},
        {ContactOtherDatesProperty, multi({{ContactAnniversaryLabel, QDate(2010, 6, 12)}}, 0)},
        {ContactEmailProperty, multi({{ContactHomeLabel, QStringLiteral("a@b.c")}}, 5)},
        {ContactURLsProperty, multi({}, -1)},
        {ContactRelatedNamesProperty, multi({{ContactSpouseLabel, QVariantList{1}}}, -1)},
        {QStringLiteral("Routes"), multi({{ContactOtherLabel, QStringLiteral("A1")}}, 0)},
    };
    auto person = std::make_shared<ContactPerson>();
    // All values are set before the person is handed to the store; each must still read back
    // afterwards.
    for (const auto& [property, value] : singles)
        person->setValue(property, value);
    for (const auto& [property, value] : multis)
        person->setMultiValue(property, value);
    ContactStore store;
    store.addPerson(person);

    for (const auto& [property, value] : singles)
        EXPECT_EQ(person->value(property), value) << property.toStdString();
    for (const auto& [property, value] : multis) {
        const std::optional<ContactMultiValue> kept = person->multiValue(property);
        ASSERT_TRUE(kept) << property.toStdString();
        EXPECT_EQ(kept->primary, value.primary) << property.toStdString();
        ASSERT_EQ(kept->count(), value.count()) << property.toStdString();
        for (qsizetype i = 0; i < value.count(); ++i) {
            EXPECT_EQ(kept->entries.at(i).label, value.entries.at(i).label);
            // Entries holding an address are compared through ContactAddress equality; all others
            // are compared as QVariants.
            const ContactAddress* address = contactAddressIn(value.entries.at(i).value);
            if (address)
                EXPECT_EQ(*contactAddressIn(kept->entries.at(i).value), *address);
            else
                EXPECT_EQ(kept->entries.at(i).value, value.entries.at(i).value);
        }
    }
    // Each accessor gives nothing for the other kind: there is no single value for addresses and
    // no multi-value for the first name.
    EXPECT_FALSE(person->value(ContactAddressProperty).isValid());
    EXPECT_FALSE(person->multiValue(ContactFirstNameProperty));
    // 12 single values plus 7 multi-values make 19, so a name set both ways counts once for each
    // way.
    EXPECT_EQ(person->properties().size(), qsizetype(std::size(singles) + std::size(multis)));
    // Sort names are lower-cased, so "Jürgen" sorts as "jürgen".
    EXPECT_EQ(person->sortNames().first(), QStringLiteral("j\u00fcrgen"));
    EXPECT_TRUE(person->sortNames().hasName());
    // Search covers address texts, phones, dates in ISO form, unknown properties and non-Latin
    // text, without regard to case. "night" occurs only in a phone label, and labels are expected
    // not to match, hence 0 for it and 1 for every other word.
    for (const char* word : {"k\u00f8benhavn", "apt 2", "night", "555-0100", "2010-06-12", "rex",
                             "ZO\u00cb", "\u03b4\u03c1.", "\u0142ukasz", "\u4e00\u4e8c"})
        EXPECT_EQ(store.peopleMatching(QString::fromUtf8(word)).size(),
                  qsizetype(std::string_view(word) != "night"))
            << word;

    // A value copy: changes made to changed must leave person untouched.
    ContactPerson changed = *person;
    changed.setValue(ContactFirstNameProperty, QStringLiteral("Ann"));
    // An invalid QVariant removes the birthday, which is why changed has one property fewer than
    // person.
    changed.setValue(ContactBirthdayProperty, QVariant());
    changed.setMultiValue(ContactPhoneProperty,
                          multi({{ContactMainLabel, QStringLiteral("3")}}, -1));
    EXPECT_EQ(changed.value(ContactFirstNameProperty), QStringLiteral("Ann"));
    EXPECT_FALSE(changed.value(ContactBirthdayProperty).isValid());
    EXPECT_EQ(changed.multiValue(ContactPhoneProperty)->entries.first().value, QStringLiteral("3"));
    // A replaced value keeps its place; the first name was set first, so it stays first.
    EXPECT_EQ(changed.properties().first(), ContactFirstNameProperty);
    EXPECT_EQ(changed.properties().size(), person->properties().size() - 1);
    EXPECT_EQ(person->value(ContactFirstNameProperty), QStringLiteral("J\u00fcrgen"));

    // All at once, as a reader gives them: a property given twice keeps its last value.
    ContactPerson together;
    // setValues takes the single values as a list of pairs and the multi-values separately. NOTE
    // keeps its first position but its second value.
    together.setValues({{ContactNoteProperty, QStringLiteral("first")},
                        {ContactLastNameProperty, QStringLiteral("Lee")},
                        {ContactNoteProperty, QStringLiteral("second")}},
                       {{ContactPhoneProperty, multis[0].second}});
    EXPECT_EQ(together.properties(),
              QStringList({ContactNoteProperty, ContactLastNameProperty, ContactPhoneProperty}));
    EXPECT_EQ(together.value(ContactNoteProperty), QStringLiteral("second"));
}

// People added one by one: each found once, in the order they were added, whichever of
// their values holds the word, the first and the last person included; no match runs from
// one person's text into the next one's.
TEST(ContactStoreTest, SearchFindsEachPersonOnceInOrder)
{
    ContactStore store;
    // Adds a person with three text values and returns the pointer the store holds, so results can
    // be compared by identity.
    const auto add = [&store](const char* first, const char* last, const char* note) {
        auto person = std::make_shared<ContactPerson>();
        person->setValue(ContactFirstNameProperty, QString::fromUtf8(first));
        person->setValue(ContactLastNameProperty, QString::fromUtf8(last));
        person->setValue(ContactNoteProperty, QString::fromUtf8(note));
        store.addPerson(person);
        return ContactPersonPtr(person);
    };
    // Ann's note "smithing" ends in "g" and Bo's first name comes right after, so "g\nbo" could
    // match only if one person's texts ran into the next; it must match no one.
    const auto ann = add("Ann", "Smith", "smithing");
    const auto bo = add("Bo", "K\u00d8BENHAVN", "");
    const auto cy = add("Cy", "Annan", "Ann's friend");
    struct Case
    {
        const char* word;
        QList<ContactPersonPtr> found;
    } cases[] = {
        {"ann", {ann, cy}}, {"SMITH", {ann}},       {"k\u00f8benhavn", {bo}},
        {"friend", {cy}},   {"ann's friend", {cy}}, {"g\nbo", {}},
        {"x", {}},
    };
    // Results must be exactly the listed people, in the order added. "ann" hits Ann's first name
    // and both Cy's last name and note, yet each person appears once.
    for (const Case& c : cases)
        EXPECT_EQ(store.peopleMatching(QString::fromUtf8(c.word)), c.found) << c.word;
}

// A store of a few megabytes of text keeps it in several blocks: every person is found in
// whichever block holds their text.
TEST(ContactStoreTest, SearchFindsEveryoneInALargeStore)
{
    ContactStore store;
    const int count = 12000;
    // Each note is about 217 characters ("common ", 200 z's, " tag", the number and a dot). Twelve
    // thousand of them make roughly 5 MB of UTF-16.
    const QString filler(200, QLatin1Char('z'));
    for (int i = 0; i < count; ++i) {
        auto person = std::make_shared<ContactPerson>();
        person->setValue(ContactNoteProperty,
                         QStringLiteral("common %1 tag%2.").arg(filler).arg(i));
        store.addPerson(person);
    }
    // Every person matches "common", in the order added, so the result equals people().
    EXPECT_EQ(store.peopleMatching(QStringLiteral("common")), store.people());
    // Probes the first and last people, the middle, and indices around 5000.
    for (const int i : {0, 1, 4999, 5000, 5001, count / 2, count - 1}) {
        const QList<ContactPersonPtr> found = store.peopleMatching(QStringLiteral("tag%1.").arg(i));
        ASSERT_EQ(found.size(), 1) << i;
        EXPECT_EQ(found.first(), store.people().at(i)) << i;
    }
}

TEST(ContactStoreTest, AnEmptySharedStoreBringsTheFoldersStoreBack)
{
    // The replacement is told by a person of its own: the folder's store, made once the
    // replacement is freed, may well take its address.
    auto replacement = std::make_unique<ContactStore>();
    auto marker = std::make_shared<ContactPerson>();
    marker->setUniqueId(QStringLiteral("only-in-the-replacement"));
    replacement->addPerson(marker);
    // The raw pointer is kept only for comparison; ownership moves into the shared slot.
    const ContactStore* given = replacement.get();
    ContactStore::setSharedStore(std::move(replacement));
    EXPECT_EQ(ContactStore::sharedStore(), given);
    // Reset by a test: the next user reads the contacts folder, not nothing.
    ContactStore::setSharedStore(nullptr);
    ContactStore* store = ContactStore::sharedStore();
    ASSERT_NE(store, nullptr) << ContactStore::sharedStoreError().toStdString();
    // Checking the marker rather than the pointer proves this is a new store, even if it sits at
    // the freed replacement's address.
    EXPECT_EQ(store->personForUniqueId(QStringLiteral("only-in-the-replacement")), nullptr);
    // Reading the shared store also leaves the default folder in place on disk.
    EXPECT_TRUE(QDir(ContactStore::defaultFolder()).exists());
}

// The launch reads the contacts folder on a thread of its own and is told on its own thread
// when the read ended: the store is the folder's, living on the thread that asked (its
// watcher is made there), and a store reset after the folder changed is read again rather
// than taken from that earlier read.
TEST(ContactStoreTest, AReadStartedInTheBackgroundIsTheFoldersStoreUnlessResetSince)
{
    // The test writes into the real default folder and removes its files at the end.
    const QString folder = ContactStore::defaultFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Writes a minimal 3.0 card with a UID and a last name. QFile closes when out leaves scope,
    // before any read.
    const auto card = [&folder](const char* file, const char* uid, const char* name) {
        QFile out(folder + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + uid + "\r\nN:" + name
                  + ";;;;\r\nEND:VCARD\r\n");
    };
    card("ann.vcf", "ann", "Archer");
    ContactStore::setSharedStore(nullptr);

    // The callback is tied to context and should run on this thread once events are processed.
    QObject context;
    bool told = false;
    ContactStore::readSharedStoreInBackground(&context, [&told] { told = true; });
    // Right after the call, the read is reported as still running.
    EXPECT_TRUE(ContactStore::sharedStoreIsBeingRead());
    // Events are processed in 5 ms slices for up to 10 seconds, or until the callback has run.
    const QDeadlineTimer deadline(10000);
    while (!told && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(told) << "the end of the read was not told";
    ContactStore* store = ContactStore::sharedStore();
    ASSERT_NE(store, nullptr) << ContactStore::sharedStoreError().toStdString();
    // The store lives on the calling thread, not on the thread that did the read.
    EXPECT_EQ(store->thread(), QThread::currentThread());
    ASSERT_EQ(store->people().size(), 1);
    EXPECT_NE(store->personForUniqueId(QStringLiteral("ann")), nullptr);

    // Starts a read with no callback, then changes the folder: ann is removed and bob added. The
    // reset that follows must make sharedStore read the folder again and find only bob, not ann
    // from the earlier read.
    ContactStore::setSharedStore(nullptr);
    ContactStore::readSharedStoreInBackground();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/ann.vcf")));
    card("bob.vcf", "bob", "Baker");
    ContactStore::setSharedStore(nullptr);
    store = ContactStore::sharedStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->people().size(), 1);
    EXPECT_NE(store->personForUniqueId(QStringLiteral("bob")), nullptr);

    // Removes the card and resets the store, so later users read the folder without it.
    QFile::remove(folder + QStringLiteral("/bob.vcf"));
    ContactStore::setSharedStore(nullptr);
}

// An organisation's units after its name are joined by spaces and an address's street lines
// by line breaks, whichever of them are empty.
TEST(VCardReaderTest, UnitsAndStreetLinesAreJoinedWhateverPartsAreEmpty)
{
    // Department is made from the ORG units after the name. The street comes from ADR's first
    // three parts: post office box, extended address and street.
    const struct
    {
        QByteArray line;
        const QString& property;
        QString expected; // empty: no value
    } cases[] = {
        {"ORG:W;Sales", ContactDepartmentProperty, "Sales"},
        {"ORG:W;;;East", ContactDepartmentProperty, "East"},
        {"ORG:W;Sales;;East", ContactDepartmentProperty, "Sales  East"},
        {"ORG:W;;", ContactDepartmentProperty, ""},
        {"ADR:Box 1;;2 Main;C", ContactAddressProperty, "Box 1\n2 Main"},
        {"ADR:;Apt 2;1 Main;C", ContactAddressProperty, "Apt 2\n1 Main"},
        {"ADR:;;;C", ContactAddressProperty, ""},
    };
    // For "W;Sales;;East", the units Sales, empty and East joined by spaces give "Sales  East"
    // with two spaces; "W;;;East" expects just "East". For "Box 1;;2 Main", the empty extended
    // part leaves no blank line between the box and the street.
    for (const auto& c : cases) {
        const auto people = VCardReader::read("BEGIN:VCARD\nN:A;B\n" + c.line + "\nEND:VCARD\n",
                                              QStringLiteral("x.vcf"), nullptr);
        ASSERT_EQ(people.size(), 1) << c.line.constData();
        const ContactPerson& p = *people.first();
        if (c.property == ContactAddressProperty) {
            const auto addresses = p.multiValue(ContactAddressProperty);
            ASSERT_TRUE(addresses) << c.line.constData();
            // value<ContactAddress>() reads the entry as an address; an empty street is compared
            // as empty text.
            EXPECT_EQ(addresses->entries.first().value.value<ContactAddress>().street, c.expected)
                << c.line.constData();
        } else {
            // For "ORG:W;;", the department is expected to be absent, which reads as empty text.
            EXPECT_EQ(p.value(c.property).toString(), c.expected) << c.line.constData();
        }
    }
}

// The country of an address, written as a code or as a name in English or in its own
// language: two Latin letters are a code, two letters of another script a name.
// The parts of names, organisations and addresses, with escaped separators and without, in
// cards whose lines end in CR, LF or both and whose BEGIN and END are in any case; each
// address's country gives its own code, one after the other; and a Latin-1 value that is not
// ASCII is found by its folded text.
TEST(VCardReaderTest, StructuredValuesLineEndsAndCountriesReadAsWritten)
{
    // The first card has a lower-case begin, CR-only line ends and escaped ';' and ','. The second
    // uses CR LF, ends with a mixed-case END on a lone LF, and its NOTE has a raw non-ASCII byte
    // and an escaped "\n".
    const QByteArray cards = "begin:vcard\rN:O\\;Neil;Ann;;;\rORG:Acme\\, Inc;Sales;East\r"
                             "ADR;TYPE=home:;;1 Main St;Springfield;IL;62701;USA\r"
                             "ADR;TYPE=work:;;2 Quai\\; Bureau 3;Lyon;;69001;France\rEND:VCARD\r"
                             "BEGIN:VCARD\r\nN:Lee;Kim\r\nORG:Solo\r\n"
                             "ADR:;;;Tokyo;;;Japan\r\nNOTE:caf\xE9 \\n more\r\nEnd:VCard\n";
    QList<ContactReadIssue> issues;
    const auto people = VCardReader::read(cards, QStringLiteral("x.vcf"), &issues);
    ASSERT_EQ(people.size(), 2);
    EXPECT_TRUE(issues.isEmpty());
    const ContactPerson& ann = *people.at(0);
    // The escaped semicolon does not split N's components, so "O\;Neil" is one last name.
    EXPECT_EQ(text(ann, ContactLastNameProperty), QStringLiteral("O;Neil"));
    EXPECT_EQ(text(ann, ContactFirstNameProperty), QStringLiteral("Ann"));
    EXPECT_EQ(text(ann, ContactOrganizationProperty), QStringLiteral("Acme, Inc"));
    // The ORG units after "Acme, Inc" (Sales and East) are joined by one space.
    EXPECT_EQ(text(ann, ContactDepartmentProperty), QStringLiteral("Sales East"));
    const std::optional<ContactMultiValue> addresses = ann.multiValue(ContactAddressProperty);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->entries.size(), 2);
    const struct
    {
        const char* street;
        const char* city;
        const char* code;
    } expected[] = {{"1 Main St", "Springfield", "us"}, {"2 Quai; Bureau 3", "Lyon", "fr"}};
    // Each address's country gives its own code: home's "USA" gives us, work's "France" gives fr.
    // The second street keeps its escaped semicolon as a plain one.
    for (qsizetype i = 0; i < 2; ++i) {
        const ContactAddress address = addresses->entries.at(i).value.value<ContactAddress>();
        EXPECT_EQ(address.street, QLatin1String(expected[i].street));
        EXPECT_EQ(address.city, QLatin1String(expected[i].city));
        EXPECT_EQ(address.countryCode, QLatin1String(expected[i].code));
    }
    const ContactPerson& kim = *people.at(1);
    EXPECT_EQ(text(kim, ContactOrganizationProperty), QStringLiteral("Solo"));
    // An ORG with only a name has no department at all, not an empty one.
    EXPECT_FALSE(kim.value(ContactDepartmentProperty).isValid());
    // The raw byte is expected to read as é, and "\n" unescapes to a line break.
    EXPECT_EQ(text(kim, ContactNoteProperty), QStringLiteral("caf\u00e9 \n more"));
    const auto tokyo = kim.multiValue(ContactAddressProperty);
    ASSERT_TRUE(tokyo);
    EXPECT_EQ(tokyo->entries.first().value.value<ContactAddress>().countryCode,
              QLatin1String("jp"));

    ContactStore store;
    for (const auto& person : people)
        store.addPerson(person);
    // "CAFÉ" finds café by case folding; "o;neil" and "acme, inc" match the unescaped texts.
    for (const char* word : {"CAFÉ", "o;neil", "acme, inc", "tokyo"})
        EXPECT_EQ(store.peopleMatching(QString::fromUtf8(word)).size(), 1) << word;
}

// Two Latin letters are taken as a code and lower-cased. Names in English or in the country's own
// language map to codes; "日本" is two letters of another script, so it is a name. Empty text gives
// empty text.
TEST(VCardReaderTest, CountryNamesAndCodesGiveTheCountrysCode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"US", "us"},   {"jp", "jp"},          {"Japan", "jp"}, {"日本", "jp"},
        {"中国", "cn"}, {"Deutschland", "de"}, {"", ""},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(VCardReader::countryCodeForName(QString::fromUtf8(name)), QLatin1String(code))
            << name;
}

} // namespace contact_store_test
