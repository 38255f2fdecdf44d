/*
 * Builds kit files for tests from a plain description. writeKit copies a Kit's fields into the
 * info of a new iCorbeilFile and stages one iCorbeilImage per Graphic, each with its picture,
 * thumbnail and optional detail thumbnail drawn as solid squares of one colour. It then sets the
 * staged images as the file's objects and writes the file as new at a path. tinyKit gives a small
 * Kit to feed it.
 */
#include "KitFixtures.h"

#include "kitfile/iCorbeilFile.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/drawing/Image.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace kitfixtures {

namespace {

// A solid square of `side` pixels in one colour, given the same side as its size.
std::shared_ptr<platform::Image> picture(const QColor& color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return platform::Image::fromBitmap(image, QSizeF(side, side));
}

} // namespace

bool writeKit(const QString& path, const Kit& kit, QString* error)
{
    iCorbeilFile file;
    const std::shared_ptr<iCorbeilInfo> info = file.info();
    // An empty UUID or description is left unset, so the info keeps what the new file's info
    // already holds.
    if (!kit.UUID.isEmpty())
        info->setUUID(kit.UUID);
    info->setName(kit.name);
    info->setKitType(kit.kitType);
    info->setKitSize(kit.kitSize);
    if (!kit.description.isEmpty())
        info->setDescription(kit.description);
    info->setTags(kit.tags);
    info->setDesignerName(kit.author);
    info->setLicenseType(kit.licenseType);
    // One release, made by the file itself.
    info->setReleases(QVariantList{file.createNewRelease()});
    if (kit.preview)
        info->setPreview(picture(QColor(120, 160, 220), 8));
    if (kit.artist)
        info->setDesigner(picture(QColor(230, 200, 170), 8));

    iCorbeilFile::ImageList objects;
    // Declared outside the loop so that staged originals stay on disk until the file is written
    // below; the folder is removed when the function returns.
    QTemporaryDir originals;
    for (const Graphic& graphic : kit.graphics) {
        auto image = std::make_shared<iCorbeilImage>();
        // With no filename, the graphic's name plus ".png" is used: "Leaf" gives "Leaf.png", base
        // "Leaf", and thumbnail "Leaf_thumbnail.png". For "a.b.png", completeBaseName keeps "a.b".
        const QString filename =
            graphic.filename.isEmpty() ? graphic.name + QStringLiteral(".png") : graphic.filename;
        const QString base = QFileInfo(filename).completeBaseName();
        image->setName(graphic.name);
        image->setTags(graphic.tags);
        image->setType(graphic.type);
        if (graphic.type == VQEmbellishment && !graphic.subtype.isEmpty())
            image->setSubtype(graphic.subtype);
        if (graphic.type == VQPaper)
            image->setPaperType(graphic.paperType);
        if (graphic.type == VQQuickPage)
            image->setNumberOfPictures(graphic.numberOfPictures);
        image->setFilename(filename);
        image->setPrimaryColorName(graphic.primaryColor);
        image->setPrimaryColor(iCorbeilImage::colorForColorName(graphic.primaryColor));
        QVariantList secondary;
        for (const QString& color : graphic.secondaryColors)
            secondary.append(QVariantMap{{VQName, color},
                                         {VQColorActual, iCorbeilImage::colorForColorName(color)}});
        image->setSecondaryColors(secondary);
        image->setOrientation(graphic.orientation);
        image->setThumbnailFilename(base + QStringLiteral("_thumbnail.png"));
        image->setImage(picture(graphic.fill, graphic.pixels));
        // The thumbnail has half the pixels but never fewer than one: 2 gives 1, and 1 gives 0,
        // which is raised to 1.
        image->setThumbnail(picture(graphic.fill.darker(120), std::max(1, graphic.pixels / 2)));
        image->setImageChanged(true);
        if (!graphic.fileData.isEmpty()) {
            // Staged as the file it is, whatever its format.
            QFile original(originals.filePath(filename));
            if (!original.open(QIODevice::WriteOnly)
                || original.write(graphic.fileData) != graphic.fileData.size())
                return false;
            original.close();
            image->setOriginalPath(original.fileName());
        }
        if (graphic.detailThumbnail) {
            image->setDetailThumbnailFilename(base + QStringLiteral("_detail.png"));
            image->setDetailThumbnail(picture(graphic.fill.lighter(120), graphic.pixels));
            image->setDetailThumbnailChanged(true);
        }
        // A picture the file cannot stage stops the whole kit, with the graphic's name in the
        // error.
        if (!file.addImage(*image)) {
            if (error)
                *error = QStringLiteral("the picture of %1 could not be staged").arg(graphic.name);
            return false;
        }
        objects.append(image);
    }
    file.setObjects(objects);
    platform::Error problem;
    // The write's own error description is passed on when the caller asked for one.
    if (!file.writeToURLForNewFile(platform::fileUrl(path), &problem)) {
        if (error)
            *error = problem.description;
        return false;
    }
    return true;
}

// Makes `count` graphics named "<name> 1" to "<name> count", with files g1.png onward, each 2
// pixels square. A count of zero or less gives a kit with no graphics.
Kit tinyKit(const QString& name, int count)
{
    Kit kit;
    kit.name = name;
    kit.author = QStringLiteral("Fixture Artist");
    for (int i = 1; i <= count; ++i) {
        Graphic graphic;
        graphic.name = QStringLiteral("%1 %2").arg(name).arg(i);
        graphic.filename = QStringLiteral("g%1.png").arg(i);
        graphic.pixels = 2;
        kit.graphics.append(graphic);
    }
    return kit;
}

} // namespace kitfixtures
