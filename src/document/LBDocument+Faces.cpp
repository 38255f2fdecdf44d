// The two faces' backgrounds and placeholders, and the document-wide page settings.

#include "document/LBDocument.h"

#include "platform/core/UserDefaults.h"
#include "platform/drawing/Image.h"

#include <QDebug>

namespace {

// The user defaults that the grid, guide and auxiliary-info settings fall back on or write to.
platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

} // namespace

// ==== Per-face settings ==================================================================

template <typename T, typename Arg>
void LBDocument::changeFaceValue(qint64 page, T Face::*field, const T& value,
                                 void (LBDocument::*setter)(Arg, qint64), const FaceChange& change)
{
    // A reference into the face, so the assignment below changes the face in place; the undo step
    // copies the old value before it is overwritten.
    T& stored = face(page).*field;
    // With skipUnchanged, setting the value a face already holds registers no undo step and posts
    // nothing.
    if (change.skipUnchanged && stored == value)
        return;
    // Undoing calls the same public setter with the old value, so the undo takes the same flags
    // and notifications as the change did.
    registerUndo([this, setter, page, old = stored] { (this->*setter)(old, page); });
    stored = value;
    if (change.marksEdited)
        markEdited();
    if (change.redraw)
        postRedrawGraphicViews();
    if (change.refreshLayersView)
        platform::NotificationCenter::defaultCenter().post(LBUpdateLayersView);
}

// Posts the redraw notification with this document as its object, for the graphic views to pick
// up.
void LBDocument::postRedrawGraphicViews()
{
    platform::NotificationCenter::defaultCenter().post(LBRedrawGraphicViews, this);
}

void LBDocument::setHasBackgroundColor(bool has, qint64 forPage)
{
    // Turning the colour on or off does not mark the document edited, but it does refresh the
    // layers view.
    changeFaceValue(forPage, &Face::hasBackgroundColor, has, &LBDocument::setHasBackgroundColor,
                    {.skipUnchanged = true, .marksEdited = false, .refreshLayersView = true});
}

void LBDocument::setBackgroundColor(const QColor& color, qint64 forPage)
{
    changeFaceValue(forPage, &Face::backgroundColor, color, &LBDocument::setBackgroundColor, {});
    // Only the face numbers 0 and 1 redraw, as they always have.
    if ((forPage == 0 || forPage == 1) && face(forPage).drawBackgroundColor)
        postRedrawGraphicViews();
}

bool LBDocument::drawBackgroundColor(qint64 page) const
{
    // A colour is drawn only when the face both has one and is set to draw it; either flag off
    // hides it.
    return face(page).hasBackgroundColor && face(page).drawBackgroundColor;
}

void LBDocument::setDrawBackgroundColor(bool draw, qint64 forPage)
{
    changeFaceValue(forPage, &Face::drawBackgroundColor, draw, &LBDocument::setDrawBackgroundColor,
                    {.redraw = true, .refreshLayersView = true});
}

void LBDocument::setPrintBackgroundColor(bool print, qint64 forPage)
{
    changeFaceValue(forPage, &Face::printBackgroundColor, print,
                    &LBDocument::setPrintBackgroundColor, {});
}

void LBDocument::setBackgroundImageScaling(qint64 scaling, qint64 forPage)
{
    changeFaceValue(forPage, &Face::backgroundImageScaling, scaling,
                    &LBDocument::setBackgroundImageScaling, {.redraw = true});
}

void LBDocument::setBackgroundImageTransparency(double transparency, qint64 forPage)
{
    changeFaceValue(forPage, &Face::backgroundImageTransparency, transparency,
                    &LBDocument::setBackgroundImageTransparency, {.redraw = true});
}

void LBDocument::setDrawBackgroundImage(bool draw, qint64 forPage)
{
    changeFaceValue(forPage, &Face::drawBackgroundImage, draw, &LBDocument::setDrawBackgroundImage,
                    {.redraw = true});
}

void LBDocument::setPrintBackgroundImage(bool print, qint64 forPage)
{
    changeFaceValue(forPage, &Face::printBackgroundImage, print,
                    &LBDocument::setPrintBackgroundImage, {.redraw = true});
}

// Turns a picture file into the face's background: the path is set with its picture loaded
// (updateImage true), drawing and printing are turned on, and any placeholder is dropped, each as
// its own undoable change.
void LBDocument::makeBackgroundImage(const QString& path, qint64 forPage)
{
    setBackgroundImagePath(path, true, forPage);
    setDrawBackgroundImage(true, forPage);
    setPrintBackgroundImage(true, forPage);
    if (hasBackgroundPlaceholder(forPage))
        setHasBackgroundPlaceholder(false, forPage);
}

void LBDocument::setHasBackgroundPlaceholder(bool has, qint64 forPage)
{
    changeFaceValue(forPage, &Face::hasBackgroundPlaceholder, has,
                    &LBDocument::setHasBackgroundPlaceholder,
                    {.skipUnchanged = true, .marksEdited = false});
}

void LBDocument::setPlaceholderLabel(const QString& label, qint64 forPage)
{
    // Redraws only when the label text really changes; an equal label is a no-op.
    changeFaceValue(forPage, &Face::placeholderLabel, label, &LBDocument::setPlaceholderLabel,
                    {.skipUnchanged = true, .redraw = true});
}

void LBDocument::setPlaceholderLabelPosition(qint64 position, qint64 forPage)
{
    changeFaceValue(forPage, &Face::placeholderLabelPosition, position,
                    &LBDocument::setPlaceholderLabelPosition,
                    {.skipUnchanged = true, .redraw = true});
}

void LBDocument::setPlaceholderLabelIsVertical(bool vertical, qint64 forPage)
{
    changeFaceValue(forPage, &Face::placeholderLabelIsVertical, vertical,
                    &LBDocument::setPlaceholderLabelIsVertical,
                    {.skipUnchanged = true, .redraw = true});
}

void LBDocument::setPlaceholderColor(const QColor& color, qint64 forPage)
{
    changeFaceValue(forPage, &Face::placeholderColor, color, &LBDocument::setPlaceholderColor,
                    {.marksEdited = false});
}

void LBDocument::setPlaceholderLabelColor(const QColor& color, qint64 forPage)
{
    changeFaceValue(forPage, &Face::placeholderLabelColor, color,
                    &LBDocument::setPlaceholderLabelColor, {.redraw = true});
}

void LBDocument::setDrawBackgroundPlaceholder(bool draw, qint64 forPage)
{
    changeFaceValue(forPage, &Face::drawBackgroundPlaceholder, draw,
                    &LBDocument::setDrawBackgroundPlaceholder, {.redraw = true});
}

void LBDocument::setPrintBackgroundPlaceholder(bool print, qint64 forPage)
{
    changeFaceValue(forPage, &Face::printBackgroundPlaceholder, print,
                    &LBDocument::setPrintBackgroundPlaceholder, {.redraw = true});
}

// The index alone, with its own undo step; setPlaceholderPatternIndex() relies on undo replaying
// only this, not the picture steps.
void LBDocument::setPlaceholderPatternIndexOnly(qint64 index, qint64 forPage)
{
    changeFaceValue(forPage, &Face::placeholderPatternIndex, index,
                    &LBDocument::setPlaceholderPatternIndexOnly, {.marksEdited = false});
}

void LBDocument::setPlaceholderPatternIndex(qint64 index, qint64 forPage)
{
    // The index's own undo step puts back only the index: the background picture's steps
    // put back the picture, which replaying this whole setter with the old index would
    // clear again.
    const bool hadPlaceholder = face(forPage).hasBackgroundPlaceholder;
    // The index is stored before the picture is made, so a missing or unwritable pattern still
    // leaves the new index on the face.
    setPlaceholderPatternIndexOnly(index, forPage);
    QString patternPath;
    // Index 0 means no pattern: patternPath stays empty and the background picture is cleared
    // below.
    if (index != 0) {
        setBackgroundImageScaling(1, forPage);
        // Index 3, for instance, looks up the picture named "PlaceholderPattern3".
        const QString name = QStringLiteral("PlaceholderPattern%1").arg(index);
        const platform::ImagePtr pattern = platform::Image::imageNamed(name);
        // The pattern goes through its bitmap to PNG bytes; a pattern that is not found yields
        // empty bytes and only a warning.
        const QByteArray png =
            pattern ? platform::Image::fromBitmap(pattern->forcedBitmapImageRep(), pattern->size())
                          ->pngData()
                    : QByteArray();
        if (png.isEmpty()) {
            qWarning().noquote() << QStringLiteral("There is no pattern picture \"%1\"").arg(name);
        } else {
            // newTemporaryFilePath() creates the file to hold the name; writeWorkingFile() then
            // fills it.
            patternPath = newTemporaryFilePath(QStringLiteral("png"));
            QString error;
            if (writeWorkingFile(patternPath, png, &error)) {
                // Recorded so temporaryFileIsInUse() reports the file as the document's.
                rememberTemporaryFileName(patternPath);
            } else {
                qWarning().noquote() << QStringLiteral("The pattern picture cannot be written to "
                                                       "\"%1\": %2")
                                            .arg(patternPath, error);
                // Emptied so the face gets no background rather than a path to the empty file
                // reserved above.
                patternPath.clear();
            }
        }
    }
    // Passing true replaces the loaded picture too, so the drawn background follows the path.
    setBackgroundImagePath(patternPath, true, forPage);
    // Sets the placeholder flag back to its value on entry; with skipUnchanged this costs no undo
    // step when it did not change.
    setHasBackgroundPlaceholder(hadPlaceholder, forPage);
}

// ==== Document-wide settings =============================================================

double LBDocument::gridSpacing() const
{
    // A grid spacing of 0.0 means the document has none of its own, and the "Grid Spacing"
    // preference is used.
    return _gridSpacing != 0.0 ? _gridSpacing
                               : defaults().floatForKey(QStringLiteral("Grid Spacing"));
}

void LBDocument::setGridSpacing(double spacing, bool updatePrefs)
{
    _gridSpacing = spacing;
    // Marked edited and the edit view refreshed even when the spacing is unchanged; updatePrefs
    // also stores it as the preference that gridSpacing() falls back on.
    markEdited();
    if (updatePrefs)
        defaults().setFloat(spacing, QStringLiteral("Grid Spacing"));
    platform::NotificationCenter::defaultCenter().post(LBRefreshEditView, this);
}

qint64 LBDocument::guideSpacing() const
{
    // The fallback is decided by the grid spacing, not the guide spacing: until the grid spacing
    // is set, the preference is read as a float and truncated toward zero.
    if (_gridSpacing == 0.0)
        return static_cast<qint64>(defaults().floatForKey(QStringLiteral("Grid Guide Spacing")));
    return _guideSpacing;
}

void LBDocument::setGuideSpacing(qint64 spacing, bool updatePrefs)
{
    _guideSpacing = spacing;
    markEdited();
    if (updatePrefs)
        defaults().setInteger(spacing, QStringLiteral("Grid Guide Spacing"));
    platform::NotificationCenter::defaultCenter().post(LBRefreshEditView, this);
}

void LBDocument::setPrintGrid(bool print)
{
    _printGrid = print;
    markEdited();
}

void LBDocument::setDrawAuxiliaryInfo(qint64 bits, bool updateUserDefaults)
{
    // Only the low eight bits are kept, e.g. 0x1FF becomes 0xFF; unlike the other setters here the
    // document is not marked edited.
    _drawAuxiliaryInfo = static_cast<quint8>(bits);
    if (updateUserDefaults)
        defaults().setInteger(_drawAuxiliaryInfo, QStringLiteral("Draw Auxiliary Info"));
}

void LBDocument::setLabelRepeatCount(qint64 count)
{
    _labelRepeatCount = count;
    markEdited();
}

void LBDocument::setImportTextArray(const QStringList& array, qint64 numImportColumns,
                                    const QStringList& columnTitles)
{
    _importTextArray = array;
    _numImportColumns = numImportColumns;
    // The revision changes on every call, even with the same array, so a reader can notice a new
    // import by comparing it.
    ++_importTextRevision;
    // Titles are dropped with an empty array, so no titles survive without records.
    _importColumnTitles = array.isEmpty() ? QStringList() : columnTitles;
}

std::optional<qint64> LBDocument::importColumnOfProperty(const QString& propertyName)
{
    // Only names of the form "kLBImport<n>Field" name a column.
    if (!propertyName.startsWith(QLatin1String("kLBImport"))
        || !propertyName.endsWith(QLatin1String("Field")))
        return std::nullopt;
    bool ok = false;
    // The number lies between the 9-character prefix and the 5-character suffix: "kLBImport3Field"
    // has 15 characters, so mid(9, 1) gives "3".
    const qint64 n = QStringView(propertyName).mid(9, propertyName.size() - 14).toLongLong(&ok);
    // Columns 1 to 20 are accepted; "kLBImport0Field" or a name with no number in it gives none.
    if (!ok || n < 1 || n > 20)
        return std::nullopt;
    // Returned zero-based: "kLBImport3Field" names column 2.
    return n - 1;
}

QString LBDocument::importFieldTitle(const QString& propertyName) const
{
    const std::optional<qint64> column = importColumnOfProperty(propertyName);
    if (!column)
        return QString();
    // A column past the known titles reads as an empty string, and a title of spaces counts as
    // none.
    const QString title = _importColumnTitles.value(*column).trimmed();
    return title.isEmpty() ? QString() : title;
}

QStringList LBDocument::importTextArrayAndColumnCount(qint64* columnCount) const
{
    if (columnCount)
        *columnCount = _numImportColumns;
    return _importTextArray;
}

QString LBDocument::stringForImportColumn(qint64 column, qint64 recordIndex) const
{
    // An unknown column or negative record gives an empty string.
    if (column < 0 || column >= _numImportColumns || recordIndex < 0)
        return QString();
    // Records are stored row after row: with 4 columns, record 2, column 1 sits at 2*4+1 = 9.
    const qint64 index = recordIndex * _numImportColumns + column;
    // A short last record gives empty strings for its missing fields.
    return index < _importTextArray.size() ? _importTextArray.at(index) : QString();
}
