/*
 * Works out where a bundle's strings, pictures and files are, from its name. Strings and pictures
 * go to the shared look-ups with that name. Resource paths are built under ":/<name>/". File
 * resources are searched for in fileResourceFolders() order. pixmapNamed draws the picture into an
 * off-screen context.
 */
#include "platform/drawing/Bundle.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/Strings.h"
#include "platform/drawing/GraphicsContext.h"

#include <QFileInfo>

namespace platform {

QString Bundle::localizedString(const QString& key, const QString& table) const
{
    return LocalizedString(key, table, _name);
}

ImagePtr Bundle::imageNamed(const QString& name) const
{
    return Image::imageNamed(name, _name);
}

QPixmap Bundle::pixmapNamed(const QString& name, qreal devicePixelRatio) const
{
    const ImagePtr image = imageNamed(name);
    if (!image || image->size().isEmpty())
        return QPixmap();
    // A ratio of zero or below counts as 1.0.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // This context is current from here, so drawInRect draws into it: a 20×10-point picture at
    // ratio 2 fills 40×20 pixels.
    OffscreenContext offscreen(OffscreenContext::pixelsFor(image->size(), ratio), ratio);
    image->drawInRect(QRectF(QPointF(0, 0), image->size()));
    QImage picture = offscreen.image();
    // Keeps the picture's size in points.
    picture.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(picture);
}

QString Bundle::pathForResource(const QString& file) const
{
    return _name.isEmpty() ? QStringLiteral(":/") + file
                           : QStringLiteral(":/%1/%2").arg(_name, file);
}

QStringList Bundle::fileResourceFolders() const
{
    const QString bundleFolder = _name.isEmpty() ? QString() : _name + QLatin1Char('/');
    QStringList folders;
    // Beside the program's own folder, as the system names it (its bytes kept).
    if (const QString program = canonicalPath(QStringLiteral("/proc/self/exe")); !program.isEmpty())
        folders << QFileInfo(program).path() + QStringLiteral("/../share/veltrin/") + bundleFolder;
#ifdef VELTRIN_BUILD_SHARE_DIR
    folders << QStringLiteral(VELTRIN_BUILD_SHARE_DIR "/") + bundleFolder;
#endif
    return folders;
}

QString Bundle::pathForFileResource(const QString& file) const
{
    for (const QString& folder : fileResourceFolders()) {
        // The first folder that has the file wins, so an installed copy comes before the build
        // tree's.
        if (itemExists(folder + file))
            return QFileInfo(folder + file).absoluteFilePath();
    }
    return QString();
}

} // namespace platform
