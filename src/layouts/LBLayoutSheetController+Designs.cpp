// The template step: the design folders for the chosen stock, found by the stock's label
// size (or, failing that, the most similar sizes, centred by an offset), the outline of
// those folders with its "All" and "Blank" rows, the templates of the chosen folder, the
// blank template and the template search.
//
// Design roots have the shape root / any folder / project folder / size folder / design
// folders, where a size folder is named "<width>x<height> <in|mm>". Folders are read in
// name order, ignoring case, so what is found never depends on the file system's order.

#include "layouts/LBLayoutSheetController.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "layouts/LBLayoutItem.h"
#include "layouts/LBTemplateObject.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Info = DimensionInfo;

// Seconds since the first instant of 2001, as the blank templates' unique paths use them.
double secondsSinceReferenceDate()
{
    // The reference instant is built once; msecsTo gives milliseconds, so dividing by 1000 gives
    // fractional seconds (1500 ms becomes 1.5).
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

// Holds the process-wide replacement for the smart templates folder, which setSmartTemplatesPath
// sets. While it is empty, smartTemplatesPath searches the data folders instead.
std::optional<QString>& smartTemplatesOverride()
{
    static std::optional<QString> path;
    return path;
}

bool isTemplateExtension(const QString& suffix)
{
    // Built once, on the first call. QStringList::contains compares case-sensitively here, so a
    // suffix must match one of the four document extensions exactly.
    static const QStringList extensions = {
        LBDocument::extensionForDocumentType(LBDocument::LabelDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::EnvelopeDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::PageDocumentType),
        LBDocument::extensionForDocumentType(LBDocument::OldDocumentType)};
    return extensions.contains(suffix);
}

QString joined(const QString& folder, const QString& name)
{
    // Adds a '/' only when the folder lacks one, so joined("a/", "b") and joined("a", "b") both
    // give "a/b". An empty name gives the folder with a trailing slash, which later prefix checks
    // rely on.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The entries of a folder in name order, ignoring case; "." and ".." left out.
QStringList sortedEntries(const QString& folder)
{
    // stable_sort keeps names that differ only in case in the order folderEntries returned them.
    QStringList names = platform::folderEntries(folder);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool isPlainFolder(const QString& path)
{
    // Paths that LBLayoutItem::isPackage reports are excluded even though they are folders. As a
    // result, designFoldersIn does not list them and addTemplatesInFolder does not descend into
    // them.
    return platform::isFolder(path) && !LBLayoutItem::isPackage(path);
}

// The design folders inside a folder: its plain sub-folders not beginning with ".".
QStringList designFoldersIn(const QString& folder)
{
    QStringList folders;
    for (const QString& name : sortedEntries(folder)) {
        // A hidden name is rejected before the file system is asked, and the joined path must be a
        // plain folder.
        if (!name.startsWith(QLatin1Char('.')) && isPlainFolder(joined(folder, name)))
            folders << joined(folder, name);
    }
    return folders;
}

// The text with letters, then white space, trimmed from both ends.
QString trimmedOfLetters(const QString& text)
{
    // Only letters are stripped from each end, so an inner 'x' stops the scan. For example,
    // "1x2.625 in" loses "in" and then the space, giving "1x2.625".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).isLetter())
        ++begin;
    while (end > begin && text.at(end - 1).isLetter())
        --end;
    return text.mid(begin, end - begin).trimmed();
}

// A length text with every letter and white space removed, as a number.
double numberWithoutLetters(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (!c.isLetter() && !c.isSpace())
            digits.append(c);
    }
    return digits.toDouble();
}

bool lessIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

// ---- Size helpers ----

QSizeF LBLayoutSheetController::pixelSizeForString(const QString& string)
{
    // Millimetres are used only when the text ends in "mm"; any other ending, or none, is taken as
    // inches. For example, "2x1 in" is trimmed to "2x1", split into "2" and "1", and gives 2 and 1
    // times PointsPerInch.
    const double factor =
        string.endsWith(QLatin1String("mm")) ? PointsPerMillimeter : PointsPerInch;
    // The split is on a lowercase 'x' only. A name without exactly one 'x', or with a side that is
    // not a number, returns 0 x 0.
    const QStringList parts = trimmedOfLetters(string).split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSizeF(0, 0);
    bool widthOk = false;
    bool heightOk = false;
    const double width = parts.at(0).trimmed().toDouble(&widthOk);
    const double height = parts.at(1).trimmed().toDouble(&heightOk);
    if (!widthOk || !heightOk)
        return QSizeF(0, 0);
    return QSizeF(width * factor, height * factor);
}

// Multiplies the larger-to-smaller ratio of the widths by that of the heights, so the result is at
// least 1 and 1 means the same size. For example, "2x1 in" against "4x1 in" gives 2 x 1 = 2. For a
// disc only the widths count.
double LBLayoutSheetController::compareSize(const QString& size1, const QString& size2, bool isDisc)
{
    const QSizeF a = pixelSizeForString(size1);
    const QSizeF b = pixelSizeForString(size2);
    // A size that cannot be read is never similar to anything.
    if (a.width() <= 0 || b.width() <= 0 || (!isDisc && (a.height() <= 0 || b.height() <= 0)))
        return std::numeric_limits<double>::infinity();
    // The ratio is taken the same way whichever size is larger, so a label 10% too small and one
    // 10% too large score alike.
    const double widths = std::max(a.width(), b.width()) / std::min(a.width(), b.width());
    const double heights =
        isDisc ? 1.0 : std::max(a.height(), b.height()) / std::min(a.height(), b.height());
    return widths * heights;
}

// Only text with a dot loses zeros. For example, "2.500" becomes "2.5", "3.00" becomes "3", and
// "100" stays "100". "2.50in" is unchanged because it ends in a letter.
QString LBLayoutSheetController::stripTrailingZerosFromString(const QString& string)
{
    if (!string.contains(QLatin1Char('.')))
        return string;
    QString stripped = string;
    while (stripped.endsWith(QLatin1Char('0')))
        stripped.chop(1);
    if (stripped.endsWith(QLatin1Char('.')))
        stripped.chop(1);
    return stripped;
}

QString LBLayoutSheetController::smartTemplatesPath()
{
    // An override set through setSmartTemplatesPath wins over any folder on disk.
    if (smartTemplatesOverride())
        return *smartTemplatesOverride();
    // The program's data folder in the user's data folder, else in the system's.
    const QString program =
        QCoreApplication::organizationName().isEmpty()
            ? QCoreApplication::applicationName()
            : QCoreApplication::organizationName() + u'/' + QCoreApplication::applicationName();
    // The user's data folder is tried first, then each system folder in the order given; the first
    // one that exists is used. The result ends in '/', so the startsWith checks in isSmartTemplate
    // cannot match a sibling folder whose name merely begins the same way.
    for (const QString& data : QStringList{platform::userFolder(platform::UserFolder::Data)}
                                   + platform::systemDataFolders()) {
        const QString path = data + u'/' + program + QStringLiteral("/Smart Templates");
        if (platform::isFolder(path))
            return joined(path, QString());
    }
    // When no folder exists, the empty result makes the smart templates scan and isSmartTemplate
    // do nothing.
    return QString();
}

void LBLayoutSheetController::setSmartTemplatesPath(const QString& path)
{
    // A null string clears the override; any other path is stored with a trailing slash, like the
    // searched paths.
    if (path.isNull())
        smartTemplatesOverride().reset();
    else
        smartTemplatesOverride() = joined(path, QString());
}

// ---- Choosing a stock ----

void LBLayoutSheetController::processCardStockSelection()
{
    // With no row selected, the first row's stock is used.
    const qint64 row = _selectedRow >= 0 ? _selectedRow : 0;
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(row);
    // The stock name is replaced only when the row has a card, so a missing card keeps the
    // previous name.
    if (card)
        _selectedCardStockName = Info::text(*card, Info::paperCode);
    // The folders are rebuilt before the defaults are written, using the same row.
    rebuildDesignFolders(row);
    const QString key = _selectedProjectType == EnvelopesProject
                            ? QStringLiteral("Layout Sheet Selected Envelope Type String")
                        : _selectedProjectType == DiscLabelsProject
                            ? QStringLiteral("Layout Sheet Selected Disc Type String 2")
                            : QStringLiteral("Layout Sheet Selected PaperCode 2");
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // The paper code is stored under the key for this project type only for a real card outside
    // matched sets; otherwise the key is removed.
    if (card && !_matchedSetsSelected)
        defaults.setObject(Info::text(*card, Info::paperCode), key);
    else
        defaults.removeObjectForKey(key);
}

void LBLayoutSheetController::rebuildDesignFolders(qint64 row)
{
    // A new stock starts with no search text, so filtering does not carry over from the previous
    // stock.
    _templateSearchText.clear();
    _templatePrompt = dialogString(QStringLiteral("Choose a template:"));
    if (_matchedSetsSelected) {
        // Matched sets: the design folders of their own folder, whatever the stock.
        _topFolderArray.clear();
        _hasTopFolderArray = true;
        const QString root = LBProcessState::designsFolderPath();
        if (!root.isEmpty()) {
            // Matched sets list the sub-folders of "Matched Sets" directly, with no size matching
            // and a zero offset.
            for (const QString& folder :
                 designFoldersIn(QStringLiteral("%1/Matched Sets/").arg(root)))
                _topFolderArray.append({std::make_shared<LBLayoutItem>(folder, nullptr), {}});
        }
    } else {
        // The designs root clears the folder list and the size state. The smart templates pass
        // then adds to that list and shares its state, so an exact size found in either root
        // removes the inexact folders that came from both.
        buildDocumentListForStyleIndex(row, true, LBProcessState::designsFolderPath());
        buildDocumentListForStyleIndex(row, false, smartTemplatesPath());
    }
    // Row 0 is "All" (or the first matched-set folder), so the template list is refilled straight
    // away.
    selectOutlineRow(0);
}

std::optional<QVariantMap>
LBLayoutSheetController::buildDocumentListForStyleIndex(qint64 row, bool resetTopFolderArray,
                                                        const QString& designsRoot)
{
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(row);
    // A negative row, a missing card or a business card returns early. The folder list and
    // _hasTopFolderArray are then left as they were.
    if (row < 0 || !card || isBusinessCard())
        return card;

    // The size name of the stock's labels.
    QString width = stripTrailingZerosFromString(Info::text(*card, Info::labelWidth));
    QString height = stripTrailingZerosFromString(Info::text(*card, Info::labelHeight));
    const QString paperSize = Info::text(*card, Info::paperSize);
    // Inches are chosen for Letter paper, for a width ending in "in", or for a paper size such as
    // "8.5x11 in"; every other stock is treated as millimetres.
    QString units =
        paperSize.startsWith(QLatin1String("Letter")) || width.endsWith(QLatin1String("in"))
                || (paperSize.contains(QLatin1Char('x')) && paperSize.endsWith(QLatin1String("in")))
            ? QStringLiteral("in")
            : QStringLiteral("mm");
    const bool disc = _selectedProjectType == DiscLabelsProject;
    QPointF discOffset;
    if (disc) {
        // Only the first label described as "CDDisc" is used. Its outer and inner diameters take
        // the places of width and height.
        for (const QVariant& entry : card->value(Info::labels).toList()) {
            const QVariantMap label = entry.toMap();
            if (Info::text(label, QStringLiteral("labelTypeDescription"))
                != QLatin1String("CDDisc"))
                continue;
            width = Info::text(label, Info::outerDiameter);
            height = Info::text(label, Info::innerDiameter);
            if (width.endsWith(QLatin1String("in")))
                units = QStringLiteral("in");
            else if (width.endsWith(QLatin1String("mm")))
                units = QStringLiteral("mm");
            const double factor =
                units == QLatin1String("mm") ? PointsPerMillimeter : PointsPerInch;
            // The left and top margins become the disc's offset in points, in the units the
            // diameter gives.
            discOffset = QPointF(numberWithoutLetters(Info::text(label, Info::leftMargin)),
                                 numberWithoutLetters(Info::text(label, Info::topMargin)))
                         * factor;
            // Tray makers give the disc's centre rather than its corner.
            if (Info::text(*card, Info::paperManufacturer).contains(QLatin1String("CD Tray"))) {
                // For example, with an outer diameter of 4.5 in and a left margin of 4.25 in, the
                // radius is 2.25 in, so the offset's x becomes 2 in.
                const double radius = numberWithoutLetters(width) * factor / 2;
                discOffset -= QPointF(radius, radius);
            }
            break;
        }
    }
    // The unit suffixes are removed, leaving bare numbers for the size name.
    width = trimmedOfLetters(width);
    height = trimmedOfLetters(height);
    // For example, ".5" becomes "0.5".
    if (height.startsWith(QLatin1Char('.')))
        height.prepend(QLatin1Char('0'));
    // For example, a height of "1.3333" becomes "1.333".
    if (height.endsWith(QLatin1String(".3333")))
        height.chop(1);
    // In landscape, "2x1" becomes "1x2", so the folder for the turned label is the one matched.
    if (_landscapeOrientationSelected)
        std::swap(width, height);
    // For example, "2.625", "1" and "in" give "2.625x1 in". Exact matches compare this name
    // case-sensitively against the folder names.
    const QString sizeName = QStringLiteral("%1x%2 %3").arg(width, height, units);
    const QSizeF size = pixelSizeForString(sizeName);

    QString projectFilter = projectNameForType(_selectedProjectType);
    // When the project name is one of the "All …" maker entries, the filter is cleared and every
    // project folder is searched.
    static const QStringList allMakers = {"All Avery", "All DYMO", "All Seiko", "All Brother"};
    for (const QString& name : allMakers) {
        if (projectFilter == layoutSheetString(name))
            projectFilter.clear();
    }

    if (resetTopFolderArray) {
        _topFolderArray.clear();
        // The first similarity that is not larger than this start value replaces it. Unreadable
        // names score infinity, so they are never taken.
        _folderSizeSimilarity = 100000.0;
        _exactSizeFound = false;
        // Landscape letterhead accepts only an exact size, never a similar one.
        _exactSizeOnly = _selectedProjectType == LetterheadProject && _landscapeOrientationSelected;
    }
    // This is set even when nothing is found, so the outline still shows its "All" and "Blank"
    // rows.
    _hasTopFolderArray = true;
    const auto addFolder = [this](const QString& path, const QPointF& offset) {
        _topFolderArray.append({std::make_shared<LBLayoutItem>(path, nullptr), offset});
    };

    if (!designsRoot.isEmpty() && isPlainFolder(designsRoot)) {
        for (const QString& anyFolder : designFoldersIn(designsRoot)) {
            for (const QString& projectFolder : designFoldersIn(anyFolder)) {
                if (!projectFilter.isEmpty()
                    && QFileInfo(projectFolder).fileName() != projectFilter)
                    continue;
                QStringList candidates;
                for (const QString& entry : sortedEntries(projectFolder)) {
                    const QString entryPath = joined(projectFolder, entry);
                    // Every design folder of an exact size is kept. The first one clears whatever
                    // inexact folders were collected, from earlier project folders or the other
                    // root.
                    if (entry == sizeName && platform::isFolder(entryPath)) {
                        for (const QString& design : designFoldersIn(entryPath)) {
                            if (!_exactSizeFound)
                                _topFolderArray.clear();
                            _exactSizeFound = true;
                            _folderSizeSimilarity = 1.0;
                            addFolder(design, disc ? discOffset : QPointF());
                            // An exact size restores the plain prompt in place of any "showing …"
                            // prompt set before.
                            _templatePrompt = dialogString(QStringLiteral("Choose a template:"));
                        }
                    } else if (!_exactSizeFound && !_exactSizeOnly) {
                        // The most similar size, larger or smaller: a design a little larger
                        // than the label, centred, loses its edges, which is still a better
                        // start than a blank page (the prompt names the size shown).
                        // (A disc's similarity leaves out the hole: 1.0 is no exact size.)
                        const double similarity = compareSize(sizeName, entry, disc);
                        // A strictly smaller similarity drops this folder's candidates and every
                        // folder collected so far. Equal scores are kept together, including ties
                        // with folders from earlier project folders, because _folderSizeSimilarity
                        // is shared across them.
                        if (similarity < _folderSizeSimilarity) {
                            candidates.clear();
                            _topFolderArray.clear();
                            _folderSizeSimilarity = similarity;
                        }
                        if (similarity <= _folderSizeSimilarity)
                            candidates << entry;
                    }
                }
                // An exact size found later in this same folder makes its similar candidates
                // unneeded, so their offsets are never worked out.
                if (_exactSizeFound || _exactSizeOnly)
                    continue;
                for (const QString& candidate : candidates) {
                    const QSizeF candidateSize = pixelSizeForString(candidate);
                    // A disc's size names its diameter and its hole: the design takes the
                    // diameter both ways, so it is centred by the diameters alone (by the
                    // holes, a design of the disc's own size would slide off the disc).
                    const double widths = size.width() - candidateSize.width();
                    const double heights = disc ? widths : size.height() - candidateSize.height();
                    QPointF offset(widths / 2, heights / 2);
                    if (disc)
                        offset += discOffset;
                    for (const QString& design :
                         designFoldersIn(joined(projectFolder, candidate))) {
                        addFolder(design, offset);
                        // The prompt names the candidate size last added, using shownSizeName.
                        _templatePrompt =
                            dialogString(
                                QStringLiteral("Choose a template (showing %@ templates):"))
                                .replace(QLatin1String("%@"), shownSizeName(candidate));
                    }
                }
            }
        }
    }
    // The folders are sorted by their own names, ignoring case. A stable sort keeps folders with
    // the same name in the order they were found, designs root before smart templates.
    std::stable_sort(_topFolderArray.begin(), _topFolderArray.end(),
                     [](const DesignFolder& a, const DesignFolder& b) {
                         return lessIgnoringCase(QFileInfo(a.item->fullPath()).fileName(),
                                                 QFileInfo(b.item->fullPath()).fileName());
                     });
    return card;
}

// ---- The outline ----

qint64 LBLayoutSheetController::outlineRootRowCount() const
{
    if (!_hasTopFolderArray)
        return 0;
    // The count is 0 until a folder list has been built. Outside matched sets, two text rows
    // ("All" and "Blank") come before the folders.
    return _topFolderArray.size() + (_matchedSetsSelected ? 0 : 2);
}

LBLayoutItem* LBLayoutSheetController::outlineRootItem(qint64 row) const
{
    // Rows 0 and 1 map to a negative index outside matched sets, so they have no item.
    const qint64 index = _matchedSetsSelected ? row : row - 2;
    if (index < 0 || index >= _topFolderArray.size())
        return nullptr;
    return _topFolderArray.at(index).item.get();
}

QString LBLayoutSheetController::outlineTitle(const LBLayoutItem& item)
{
    const QString path = item.fullPath();
    // A template file is shown without its last extension, so "a.b.ext" shows as "a.b". A folder
    // keeps its full name.
    return isTemplateExtension(QFileInfo(path).suffix()) ? QFileInfo(path).completeBaseName()
                                                         : QFileInfo(path).fileName();
}

QString LBLayoutSheetController::outlineRootTitle(qint64 row) const
{
    if (LBLayoutItem* item = outlineRootItem(row))
        return outlineTitle(*item);
    // Only rows 0 and 1 outside matched sets reach the text rows: row 0 is "All" and row 1 is
    // "Blank".
    if (_matchedSetsSelected || row < 0 || row >= outlineRootRowCount())
        return QString();
    return layoutSheetString(row == 0 ? QStringLiteral("All") : QStringLiteral("Blank"));
}

QStringList LBLayoutSheetController::designFolderRows() const
{
    QStringList rows;
    for (qint64 row = 0; row < outlineRootRowCount(); ++row)
        rows << outlineRootTitle(row);
    return rows;
}

void LBLayoutSheetController::selectOutlineRow(qint64 row, LBLayoutItem* item)
{
    // An out-of-range row becomes -1 and drops any item passed in, which leaves the template list
    // empty.
    _selectedOutlineRow = row >= 0 && row < outlineRootRowCount() ? row : -1;
    _selectedOutlineItem = _selectedOutlineRow >= 0 ? item : nullptr;
    outlineViewSelectionDidChange();
}

LBLayoutItem* LBLayoutSheetController::selectedOutlineItem() const
{
    // An item chosen inside a root folder takes precedence over the root at the selected row.
    return _selectedOutlineItem ? _selectedOutlineItem : outlineRootItem(_selectedOutlineRow);
}

void LBLayoutSheetController::outlineViewSelectionDidChange()
{
    // The list is rebuilt from scratch on every change of selection or search.
    _templateArray.clear();
    if (_selectedOutlineRow >= 0) {
        // On "All", the templates of every collected folder are gathered. On "Blank", there is no
        // root item, so only the blank template is listed.
        const bool textRow = !_matchedSetsSelected && _selectedOutlineRow < 2;
        if (textRow && _selectedOutlineRow == 0) {
            for (const DesignFolder& folder : _topFolderArray)
                addTemplatesInFolder(folder.item->fullPath());
        } else if (LBLayoutItem* item = selectedOutlineItem()) {
            addTemplatesInFolder(item->fullPath());
        }
        std::stable_sort(_templateArray.begin(), _templateArray.end(),
                         [](const std::shared_ptr<LBTemplateObject>& a,
                            const std::shared_ptr<LBTemplateObject>& b) {
                             return lessIgnoringCase(QFileInfo(a->path()).fileName(),
                                                     QFileInfo(b->path()).fileName());
                         });
        // The blank is added after sorting so that it stays first. Contact lists and activity
        // reports get no blank.
        if (textRow && _selectedProjectType != ContactListsProject
            && _selectedProjectType != ActivityReportsProject)
            _templateArray.prepend(
                blankTemplateObjectWithName(layoutSheetString(QStringLiteral("Blank"))));
    }
    if (!_templateSearchText.isEmpty()) {
        // The filter runs after the blank has been added. The blank's path ends in its name, so it
        // stays only when its name contains the search text.
        _templateArray.removeIf([this](const std::shared_ptr<LBTemplateObject>& item) {
            return !QFileInfo(item->path())
                        .fileName()
                        .contains(_templateSearchText, Qt::CaseInsensitive);
        });
    }
    // The selection returns to the first entry, and choosing is allowed only when something is
    // listed.
    _selectedTemplate = 0;
    _chooseDesignEnabled = !_templateArray.isEmpty();
    Q_EMIT changed();
}

void LBLayoutSheetController::addTemplatesInFolder(const QString& path)
{
    // The walk is depth-first in sorted order: a sub-folder's templates are listed where the
    // sub-folder appears.
    for (const QString& name : sortedEntries(path)) {
        const QString entry = joined(path, name);
        if (isPlainFolder(entry)) {
            addTemplatesInFolder(entry);
        } else if (isTemplateExtension(QFileInfo(name).suffix())) {
            auto item = LBTemplateObject::templateObjectWithPath(entry, 0);
            item->setCellSize(templateCellSize());
            _templateArray.append(item);
        }
    }
}

// The search rebuilds the full list instead of filtering the current one, so shortening or
// clearing the text brings templates back.
void LBLayoutSheetController::searchTemplateName(const QString& text)
{
    _templateSearchText = text;
    outlineViewSelectionDidChange();
}

// ---- Templates ----

std::shared_ptr<LBTemplateObject>
LBLayoutSheetController::blankTemplateObjectWithName(const QString& name) const
{
    const std::optional<QVariantMap> card =
        cardDictionaryAtIndex(_selectedRow >= 0 ? _selectedRow : 0);
    QSizeF paper;
    if (card) {
        // Disc labels use the whole paper's size; other stocks use the label's width and height
        // converted to points.
        paper = _selectedProjectType == DiscLabelsProject
                    ? pixelDimensionsForPaper(*card)
                    : QSizeF(convertStringToPoints(Info::text(*card, Info::labelWidth), 1.0),
                             convertStringToPoints(Info::text(*card, Info::labelHeight), 1.0));
    }
    const double w = paper.width();
    const double h = paper.height();
    // A card without a size (a disc paper of 0 x 0 included) gives a square blank.
    QSizeF scaled(templateCellSize(), templateCellSize());
    // The longer side is scaled to 120 and the shorter one in proportion. For example, 288 x 144
    // becomes 120 x 60.
    if (w > 0 && h > 0)
        scaled = w > h ? QSizeF(120, h * 120 / w) : QSizeF(w * 120 / h, 120);
    // The path is "<seconds with 6 decimals>/<name>", so each blank's path differs while its file
    // name stays the display name that sorting and search read.
    auto blank = LBTemplateObject::templateObjectWithPath(
        QStringLiteral("%1/%2").arg(QString::number(secondsSinceReferenceDate(), 'f', 6), name), 0);
    // A blank paper width above 0 is what chooseDesignAction checks to treat a template as blank.
    blank->setBlankPaperSize(scaled);
    blank->setCellSize(templateCellSize());
    return blank;
}

bool LBLayoutSheetController::isSmartTemplate() const
{
    const QString root = smartTemplatesPath();
    if (root.isEmpty() || _templateArray.isEmpty())
        return false;
    const std::shared_ptr<LBTemplateObject> chosen =
        _templateArray.value(_selectedTemplate >= 0 ? _selectedTemplate : 0);
    return chosen && chosen->path().startsWith(root);
}

QPointF LBLayoutSheetController::designOffsetForTemplate(const QString& path) const
{
    // The first folder whose path, ending in '/', prefixes the template's path gives the offset.
    // The slash stops "Foo" from matching "Foo 2/…". A path under no folder, such as a blank, gets
    // a zero offset.
    for (const DesignFolder& folder : _topFolderArray) {
        const QString folderPath = joined(folder.item->fullPath(), QString());
        if (path.startsWith(folderPath))
            return folder.offset;
    }
    return QPointF();
}
