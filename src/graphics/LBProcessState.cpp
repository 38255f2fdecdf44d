/*
 * Keeps the process-wide values behind LBProcessState's static accessors in file-scope variables.
 * Most getters return what their setter stored, and a few work out a default when nothing is set.
 * Folder getters fall back from a fixed path to the owned WorkingFolder, and the support paths
 * fall back to the user's data folder. The palette and curve-window getters first run any pending
 * maker, and each InspectorPalette clears itself from here when destroyed. Merge-field lists are
 * read lazily through a loader, with one read flag per list that is cleared whenever a new loader
 * is set.
 */
#include "graphics/LBProcessState.h"

#include "graphics/InspectorPalette.h"
#include "graphics/WorkingFolder.h"

#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"

#include <utility>

namespace {

bool draggingOutFlag = false;
double scaleFactor = 1.0;
bool printingFlag = false;
bool printJobFlag = false;
qint64 printResolutionOverride = 0;
double imageScaleFactorValue = 1.0;
QString fixedTemporaryFolder;
std::unique_ptr<WorkingFolder> programFolder;
QString supportFolder;
QString designsFolder;
qint64 displayResolution = 150;
bool fullResolutionFlag = false;
InspectorPalette* currentInspectorPalette = nullptr;
InPlaceTextEditing* currentTextEditing = nullptr;
QList<InspectorPalette*> standalonePalettes;
InspectorPalette* hiddenPalette = nullptr;
CurveStatusWindow* currentCurveStatusWindow = nullptr;

} // namespace

bool LBProcessState::isDraggingOut()
{
    return draggingOutFlag;
}

void LBProcessState::setDraggingOut(bool draggingOut)
{
    draggingOutFlag = draggingOut;
}

double LBProcessState::displayScaleFactor()
{
    return scaleFactor;
}

void LBProcessState::setDisplayScaleFactor(double factor)
{
    scaleFactor = factor;
}

bool LBProcessState::isPrinting()
{
    return printingFlag;
}

void LBProcessState::setPrinting(bool printing)
{
    printingFlag = printing;
}

double LBProcessState::imageScaleFactor()
{
    return imageScaleFactorValue;
}

qint64 LBProcessState::printResolution()
{
    // A positive override wins; zero or a negative value falls through to the user default, so
    // setPrintResolution(300) yields 300 and setPrintResolution(0) yields "Print Quality" again.
    if (printResolutionOverride > 0)
        return printResolutionOverride;
    return platform::UserDefaults::standardUserDefaults().integerForKey(
        QStringLiteral("Print Quality"));
}

void LBProcessState::setPrintResolution(qint64 dpi)
{
    printResolutionOverride = dpi;
}

bool LBProcessState::isPrintJobRunning()
{
    return printJobFlag;
}

void LBProcessState::setPrintJobRunning(bool running)
{
    printJobFlag = running;
}

namespace {

std::function<void()> paletteMaker;

// Taken out before it runs: the palette it makes asks for the current palette too.
void makePalettesIfPending()
{
    // std::exchange empties paletteMaker before the call, so the maker runs at most once per set,
    // and a maker set during that run stays pending for the next query.
    if (std::function<void()> maker = std::exchange(paletteMaker, nullptr))
        maker();
}

} // namespace

void LBProcessState::setInspectorPaletteMaker(std::function<void()> maker)
{
    paletteMaker = std::move(maker);
}

InspectorPalette* LBProcessState::inspectorPalette()
{
    makePalettesIfPending();
    return currentInspectorPalette;
}

void LBProcessState::setInspectorPalette(InspectorPalette* palette)
{
    currentInspectorPalette = palette;
}

QList<InspectorPalette*> LBProcessState::standaloneInspectorPalettes()
{
    return standalonePalettes;
}

void LBProcessState::setStandaloneInspectorPalettes(const QList<InspectorPalette*>& palettes)
{
    standalonePalettes = palettes;
}

QList<InspectorPalette*> LBProcessState::allInspectorPalettes()
{
    makePalettesIfPending();
    // The current palette comes first and the standalone ones follow in their stored order; a null
    // current palette is left out rather than added as an entry.
    QList<InspectorPalette*> all;
    if (currentInspectorPalette)
        all.append(currentInspectorPalette);
    all.append(standalonePalettes);
    return all;
}

InspectorPalette* LBProcessState::hiddenInspectorPalette()
{
    return hiddenPalette;
}

void LBProcessState::setHiddenInspectorPalette(InspectorPalette* palette)
{
    hiddenPalette = palette;
}

void LBProcessState::forgetInspectorPalette(const InspectorPalette* palette)
{
    if (currentInspectorPalette == palette)
        currentInspectorPalette = nullptr;
    if (hiddenPalette == palette)
        hiddenPalette = nullptr;
    // removeAll drops every copy of the pointer, so a palette added twice still leaves nothing
    // behind.
    standalonePalettes.removeAll(palette);
}

InspectorPalette::~InspectorPalette()
{
    // Every InspectorPalette unregisters itself here, because the stored pointers are not owned
    // and would otherwise dangle.
    LBProcessState::forgetInspectorPalette(this);
}

CurveStatusWindow* LBProcessState::curveStatusWindow()
{
    makePalettesIfPending();
    return currentCurveStatusWindow;
}

void LBProcessState::setCurveStatusWindow(CurveStatusWindow* window)
{
    currentCurveStatusWindow = window;
}

InPlaceTextEditing* LBProcessState::textEditing()
{
    return currentTextEditing;
}

void LBProcessState::setTextEditing(InPlaceTextEditing* editing)
{
    currentTextEditing = editing;
}

QString LBProcessState::temporaryFolderPath()
{
    // The fixed path takes precedence; only when it is empty is the owned folder asked, once per
    // call, for its writable path.
    if (fixedTemporaryFolder.isEmpty() && programFolder)
        return programFolder->pathForWriting();
    return fixedTemporaryFolder;
}

QString LBProcessState::workingFilesFolderPath()
{
    const QString folder = temporaryFolderPath();
    // With neither folder available, the result is the system temporary folder plus '/', for
    // example "/tmp/".
    return folder.isEmpty()
               ? platform::userFolder(platform::UserFolder::Temporary) + QLatin1Char('/')
               : folder;
}

void LBProcessState::setTemporaryFolderPath(const QString& path)
{
    fixedTemporaryFolder = path;
}

WorkingFolder* LBProcessState::temporaryFolder()
{
    return programFolder.get();
}

void LBProcessState::setTemporaryFolder(std::unique_ptr<WorkingFolder> folder)
{
    programFolder = std::move(folder);
}

namespace {

QString withSeparator(const QString& path)
{
    // "a" becomes "a/", "a/" is unchanged, and "" stays empty so that an empty setter argument
    // restores the default.
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString LBProcessState::applicationSupportPath()
{
    if (supportFolder.isEmpty()) {
        // The default is rebuilt on each call from the data folder, with a separator added before
        // the fixed subpath.
        return withSeparator(platform::userFolder(platform::UserFolder::Data))
               + QStringLiteral("Orvane/Veltrin/");
    }
    return supportFolder;
}

void LBProcessState::setApplicationSupportPath(const QString& path)
{
    supportFolder = withSeparator(path);
}

QString LBProcessState::designsFolderPath()
{
    // The default follows the current support path, so a later setApplicationSupportPath also
    // moves an unset designs folder.
    return designsFolder.isEmpty() ? applicationSupportPath() + QStringLiteral("Designs/")
                                   : designsFolder;
}

void LBProcessState::setDesignsFolderPath(const QString& path)
{
    designsFolder = withSeparator(path);
}

qint64 LBProcessState::imageDisplayResolution()
{
    return displayResolution;
}

void LBProcessState::setImageDisplayResolution(qint64 dpi)
{
    displayResolution = dpi;
}

bool LBProcessState::useFullResolutionImages()
{
    return fullResolutionFlag;
}

void LBProcessState::setUseFullResolutionImages(bool full)
{
    fullResolutionFlag = full;
}

namespace {

QString countryCode;
QVariantList fieldsLists[4];
std::function<QVariantList(LBProcessState::FieldsList)> fieldsLoader;
bool fieldsListRead[4] = {};

} // namespace

QString LBProcessState::defaultCountryCode()
{
    return countryCode;
}

void LBProcessState::setDefaultCountryCode(const QString& code)
{
    countryCode = code;
}

QVariantList& LBProcessState::fieldsList(FieldsList list)
{
    // The enum's four values index the four-element arrays directly.
    const int index = static_cast<int>(list);
    // With no loader, the list is returned without being marked read, so a loader set later still
    // fills it; the flag is set before the call.
    if (fieldsLoader && !fieldsListRead[index]) {
        fieldsListRead[index] = true;
        fieldsLists[index] = fieldsLoader(list);
    }
    // A reference is returned so callers can edit the list in place.
    return fieldsLists[index];
}

void LBProcessState::setFieldsListLoader(std::function<QVariantList(FieldsList)> loader)
{
    fieldsLoader = std::move(loader);
    // Clearing every flag makes each list reload on its next request, replacing what it held.
    for (bool& read : fieldsListRead)
        read = false;
}
