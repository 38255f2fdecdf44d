#pragma once

// Many picture files placed at once (a drop of many), read while the window goes on
// answering, as an operation of the document controller: its worker reads each file's
// picture (its size from its header, then its pixels at the size it will be drawn at), and
// its steps on the window's thread make each into its graphic a few at a time, between the
// window's events. At most a few dozen pictures wait between the two. Its progress shows
// once it has taken a moment, with Cancel, which places none of them. PDF and EPS files,
// whose pictures are prepared apart, are left to the caller to place one by one.

#include "graphics/LBGraphic.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {
class Document;
}

class PictureFilesPlacing : public QObject
{
public:
    // A file and the point its picture is centred on.
    struct File
    {
        QString path;
        QPointF centre;
    };
    // What the files became: graphics made of them in their order (not in a document yet),
    // the PDF and EPS files left to place, and the files that are no picture the design
    // takes, in their order.
    struct Placed
    {
        QList<LBGraphicPtr> graphics;
        QList<File> leftToPrepare;
        QStringList refused;
    };
    // The end; nothing when it was cancelled.
    using Done = std::function<void(std::optional<Placed> placed)>;
    // On the window's thread: the graphic of the file's picture, read at its size; nullptr
    // when none can be made of it.
    using Make = std::function<LBGraphicPtr(const File& file, const QSizeF& size,
                                            const LBGraphic::ImagePtr& picture)>;
    // For tests: run on the worker before each file is read, told whether the placing is
    // cancelled, which wakes its waiters (a test holds the placing there as long as it
    // needs).
    using WorkerHook = std::function<void(const std::atomic<bool>& cancelled)>;

    // The files, their pictures sized for the page (placedSize()), at the resolution
    // pictures are brought to (dots per inch), made into graphics by `make`.
    PictureFilesPlacing(QList<File> files, const QRectF& page, qint64 dpi, Make make,
                        WorkerHook hook = {}, QObject* parent = nullptr);
    ~PictureFilesPlacing() override;
    PictureFilesPlacing(const PictureFilesPlacing&) = delete;
    PictureFilesPlacing& operator=(const PictureFilesPlacing&) = delete;

    // Starts the placing as the document's operation, its progress a sheet of the window
    // once it has taken `progressDelayMs`; `done` is called once on the window's thread when
    // it has ended, unless cancel() came first. False when it cannot start (another
    // operation the user waits for runs for the document: the user was told why).
    bool start(platform::Document* document, QWidget* window, int progressDelayMs, Done done);
    // Stops the worker and waits for it; `done` is not called.
    void cancel();

    // The size a picture of its natural size is placed at on the page: its own, shrunk to
    // the page when far larger.
    static QSizeF placedSize(const QSizeF& natural, const QRectF& page);

private:
    struct Shared;
    // A step on the window's thread: graphics made for a moment; whether the placing is over.
    bool makeGraphics();

    QList<File> _files;
    // What the worker reads each file with, taken when it is made: nothing of the window
    // reaches the worker.
    QRectF _page;
    qint64 _dpi;
    Make _make;
    WorkerHook _hook;
    std::shared_ptr<Shared> _shared;
    quint64 _running = 0;
    Done _done;
    Placed _placed;
    qsizetype _handled = 0; // files made into graphics or refused
};
