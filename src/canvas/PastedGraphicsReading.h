#pragma once

// The long part of a paste, as one operation of the document controller from its first step:
// its worker takes what was copied (the program's own graphics-list text at hand, or what the
// program holding the clipboard hands over when asked) and parses the graphics' entries out
// of it; its steps on the window's thread make each into its graphic a few at a time, between
// the window's events (graphics are made where they live). At most a few hundred graphics'
// entries wait between the two, so the memory taken stays that of the graphics made. Its
// progress shows once it has taken a moment, with Cancel. Cancelled, or gone, it stops the
// worker (the other program's asking too) and waits for it, and nothing is placed.

#include "graphics/LBGraphic.h"
#include "platform/ui/ClipboardReading.h"

#include <QByteArray>
#include <QList>
#include <QObject>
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

class PastedGraphicsReading : public QObject
{
public:
    // How far the paste came.
    struct Read
    {
        // Stopped by Cancel, a quit or stop(): nothing more below.
        bool cancelled = false;
        // How the program holding the clipboard answered when it was asked (Given for
        // contents at hand); nothing more below unless Given.
        platform::ClipboardOwner::Answer answer = platform::ClipboardOwner::Answer::Given;
        // What the text held: its "GraphicsList" made into graphics, a page's layers
        // flattened (their PDF and EPS pictures not prepared yet left to the document they
        // are placed in); nullopt, with the reason, for text that is no graphics list or
        // whose graphics none could be made.
        std::optional<QList<LBGraphicPtr>> graphics;
        QString error;
        // Beside the graphics, how many could not be made.
        qsizetype leftOut = 0;
        // What the program holding the clipboard handed over that is not graphics (a
        // picture, files): its MIME type (null for none of those asked for) and its data.
        QString mimeType;
        QByteArray data;
    };
    using Done = std::function<void(Read read)>;

    // For tests: run on the worker before each graphic's entries are handed on, told
    // whether the reading is cancelled (a test holds the reading there as long as it needs).
    using WorkerHook = std::function<void(const std::atomic<bool>& cancelled)>;

    // The graphics-list text at hand.
    explicit PastedGraphicsReading(QByteArray text, WorkerHook hook = {},
                                   QObject* parent = nullptr);
    // What the program holding the clipboard hands over when asked by `exchange`; data of one
    // of `graphicsTypes` (MIME types) is read as graphics-list text, any other is handed back.
    PastedGraphicsReading(std::unique_ptr<platform::ClipboardExchange> exchange,
                          QStringList graphicsTypes, WorkerHook hook = {},
                          QObject* parent = nullptr);
    ~PastedGraphicsReading() override;
    PastedGraphicsReading(const PastedGraphicsReading&) = delete;
    PastedGraphicsReading& operator=(const PastedGraphicsReading&) = delete;

    // Starts the paste as the document's operation, its progress a sheet of the window once
    // it has taken `progressDelayMs`; `done` is called once on the window's thread when it
    // has ended (cancelled too), unless cancel() came first. False when it cannot start
    // (another operation the user waits for runs for the document: the user was told why).
    bool start(platform::Document* document, QWidget* window, int progressDelayMs, Done done);
    // How far it is, from 0 to 1.
    double fraction() const;
    // Stops the worker and waits for it; `done` is not called.
    void cancel();

private:
    struct Shared;
    // A step on the window's thread: graphics made for a few milliseconds; whether the
    // reading is over.
    bool makeGraphics();
    void finish();

    WorkerHook _hook;
    std::shared_ptr<Shared> _shared;
    quint64 _running = 0;
    Done _done;
    // The graphics made so far, in the order their entries were read.
    QList<LBGraphicPtr> _made;
    qint64 _madeThrough = 0; // bytes of the text up to the last graphic made
    bool _toldReadingGraphics = false;
    // The end, once the last step has made it.
    Read _read;
};
