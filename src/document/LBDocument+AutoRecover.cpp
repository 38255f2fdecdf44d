// AutoRecover: a copy of the open document in the temporary folder, written on a timer
// while the document changes, and deleted with the document.

#include "document/LBDocument.h"

#include "document/LBDocumentWriting.h"
#include "graphics/LBGraphic.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileOperations.h"
#include "platform/core/Replacement.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/DocumentController.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

int& minuteLength()
{
    static int milliseconds = 60 * 1000;
    return milliseconds;
}

// The copies' paths that open documents hold: two documents made within one microsecond
// still get paths of their own.
QSet<QString>& claimedPaths()
{
    static QSet<QString> paths;
    return paths;
}

// A path for a copy in the temporary folder that neither a file nor another document has.
QString newCopyPath(const QString& extension)
{
    const QString folder = LBProcessState::workingFilesFolderPath();
    return folder + LBDocument::timeStampedName(extension, [&folder](const QString& name) {
               const QString path = folder + name;
               return claimedPaths().contains(path) || platform::ItemInfo(path).existsOrIsLink();
           });
}

std::function<void(const platform::WorkProgress&)>& temporaryCopyWorkHook()
{
    static std::function<void(const platform::WorkProgress&)> hook;
    return hook;
}

} // namespace

// A copy's contents written aside, an operation of the document controller that shows
// nothing: the writing, the pictures it names, and how it ended (read once it has).
struct LBDocument::TemporaryCopyAside
{
    std::unique_ptr<LBDocumentWriting> writing;
    // The pictures the document named when its contents were taken.
    QStringList pictures;
    bool written = false;
    platform::Error error;
    quint64 running = 0;
};

void LBDocument::setTemporaryCopyWorkHook(
    std::function<void(const platform::WorkProgress& progress)> hook)
{
    temporaryCopyWorkHook() = std::move(hook);
}

void LBDocument::setAutoRecoverMinuteLength(int milliseconds)
{
    minuteLength() = milliseconds;
}

void LBDocument::setTemporaryFilePath(const QString& path)
{
    claimedPaths().remove(_temporaryFilePath);
    _temporaryFilePath = path;
    if (!path.isEmpty())
        claimedPaths().insert(path);
}

void LBDocument::createTemporaryFilePath()
{
    claimedPaths().remove(_temporaryFilePath);
    _temporaryFilePath = newCopyPath(docExtensionForSelectedCardType());
    claimedPaths().insert(_temporaryFilePath);
}

void LBDocument::createTempFileTimer()
{
    killTempFileTimer();
    const qint64 minutes = platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("AutoRecover Save Interval"));
    if (minutes <= 0)
        return;
    // The longest interval a timer takes; a longer setting (a hand-edited one) is that
    // long, where multiplying it out would overflow.
    const qint64 minute = std::max(minuteLength(), 1);
    _tempFileTimer = new QTimer(this);
    // Named so that tests can follow it instead of the clock.
    _tempFileTimer->setObjectName(QStringLiteral("autoRecoverTimer"));
    _tempFileTimer->setInterval(int(std::min<qint64>(minutes, INT_MAX / minute) * minute));
    connect(_tempFileTimer, &QTimer::timeout, this, &LBDocument::saveTemporaryFileIfDirty);
    _tempFileTimer->start();
}

bool LBDocument::tempFileTimerIsRunning() const
{
    return _tempFileTimer && _tempFileTimer->isActive();
}

void LBDocument::killTempFileTimer()
{
    delete _tempFileTimer;
    _tempFileTimer = nullptr;
}

void LBDocument::saveTemporaryFileIfDirty()
{
    if (!_temporaryFilePath.isEmpty() && isDocumentEdited() && _temporaryFileDirty)
        writeTemporaryCopy();
    _temporaryFileExists = true;
}

void LBDocument::saveTemporaryFileIfDirtyAtOnce()
{
    stopTemporaryCopyAside();
    if (!_temporaryFilePath.isEmpty() && isDocumentEdited() && _temporaryFileDirty)
        saveTemporaryFile();
    _temporaryFileExists = true;
}

void LBDocument::forceSaveTemporaryFile()
{
    if (!_tempFileTimer || _forcedTemporarySavePending)
        return;
    _forcedTemporarySavePending = true;
    performAfterDelay([this] {
        _forcedTemporarySavePending = false;
        if (!_tempFileTimer)
            return;
        // A document that holds what its file holds (one just read, its pictures with it)
        // has nothing to recover: a copy of it would be offered after a crash all the same.
        if (!_temporaryFilePath.isEmpty() && isDocumentEdited())
            writeTemporaryCopy();
        _temporaryFileExists = true;
    });
}

void LBDocument::writeTemporaryCopy()
{
    // The copy whose contents are being written holds the document as it was then, and a
    // document set up for a job (pictures at print resolution, graphics at zoom 1) is no
    // document to copy: the change waits for the next round.
    if (_temporaryCopyAside || _preparedForPrinting)
        return;
    // A large document's contents, written whole here, held the window for as long as
    // they took and their whole text in memory: they are written as a save writes them.
    std::unique_ptr<LBDocumentWriting> writing = LBDocumentWriting::forDocument(*this);
    if (!writing) {
        saveTemporaryFile();
        return;
    }
    auto aside = std::make_shared<TemporaryCopyAside>();
    aside->writing = std::move(writing);
    aside->pictures = picturesNamed();
    _temporaryCopyAside = aside;
    // The copy holds the document as it is now; what changes meanwhile goes into the next.
    _temporaryFileDirty = false;
    const std::function<void(const platform::WorkProgress&)> hook = temporaryCopyWorkHook();
    platform::DocumentController::LongWork copying;
    copying.document = this;
    // The user does not wait for it: nothing shows, and the document stays the user's.
    copying.shown = false;
    copying.work = [aside, hook](platform::WorkProgress& progress, platform::Error*) {
        if (hook)
            hook(progress);
        if (!progress.isCancelled())
            aside->written = aside->writing->write(progress, &aside->error);
        return true;
    };
    copying.ended = [this, aside](const platform::Error& error) {
        temporaryCopyWrittenAside(aside, error.domain == platform::CancelledErrorDomain);
    };
    aside->running =
        platform::DocumentController::sharedDocumentController().run(std::move(copying));
}

void LBDocument::temporaryCopyWrittenAside(const std::shared_ptr<TemporaryCopyAside>& aside,
                                           bool stopped)
{
    if (_temporaryCopyAside != aside)
        return;
    _temporaryCopyAside.reset();
    // Saved, reverted or undone back to its file meanwhile (discardTemporaryCopy() gives the
    // copy up then): what was taken is no more than the file holds.
    if (!isDocumentEdited())
        return;
    if (!aside->written) {
        _temporaryFileDirty = true;
        if (!stopped)
            qWarning().noquote() << QStringLiteral("The AutoRecover copy cannot be written: %1")
                                        .arg(aside->error.description);
        return;
    }
    // The copy holds the contents as they were taken, with the pictures the package holds
    // now: while those are the ones the contents name, it is the document as it was then
    // (typing meanwhile goes into the next copy). Pictures placed or removed since: it is
    // copied again at the next round.
    if (picturesNamed() != aside->pictures) {
        _temporaryFileDirty = true;
        return;
    }
    const bool changedMeanwhile = _temporaryFileDirty;
    _temporaryCopyContents = aside->writing->contentsFile();
    if (!saveTemporaryFile())
        _temporaryFileDirty = true;
    else
        _temporaryFileDirty = changedMeanwhile;
    _temporaryCopyContents.clear();
}

QStringList LBDocument::picturesNamed() const
{
    QStringList pictures;
    for (const Page& page : _documentGraphics) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                for (const qint64 type : {LBGraphic::FillImageType, LBGraphic::ObjectMaskType,
                                          LBGraphic::ExternalMaskType})
                    pictures << graphic->imageFilePathOfType(type);
            }
        }
    }
    for (qint64 f = 0; f < 2; ++f)
        pictures << face(f).backgroundImagePath;
    pictures.removeAll(QString());
    pictures.sort();
    pictures.removeDuplicates();
    return pictures;
}

void LBDocument::stopTemporaryCopyAside()
{
    // (The copy given up is still to be written.)
    if (const std::shared_ptr<TemporaryCopyAside> aside = std::exchange(_temporaryCopyAside, {})) {
        platform::DocumentController::sharedDocumentController().stop(aside->running);
        _temporaryFileDirty = true;
    }
}

bool LBDocument::saveTemporaryFile()
{
    if (_temporaryFilePath.isEmpty())
        return false;
    // Written as a save is: into a hidden sibling, out to the disk, then put in the copy's
    // place in one step, the previous copy going under a hidden name. Whenever the program
    // is stopped, the copy at the path is whole and no other one is in sight: the next
    // start offers only whole copies, one a document. The previous copy lends its pictures
    // while the new one is written.
    // Through the program's folder, which is made again (and taken back as the program's)
    // should it have been removed since the copy got its path.
    const QString folder = LBProcessState::temporaryFolderPath();
    if (!folder.isEmpty() && !platform::isFolder(QFileInfo(_temporaryFilePath).path()))
        createTemporaryFilePath();
    _makesPreviews = false;
    _writingTemporaryCopy = true;
    _previousTemporaryFilePath = _temporaryFilePath;
    platform::Error error;
    const bool written = saveToFile(
        _temporaryFilePath, documentTypeStringForExtension(docExtensionForSelectedCardType()),
        SaveToOperation, &error);
    _makesPreviews = true;
    _writingTemporaryCopy = false;
    _previousTemporaryFilePath.clear();

    if (!written) {
        // The previous copy stays the copy.
        qWarning().noquote()
            << QStringLiteral("The AutoRecover copy cannot be written: %1").arg(error.description);
        return false;
    }
    _temporaryFileDirty = false;
    return true;
}

void LBDocument::deleteTemporaryFile()
{
    if (_temporaryFilePath.isEmpty())
        return;
    removeTemporaryCopy();
    claimedPaths().remove(_temporaryFilePath);
}

void LBDocument::removeTemporaryCopy()
{
    // The copy leaves its name in one step, before its members go (a large merge's on a
    // thread of its own: closing its window does not wait for the system to free its
    // blocks): a kill meanwhile leaves the next start nothing under a copy's name, where a
    // package emptied member by member would be offered as a copy. Its previous version,
    // which may still be going under a hidden name beside it, leaves that name first: the
    // next start would put it back as the copy, holding less than the document's file.
    platform::Error error;
    if (!platform::removeItemAndSiblingsOutOfSight(_temporaryFilePath, &error))
        qWarning().noquote()
            << QStringLiteral("The AutoRecover copy cannot be removed: %1").arg(error.description);
}

void LBDocument::discardTemporaryCopy()
{
    // The document is what its file holds: a copy would hold nothing more, and the one
    // written before holds less than the file (a crash would offer it as recovered). The
    // path stays the document's for the copy of its next change.
    stopTemporaryCopyAside();
    _temporaryFileDirty = false;
    if (!_temporaryFilePath.isEmpty())
        removeTemporaryCopy();
}
