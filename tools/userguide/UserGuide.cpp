// Writes the user guide: the HTML text given first, as a PDF at the path given second. The
// pictures are read from beside the HTML text, where its <img> addresses lead; a picture that
// cannot be read fails the build rather than leaving a hole in the guide.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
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
    painter.end();
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
