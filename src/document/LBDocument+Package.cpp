// The document package: the document types, writing the package (the document dictionary,
// the picture files, previews and search metadata), reading it back, and saving documents
// of the older extension.

#include "document/LBDocument.h"

#include "document/DimensionInfo.h"
#include "document/DocumentWindowController.h"
#include "document/LBDocumentReading.h"
#include "document/LBDocumentWriting.h"
#include "document/LayerWalk.h"
#include "graphics/InspectorPalette.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Archive.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/core/UndoManager.h"
#include "platform/core/WorkProgress.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

using platform::Archive;
using platform::Error;
using platform::FileWrapper;

namespace {

const QString& contentsName = LBDocumentReading::ContentsName;
// The full-size first-page preview and its small copy; writeToFile adds them to the package only
// when _makesPreviews is set.
const QString previewName = QStringLiteral("Preview.jpg");
const QString preview120Name = QStringLiteral("Preview120.jpg");
// A folder of symbolic links and a property-list file, written by writeQuickLookAndSpotlight only
// after the package itself was written.
const QString quickLookName = QStringLiteral("QuickLook");
const QString spotlightName = QStringLiteral("Spotlight");
// The single key of the map metadataDictionary returns.
const QString textContentKey = QStringLiteral("kMDItemTextContent");
// The extension that maps to OldDocumentType; saving under it brings up the alert, or moves the
// package to the layout's extension afterwards.
const QString oldExtension = QStringLiteral("quarnl");

// The document dictionary's keys.
namespace key {
const QString graphicsList = QStringLiteral("GraphicsList");
const QString documentVersion = QStringLiteral("DocumentVersion");
const QString printInfo = QStringLiteral("PrintInfo");
const QString dimensionInfo = QStringLiteral("DimensionInfo");
const QString backgroundImageName = QStringLiteral("BackgroundImageName");
const QString backgroundImageScaling = QStringLiteral("BackgroundImageScaling");
const QString backgroundImageTransparency = QStringLiteral("BackgroundImageTransparency");
const QString drawBackgroundImage = QStringLiteral("DrawBackgroundImage");
const QString printBackgroundImage = QStringLiteral("PrintBackgroundImage");
const QString hasBackgroundColor = QStringLiteral("HasBackgroundColor");
const QString backgroundColor = QStringLiteral("BackgroundColor");
const QString drawBackgroundColor = QStringLiteral("DrawBackgroundColor");
const QString printBackgroundColor = QStringLiteral("PrintBackgroundColor");
const QString hasBackgroundPlaceholder = QStringLiteral("HasBackgroundPlaceholder");
const QString placeholderLabel = QStringLiteral("BackgroundPlaceholderLabel");
const QString placeholderLabelPosition = QStringLiteral("BackgroundPlaceholderLabelPosition");
const QString placeholderLabelIsVertical = QStringLiteral("BackgroundPlaceholderLabelIsVertical");
const QString placeholderColor = QStringLiteral("BackgroundPlaceholderColor");
const QString placeholderPatternIndex = QStringLiteral("BackgroundPlaceholderPatternIndex");
const QString placeholderLabelColor = QStringLiteral("BackgroundPlaceholderLabelColor");
const QString gridSpacing = QStringLiteral("GridSpacing");
const QString guideSpacing = QStringLiteral("GuideSpacing");
const QString printGrid = QStringLiteral("PrintGrid");
const QString projectDescription = QStringLiteral("ProjectDescription");
// The same string as the reading side's records key, so records LBDocumentReading reads aside and
// records written here share one key.
const QString& importTextArray = LBDocumentReading::RecordsKey;
const QString numImportColumns = QStringLiteral("NumImportColumns");
const QString importColumnTitles = QStringLiteral("ImportColumnTitles");
const QString postnetBarcode = QStringLiteral("PostnetBarcode");
const QString fimType = QStringLiteral("FIMType");
const QString drawAuxiliaryInfo = QStringLiteral("DrawAuxiliaryInfo");
// Unlike the other keys it contains spaces; reader and writer both use this constant, so changing
// it changes the file format.
const QString labelRepeatCount = QStringLiteral("Label Repeat Count");
const QString layerNameArray = QStringLiteral("LayerNameArray");
const QString layerVisibilityArray = QStringLiteral("LayerVisibilityArray");
const QString layerPrintingArray = QStringLiteral("LayerPrintingArray");
const QString selectedLayerArray = QStringLiteral("SelectedLayerArray");
// Written from the process-wide display resolution at save time, and read back into
// _downsampledImageDPI.
const QString downsampledImageDPI = QStringLiteral("LBDownsampledImageDPI");
const QString pictureNames = QStringLiteral("PictureNames");
// Key of older files that held the background picture's bytes inline; this file only reads it.
const QString backgroundImage = QStringLiteral("BackgroundImage");
// The single selected layer of older files; it is used for every page when SelectedLayerArray is
// absent.
const QString selectedLayerIndex = QStringLiteral("SelectedLayerIndex");
} // namespace key

// A per-face key: the second face's carries the suffix "1".
QString faceKey(const QString& name, qint64 face)
{
    // Face 0 uses the bare name and every other face the name plus "1": faceKey("BackgroundColor",
    // 1) gives "BackgroundColor1". Callers therefore keep the face to 0 or 1.
    return face == 0 ? name : name + QLatin1Char('1');
}

// Calls set(value, face) for each face whose key the dictionary holds.
template <typename Set>
void forFaces(const QVariantMap& dictionary, const QString& name, Set set)
{
    // Absent keys are skipped rather than passed on as invalid variants, so setters run only for
    // values the file holds, face 0 before face 1.
    for (qint64 f = 0; f < 2; ++f) {
        const auto value = dictionary.constFind(faceKey(name, f));
        if (value != dictionary.cend())
            set(*value, f);
    }
}

// An archived colour; no colour for data that is none.
QColor colorOf(const QVariant& value)
{
    // A value that is not a byte array and bytes the archive cannot turn into a colour both give
    // an invalid QColor; loadDocumentSettings relies on this to tell whether a colour was really
    // read.
    const std::optional<QByteArray> data =
        value.typeId() == QMetaType::QByteArray ? std::optional(value.toByteArray()) : std::nullopt;
    return data ? Archive::colorFromArchivedData(*data).value_or(QColor()) : QColor();
}

bool fail(Error* error, int code, const QString& description)
{
    // Fills the error in this document's domain; callers return its result directly as their own
    // failure.
    return Error::fail(error, LBDocumentErrorDomain, code, description);
}

// Why the document's sheet is past the bounds a sheet can have; empty when it is not.
QString faultOfBounds(const QVariantMap& d)
{
    // The dimension check runs only when DimensionInfo is a map; a missing or mistyped entry
    // passes here, and loadDocumentSettings then skips it.
    if (d.value(key::dimensionInfo).typeId() == QMetaType::QVariantMap) {
        if (QString fault = DimensionInfo::faultOfBounds(d.value(key::dimensionInfo).toMap());
            !fault.isEmpty())
            return fault;
    }
    // The comparison is strictly greater: a stored count equal to MaxRepeatCount passes, while
    // MaxRepeatCount + 1 gives a message naming the key and the limit.
    if (platform::integerValue(d.value(key::labelRepeatCount)) > DimensionInfo::MaxRepeatCount)
        return QStringLiteral("\"%1\" is above %2")
            .arg(key::labelRepeatCount)
            .arg(DimensionInfo::MaxRepeatCount);
    return QString();
}

QString shown(const QString& path)
{
    return platform::shownPath(path);
}

QString dialogString(const QString& key)
{
    // Looks the text up in the DialogStrings table; every label of the old-file alert goes through
    // here.
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// A stored value as data: archived values are data; anything else is not.
std::optional<QByteArray> dataOf(const QVariant& value)
{
    // Only byte arrays count, so an archived value stored as text or a number gives nullopt and
    // the caller keeps its current value.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// A stored list: archived (data), or a plain list of an older or hand-made file.
std::optional<QVariantList> listOf(const QVariant& value)
{
    // A plain list is used as it is and bytes go through the archive; any other type, a missing
    // key included, gives nullopt, which the layer and record loaders treat as nothing stored.
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    if (const auto data = dataOf(value))
        return Archive::arrayFromArchivedData(*data);
    return std::nullopt;
}

// The page lists of a layer list: a list of lists, or the older form of one page's list.
QList<QVariantList> pageListsOf(const QVariantList& stored)
{
    // The first element decides the form: when it is not itself a list, or the list is empty, the
    // whole list belongs to one page, so ["A","B"] becomes one page ["A","B"] and [] becomes one
    // empty page.
    QList<QVariantList> pages;
    if (stored.isEmpty() || stored.first().typeId() != QMetaType::QVariantList) {
        pages.append(stored);
        return pages;
    }
    // In the nested form a page entry that is not a list becomes an empty page rather than being
    // dropped, so page positions stay aligned with the document's pages.
    for (const QVariant& page : stored)
        pages.append(page.typeId() == QMetaType::QVariantList ? page.toList() : QVariantList());
    return pages;
}

// Booleans of a stored list: YES/NO texts or numbers (read with the stored-text rules).
QList<bool> booleansOf(const QVariantList& list)
{
    // Each element goes through platform::boolValue, giving exactly one flag per stored element,
    // in order.
    QList<bool> values;
    values.reserve(list.size());
    for (const QVariant& value : list)
        values.append(platform::boolValue(value));
    return values;
}

QStringList stringsOf(const QVariantList& list)
{
    QStringList strings;
    strings.reserve(list.size());
    // Non-string elements become empty strings rather than being dropped, so each name or record
    // keeps the position it was stored at.
    for (const QVariant& value : list)
        strings.append(value.typeId() == QMetaType::QString ? value.toString() : QString());
    return strings;
}

// Maps each element through convert into a QVariantList in order; it builds the lists the archive
// writes, the nested per-page layer lists included.
template <typename T, typename Convert>
QVariantList variantsOf(const QList<T>& list, Convert convert)
{
    QVariantList values;
    values.reserve(list.size());
    for (const T& value : list)
        values.append(convert(value));
    return values;
}

} // namespace

// ==== Document types =====================================================================

bool LBDocument::isDocumentType(const QString& type)
{
    // The four types, the old one included, are the only ones this document reads or writes;
    // loadDictionary, dataRepresentationOfType, beginWriting and writeToFile all check here first.
    return type == LabelDocumentType || type == EnvelopeDocumentType || type == PageDocumentType
           || type == OldDocumentType;
}

QString LBDocument::documentTypeStringForExtension(const QString& extension)
{
    // Any unknown extension, an empty one included, maps to the label type; typeForFileName maps
    // back again to tell real label files apart from this fallback.
    if (extension == oldExtension)
        return OldDocumentType;
    if (extension == QLatin1String("quarnev"))
        return EnvelopeDocumentType;
    if (extension == QLatin1String("quarnpg"))
        return PageDocumentType;
    return LabelDocumentType;
}

QString LBDocument::extensionForDocumentType(const QString& type)
{
    // The inverse of documentTypeStringForExtension for the four known types.
    if (type == LabelDocumentType)
        return QStringLiteral("quarnlb");
    if (type == EnvelopeDocumentType)
        return QStringLiteral("quarnev");
    if (type == PageDocumentType)
        return QStringLiteral("quarnpg");
    if (type == OldDocumentType)
        return oldExtension;
    // Any other type gives a null string.
    return QString();
}

bool LBDocument::isEnvelopeLayout(const QVariantMap& layout)
{
    // An envelope label type counts as an envelope layout only when the paper maker is none of the
    // three listed; such a layout is not saved with the envelope extension.
    const qint64 type = DimensionInfo::integer(layout, DimensionInfo::labelType);
    const QString maker = DimensionInfo::text(layout, DimensionInfo::paperManufacturer);
    return DimensionInfo::isEnvelopeType(type) && maker != QLatin1String("DYMO")
           && maker != QLatin1String("Seiko") && maker != QLatin1String("Brother");
}

QString LBDocument::docExtensionForLayout(const QVariantMap& layout)
{
    // Envelope is tested first, then letterhead, with the label extension last; an envelope type
    // from a listed maker falls through to the letterhead test and then to the label extension.
    if (isEnvelopeLayout(layout))
        return QStringLiteral("quarnev");
    const qint64 type = DimensionInfo::integer(layout, DimensionInfo::labelType);
    if (DimensionInfo::isLetterheadType(type))
        return QStringLiteral("quarnpg");
    return QStringLiteral("quarnlb");
}

QString LBDocument::docExtensionForSelectedCardType() const
{
    // Uses the document's current layout, so the extension proposed when saving follows the layout
    // now chosen, not the extension the file was opened with.
    return docExtensionForLayout(_dimensionInfo);
}

QString LBDocument::fileNameExtensionForType(const QString& type) const
{
    return extensionForDocumentType(type);
}

QString LBDocument::typeForFileName(const QString& path) const
{
    // The round trip rejects unknown extensions: for "x.txt" the type is the label type, whose
    // extension "quarnlb" differs from "txt", so the result is null; "x.quarnev" gives the
    // envelope type.
    const QString extension = QFileInfo(path).suffix();
    const QString type = documentTypeStringForExtension(extension);
    return extensionForDocumentType(type) == extension ? type : QString();
}

// ==== Opening and reading ================================================================

std::unique_ptr<LBDocument> LBDocument::initWithContentsOfFile(const QString& path,
                                                               const QString& type, Error* error)
{
    // Every way a document is opened comes here: a save cut short is mended first.
    // Where no note of it is at hand, the package itself tells whether it is the save's.
    if (!recoverInterruptedSave(path)) {
        // Runs only when recoverInterruptedSave recovered nothing; the predicate judges each
        // candidate item with LBDocumentReading::isSavedPackage for the requested type.
        platform::putBackCompleteSibling(path, [&type](const QString& item) {
            return LBDocumentReading::isSavedPackage(item, type);
        });
    }
    // Reading takes two steps: read loads the package under a progress object, then makeDocument
    // builds the document; a failed read returns null with the error already passed along.
    LBDocumentReading reading(path, type);
    platform::WorkProgress progress;
    if (!reading.read(progress, error))
        return nullptr;
    std::unique_ptr<platform::Document> document = reading.makeDocument(error);
    // The static cast takes the made document to be an LBDocument; a null result from makeDocument
    // stays null after release.
    return std::unique_ptr<LBDocument>(static_cast<LBDocument*>(document.release()));
}

bool LBDocument::readFromFile(const QString& path, const QString& type, Error* error)
{
    LBDocumentReading reading(path, type);
    platform::WorkProgress progress;
    // Loads into this existing document, running loadInto only when read succeeded; the change
    // count and file name are left to callers such as revertToSavedFromFile.
    return reading.read(progress, error) && reading.loadInto(*this, error);
}

std::unique_ptr<platform::DocumentReading> LBDocument::beginReverting(const QString& path,
                                                                      const QString& type)
{
    // Only creates the reader; reading and loading come later through revertWithReading, which
    // accepts only this reader type.
    return std::make_unique<LBDocumentReading>(path, type);
}

bool LBDocument::revertWithReading(platform::DocumentReading& reading, Error* error)
{
    // A reader of any other type makes the revert return false without touching error.
    auto* package = dynamic_cast<LBDocumentReading*>(&reading);
    if (!package || !package->loadInto(*this, error))
        return false;
    // After a successful load the document matches its file, so it is marked clean and the
    // temporary copy is discarded.
    updateChangeCount(ChangeCleared);
    discardTemporaryCopy();
    return true;
}

bool LBDocument::readFromPackage(const FileWrapper& package, const QByteArray& text,
                                 std::optional<QStringList> records, const QString& type,
                                 Error* error)
{
    // The dictionary is loaded first so that the graphics and faces exist before their picture
    // files are attached from the package members.
    if (!loadDictionary(text, std::move(records), type, error))
        return false;

    const QString packagePath = package.path();
    platform::UndoManager* undo = undoManager();
    // Undo stays off while pictures are attached, so loading them adds no actions to the history
    // loadDictionary just emptied.
    undo->disableUndoRegistration();
    QStringList notRead;
    // Returns whether any picture needs converting; names of pictures that could not be read
    // gather in notRead for one report below.
    const bool nonStandard = loadImageFilesFromDocumentFileWrappers(package, packagePath, &notRead);
    preparePicturesAwaitingPreparation();
    // A face whose background picture is already set, from inline bytes of an older file or a
    // placeholder pattern, keeps it; otherwise the member named in _backgroundMembersToLoad is
    // loaded. The pending member is cleared either way.
    for (qint64 f = 0; f < 2; ++f) {
        if (!face(f).backgroundImage)
            loadBackgroundImageFromDocumentFileWrappers(package, packagePath, f, &notRead);
        _backgroundMembersToLoad[f].clear();
    }
    // All unread pictures are reported together, after both the graphics' and the backgrounds'
    // pictures were tried.
    tellPicturesNotRead(notRead);
    undo->enableUndoRegistration();
    rememberMembersNotRead(package);
    // Clean once the reading is over, and saved then when conversions asked for it.
    performAfterDelay([this] { finishReading(); });
    // Conversion runs before the delayed finishReading fires, which is where any save it asks for
    // takes place.
    if (nonStandard)
        convertNonStandardImages();
    clearLazyImagePaths();
    return true;
}

void LBDocument::finishReading()
{
    // Both flags are reset as they are read, so each request is acted on only once; the change
    // count is reset first and made edited again only when reading left unsaved changes.
    const bool unsaved = std::exchange(_unsavedAfterReading, false);
    resetChangeCount();
    if (unsaved)
        markEdited();
    // Without a save request the document stays as set above: clean, or edited when reading
    // flagged it.
    if (!std::exchange(_saveAfterReading, false))
        return;
    // The converted pictures must reach the package; a document without a file (a
    // template loaded into it) stays edited instead.
    markEdited();
    if (!fileName().isNull())
        saveDocument();
}

bool LBDocument::revertToSavedFromFile(const QString& path, const QString& type, Error* error)
{
    // The file name and type change only after a successful read, so a failed revert leaves the
    // document named as before; the clean state and discarded copy match revertWithReading.
    if (!readFromFile(path, type, error))
        return false;
    setFileName(QFileInfo(path).absoluteFilePath());
    setFileType(type);
    updateChangeCount(ChangeCleared);
    discardTemporaryCopy();
    return true;
}

bool LBDocument::loadDataRepresentation(const QByteArray& data, const QString& type, Error* error)
{
    // A dictionary without a package: no picture members and no records read aside, so the PDF and
    // EPS pictures left to the document are prepared at once.
    if (!loadDictionary(data, std::nullopt, type, error))
        return false;
    preparePicturesAwaitingPreparation();
    return true;
}

bool LBDocument::loadDictionary(const QByteArray& data, std::optional<QStringList> records,
                                const QString& type, Error* error)
{
    // Checked before parsing; an unknown type fails with UnknownTypeError before the document is
    // touched.
    if (!isDocumentType(type))
        return fail(
            error, UnknownTypeError,
            QStringLiteral("\"%1\" is not a type of document this program reads.").arg(type));
    // Its PDF and EPS pictures are prepared away from the window's thread, once read.
    const std::optional<QVariantMap> dictionary =
        dictionaryFromDocumentData(data, error, PictureReading::LeftToTheDocument);
    // On a parse failure the error is left to dictionaryFromDocumentData, which was handed it.
    if (!dictionary)
        return false;
    // Its first save writes about as much again.
    _lastDocumentTextSize = data.size();
    // A missing GraphicsList is accepted and ends as one empty page; only an entry of another type
    // is rejected.
    if (dictionary->contains(key::graphicsList)
        && dictionary->value(key::graphicsList).typeId() != QMetaType::QVariantList)
        return fail(error, NotAGraphicsListError,
                    QStringLiteral("The document's \"GraphicsList\" is not a list."));
    // Bounds are checked before anything is replaced, so a file asking for too large a sheet
    // leaves the current document untouched.
    if (const QString fault = faultOfBounds(*dictionary); !fault.isEmpty())
        return fail(
            error, LayoutOutOfBoundsError,
            QStringLiteral("The document asks for more than a sheet can hold: %1.").arg(fault));

    const GraphicsList graphics =
        graphicsFromDocumentDictionary(*dictionary, PictureReading::LeftToTheDocument);
    // A file without pages yields one page built from its graphics.
    Pages pages = graphics.isPages ? graphics.pages : Pages{Page{graphics.graphics}};
    // Every page gets at least one layer and the document at least one page; an empty file becomes
    // one page with one empty layer, which keeps the per-page lists and the selected-layer clamp
    // in loadLayerLists from meeting an empty page.
    for (Page& page : pages) {
        if (page.isEmpty())
            page.append(Layer());
    }
    if (pages.isEmpty())
        pages.append(Page{Layer()});

    // Every setter below would record its undo; the history starts empty instead.
    platform::UndoManager* undo = undoManager();
    undo->disableUndoRegistration();
    // Graphics go in before the settings because loadLayerLists sizes and clamps its lists by the
    // pages and layers now in place.
    replaceGraphicsTree(pages);
    loadDocumentSettings(*dictionary, std::move(records));
    undo->enableUndoRegistration();
    // Turning registration off only stops new actions; removing them all also drops those the
    // document had before, as on a revert.
    undo->removeAllActions();
    return true;
}

void LBDocument::replaceGraphicsTree(const Pages& pages)
{
    // A window showing the graphics that go (a revert) lets go of them first: a selection
    // or a text editor kept on them would act on graphics no longer in the document.
    for (DocumentWindowController* controller : documentWindowControllers())
        controller->letGoOfGraphics();
    // Graphics leaving the tree are detached before the new pages are assigned and the incoming
    // ones attached after, so a graphic points at this document only while it is in the tree.
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer)
                graphic->setDocument(nullptr);
        }
    }
    _documentGraphics = pages;
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer)
                graphic->setDocument(this);
        }
    }
    // The lists of a new document, for the stored lists to replace.
    const QString table = QStringLiteral("Miscellaneous");
    // Defaults of a new page: layer 0 named Background and layer 1 Foreground, both shown and
    // printed, with layer 1 selected. They are given for one page, then matchLayerListsToLayers
    // fits them to each page's layers and the resizes leave one entry per page.
    _layerNames = {{platform::LocalizedString(QStringLiteral("Background"), table),
                    platform::LocalizedString(QStringLiteral("Foreground"), table)}};
    _layerVisibility = {{true, true}};
    _layerPrinting = {{true, true}};
    _selectedLayers = {1};
    for (qint64 p = 0; p < numPages(); ++p)
        matchLayerListsToLayers(p);
    _layerNames.resize(numPages());
    _layerVisibility.resize(numPages());
    _layerPrinting.resize(numPages());
    _selectedLayers.resize(numPages());
    // Keeps the current page valid for the new page count: with 3 pages an index of 5 becomes 2
    // and -1 becomes 0; loadDictionary ensures at least one page.
    _pageIndex = std::clamp<qint64>(_pageIndex, 0, numPages() - 1);
}

void LBDocument::loadDocumentSettings(const QVariantMap& d, std::optional<QStringList> readAside)
{
    using platform::boolValue;
    using platform::floatValue;
    using platform::integerValue;

    // Each setting is applied only when its key holds a usable value; a missing or mistyped value
    // keeps the document's current one.
    if (const auto data = dataOf(d.value(key::printInfo))) {
        if (const auto printInfo = Archive::printInfoFromArchivedData(*data))
            ourSetPrintInfo(*printInfo);
    }
    if (d.value(key::dimensionInfo).typeId() == QMetaType::QVariantMap)
        setDimensionInfo(d.value(key::dimensionInfo).toMap());

    // Scaling and transparency are read for each face that stores them, even a face with no
    // picture named.
    forFaces(d, key::backgroundImageScaling, [this](const QVariant& v, qint64 f) {
        setBackgroundImageScaling(integerValue(v), f);
    });
    forFaces(d, key::backgroundImageTransparency, [this](const QVariant& v, qint64 f) {
        setBackgroundImageTransparency(floatValue(v), f);
    });

    // Pictures: the bytes themselves in older files, else the members the media loader
    // reads (by their names alone: a document names nothing outside its package).
    QString embedded;
    // Inline bytes win: when extraction gives a path it becomes face 0's background and the
    // per-face names are not read at all, so face 1 of such a file gets no background picture.
    if (const auto data = dataOf(d.value(key::backgroundImage)); data && !data->isEmpty())
        embedded = extractEmbeddedBackgroundImageWithData(*data);
    if (!embedded.isNull()) {
        setBackgroundImagePath(embedded, true, 0);
    } else {
        for (qint64 f = 0; f < 2; ++f) {
            const QVariant stored = d.value(faceKey(key::backgroundImageName, f));
            if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
                continue;
            // Only the last component of the stored path is kept, so "pics/back.png" and
            // "back.png" both name the member "back.png"; a result that is still not a single
            // component is logged and skipped.
            const QString member = QFileInfo(stored.toString()).fileName();
            if (FileWrapper::isSinglePathComponent(member)) {
                // Named by its member until the package's pictures are read.
                face(f).backgroundImagePath = member;
                _backgroundMembersToLoad[f] = member;
            } else
                qWarning().noquote() << QStringLiteral("The background picture \"%1\" names no "
                                                       "member of the package; it is left out")
                                            .arg(stored.toString());
        }
    }
    // A missing draw or print flag defaults to true on both faces, so files without these keys
    // show and print their pictures.
    for (qint64 f = 0; f < 2; ++f) {
        const QString draw = faceKey(key::drawBackgroundImage, f);
        setDrawBackgroundImage(d.contains(draw) ? boolValue(d.value(draw)) : true, f);
    }
    for (qint64 f = 0; f < 2; ++f) {
        const QString print = faceKey(key::printBackgroundImage, f);
        setPrintBackgroundImage(d.contains(print) ? boolValue(d.value(print)) : true, f);
    }

    // Colours; a face's colour counts when it was read and is drawn or printed.
    std::array<bool, 2> colorRead{false, false};
    forFaces(d, key::backgroundColor, [&](const QVariant& v, qint64 f) {
        const QColor color = colorOf(v);
        setBackgroundColor(color, f);
        colorRead[f] = color.isValid();
    });
    std::array<bool, 2> shownOrPrinted{false, false};
    forFaces(d, key::drawBackgroundColor, [&](const QVariant& v, qint64 f) {
        setDrawBackgroundColor(boolValue(v), f);
        // Draw and print are combined: a face with either flag true counts as shown or printed.
        shownOrPrinted[f] = shownOrPrinted[f] || boolValue(v);
    });
    forFaces(d, key::printBackgroundColor, [&](const QVariant& v, qint64 f) {
        setPrintBackgroundColor(boolValue(v), f);
        shownOrPrinted[f] = shownOrPrinted[f] || boolValue(v);
    });
    // A stored HasBackgroundColor wins; without it a face gets a colour only when one decoded and
    // is drawn or printed, for example a valid colour with DrawBackgroundColor false and
    // PrintBackgroundColor true. Otherwise the flag is left as it was.
    for (qint64 f = 0; f < 2; ++f) {
        const QString name = faceKey(key::hasBackgroundColor, f);
        if (d.contains(name))
            setHasBackgroundColor(boolValue(d.value(name)), f);
        else if (colorRead[f] && shownOrPrinted[f])
            setHasBackgroundColor(true, f);
    }

    // Placeholders.
    forFaces(d, key::hasBackgroundPlaceholder,
             [this](const QVariant& v, qint64 f) { setHasBackgroundPlaceholder(boolValue(v), f); });
    forFaces(d, key::placeholderLabel, [this](const QVariant& v, qint64 f) {
        // A label of another type is ignored instead of clearing the current label.
        if (v.typeId() == QMetaType::QString)
            setPlaceholderLabel(v.toString(), f);
    });
    forFaces(d, key::placeholderLabelPosition, [this](const QVariant& v, qint64 f) {
        setPlaceholderLabelPosition(integerValue(v), f);
    });
    forFaces(d, key::placeholderLabelIsVertical, [this](const QVariant& v, qint64 f) {
        setPlaceholderLabelIsVertical(boolValue(v), f);
    });
    forFaces(d, key::placeholderColor, [this](const QVariant& v, qint64 f) {
        // The type check keeps a mistyped value from being set; a byte array that fails to decode
        // still sets an invalid colour.
        if (v.typeId() == QMetaType::QByteArray)
            setPlaceholderColor(colorOf(v), f);
    });
    // A pattern makes the face's background picture; no pattern (0) leaves the picture the
    // face has, where setting it would clear the picture just read.
    forFaces(d, key::placeholderPatternIndex, [this](const QVariant& v, qint64 f) {
        const qint64 index = integerValue(v);
        if (index != 0)
            setPlaceholderPatternIndex(index, f);
        else
            setPlaceholderPatternIndexOnly(0, f);
    });
    forFaces(d, key::placeholderLabelColor, [this](const QVariant& v, qint64 f) {
        if (v.typeId() == QMetaType::QByteArray)
            setPlaceholderLabelColor(colorOf(v), f);
    });
    // The placeholder's flags share the picture's keys.
    for (qint64 f = 0; f < 2; ++f) {
        // These loops run after HasBackgroundPlaceholder was read, so the fallback sees the file's
        // value: a face with a placeholder but no shared key draws and prints it, and one without
        // keeps its current flags.
        const QString draw = faceKey(key::drawBackgroundImage, f);
        if (d.contains(draw))
            setDrawBackgroundPlaceholder(boolValue(d.value(draw)), f);
        else if (hasBackgroundPlaceholder(f))
            setDrawBackgroundPlaceholder(true, f);
    }
    for (qint64 f = 0; f < 2; ++f) {
        const QString print = faceKey(key::printBackgroundImage, f);
        if (d.contains(print))
            setPrintBackgroundPlaceholder(boolValue(d.value(print)), f);
        else if (hasBackgroundPlaceholder(f))
            setPrintBackgroundPlaceholder(true, f);
    }

    // Each grid key is applied on its own when present; files saved with no grid spacing hold none
    // of them, so the current grid settings stay.
    if (d.contains(key::gridSpacing))
        setGridSpacing(floatValue(d.value(key::gridSpacing)), false);
    if (d.contains(key::guideSpacing))
        setGuideSpacing(integerValue(d.value(key::guideSpacing)), false);
    if (d.contains(key::printGrid))
        setPrintGrid(boolValue(d.value(key::printGrid)));

    if (d.value(key::projectDescription).typeId() == QMetaType::QVariantMap)
        setProjectDescription(d.value(key::projectDescription).toMap());
    // Records load only for a nonzero column count; 0 or a missing key leaves the current records.
    // Records the reader read aside are used instead of the dictionary's array, which is then not
    // read.
    const qint64 columns = integerValue(d.value(key::numImportColumns));
    if (columns != 0) {
        const auto titles = listOf(d.value(key::importColumnTitles));
        if (readAside)
            setImportTextArray(*readAside, columns, titles ? stringsOf(*titles) : QStringList());
        else if (const auto rows = listOf(d.value(key::importTextArray)))
            setImportTextArray(stringsOf(*rows), columns,
                               titles ? stringsOf(*titles) : QStringList());
    }
    if (d.contains(key::postnetBarcode))
        _postnetBarcodeLocation = integerValue(d.value(key::postnetBarcode));
    if (d.contains(key::fimType))
        _FIMType = integerValue(d.value(key::fimType));
    // Only the low byte of the stored integer is kept: a stored 300 becomes 44.
    if (d.contains(key::drawAuxiliaryInfo))
        _drawAuxiliaryInfo = static_cast<quint8>(integerValue(d.value(key::drawAuxiliaryInfo)));
    // Every record shows on at least one label.
    if (d.contains(key::labelRepeatCount))
        _labelRepeatCount = std::max<qint64>(1, integerValue(d.value(key::labelRepeatCount)));

    // Loaded after the graphics tree was replaced, since the layer lists are matched to its pages
    // and layers.
    loadLayerLists(d);

    if (d.contains(key::downsampledImageDPI))
        _downsampledImageDPI = integerValue(d.value(key::downsampledImageDPI));
    // A missing or mistyped PictureNames entry clears the names rather than keeping the old ones,
    // unlike most settings above.
    setPictureNames(d.value(key::pictureNames).typeId() == QMetaType::QVariantMap
                        ? d.value(key::pictureNames).toMap()
                        : QVariantMap());
}

void LBDocument::loadLayerLists(const QVariantMap& d)
{
    // Each stored list replaces the defaults replaceGraphicsTree set only when its key holds a
    // plain or archived list; otherwise those defaults stay.
    if (const auto stored = listOf(d.value(key::layerNameArray))) {
        _layerNames.clear();
        for (const QVariantList& page : pageListsOf(*stored))
            _layerNames.append(stringsOf(page));
    }
    const auto visibility = listOf(d.value(key::layerVisibilityArray));
    if (visibility) {
        _layerVisibility.clear();
        for (const QVariantList& page : pageListsOf(*visibility))
            _layerVisibility.append(booleansOf(page));
    }
    if (const auto printing = listOf(d.value(key::layerPrintingArray))) {
        _layerPrinting.clear();
        for (const QVariantList& page : pageListsOf(*printing))
            _layerPrinting.append(booleansOf(page));
    } else {
        // Older files: every layer prints.
        _layerPrinting.clear();
        // Without a printing list each page gets one true per visibility flag, so printing has the
        // same shape as visibility, whether that came from the file or from the defaults.
        for (const QList<bool>& page : std::as_const(_layerVisibility))
            _layerPrinting.append(QList<bool>(page.size(), true));
    }
    // Each page's lists as long as its layers.
    for (qint64 p = 0; p < numPages(); ++p)
        matchLayerListsToLayers(p);
    // The resizes leave exactly one list per page, dropping lists for pages the document lacks and
    // adding empty ones for pages the file did not describe.
    _layerNames.resize(numPages());
    _layerVisibility.resize(numPages());
    _layerPrinting.resize(numPages());

    // Each page's selected layer comes from the per-page array, giving 0 to pages past its end;
    // else from the single older index, used for every page; else layer 1.
    const auto selected = listOf(d.value(key::selectedLayerArray));
    _selectedLayers.clear();
    for (qint64 p = 0; p < numPages(); ++p) {
        qint64 layer = 0;
        if (selected)
            layer = p < selected->size() ? platform::integerValue(selected->at(p)) : 0;
        else if (d.contains(key::selectedLayerIndex))
            layer = platform::integerValue(d.value(key::selectedLayerIndex));
        else
            layer = 1;
        // Within the page's layers, as older files were lowered to them.
        _selectedLayers.append(std::clamp<qint64>(layer, 0, _documentGraphics[p].size() - 1));
    }
}

// ==== The document dictionary ============================================================

QByteArray LBDocument::dataRepresentationOfType(const QString& type)
{
    // An unknown type gives empty bytes rather than an error.
    if (!isDocumentType(type))
        return QByteArray();
    return documentData();
}

QByteArray LBDocument::documentData()
{
    QVariantMap settings;
    addDocumentSettings(settings, nullptr);
    // Archives the records themselves into the dictionary, where documentDataWithRecords puts the
    // given bytes instead.
    return documentText(settings);
}

QByteArray LBDocument::documentDataWithRecords(const QByteArray& standIn)
{
    QVariantMap settings;
    // The given bytes go under the records key as they are, in place of the archived records; the
    // other settings are written as in documentData.
    addDocumentSettings(settings, &standIn);
    return documentText(settings);
}

// A document is written again and again (saves, AutoRecover), each time about as long as the
// last: its text is written in a buffer of that size and a little more from the start.
QByteArray LBDocument::documentText(const QVariantMap& settings)
{
    const qsizetype last = _lastDocumentTextSize;
    // The capacity hint is the last size plus a sixteenth plus 4096: a last size of 160000 gives
    // 160000 + 10000 + 4096 = 174096. Zero, before any load or write, means no hint.
    const QByteArray text =
        dataForGraphics(_documentGraphics, settings, last > 0 ? last + last / 16 + 4096 : 0);
    // Remembered for the next write whatever this one's size was, so the hint tracks the document
    // as it grows or shrinks.
    _lastDocumentTextSize = text.size();
    return text;
}

std::unique_ptr<platform::DocumentWriting> LBDocument::beginWriting(const QString& type,
                                                                    SaveOperationType operation)
{
    Q_UNUSED(operation);
    if (!isDocumentType(type))
        return nullptr;
    // The writer's handle is kept as a weak reference, so writeToFile can find contents this
    // writer wrote aside; a null writer leaves the previous handle in place.
    std::unique_ptr<LBDocumentWriting> writing = LBDocumentWriting::forDocument(*this);
    if (writing)
        _contentsWrittenAside = writing->handle();
    return writing;
}

void LBDocument::addAuxiliaryDocumentInfoToDict(QVariantMap& d)
{
    // The same settings as a save, with the records written in full.
    addDocumentSettings(d, nullptr);
}

void LBDocument::addDocumentSettings(QVariantMap& d, const QByteArray* recordsStandIn)
{
    // Every save stamps this fixed version value.
    d.insert(key::documentVersion, QStringLiteral("2410"));
    d.insert(key::printInfo, Archive::archivedDataWithPrintInfo(printInfo()));
    d.insert(key::dimensionInfo, _dimensionInfo);
    // A face with no picture path gets none of these keys; on reading its scaling and transparency
    // stay as they are while its draw and print flags default to true.
    for (qint64 f = 0; f < 2; ++f) {
        const Face& fc = face(f);
        if (fc.backgroundImagePath.isEmpty())
            continue;
        d.insert(faceKey(key::backgroundImageName, f), fc.backgroundImagePath);
        d.insert(faceKey(key::backgroundImageScaling, f),
                 platform::formatLong(fc.backgroundImageScaling));
        d.insert(faceKey(key::backgroundImageTransparency, f),
                 platform::format6f(fc.backgroundImageTransparency));
        d.insert(faceKey(key::drawBackgroundImage, f), fc.drawBackgroundImage);
        d.insert(faceKey(key::printBackgroundImage, f), fc.printBackgroundImage);
    }
    // Colour keys are written for both faces whether or not a colour is used, with printing taken
    // from printBackgroundColor(f) rather than the field.
    for (qint64 f = 0; f < 2; ++f) {
        const Face& fc = face(f);
        d.insert(faceKey(key::hasBackgroundColor, f), fc.hasBackgroundColor);
        d.insert(faceKey(key::backgroundColor, f),
                 Archive::archivedDataWithColor(fc.backgroundColor));
        d.insert(faceKey(key::drawBackgroundColor, f), fc.drawBackgroundColor);
        d.insert(faceKey(key::printBackgroundColor, f), printBackgroundColor(f));
    }
    for (qint64 f = 0; f < 2; ++f) {
        const Face& fc = face(f);
        // A face without a placeholder writes no placeholder keys, so on reading its placeholder
        // setters are not called.
        if (!fc.hasBackgroundPlaceholder)
            continue;
        d.insert(faceKey(key::hasBackgroundPlaceholder, f), true);
        d.insert(faceKey(key::placeholderLabel, f), fc.placeholderLabel);
        d.insert(faceKey(key::placeholderLabelPosition, f),
                 platform::formatLong(fc.placeholderLabelPosition));
        d.insert(faceKey(key::placeholderLabelIsVertical, f), fc.placeholderLabelIsVertical);
        d.insert(faceKey(key::placeholderColor, f),
                 Archive::archivedDataWithColor(fc.placeholderColor));
        d.insert(faceKey(key::placeholderPatternIndex, f),
                 platform::formatLong(fc.placeholderPatternIndex));
        d.insert(faceKey(key::placeholderLabelColor, f),
                 Archive::archivedDataWithColor(fc.placeholderLabelColor));
        // Written after the picture's flags, so they win where a face has both.
        d.insert(faceKey(key::drawBackgroundImage, f), fc.drawBackgroundPlaceholder);
        d.insert(faceKey(key::printBackgroundImage, f), fc.printBackgroundPlaceholder);
    }
    // Grid keys go out only with a positive spacing; a spacing of 0 writes none of the three.
    if (_gridSpacing > 0.0) {
        d.insert(key::gridSpacing, platform::format6f(_gridSpacing));
        d.insert(key::guideSpacing, platform::formatLong(_guideSpacing));
        d.insert(key::printGrid, _printGrid);
    }
    if (!_projectDescription.isEmpty())
        d.insert(key::projectDescription, _projectDescription);
    // Records, column count and titles are written only when there are records; bytes given by the
    // caller go in unchanged instead of the archived records.
    if (!_importTextArray.isEmpty()) {
        d.insert(key::importTextArray,
                 recordsStandIn
                     ? *recordsStandIn
                     : Archive::archivedDataWithArray(variantsOf(
                         _importTextArray, [](const QString& s) { return QVariant(s); })));
        d.insert(key::numImportColumns, _numImportColumns);
        if (!_importColumnTitles.isEmpty())
            d.insert(key::importColumnTitles,
                     Archive::archivedDataWithArray(variantsOf(
                         _importColumnTitles, [](const QString& s) { return QVariant(s); })));
    }
    // These four are always written, so reading them back always sets them.
    d.insert(key::postnetBarcode, _postnetBarcodeLocation);
    d.insert(key::fimType, _FIMType);
    d.insert(key::drawAuxiliaryInfo, qint64(_drawAuxiliaryInfo));
    d.insert(key::labelRepeatCount, _labelRepeatCount);

    // Turn one page's names or flags into a plain list; archiving the outer list of pages gives
    // the nested form pageListsOf reads.
    const auto names = [](const QStringList& page) {
        return QVariant(variantsOf(page, [](const QString& s) { return QVariant(s); }));
    };
    const auto flags = [](const QList<bool>& page) {
        return QVariant(variantsOf(page, [](bool b) { return QVariant(b); }));
    };
    d.insert(key::layerNameArray, Archive::archivedDataWithArray(variantsOf(_layerNames, names)));
    d.insert(key::layerVisibilityArray,
             Archive::archivedDataWithArray(variantsOf(_layerVisibility, flags)));
    d.insert(key::layerPrintingArray,
             Archive::archivedDataWithArray(variantsOf(_layerPrinting, flags)));
    d.insert(key::selectedLayerArray, Archive::archivedDataWithArray(variantsOf(
                                          _selectedLayers, [](qint64 i) { return QVariant(i); })));
    // The process-wide display resolution is stored, not the _downsampledImageDPI read from the
    // file.
    d.insert(key::downsampledImageDPI, LBProcessState::imageDisplayResolution());
    // Written only when there are names; an absent key reads back as an empty map.
    if (const QVariantMap names = pictureNames(); !names.isEmpty())
        d.insert(key::pictureNames, names);
}

QVariantMap LBDocument::metadataDictionary() const
{
    // Gathers the text of every text box and shape with text, by page, layer and graphic order,
    // each followed by a space; graphics that are not text areas or have no contents are skipped,
    // and with none at all the result is an empty map.
    QString text;
    bool any = false;
    for (const Page& page : _documentGraphics) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer) {
                if (!graphic->isTextBox() && !graphic->isShapeWithText())
                    continue;
                const auto* area = dynamic_cast<const LBTextArea*>(graphic.get());
                if (!area || !area->contents())
                    continue;
                text += area->contents()->string() + QLatin1Char(' ');
                any = true;
            }
        }
    }
    if (!any)
        return QVariantMap();
    return {{textContentKey, text}};
}

// ==== Previews ===========================================================================

QImage LBDocument::previewImageRepForPage(qint64 page, QImage* preview120)
{
    // The small preview is cleared first, so every early return leaves it null.
    if (preview120)
        *preview120 = QImage();
    if (page < 0 || page >= numPages())
        return QImage();
    // Pictures at 72 dpi for the preview's time.
    const qint64 resolution = LBProcessState::imageDisplayResolution();
    // The display resolution and page index are swapped for the drawing and restored right after
    // it, so the window's state is back before any early return below.
    LBProcessState::setImageDisplayResolution(72);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const qint64 current = std::exchange(_pageIndex, page);
    // Observers are told of the page being drawn; the second post moves them back to the current
    // page.
    center.post(LBSetPageIndex, this, {{QStringLiteral("LBPageIndex"), page}});
    DocumentWindowController* controller = windowController();
    // Graphics are moved to their actual positions only when a window exists and the page drawn is
    // the current one, and moved back right after drawing.
    const bool bracket = controller && page == current;
    if (bracket)
        controller->moveGraphicsToActualPosition();
    const ImagePtr picture = pictureOfPage(page);
    if (bracket)
        controller->moveGraphicsToDisplayPosition();
    _pageIndex = current;
    center.post(LBSetPageIndex, this, {{QStringLiteral("LBPageIndex"), current}});
    LBProcessState::setImageDisplayResolution(resolution);

    if (!picture)
        return QImage();
    // The drawn page serves as it is; only one too large to be held whole goes through its
    // TIFF, which reads back reduced, so that its preview is what it has always been.
    const ImagePtr image =
        qint64(picture->pixelsWide()) * picture->pixelsHigh() > platform::Image::HeldPixels
            ? platform::Image::fromData(picture->TIFFRepresentationUsingLZW())
            : picture;
    if (!image)
        return QImage();
    if (preview120) {
        const bool spread = platform::boolValue(_dimensionInfo.value(DimensionInfo::isPageSpread));
        // A page spread's small preview fits within 240 by 120 and any other page within 120 by
        // 120; scaling a copy leaves the full-size image for the main preview.
        const platform::ImagePtr small = image->copy()->imageScaledToSize(
            spread ? QSizeF(240, 120) : QSizeF(120, 120), true, true);
        if (small)
            *preview120 = small->forcedBitmapImageRep();
    }
    return image->forcedBitmapImageRep();
}

LBDocument::ImagePtr LBDocument::plainPictureOfPage(qint64 page)
{
    // An out-of-range page or an offscreen context that does not start gives null; the page is
    // drawn at one pixel per point on white.
    if (page < 0 || page >= numPages())
        return nullptr;
    const QSizeF size = editableDocumentSize();
    platform::OffscreenContext offscreen(platform::OffscreenContext::pixelsFor(size, 1.0), 1.0);
    if (!offscreen.isActive())
        return nullptr;
    QPainter* painter = offscreen.painter();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->fillRect(QRectF(QPointF(), size), Qt::white);
    platform::GraphicsContext& context = offscreen.context();
    const Page& layers = _documentGraphics[page];
    // Layer 0 first; within a layer the last graphic first, so index 0 ends in front.
    // Graphics that paint nothing on the page are left out.
    const QRectF pageRect(QPointF(), size);
    // The first callback keeps only layers that will print on this page, so hidden or non-printing
    // layers stay out of the picture.
    LBWalkLayersForDrawing(
        layers, [&](qint64 l) { return layerAtIndexWillPrint(l, page); },
        [&](const LBGraphicPtr& graphic) {
            if (!graphic->shadowDrawingBoundsWithHandles(false).intersects(pageRect))
                return;
            // Each graphic draws between a save and a restore of the context state, so state it
            // changes does not reach the next graphic.
            context.saveGraphicsState();
            graphic->drawInView(nullptr, false);
            context.restoreGraphicsState();
        });
    return platform::Image::fromBitmap(offscreen.image(), size);
}

// ==== Writing ============================================================================

bool LBDocument::writeToFile(const QString& path, const QString& type, SaveOperationType operation,
                             Error* error)
{
    Q_UNUSED(operation);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The writing notifications are posted only for documents with a nonzero multipage type; the
    // guard posts the finish on every return, failures included.
    const bool announce = _multipageType != 0;
    if (announce)
        center.post(LBWritingToFile);
    const auto finished = qScopeGuard([&] {
        if (announce)
            center.post(LBFinishedWritingToFile);
    });

    if (!isDocumentType(type))
        return fail(
            error, UnknownTypeError,
            QStringLiteral("\"%1\" is not a type of document this program writes.").arg(type));
    // The package folder is made first; a failure returns before the window's zoom or graphic
    // positions are touched.
    if (!platform::makeFolders(path))
        return fail(error, WriteFailedError,
                    QStringLiteral("The document package \"%1\" cannot be made.").arg(shown(path)));

    // Previews are drawn at 100 %, with the graphics at their page positions; the window
    // gets both back on every path.
    const bool previews = _makesPreviews;
    DocumentWindowController* controller = windowController();
    InspectorPalette* palette = LBProcessState::inspectorPalette();
    bool zoomed = false;
    // The zoom changes only when it is not already actual size, with the inspector frozen
    // meanwhile; zoomed records that both need undoing.
    if (previews && controller
        && controller->zoomSliderValue() != DocumentWindowController::ActualSizeZoomSliderValue) {
        if (palette)
            palette->setFreezeWindow(true);
        controller->saveState();
        controller->setZoomSliderValue(DocumentWindowController::ActualSizeZoomSliderValue);
        zoomed = true;
    }
    if (controller)
        controller->moveGraphicsToActualPosition();
    const auto restore = qScopeGuard([&] {
        if (controller)
            controller->moveGraphicsToDisplayPosition();
        if (zoomed) {
            controller->restoreState();
            if (palette)
                palette->setFreezeWindow(false);
        }
    });

    // The picture files go where the package will be once saved: its place, or for an
    // AutoRecover copy the copy's path it is moved to.
    const QString finalPath = _writingTemporaryCopy   ? _temporaryFilePath
                              : savingPath().isNull() ? QFileInfo(path).absoluteFilePath()
                                                      : savingPath();
    // The package wrapper comes back with its picture members; on failure this returns false with
    // that error, and the guards still restore the window.
    std::optional<FileWrapper> media = packageWithMediaFiles(finalPath, error);
    if (!media)
        return false;
    FileWrapper& package = *media;
    // Contents written aside before the save (a large merge's), while they still are the
    // document's; the save takes them for its package alone (an AutoRecover copy sharing
    // them would leave the package's member as the file was written). An AutoRecover copy
    // takes the contents written aside for it alone.
    const auto aside = _writingTemporaryCopy ? nullptr : _contentsWrittenAside.lock();
    const QString asideFile = _writingTemporaryCopy ? _temporaryCopyContents
                              : aside               ? (*aside)->contentsFileFor(*this)
                                                    : QString();
    package.addFileWrapper(
        contentsName, asideFile.isEmpty()
                          ? FileWrapper::regularFileWithContents(dataRepresentationOfType(type))
                          : FileWrapper::regularFileWithPath(asideFile, true));
    if (previews) {
        QImage small;
        // Only the first page is previewed; a null preview means neither JPEG member is written.
        const QImage preview = previewImageRepForPage(0, &small);
        if (!preview.isNull()) {
            const auto jpeg = [](const QImage& image) {
                const platform::ImagePtr picture =
                    platform::Image::fromBitmap(image, QSizeF(image.size()));
                // Quality 0.8; an image that cannot be made gives empty bytes, which are still
                // written as the member.
                return picture ? picture->jpegData(0.8) : QByteArray();
            };
            package.addFileWrapper(previewName,
                                   FileWrapper::regularFileWithContents(jpeg(preview)));
            if (!small.isNull())
                package.addFileWrapper(preview120Name,
                                       FileWrapper::regularFileWithContents(jpeg(small)));
        }
    }

    Error fileError;
    // The package is written at path, not finalPath; on failure its error description becomes the
    // document's error.
    if (!package.writeToPath(path, &fileError))
        return fail(error, WriteFailedError, fileError.description);
    // The records written aside are the package's member alone from now on: a link kept
    // beside it would leave the member as the file was written, whatever the member it
    // replaces had.
    if (aside && !asideFile.isEmpty())
        (*aside)->contentsFileTaken();
    // The links and metadata are written after the package exists, since the links point into it.
    if (previews)
        writeQuickLookAndSpotlight(path);
    return true;
}

void LBDocument::writeQuickLookAndSpotlight(const QString& path)
{
    // Links for the file previewer, and the search metadata, written as they come: a
    // failure costs only these.
    FileWrapper quickLook = FileWrapper::directory();
    // Both links are relative, so the QuickLook folder's "Thumbnail.jpg" and "Preview.jpg" resolve
    // to the package's Preview.jpg wherever the package is.
    const QString target = QStringLiteral("../") + previewName;
    quickLook.addFileWrapper(QStringLiteral("Thumbnail.jpg"),
                             FileWrapper::symbolicLinkWithDestination(target));
    quickLook.addFileWrapper(previewName, FileWrapper::symbolicLinkWithDestination(target));
    // One Error serves both writes; each failure is only logged and never fails the save.
    Error error;
    if (!quickLook.writeToPath(QDir(path).filePath(quickLookName), &error))
        qWarning().noquote() << error.description;
    const FileWrapper spotlight =
        FileWrapper::regularFileWithContents(platform::PropertyList::toXml(metadataDictionary()));
    if (!spotlight.writeToPath(QDir(path).filePath(spotlightName), &error))
        qWarning().noquote() << error.description;
}

bool LBDocument::saveToFile(const QString& path, const QString& type, SaveOperationType operation,
                            Error* error)
{
    // What the writing changes of the graphics and faces, put back when the save fails.
    struct GraphicPaths
    {
        LBGraphicPtr graphic;
        // The fill image, object mask and external mask paths, given back by index 0 to 2 on
        // failure.
        std::array<QString, 3> paths;
        bool resampled;
    };
    QList<GraphicPaths> graphics;
    for (const Page& page : std::as_const(_documentGraphics)) {
        for (const Layer& layer : page) {
            for (const LBGraphicPtr& graphic : layer)
                graphics.append({graphic,
                                 {graphic->imageFilePathOfType(LBGraphic::FillImageType),
                                  graphic->imageFilePathOfType(LBGraphic::ObjectMaskType),
                                  graphic->imageFilePathOfType(LBGraphic::ExternalMaskType)},
                                 graphic->downSampledImageWasResampled()});
        }
    }
    const std::array<QString, 2> backgrounds{face(0).backgroundImagePath,
                                             face(1).backgroundImagePath};
    // Only the count is kept: on failure entries the save appended to both path lists are cut off
    // and earlier ones stay.
    const qsizetype recorded = _originalImageFilePaths.size();

    // On failure every graphic's paths and resampled flag and both faces' background paths return
    // to what they were before the save.
    if (!platform::Document::saveToFile(path, type, operation, error)) {
        for (const GraphicPaths& g : std::as_const(graphics)) {
            for (qint64 t = 0; t < 3; ++t)
                g.graphic->updateImageFileName(g.paths[t], t);
            g.graphic->setDownSampledImageWasResampled(g.resampled);
        }
        for (qint64 f = 0; f < 2; ++f)
            face(f).backgroundImagePath = backgrounds[f];
        _originalImageFilePaths.resize(recorded);
        _newImageFilePaths.resize(recorded);
        return false;
    }
    // A Save To writes a copy elsewhere and leaves the document's own file as it was, so neither
    // step runs for it.
    if (operation != SaveToOperation) {
        // The file holds the document now; the copy, written before, may hold less.
        discardTemporaryCopy();
        // A successful save under the old extension is followed by moving the package to the
        // layout's extension.
        if (QFileInfo(path).suffix() == oldExtension)
            moveOldFormatPackage();
    }
    return true;
}

void LBDocument::moveOldFormatPackage()
{
    // Takes the saved path and swaps its last suffix: "Mail.quarnl" becomes "Mail.quarnlb", or
    // "Mail[1].quarnlb", then "Mail[2].quarnlb", when names are taken.
    const QString old = QFileInfo(fileName()).absoluteFilePath();
    const QString extension = docExtensionForSelectedCardType();
    const QString base = QDir(QFileInfo(old).path()).filePath(QFileInfo(old).completeBaseName());
    QString moved = base + QLatin1Char('.') + extension;
    for (int n = 1; platform::ItemInfo(moved).existsOrIsLink(); ++n)
        moved = QStringLiteral("%1[%2].%3").arg(base, QString::number(n), extension);
    // A failed move is only logged; the document keeps its old name and type.
    if (!platform::moveItemToFreePath(old, moved)) {
        qWarning().noquote() << QStringLiteral("The document \"%1\" cannot be moved to \"%2\"")
                                    .arg(shown(old), shown(moved));
        return;
    }
    // The document follows its package and takes the type matching the new extension.
    setFileName(moved);
    setFileType(documentTypeStringForExtension(extension));
}

// ==== Saving documents of the older extension ============================================

void LBDocument::saveDocumentWithDelegate(std::function<void(bool)> didSave)
{
    // Applies only to a saved document whose file has the old extension while _checkForOldFiles is
    // set; the completion is not called when the alert replaces the save.
    if (_checkForOldFiles && !fileName().isNull()
        && QFileInfo(fileName()).suffix() == oldExtension) {
        // The question replaces the save.
        displayOldFileAlert();
        return;
    }
    platform::Document::saveDocumentWithDelegate(std::move(didSave));
}

void LBDocument::saveDocumentAs(std::function<void(bool)> didSave)
{
    // An unsaved document is proposed in the documents folder under its display name.
    if (fileName().isNull()) {
        // Saved as its layout's type.
        platform::Document::saveDocumentAs(
            QDir(platform::documentsFolder()).filePath(displayName()),
            documentTypeStringForExtension(docExtensionForSelectedCardType()), std::move(didSave));
        return;
    }
    // A file with any current extension takes the base Save As unchanged.
    if (QFileInfo(fileName()).suffix() != oldExtension) {
        platform::Document::saveDocumentAs(std::move(didSave));
        return;
    }
    // Proposed with the layout's extension; the document keeps its file until the new
    // one is saved.
    const QString extension = docExtensionForSelectedCardType();
    platform::Document::saveDocumentAs(
        QDir(QFileInfo(fileName()).path())
            .filePath(QFileInfo(fileName()).completeBaseName() + QLatin1Char('.') + extension),
        documentTypeStringForExtension(extension), std::move(didSave));
}

void LBDocument::displayOldFileAlert()
{
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText =
        dialogString(QStringLiteral("This document was created with an older version of the "
                                    "application."));
    alert.informativeText = dialogString(
        QStringLiteral("Do you want to save the document as a new file or replace the old "
                       "file? If you replace the old file, you will no longer be able to open "
                       "it with older versions."));
    // The button order fixes the return codes: New File first, Cancel second, Replace Old File
    // third, which oldFileAlertDidEnd matches by position.
    alert.buttons = {dialogString(QStringLiteral("New File...")),
                     dialogString(QStringLiteral("Cancel")),
                     dialogString(QStringLiteral("Replace Old File"))};
    alert.cancelButton = 1;
    // The guarded pointer drops the response when the document is gone before the sheet ends.
    QPointer<LBDocument> self(this);
    alert.beginSheetModalForWindow(appropriateWindowForDocModalOperations(),
                                   [self](const platform::Alert::Response& response) {
                                       if (self)
                                           self->oldFileAlertDidEnd(response.returnCode);
                                   });
}

void LBDocument::oldFileAlertDidEnd(int returnCode)
{
    switch (returnCode) {
    // New File runs Save As, which proposes the layout's extension for an old-extension file.
    case platform::Alert::FirstButtonReturn: saveDocumentAs(); break;
    case platform::Alert::ThirdButtonReturn:
        // The check is off only while saveDocumentWithDelegate is called, so that call goes to the
        // base save instead of showing the alert again; it is set back at once.
        _checkForOldFiles = false;
        saveDocumentWithDelegate({});
        _checkForOldFiles = true;
        break;
    // Cancel and any other code do nothing.
    default: break;
    }
}
