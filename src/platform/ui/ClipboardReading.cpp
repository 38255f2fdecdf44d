#include "platform/ui/ClipboardReading.h"

#include "platform/core/OutsideFile.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/X11ClipboardOwner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

std::atomic<int>& answerLimit()
{
    static std::atomic<int> limit{4000};
    return limit;
}

std::atomic<qint64>& largestAnswer()
{
    // A paste reads graphics no larger than a document's contents and pictures no larger
    // than a picture file; more from another program is refused as those would be.
    static std::atomic<qint64> largest{
        std::max(FileBound::DocumentContents.bytes, FileBound::Picture.bytes)};
    return largest;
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

ClipboardExchange::ClipboardExchange(QStringList mimeTypes)
    : _wanted(std::move(mimeTypes)),
      _standIn(otherOwner()),
      _deadline(answerLimit().load()),
      _largest(largestAnswer().load())
{}

void ClipboardExchange::ask(const std::atomic<bool>& stop)
{
    // The connection to the display is the worker's own: the window's is read by the
    // platform, which would take the owner's answers for itself.
    std::unique_ptr<ClipboardOwner> x11;
    ClipboardOwner* owner = _standIn.get();
    if (!owner) {
        x11 = makeX11ClipboardOwner();
        owner = x11.get();
    }
    QStringList offered;
    answer = owner->formats(_largest, _deadline, stop, &offered);
    if (answer != ClipboardOwner::Answer::Given)
        return;
    for (const QString& type : std::as_const(_wanted)) {
        if (offered.contains(type)) {
            mimeType = type;
            break;
        }
    }
    if (mimeType.isNull())
        return;
    answer = owner->data(mimeType, _largest, _deadline, stop, &data);
    // What was read of an answer not given is dropped at once.
    if (answer != ClipboardOwner::Answer::Given)
        data = QByteArray();
}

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

qint64 ClipboardReading::largestAnswerBytes()
{
    return largestAnswer().load();
}

void ClipboardReading::setLargestAnswerBytes(qint64 bytes)
{
    largestAnswer().store(bytes);
}

void ClipboardReading::setOtherOwner(std::shared_ptr<ClipboardOwner> owner)
{
    otherOwner() = std::move(owner);
}

void ClipboardReading::withContents(ClipboardOwner::Answer answer, const QString& mimeType,
                                    const QByteArray& data,
                                    const std::function<void(Pasteboard& contents)>& use)
{
    QMimeData contents;
    // Data refused, never given or too large is not offered.
    if (answer == ClipboardOwner::Answer::Given && !mimeType.isNull() && !data.isEmpty())
        contents.setData(mimeType, data);
    Pasteboard pasteboard(&contents);
    use(pasteboard);
}

} // namespace platform
