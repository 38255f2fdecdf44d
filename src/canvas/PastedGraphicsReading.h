#pragma once

// The graphics of a large paste (the program's own graphics-list text), read while the window
// goes on answering: a worker thread parses the text into each graphic's dictionary, and the
// window's thread makes each into its graphic a few at a time, between its events (graphics
// are made where they live). At most a few hundred dictionaries wait between the two, so the
// memory taken stays that of the graphics made. Cancelled, or gone, it stops the worker and
// waits for it, and nothing is told.

#include "graphics/LBGraphic.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTimer;

class PastedGraphicsReading : public QObject
{
public:
    // What the text held: its "GraphicsList" made into graphics, a page's layers flattened
    // (their PDF and EPS pictures not prepared yet left to the document they are placed
    // in); nullopt, with the reason, for text that is no graphics list.
    using Done =
        std::function<void(std::optional<QList<LBGraphicPtr>> graphics, const QString& error)>;

    // For tests: run on the worker before each dictionary is handed on, told whether the
    // reading is cancelled (a test holds the reading there as long as it needs).
    using WorkerHook = std::function<void(const std::atomic<bool>& cancelled)>;

    PastedGraphicsReading(QByteArray text, WorkerHook hook = {}, QObject* parent = nullptr);
    ~PastedGraphicsReading() override;
    PastedGraphicsReading(const PastedGraphicsReading&) = delete;
    PastedGraphicsReading& operator=(const PastedGraphicsReading&) = delete;

    // Starts the reading; `done` is called once on the window's thread when it has ended,
    // unless it was cancelled first.
    void start(Done done);
    // How far it is, from 0 to 1.
    double fraction() const;
    // Stops the worker and waits for it; `done` is not called.
    void cancel();

private:
    struct Shared;
    void makeGraphics();
    void finish();

    QByteArray _text;
    WorkerHook _hook;
    std::shared_ptr<Shared> _shared;
    std::unique_ptr<QThread> _thread;
    QTimer* _turns = nullptr;
    Done _done;
    // The graphics made so far, in the order their dictionaries were read.
    QList<LBGraphicPtr> _made;
    qint64 _madeThrough = 0; // bytes of the text up to the last graphic made
};
