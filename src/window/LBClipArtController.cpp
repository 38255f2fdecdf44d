/*
 * Adapts the clip-art browser to the design window. The constructor gives the browser's grid a
 * thumbnail delegate sized to that grid. The overrides pass zoom, the page rectangle and picture
 * insertion on to the edit controller set here. While none is set they answer 0, an empty
 * rectangle, or do nothing.
 */
#include "window/LBClipArtController.h"

#include "controls/LBTableCells.h"
#include "layouts/LBLayoutItem.h"
#include "platform/ui/ImageBrowserView.h"
#include "window/LBEditController.h"

LBClipArtController::LBClipArtController(qint64 type, QObject* parent)
    : KXClipArtController(type, parent)
{
    // Each picture on a white card with a soft shadow, its name under it.
    if (platform::ImageBrowserView* browser = browserView()) {
        auto* cell = new LBThumbnailCell(browser);
        cell->setCellSize(browser->gridSize());
        browser->setItemDelegate(cell);
    }
}

LBClipArtController::~LBClipArtController() = default;

void LBClipArtController::setEditController(LBEditController* controller)
{
    // Kept as given; the default destructor does not delete it.
    _editController = controller;
}

LBEditController* LBClipArtController::editController() const
{
    return _editController;
}

double LBClipArtController::zoomFactor() const
{
    return _editController ? _editController->zoomFactor() : 0.0;
}

QRectF LBClipArtController::topPageRect() const
{
    return _editController ? _editController->topPageRect() : QRectF();
}

void LBClipArtController::insertImageAtPath(const QString& path)
{
    if (_editController)
        _editController->insertImageAtPath(path);
}

// Package folders are recognised by the layout item's own test.
bool LBClipArtController::isPackageFolder(const QString& path) const
{
    return LBLayoutItem::isPackage(path);
}
