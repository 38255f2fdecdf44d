#pragma once

// The graphics of a large paste (the program's own graphics-list text), read while the window
// goes on answering, as an operation of the document controller: its worker parses the text
// into each graphic's dictionary, and its steps on the window's thread make each into its
// graphic a few at a time, between the window's events (graphics are made where they live).
// At most a few hundred dictionaries wait between the two, so the memory taken stays that of
// the graphics made. Its progress shows once it has taken a moment, with Cancel. Cancelled,
// or gone, it stops the worker and waits for it, and nothing is told.

#include "graphics/LBGraphic.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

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
    // What the text held: its "GraphicsList" made into graphics, a page's layers flattened
    // (their PDF and EPS pictures not prepared yet left to the document they are placed
    // in); nullopt, with the reason, for text that is no graphics list; nullopt and no
    // reason when the user cancelled it.
    using Done =
        std::function<void(std::optional<QList<LBGraphicPtr>> graphics, const QString& error)>;

    // For tests: run on the worker before each dictionary is handed on, told whether the
    // reading is cancelled (a test holds the reading there as long as it needs).
    using WorkerHook = std::function<void(const std::atomic<bool>& cancelled)>;

    PastedGraphicsReading(QByteArray text, WorkerHook hook = {}, QObject* parent = nullptr);
    ~PastedGraphicsReading() override;
    PastedGraphicsReading(const PastedGraphicsReading&) = delete;
    PastedGraphicsReading& operator=(const PastedGraphicsReading&) = delete;

    // Starts the reading as the document's operation, its progress a sheet of the window
    // once it has taken `progressDelayMs`; `done` is called once on the window's thread when
    // it has ended, unless cancel() came first. False when it cannot start (another
    // operation the user waits for runs for the document: the user was told why).
    bool start(platform::Document* document, QWidget* window, int progressDelayMs, Done done);
    // How far it is, from 0 to 1.
    double fraction() const;
    // Stops the worker and waits for it; `done` is not called.
    void cancel();

private:
    struct Shared;
    // A step on the window's thread: graphics made for a moment; whether the reading is over.
    bool makeGraphics();
    void finish();

    QByteArray _text;
    WorkerHook _hook;
    std::shared_ptr<Shared> _shared;
    quint64 _running = 0;
    Done _done;
    // The graphics made so far, in the order their dictionaries were read.
    QList<LBGraphicPtr> _made;
    qint64 _madeThrough = 0; // bytes of the text up to the last graphic made
    // The end, once the last step has made it: the graphics, or the reason there are none.
    std::optional<QList<LBGraphicPtr>> _graphics;
    QString _error;
};
