/*
 * Gives a template entry its title and preview picture: a blank sheet (one with a paper size) is
 * drawn as a white page of the paper's shape, and any other entry reads a preview file from inside
 * its folder. imageRepresentation keeps the first picture it gets and returns that one on every
 * later call.
 */
#include "layouts/LBTemplateObject.h"

#include "platform/core/FileAccess.h"
#include "platform/drawing/Image.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <optional>

namespace {

// The largest cell that shows the small preview.
constexpr double SmallPreviewCellSize = 120.0;

} // namespace

std::shared_ptr<LBTemplateObject>
LBTemplateObject::templateObjectWithPath(const QString& path, qint64 placeholderImageType)
{
    auto item = std::make_shared<LBTemplateObject>();
    item->setPath(path);
    item->setPlaceholderImageType(placeholderImageType);
    return item;
}

QString LBTemplateObject::imageTitle() const
{
    // A blank sheet's identifier is "<seconds>/<paper name>".
    if (_blankPaperSize.width() != 0)
        return _path.contains(QLatin1Char('/')) ? _path.section(QLatin1Char('/'), 1) : _path;
    // Gives the file name without its last suffix, so "Name.template" gives "Name".
    return QFileInfo(_path).completeBaseName();
}

std::shared_ptr<platform::Image> LBTemplateObject::imageRepresentation()
{
    if (_image)
        return _image;

    const QSizeF paper = _blankPaperSize;
    if (paper.width() != 0) {
        // The paper's shape, its longer side the cell's edge.
        const QSizeF size = paper.width() > paper.height()
                                ? QSizeF(_cellSize, paper.height() * _cellSize / paper.width())
                                : QSizeF(paper.width() * _cellSize / paper.height(), _cellSize);
        QImage white(qMax(1, int(std::ceil(size.width()))), qMax(1, int(std::ceil(size.height()))),
                     QImage::Format_RGB32);
        white.fill(Qt::white);
        _image = platform::Image::fromBitmap(white, size);
        return _image;
    }

    const auto entry = [this](const char* name) -> std::optional<QString> {
        const QString path = QDir(_path).filePath(QString::fromLatin1(name));
        return platform::itemExists(path) ? std::optional<QString>(path) : std::nullopt;
    };
    std::optional<QString> chosen;
    // The small preview is used only in cells up to 120. Larger cells, or a missing small file,
    // fall back to Preview.jpg and then to Preview.gif. If none is a regular file, _image stays
    // null and the next call looks again.
    if (_cellSize <= SmallPreviewCellSize) {
        if (const auto small = entry("Preview120.jpg"); small && platform::isRegularFile(*small))
            chosen = small;
    }
    if (!chosen)
        chosen = entry("Preview.jpg");
    if (!chosen)
        chosen = entry("Preview.gif");
    if (chosen && platform::isRegularFile(*chosen))
        _image = platform::Image::fromFile(*chosen);
    return _image;
}
