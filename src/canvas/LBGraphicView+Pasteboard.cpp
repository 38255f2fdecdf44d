// Copy, cut and paste through the general pasteboard. Copy writes the unlocked selection
// as graphics-list data (and a picture of it when it is one graphic), naming duplicates of
// its picture files so that the pasteboard stays valid when the originals go. Paste keeps
// pasted graphics on the page and puts each repeat of the same contents one cascade step
// further.

#include "canvas/LBGraphicView.h"

#include "canvas/PastedGraphicsReading.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ClipboardReading.h"
#include "platform/ui/Pasteboard.h"
#include "shapes/LBImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const QPointF kNoPoint(-1.0, -1.0);

// How many graphics placed at once make the whole canvas redrawn rather than each one's area.
constexpr qsizetype kManyGraphics = 256;

// Pasted graphics whose far edge lies less than this inside the page are brought back.
constexpr double kKeepOnPageMargin = 35.0;

// How far graphics of the union u must move so that they stay on page p: a group beyond
// the right or bottom edge moves back until its far edge is on it (never past the near
// edge); one beyond the left or top edge comes to it. The later rules win.
QPointF keepOnPageOffset(const QRectF& u, const QRectF& p)
{
    double dx = 0.0;
    double dy = 0.0;
    if (u.x() > p.x() + p.width() - kKeepOnPageMargin)
        dx = std::max(p.x() + p.width() - u.width(), p.x()) - u.x();
    if (u.y() > p.y() + p.height() - kKeepOnPageMargin)
        dy = std::max(p.y() + p.height() - u.height(), p.y()) - u.y();
    if (u.y() + u.height() < p.y() + kKeepOnPageMargin)
        dy = p.y() - u.y();
    if (u.x() + u.width() < p.x() + kKeepOnPageMargin)
        dx = p.x() - u.x();
    return {dx, dy};
}

// Tells the user, on `window`, why nothing was read from the program holding the clipboard:
// it did not answer in time, offered more than a paste reads, was still handing its answer
// over when the time for a paste was up, answered with no readable list of formats, or
// stopped handing its answer over before its end.
void alertClipboardNotRead(QWidget* window, platform::ClipboardOwner::Answer answer)
{
    const auto string = [](const QString& key) {
        return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
    };
    platform::Alert alert;
    switch (answer) {
    case platform::ClipboardOwner::Answer::Given: return;
    case platform::ClipboardOwner::Answer::Silent:
        alert.messageText = string(QStringLiteral("The program that copied does not answer."));
        alert.informativeText = string(QStringLiteral(
            "Nothing was pasted. Once that program answers again, copy there again and paste."));
        break;
    case platform::ClipboardOwner::Answer::TooLarge:
        alert.messageText = string(QStringLiteral("What was copied is too large to paste."));
        alert.informativeText =
            string(QStringLiteral("The program that copied offers more than Veltrin pastes (%1). "
                                  "Nothing was pasted."))
                .arg(platform::readableFileSize(platform::ClipboardReading::largestAnswerBytes()));
        break;
    case platform::ClipboardOwner::Answer::Malformed:
        alert.messageText = string(QStringLiteral("What was copied cannot be read."));
        alert.informativeText =
            string(QStringLiteral("The program that copied did not say in a readable form what it "
                                  "offers. Nothing was pasted."));
        break;
    case platform::ClipboardOwner::Answer::Unfinished:
        alert.messageText = string(QStringLiteral("What was copied takes too long to paste."));
        alert.informativeText =
            string(QStringLiteral("The program that copied had not handed it all over in the few "
                                  "seconds a paste waits. Nothing was pasted."));
        break;
    case platform::ClipboardOwner::Answer::CutShort:
        alert.messageText = string(QStringLiteral("What was copied came cut short."));
        alert.informativeText =
            string(QStringLiteral("The program that copied stopped handing it over before its "
                                  "end, or quit. Nothing was pasted. Copy there again and "
                                  "paste."));
        break;
    }
    alert.buttons = {string(QStringLiteral("OK"))};
    alert.beginSheetModalForWindow(window);
}

} // namespace

std::optional<QList<LBGraphicPtr>>
LBGraphicView::graphicsFromPasteboard(const platform::Pasteboard& pasteboard, QString* unreadable,
                                      qsizetype* leftOut)
{
    const QString type =
        pasteboard.availableTypeFromArray({LBPrintLinePboardType, LBPrintLine1PboardType});
    if (type.isNull())
        return std::nullopt;
    return graphicsFromPasteboardText(pasteboard.dataForType(type), unreadable, leftOut);
}

std::optional<QList<LBGraphicPtr>> LBGraphicView::graphicsFromPasteboardText(const QByteArray& text,
                                                                             QString* unreadable,
                                                                             qsizetype* leftOut)
{
    platform::Error error;
    const std::optional<LBDocument::GraphicsList> list =
        LBDocument::graphicsForData(text, &error, PictureReading::LeftToTheDocument);
    QString why = error.description;
    std::optional<QList<LBGraphicPtr>> graphics;
    if (list)
        graphics = graphicsToPlace(*list, &why, leftOut);
    if (!graphics) {
        qWarning("The graphics on the pasteboard cannot be read: %s", qPrintable(why));
        if (unreadable)
            *unreadable = why;
    }
    return graphics;
}

std::optional<QList<LBGraphicPtr>>
LBGraphicView::graphicsToPlace(const LBDocument::GraphicsList& list, QString* unreadable,
                               qsizetype* leftOut)
{
    QList<LBGraphicPtr> graphics = list.graphics;
    if (list.isPages && !list.pages.isEmpty()) {
        for (const LBDocument::Layer& layer : list.pages.first())
            graphics.append(layer);
    }
    if (graphics.isEmpty() && list.leftOut > 0) {
        *unreadable = QStringLiteral("none of its %1 graphics could be made").arg(list.leftOut);
        return std::nullopt;
    }
    if (list.leftOut > 0) {
        qWarning("%lld of the graphics on the pasteboard cannot be read", qlonglong(list.leftOut));
        if (leftOut)
            *leftOut = list.leftOut;
    }
    return graphics;
}

void LBGraphicView::alertGraphicsNotRead(QWidget* window, bool dropped, qsizetype leftOut)
{
    const auto string = [](const QString& key) {
        return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
    };
    platform::Alert alert;
    if (leftOut > 0) {
        // By how they came ([dropped]) and how many were left out ([more than one]).
        static const char* const messages[2] = {"Some of what was copied cannot be read.",
                                                "Some of what was dropped cannot be read."};
        static const char* const texts[2][2] = {
            {"One of the graphics copied is damaged or comes from a later version of Veltrin. "
             "The others were pasted.",
             "%1 of the graphics copied are damaged or come from a later version of Veltrin. "
             "The others were pasted."},
            {"One of the graphics dropped is damaged or comes from a later version of Veltrin. "
             "The others were placed.",
             "%1 of the graphics dropped are damaged or come from a later version of Veltrin. "
             "The others were placed."}};
        alert.messageText = string(QString::fromLatin1(messages[dropped]));
        const QString text = string(QString::fromLatin1(texts[dropped][leftOut > 1]));
        alert.informativeText = leftOut > 1 ? text.arg(leftOut) : text;
    } else if (dropped) {
        alert.messageText = string(QStringLiteral("What was dropped cannot be read."));
        alert.informativeText = string(
            QStringLiteral("The graphics dropped are damaged or cut short, or come from a later "
                           "version of Veltrin. Nothing was placed."));
    } else {
        alert.messageText = string(QStringLiteral("What was copied cannot be read."));
        alert.informativeText = string(
            QStringLiteral("The graphics copied are damaged or cut short, or come from a later "
                           "version of Veltrin. Nothing was pasted."));
    }
    alert.buttons = {string(QStringLiteral("OK"))};
    if (!dropped) {
        alert.beginSheetModalForWindow(window);
        return;
    }
    // (On the window, gone with it; with none, of the whole program.)
    QObject* context = window ? static_cast<QObject*>(window) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [alert, window = QPointer<QWidget>(window)] {
        alert.beginSheetModalForWindow(window);
    });
}

QList<LBGraphicPtr>
LBGraphicView::duplicateImageFilesInSelectedGraphics(const QList<LBGraphicPtr>& graphics)
{
    LBDocument* doc = document();
    if (!doc)
        return graphics;
    std::optional<QList<LBGraphicPtr>> result;
    QStringList sources;
    QStringList duplicates;
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        const LBGraphic& graphic = *graphics.at(i);
        const QString path = doc->imageFilePathForGraphic(graphic);
        if (path.isEmpty())
            continue;
        QString duplicate;
        if (const qsizetype known = sources.indexOf(path); known >= 0) {
            duplicate = duplicates.at(known);
        } else {
            // In the program's working folder: private to the user and emptied on quit.
            duplicate = platform::uniquePath(LBProcessState::workingFilesFolderPath()
                                             + QFileInfo(path).fileName());
            if (!platform::copyItem(path, duplicate)) {
                qWarning("The picture \"%s\" could not be copied for the pasteboard.",
                         qPrintable(platform::shownPath(path)));
                continue;
            }
            sources.append(path);
            duplicates.append(duplicate);
        }
        LBGraphicPtr copy = graphic.copy();
        copy->setVisiblePageOrigin(graphic.visiblePageOrigin());
        copy->setImageFilePath(duplicate, false, false, LBGraphic::FillImageType);
        // The copy leaves every picture file to its caller: the mask files go along too, or
        // the pasted graphic would lose its masks.
        for (const qint64 type : {LBGraphic::ObjectMaskType, LBGraphic::ExternalMaskType}) {
            const QString mask = graphic.imageFilePathOfType(type);
            if (!mask.isEmpty())
                copy->setImageFilePath(mask, false, false, type);
        }
        if (!result)
            result = graphics;
        result->replace(i, copy);
    }
    return result ? *result : graphics;
}

void LBGraphicView::copy(QObject* sender)
{
    Q_UNUSED(sender);
    const QList<LBGraphicPtr> selection = orderedSelectedGraphics();
    if (selection.isEmpty() || !document())
        return;
    const QList<LBGraphicPtr> graphics = duplicateImageFilesInSelectedGraphics(selection);
    // Only types that carry data are offered: a picture for one graphic alone.
    const QByteArray tiff =
        graphics.size() == 1 ? LBDocument::TIFFRepresentationForGraphics(graphics) : QByteArray();
    QStringList types{LBPrintLinePboardType};
    if (!tiff.isEmpty())
        types.append(platform::TIFFPboardType);
    platform::Pasteboard& pasteboard = platform::Pasteboard::generalPasteboard();
    pasteboard.declareTypes(types);
    pasteboard.setData(LBDocument::dataForGraphics(graphics), LBPrintLinePboardType);
    if (!tiff.isEmpty())
        pasteboard.setData(tiff, platform::TIFFPboardType);
    _pasteboardChangeCount = platform::Pasteboard::generalChangeCount();
    _pasteCascadeNumber = 1;
    _pasteCascadeDelta = QPointF(10.0, 10.0);
}

void LBGraphicView::cut(QObject* sender)
{
    copy(sender);
    delete_(sender);
    _pasteCascadeNumber = 0;
    setUndoActionName(QStringLiteral("Cut"));
}

void LBGraphicView::paste(QObject* sender)
{
    Q_UNUSED(sender);
    if (!document())
        return;
    // One paste at a time: a second one meanwhile is refused.
    if (_pasting) {
        platform::beep();
        return;
    }
    const qint64 changeCount = platform::Pasteboard::generalChangeCount();
    if (platform::ClipboardReading::contentsAtHand()) {
        pasteFromPasteboard(platform::Pasteboard::generalPasteboard(), changeCount);
        return;
    }
    // Another program's contents are asked for once, as the paste's first step: the window
    // answers meanwhile, and the paste's progress, with Cancel, shows once it takes a moment.
    QStringList graphicsTypes;
    for (const QString& type : {LBPrintLinePboardType, LBPrintLine1PboardType})
        graphicsTypes.append(platform::mimeTypeForPasteboardType(type));
    startLongPaste(std::make_unique<PastedGraphicsReading>(
                       std::make_unique<platform::ClipboardExchange>(pastedMimeTypes()),
                       graphicsTypes, _longPasteHook),
                   changeCount);
}

QStringList LBGraphicView::pastedMimeTypes()
{
    // As pasteFromPasteboard() takes them: the program's graphics, files, then pictures in
    // makeNewImageFromPasteboard()'s order.
    QStringList types;
    for (const QString& type :
         {LBPrintLinePboardType, LBPrintLine1PboardType, platform::FilenamesPboardType,
          platform::PDFPboardType, platform::PostScriptPboardType, platform::TIFFPboardType,
          platform::PNGPboardType})
        types.append(platform::mimeTypeForPasteboardType(type));
    for (const QString& type : platform::imagePasteboardTypes()) {
        const QString mime = platform::mimeTypeForPasteboardType(type);
        if (!types.contains(mime))
            types.append(mime);
    }
    return types;
}

void LBGraphicView::pasteFromPasteboard(platform::Pasteboard& pasteboard, qint64 changeCount)
{
    const QString type = pasteboard.availableTypeFromArray(
        {LBPrintLinePboardType, LBPrintLine1PboardType, platform::FilenamesPboardType});
    if (type.isNull()) {
        QString refusal;
        if (makeNewImageFromPasteboard(pasteboard, kNoPoint, &refusal))
            setUndoActionName(QStringLiteral("Paste"));
        else if (!refusal.isEmpty())
            alertPictureDataRefused(
                platform::LocalizedString(
                    QStringLiteral("The picture on the clipboard cannot be pasted."),
                    QStringLiteral("DialogStrings")),
                refusal, window());
        return;
    }
    if (type == platform::FilenamesPboardType) {
        const QStringList paths = pasteboard.filenames();
        bool imported = false;
        QString refused;
        for (const QString& path : paths) {
            if (makeNewImageFromContentsOfFile(path, kNoPoint, QSizeF(0.0, 0.0)))
                imported = true;
            else if (refused.isNull())
                refused = path;
        }
        setFocus();
        if (imported)
            setUndoActionName(QStringLiteral("Paste"));
        // The files the design could take are placed; the user hears of the first it could
        // not.
        if (!refused.isNull())
            alertPictureFileRefused(refused, window());
        return;
    }

    const QByteArray text = pasteboard.dataForType(type);
    if (text.size() >= _longPasteBytes) {
        startLongPaste(std::make_unique<PastedGraphicsReading>(text, _longPasteHook), changeCount);
        return;
    }
    QString unreadable;
    qsizetype leftOut = 0;
    if (const std::optional<QList<LBGraphicPtr>> read =
            graphicsFromPasteboardText(text, &unreadable, &leftOut)) {
        placePastedGraphics(*read, changeCount);
        if (leftOut > 0)
            alertGraphicsNotRead(window(), false, leftOut);
    } else if (!unreadable.isEmpty()) {
        alertGraphicsNotRead(window(), false);
    }
}

void LBGraphicView::startLongPaste(std::unique_ptr<PastedGraphicsReading> reading,
                                   qint64 changeCount)
{
    const bool started = reading->start(
        document(), window(), _longPasteProgressDelayMs,
        [this, changeCount](PastedGraphicsReading::Read read) {
            // (Let go once its own call is over.)
            std::exchange(_pasting, nullptr).release()->deleteLater();
            if (read.cancelled)
                return;
            if (read.answer != platform::ClipboardOwner::Answer::Given) {
                alertClipboardNotRead(window(), read.answer);
                return;
            }
            if (read.graphics) {
                placePastedGraphics(*read.graphics, changeCount);
                setFocus();
                if (read.leftOut > 0)
                    alertGraphicsNotRead(window(), false, read.leftOut);
                return;
            }
            if (!read.error.isEmpty()) {
                qWarning("The graphics on the pasteboard cannot be read: %s",
                         qPrintable(read.error));
                alertGraphicsNotRead(window(), false);
                return;
            }
            // Another program's picture or files, pasted as they would be from this
            // program's clipboard.
            platform::ClipboardReading::withContents(read.answer, read.mimeType, read.data,
                                                     [&](platform::Pasteboard& contents) {
                                                         pasteFromPasteboard(contents, changeCount);
                                                     });
        });
    if (started)
        _pasting = std::move(reading);
}

void LBGraphicView::stopPasting()
{
    _pasting.reset();
}

void LBGraphicView::placePastedGraphics(const QList<LBGraphicPtr>& graphics, qint64 changeCount)
{
    LBDocument* doc = document();
    if (!doc)
        return;
    if (changeCount != _pasteboardChangeCount) {
        _pasteboardChangeCount = changeCount;
        _pasteCascadeNumber = 0;
        _pasteCascadeDelta = QPointF(10.0, 10.0);
    }
    if (graphics.isEmpty())
        return;

    // The stored positions are relative to the page.
    const QPointF pageOrigin = _visiblePageRect.topLeft();
    const QPointF onPage = keepOnPageOffset(
        LBDocument::boundsForGraphics(graphics).translated(pageOrigin), pageRect());
    // Many graphics redraw most of what shows: the whole canvas is marked at once, and
    // each one's area (leaving the selection, going in, being selected) is not marked
    // again, thousands of times.
    QScopedValueRollback wholeMarked(_wholeCanvasMarked, _wholeCanvasMarked);
    if (graphics.size() > kManyGraphics) {
        update();
        _wholeCanvasMarked = true;
    }
    clearSelection();
    const qint64 m = _pasteCascadeNumber;
    const QPointF offset = onPage + (m > 0 ? m * _pasteCascadeDelta : QPointF());
    // Each graphic from the last to the first goes in front of the layer, so that they end
    // front-most in their copied order; they go in as blocks, and are selected (a graphic
    // not grouped, or a group's parent with its members) as one change, so that a paste of
    // many costs as many graphics as it holds.
    QList<LBGraphicPtr> block;
    QList<LBGraphicPtr> selected;
    bool groupSelected = false;
    const auto insertBlock = [&] {
        std::reverse(block.begin(), block.end());
        insertAtFrontOfSelectedLayer(block);
        block.clear();
    };
    for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
        const LBGraphicPtr& graphic = graphics.at(i);
        graphic->moveBy(pageOrigin);
        if (!offset.isNull())
            graphic->moveBy(offset);
        // (A text box or a shape is no picture: asked first, as cheaply as it is answered.)
        const auto* image = graphic->isTextBox() || graphic->isShape()
                                ? nullptr
                                : dynamic_cast<const LBImage*>(graphic.get());
        if (image && !image->lazyImagePath().isEmpty()) {
            // A kit picture still to be loaded lands in the middle of what shows of the page.
            if (!block.isEmpty())
                insertBlock();
            insertGraphic(graphic, kNoPoint, false, 1);
            continue;
        }
        graphic->setDocument(doc);
        // Their pictures are prepared by the document once they are placed.
        graphic->copyImageFilePathsFromGraphic(*graphic, PictureReading::LeftToTheDocument);
        setVisiblePageOriginForGraphic(graphic.get());
        graphic->setZoomFactor(zoomFactor());
        block.append(graphic);
        if (!graphic->isGrouped()) {
            selected.append(graphic);
        } else if (const qint64 members = graphic->groupedChildrenCount(); members > 0) {
            // The group as it lies in the layer: its parent and the members after it.
            selected.append(graphics.mid(i, std::min<qsizetype>(members + 1, graphics.size() - i)));
            groupSelected = true;
        }
    }
    if (!block.isEmpty())
        insertBlock();
    selectGraphics2(selected);
    if (groupSelected
        && platform::UserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("Show Group HUD Window"))) {
        if (InspectorPalette* palette = LBProcessState::inspectorPalette())
            palette->forceSelectGroupTools(true);
    }
    ++_pasteCascadeNumber;
    setUndoActionName(QStringLiteral("Paste"));
}
