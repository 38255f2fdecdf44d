#include "platform/ui/ClipboardReading.h"

#include "platform/core/Error.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/X11ClipboardOwner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <utility>

namespace platform {

namespace {

std::atomic<int>& answerLimit()
{
    static std::atomic<int> limit{4000};
    return limit;
}

std::shared_ptr<ClipboardOwner>& otherOwner()
{
    static std::shared_ptr<ClipboardOwner> owner;
    return owner;
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

struct ClipboardReading::Outcome
{
    bool answered = false;
    QString mimeType;
    QByteArray data;
};

bool ClipboardReading::contentsAtHand()
{
    if (otherOwner())
        return false;
    // Elsewhere than on X the platform's clipboard is read as it is.
    return !onX11() || QGuiApplication::clipboard()->ownsClipboard();
}

int ClipboardReading::answerLimitMs()
{
    return answerLimit().load();
}

void ClipboardReading::setAnswerLimitMs(int ms)
{
    answerLimit().store(ms);
}

void ClipboardReading::setOtherOwner(std::shared_ptr<ClipboardOwner> owner)
{
    otherOwner() = std::move(owner);
}

ClipboardReading::ClipboardReading(QStringList mimeTypes, QObject* parent)
    : QObject(parent),
      _mimeTypes(std::move(mimeTypes)),
      _stop(std::make_shared<std::atomic<bool>>(false))
{}

ClipboardReading::~ClipboardReading()
{
    // (Nobody is told: the worker is stopped and waited for.)
    _done = {};
    if (_running)
        DocumentController::sharedDocumentController().stop(_running);
}

void ClipboardReading::start(Done done)
{
    _done = std::move(done);
    std::shared_ptr<ClipboardOwner> standIn = otherOwner();
    const QDeadlineTimer deadline(answerLimitMs());
    auto outcome = std::make_shared<Outcome>();
    DocumentController::LongWork asking;
    asking.owner = this;
    // Bounded, and the window answers meanwhile: nothing shows.
    asking.shown = false;
    asking.work = [standIn, deadline, wanted = _mimeTypes, stop = _stop, outcome](WorkProgress&,
                                                                                  Error*) {
        // The connection to the display is the worker's own: the window's is read by the
        // platform, which would take the owner's answers for itself.
        std::unique_ptr<ClipboardOwner> x11;
        ClipboardOwner* owner = standIn.get();
        if (!owner) {
            x11 = makeX11ClipboardOwner();
            owner = x11.get();
        }
        const std::optional<QStringList> offered = owner->formats(deadline, *stop);
        if (offered) {
            for (const QString& type : wanted) {
                if (offered->contains(type)) {
                    outcome->mimeType = type;
                    break;
                }
            }
            if (outcome->mimeType.isNull()) {
                outcome->answered = true;
            } else if (std::optional<QByteArray> data =
                           owner->data(outcome->mimeType, deadline, *stop)) {
                outcome->answered = true;
                outcome->data = std::move(*data);
            }
        }
        return true;
    };
    asking.stopping = [stop = _stop] { stop->store(true); };
    asking.ended = [this, outcome](const Error& error) {
        _running = 0;
        if (error.domain != CancelledErrorDomain)
            finish(*outcome);
    };
    _running = DocumentController::sharedDocumentController().run(std::move(asking));
}

void ClipboardReading::finish(const Outcome& outcome)
{
    QMimeData contents;
    // Data refused, or never given, is not offered.
    if (outcome.answered && !outcome.mimeType.isNull() && !outcome.data.isEmpty())
        contents.setData(outcome.mimeType, outcome.data);
    Pasteboard pasteboard(&contents);
    Done done = std::exchange(_done, {});
    if (done)
        done(outcome.answered, pasteboard);
}

} // namespace platform
