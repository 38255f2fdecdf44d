// Making the reduced pictures permanent: the document is saved at 300 dpi, which writes a
// downsampled twin "D<name>" beside each picture file of its package that needed one, and
// once the save has answered, each twin of this page's pictures takes the place of its
// original, which keeps what the user set on it.

#include "canvas/LBGraphicView.h"

#include "graphics/LBProcessState.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

const QString kImageQuality = QStringLiteral("Image Quality");
constexpr qint64 kDownsampleQuality = 300;

// Sets the "Image Quality" setting and the resolution pictures are drawn at; every document
// follows when told to. The setting put back afterwards is not announced: the documents
// would downsample their pictures again into new working files, leaving the saved ones,
// and mark themselves changed right after the save.
void setImageQuality(qint64 dpi, bool announce)
{
    platform::UserDefaults::standardUserDefaults().setInteger(dpi, kImageQuality);
    LBProcessState::setImageDisplayResolution(dpi);
    if (announce)
        platform::NotificationCenter::defaultCenter().post(LBImageQualityChanged);
}

QString canonicalFolder(const QString& path)
{
    const QString canonical = platform::canonicalPath(path);
    return canonical.isEmpty() ? QString() : QDir::cleanPath(canonical);
}

// Puts the twin's picture in the member's place as a save replaces a file, so the picture is
// never missing and the member keeps what the user gave it (its mode, group and attributes;
// the twin was made as any new file is); the twin goes once it is in place. Whether it is.
bool replaceWithTwin(const QString& member, const QString& twin)
{
    const QByteArray picture = platform::readFile(twin);
    if (picture.isNull() || !platform::replaceFile(member, picture))
        return false;
    platform::removeFile(twin);
    return true;
}

} // namespace

QString LBGraphicView::downsampleReportText(qint64 found, qint64 downsampled)
{
    QString format =
        platform::LocalizedString(QStringLiteral("Found %ld images.\rDownsampled %ld images"),
                                  QStringLiteral("DialogStrings"));
    const qsizetype first = format.indexOf(QLatin1String("%ld"));
    if (first >= 0)
        format.replace(first, 3, QString::number(found));
    const qsizetype second = format.indexOf(QLatin1String("%ld"));
    if (second >= 0)
        format.replace(second, 3, QString::number(downsampled));
    return format;
}

void LBGraphicView::applyDestructiveDownsample(
    bool showReport, std::function<void(const DownsampleReport& report)> done)
{
    LBDocument* doc = document();
    if (!doc || !graphics()) {
        if (done)
            done(DownsampleReport());
        return;
    }
    const qint64 quality =
        platform::UserDefaults::standardUserDefaults().integerForKey(kImageQuality);
    setImageQuality(kDownsampleQuality, true);

    // The swap waits for the save's answer, which a long save (or one that asks first)
    // gives later: a save that failed has said so, a cancelled one wants nothing said, and
    // neither swaps anything.
    doc->updateChangeCount(platform::Document::ChangeDone);
    QPointer<LBGraphicView> self(this);
    doc->saveDocumentWithDelegate([self, quality, showReport, done = std::move(done)](bool saved) {
        DownsampleReport report;
        if (saved && self)
            report = self->swapDownsampledPictures();
        setImageQuality(quality, false);
        if (report.saved && showReport) {
            platform::Alert alert;
            alert.messageText = downsampleReportText(report.found, report.downsampled);
            alert.buttons = {
                platform::LocalizedString(QStringLiteral("OK"), QStringLiteral("DialogStrings"))};
            alert.runModal();
        }
        if (done)
            done(report);
    });
}

LBGraphicView::DownsampleReport LBGraphicView::swapDownsampledPictures()
{
    DownsampleReport report;
    LBDocument* doc = document();
    LBDocument::Page* page = graphics();
    if (!doc || !page)
        return report;
    report.saved = true;
    const QString package = canonicalFolder(doc->fileName());
    for (const LBDocument::Layer& layer : std::as_const(*page)) {
        for (const LBGraphicPtr& graphic : layer) {
            const QString p = graphic->imageFilePathOfType(LBGraphic::FillImageType);
            if (p.isEmpty())
                continue;
            ++report.found;
            // Only files of the saved package are touched. A graphic may still name the
            // working copy its picture was saved from (a save in place goes through one):
            // the package's file of that name is the picture saved.
            if (package.isEmpty())
                continue;
            const QString name = QFileInfo(p).fileName();
            const QString member = QDir(package).filePath(name);
            const QString q = QDir(package).filePath(QStringLiteral("D") + name);
            if (!platform::isRegularFile(member) || !platform::isRegularFile(q))
                continue;
            if (replaceWithTwin(member, q)) {
                ++report.downsampled;
                graphic->updateImageFileName(member, LBGraphic::FillImageType);
            }
        }
    }
    // The package now holds what the document itself put there: it remembers its file as
    // it is, so the next save does not take the swap for another application's change.
    if (report.downsampled > 0)
        doc->setFileName(doc->fileName());
    return report;
}
