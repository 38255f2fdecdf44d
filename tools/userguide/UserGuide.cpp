// Writes the user guide: the HTML text given first, as a PDF at the path given second. The
// pictures are read from beside the HTML text, where its <img> addresses lead; a picture that
// cannot be read fails the build rather than leaving a hole in the guide.
//
// Two builds from the same sources write the same bytes: Qt's hashes are seeded alike, and
// the PDF's creation date is the sources' date, not the clock's: SOURCE_DATE_EPOCH when set,
// else the last commit of the guide's folder, else the HTML text's modification time.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashSeed>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The date the guide's sources were last changed, in seconds since 1970.
qint64 sourceDate(const QFileInfo& html)
{
    bool ok = false;
    const qint64 given = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok)
        return given;
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), html.absolutePath(), QStringLiteral("log"),
               QStringLiteral("-1"), QStringLiteral("--format=%ct"), QStringLiteral("--"),
               QStringLiteral(".")});
    if (git.waitForFinished(30000) && git.exitStatus() == QProcess::NormalExit
        && git.exitCode() == 0) {
        const qint64 committed =
            QString::fromLatin1(git.readAllStandardOutput()).trimmed().toLongLong(&ok);
        if (ok)
            return committed;
    }
    return html.lastModified().toSecsSinceEpoch();
}

// Writes the date into the PDF's creation date in place: the writer puts the clock's time
// there, in UTC ("D:yyyyMMddhhmmssZ"); the digits keep their length, so the offsets of the
// file's objects stay right.
bool stampCreationDate(const QString& path, qint64 seconds)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = pdf.readAll();
    static const QByteArray key("/CreationDate (D:");
    const qsizetype at = bytes.indexOf(key);
    const QByteArray date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                                .toString(QStringLiteral("yyyyMMddhhmmss"))
                                .toLatin1();
    if (at < 0 || date.size() != 14)
        return false;
    bytes.replace(at + key.size(), date.size(), date);
    return pdf.seek(0) && pdf.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The writer takes its time zone from the process: UTC, so that the date has one form.
    qputenv("TZ", "UTC");
    tzset();
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: userguide <guide.html> <guide.pdf>\n");
        return 2;
    }
    QFile html(QString::fromLocal8Bit(argv[1]));
    if (!html.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "userguide: cannot read %s\n", argv[1]);
        return 1;
    }
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setTitle(QStringLiteral("Veltrin User Guide"));
    writer.setCreator(QStringLiteral("Veltrin"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    const QString text = QString::fromUtf8(html.readAll());
    const QDir folder = QFileInfo(html.fileName()).absoluteDir();
    static const QRegularExpression picture(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\""));
    for (auto match = picture.globalMatch(text); match.hasNext();) {
        const QString source = match.next().captured(1);
        if (QImage(folder.filePath(source)).isNull()) {
            std::fprintf(stderr, "userguide: cannot read the picture %s\n", qPrintable(source));
            return 1;
        }
    }
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + QLatin1Char('/')));
    document.setHtml(text);
    // Laid out in pages at the screen's 96 dots an inch (the pictures' widths are given so)
    // and drawn page by page scaled to the writer's: QTextDocument::print() leaves the pages
    // blank once the text holds a picture.
    const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
    const double scale = writer.resolution() / 96.0;
    document.setPageSize(QSizeF(body.width() / scale, body.height() / scale));
    const QSizeF page = document.pageSize();
    QPainter painter(&writer);
    for (int index = 0; index < document.pageCount(); ++index) {
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -index * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
        painter.restore();
    }
    if (!painter.end()) {
        std::fprintf(stderr, "userguide: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!stampCreationDate(QString::fromLocal8Bit(argv[2]), sourceDate(QFileInfo(html)))) {
        std::fprintf(stderr, "userguide: cannot date %s\n", argv[2]);
        return 1;
    }
    return 0;
}
