#pragma once

// A grid of pictures with titles, fed by a data source: the image-browser view the kit
// browser and the layout chooser show. A QListView in icon mode underneath.
//
// Items are asked for only when they are about to be drawn, and their pictures later
// still: a picture is read when its item shows, a few per turn of the event loop, decoded
// at the size of the cell (times the screen's pixel ratio) and kept by the item's
// identifier and version, so a reload shows what was read before and a new version (the
// data source's way of saying the picture changed) reads it again. Everything runs on the
// main thread.
//
// The view reads a picture at a size with readScaledImage() (platform/drawing/Image.h).
//
// The view draws its cells itself unless its owner gives it a delegate of its own
// (setItemDelegate()), which finds each item's title in its display text and its picture
// in its decoration: a QPixmap, null until the picture has been read (asking for it has it
// read).

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QListView>
#include <QSize>
#include <QString>

#include <memory>

namespace platform {

class ImageBrowserView;

struct ImageBrowserItem
{
    QString imageUID;
    quint64 imageVersion = 0;
    QString imageTitle;
    QString imageSubtitle;
};

class VELTRIN_PLATFORM_EXPORT ImageBrowserDataSource
{
public:
    virtual ~ImageBrowserDataSource();
    virtual int numberOfItemsInImageBrowser(ImageBrowserView* browser) = 0;
    virtual ImageBrowserItem imageBrowserItemAtIndex(ImageBrowserView* browser, int index) = 0;
    // The picture's file data (any format Qt reads); empty shows no picture.
    virtual QByteArray imageRepresentationAtIndex(ImageBrowserView* browser, int index) = 0;
};

class VELTRIN_PLATFORM_EXPORT ImageBrowserView : public QListView
{
    Q_OBJECT
public:
    // What a cell shows besides its picture.
    enum CellsStyle { CellsStyleNone = 0, CellsStyleTitled = 4, CellsStyleSubtitled = 8 };

    explicit ImageBrowserView(QWidget* parent = nullptr);
    ~ImageBrowserView() override;

    void setDataSource(ImageBrowserDataSource* dataSource);
    ImageBrowserDataSource* dataSource() const { return _dataSource; }
    // Asks the data source again for its count and items; the selection is cleared.
    void reloadData();
    int numberOfItems() const;
    // The item as the data source gave it (asked now when not asked yet).
    ImageBrowserItem itemAtIndex(int index) const;

    // The size of a cell's picture area; titles go below it.
    QSize cellSize() const { return _cellSize; }
    void setCellSize(const QSize& size);
    void setCellsStyleMask(int mask);
    void setBackgroundColor(const QColor& color);

    // Selected item indexes, ascending.
    QList<int> selectionIndexes() const;
    void setSelectionIndexes(const QList<int>& indexes, bool byExtendingSelection = false);
    // The item under a point of the view's content area (its viewport), -1 for none.
    int indexOfItemAtPoint(const QPoint& point) const;
    // The item's frame in the viewport's coordinates.
    QRect itemFrameAtIndex(int index) const;

    // Whether the item's picture has been read and kept.
    bool hasLoadedPictureAtIndex(int index) const;
    // Reads the pictures of the items now showing (what the event loop would do over the
    // next turns).
    void loadVisiblePictures();

Q_SIGNALS:
    void selectionDidChange();
    void cellWasDoubleClicked(int index);
    void cellWasRightClicked(int index, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Model;
    class Delegate;
    friend class Delegate;

    // The kept picture of the item, or a null pixmap after asking for it to be read.
    QPixmap pictureForRow(int row);
    void loadPendingPictures();
    QSize decodeSize() const;
    int titleHeight() const;
    void updateGrid();

    ImageBrowserDataSource* _dataSource = nullptr;
    Model* _model;
    Delegate* _delegate;
    QSize _cellSize = QSize(100, 100);
    int _cellsStyleMask = CellsStyleTitled;
    struct Pictures;
    std::unique_ptr<Pictures> _pictures;
};

} // namespace platform
