#pragma once

// Pictures prepared off the window's thread. A PDF or EPS picture from outside is converted
// and checked by child processes (Image::prepare()), which may take up to its time limit; a
// window that read such a picture itself would not answer meanwhile. Whoever would make it
// wait hands the data to a PicturePreparation it owns, goes on (showing the picture as
// awaiting its preparation, or a progress sheet), and reads the picture once told that it
// is prepared. The pictures are prepared by an operation of the document controller
// (DocumentController::LongWork), unseen unless shown as the document's. Owned with what
// waits for it, it stops with it: a window closed or a program quitting stops the child or
// gs at once.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

class Document;

class VELTRIN_PLATFORM_EXPORT PicturePreparation : public QObject
{
public:
    // Told on the application's thread, whichever thread makes it.
    explicit PicturePreparation(QObject* parent = nullptr);
    // Stops what is under way (its child or gs is stopped) and waits for the worker.
    ~PicturePreparation() override;
    PicturePreparation(const PicturePreparation&) = delete;
    PicturePreparation& operator=(const PicturePreparation&) = delete;

    // The preparations from now on are operations of the document that the user waits for:
    // their progress a sheet of the window, titled, its bar moving on its own, with Cancel,
    // which drops the data not prepared yet and tells `cancelled`. By default they run
    // unseen.
    void showAsOperationOf(Document* document, QWidget* window, const QString& title,
                           std::function<void()> cancelled);
    // What the progress says.
    void setMessage(const QString& message);
    // Prepares the data on a worker thread, after what was given before; returns at once.
    void prepare(const QByteArray& data);
    // Whether some data given is not prepared yet.
    bool isPreparing() const;
    // Drops the data not prepared yet and stops the work under way; finished is not called.
    void cancel();
    // Called on the application's thread each time all data given has been prepared.
    void setFinished(std::function<void()> finished) { _finished = std::move(finished); }

private:
    struct Queue;
    // The operation that prepares what waits.
    void startWork();

    std::shared_ptr<Queue> _queue;
    quint64 _running = 0;
    std::function<void()> _finished;
    // How the operation shows (showAsOperationOf()).
    QPointer<Document> _document;
    QPointer<QWidget> _window;
    QString _title;
    QString _message;
    std::function<void()> _cancelled;
};

// Whether the file holds a PDF or EPS picture not prepared yet in this run
// (Image::needsPreparation()); only such a file is read whole, its bytes into *data.
VELTRIN_PLATFORM_EXPORT bool fileNeedsPreparation(const QString& path, QByteArray* data = nullptr);

// For tests: how long gs may take to convert an EPS picture, in milliseconds (30,000 unless
// set).
VELTRIN_PLATFORM_EXPORT void setEPSConversionTimeLimit(int milliseconds);
// For tests: how many times gs was started in this process to convert a picture.
VELTRIN_PLATFORM_EXPORT qint64 ghostscriptConversionsStarted();
// For tests: how many times a PDF picture's vector drawing (for printed and PDF output) was
// made in this process.
VELTRIN_PLATFORM_EXPORT qint64 pdfVectorDrawingsRecorded();

} // namespace platform
