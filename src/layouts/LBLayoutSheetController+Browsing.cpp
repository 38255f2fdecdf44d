// Browsing the sheets: project types and their names, the stock lists of the card-stock
// folder, the maker and label-type pop-ups, the sheet table with its rows, the search by
// code and model, and the stock preview's placement and shadow.

#include "layouts/LBLayoutSheetController.h"

#include "document/DimensionInfo.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/GraphicsContext.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

using Info = DimensionInfo;

// The text rowText gives the envelope list's separator row; shouldSelectRow compares against it to
// refuse that row.
const QString separatorRowText = QStringLiteral("-----------");

// A catalogue length for the sheet list: its number, at most three decimals, and the unit it
// names ("mm", "cm", "in"), empty when it names none.
QPair<QString, QString> shownLength(const QString& stored)
{
    // Example: "12.700mm" gives the unit "mm", the number 12.7 and the text "12.7"; " 25 mm" gives
    // "25" and "mm".
    QString value = stored.trimmed();
    QString unit;
    // Only the first matching suffix is removed, checked in this order.
    for (const char* name : {"mm", "cm", "in"}) {
        if (value.endsWith(QLatin1String(name))) {
            unit = QLatin1String(name);
            value.chop(unit.size());
            break;
        }
    }
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // Text that is not a number comes back as stored, untrimmed, but with the unit that was found.
    if (!ok)
        return {stored, unit};
    QString text = QString::number(number, 'f', 3);
    // Zeros and then a trailing point are removed: "2.500" becomes "2.5", "3.000" becomes "3".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return {text, unit};
}

// A missing key counts as 1, so a sheet with no row count holds one row of labels.
qint64 countOrOne(const QVariantMap& record, const QString& key)
{
    return record.contains(key) ? Info::integer(record, key) : 1;
}

// The labels of one catalogue sheet: its grid, or for a disc sheet the grids of its labels.
qint64 labelsPerSheet(const QVariantMap& record)
{
    // Example: a grid of 10 rows by 3 columns gives 30; a disc sheet with labels of 1 by 1 and 1
    // by 2 gives 3.
    const QVariantList labels = record.value(Info::labels).toList();
    if (labels.isEmpty())
        return countOrOne(record, Info::numRows) * countOrOne(record, Info::numColumns);
    qint64 count = 0;
    for (const QVariant& label : labels)
        count +=
            countOrOne(label.toMap(), Info::numRows) * countOrOne(label.toMap(), Info::numColumns);
    return count;
}
// The last maker chosen, as its pop-up index; disc labels keep theirs under the second key.
const QString selectedManufacturerKey = QStringLiteral("Layout Sheet Selected Manufacturer 2");
const QString selectedDiscManufacturerKey =
    QStringLiteral("Layout Sheet Selected Disc Manufacturer 2");

using Project = LBLayoutSheetController;

struct ProjectName
{
    Project::ProjectType type;
    const char* name;
};
// In the order names are matched back to types.
constexpr ProjectName projectNames[] = {
    {Project::AddressLabelsProject, "Address Labels"},
    {Project::EnvelopesProject, "Envelopes"},
    {Project::LetterheadProject, "Letterhead"},
    {Project::DiscLabelsProject, "Disc Labels"},
    {Project::FaxCoversProject, "Fax Covers"},
    {Project::InvoicesProject, "Invoices"},
    {Project::ContactListsProject, "Contact Lists"},
    {Project::ActivityReportsProject, "Activity Reports"},
    {Project::AudioTapeLabelsProject, "Audio Tape Labels"},
    {Project::AutomatedLabelsProject, "Automated Labels"},
    {Project::ColorCodingLabelsProject, "Color Coding Labels"},
    {Project::DisketteLabelsProject, "Diskette Labels"},
    {Project::FileFolderLabelsProject, "File Folder Labels"},
    {Project::MultiUseLabelsProject, "MultiUse Labels"},
    {Project::NameBadgeLabelsProject, "Name Badge Labels"},
    {Project::PermanentIdLabelsProject, "Permanent ID Labels"},
    {Project::VideoTapeLabelsProject, "Video Tape Labels"},
    {Project::ZipDiskLabelsProject, "Zip Disk Labels"},
    {Project::AllAveryProject, "All Avery"},
    {Project::AllDymoProject, "All DYMO"},
    {Project::AllSeikoProject, "All Seiko"},
    {Project::AllBrotherProject, "All Brother"},
};

// Kept in a function-local static so setCardStockPath can replace it; it starts at the Qt resource
// folder.
QString& cardStockFolder()
{
    static QString path = QStringLiteral(":/Card Stocks/");
    return path;
}

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

} // namespace

QString LBLayoutSheetController::PopUp::selectedTitle() const
{
    // An index outside the items gives an empty string.
    return items.value(selected);
}

bool LBLayoutSheetController::PopUp::isSeparator(qint64 index) const
{
    // An index outside the items is never a separator.
    return items.value(index) == QLatin1String("-");
}

QString LBLayoutSheetController::layoutSheetString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("Layout Sheet"));
}

QString LBLayoutSheetController::dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// The localized name; a type not in the table gives a null QString.
QString LBLayoutSheetController::projectNameForType(qint64 type)
{
    for (const ProjectName& entry : projectNames) {
        if (entry.type == type)
            return layoutSheetString(QString::fromLatin1(entry.name));
    }
    return QString();
}

// Matched against the localized names, so the name must be localized; an unknown name gives
// EnvelopesProject.
qint64 LBLayoutSheetController::projectTypeForName(const QString& name)
{
    for (const ProjectName& entry : projectNames) {
        if (layoutSheetString(QString::fromLatin1(entry.name)) == name)
            return entry.type;
    }
    return EnvelopesProject;
}

bool LBLayoutSheetController::isPageType(qint64 type)
{
    return type == LetterheadProject || type == FaxCoversProject || type == InvoicesProject
           || type == ContactListsProject || type == ActivityReportsProject;
}

QString LBLayoutSheetController::cardStockPath()
{
    return cardStockFolder();
}

void LBLayoutSheetController::setCardStockPath(const QString& path)
{
    // A trailing slash is kept so that selectProjectType can append the project name: "/x/Stocks"
    // becomes "/x/Stocks/", and Envelopes then reads "/x/Stocks/Envelopes/".
    cardStockFolder() = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void LBLayoutSheetController::selectProjectType(qint64 type)
{
    _selectedProjectType = type;
    _matchedSetsSelected = false;
    // Matched sets take this path only for a new document layout; otherwise they go on to read a
    // stock folder like any other type.
    if (_newDocumentLayout && type == MatchedSetsProject) {
        // Matched sets list the designs of their folder, which come with the design
        // folders; no sheet list.
        _matchedSetsSelected = true;
        _cardArray.clear();
        _hasCardArray = false;
        Q_EMIT changed();
        return;
    }
    // Page types start on US Letter; when the defaults remember A4, column 1 is chosen and
    // applied, which also rebuilds the design folders.
    if (isPageType(type)) {
        _selectedCardStockName = QStringLiteral("US Letter");
        if (defaults().boolForKey(QStringLiteral("Layout Sheet A4 Paper Selected"))) {
            _templateUnitsColumn = 1;
            templateUnitsTypeAction();
        }
    }
    // Disc and address labels ignore this folder and parse their own catalogues.
    buildManufacturerArrays(QStringLiteral("%1%2/").arg(cardStockPath(), projectNameForType(type)));
    populateManufacturerPopupMenu();
    // Clears the search and selects the pop-up's first item, which populateManufacturerPopupMenu
    // has just chosen.
    manufacturerAction();
    if (type == DiscLabelsProject)
        selectDiscManufacturerAtIndex(0);
    else
        selectManufacturerAtIndex(0);
}

QList<LBLayoutSheetController::ManufacturerEntry>
LBLayoutSheetController::readStockFile(const QString& path) const
{
    // A missing file gives no cards and no warning.
    if (!platform::itemExists(path))
        return {};
    QString error;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, platform::FileBound::ListFile, &error);
    const std::optional<QVariant> list =
        bytes ? platform::PropertyList::read(*bytes, &error) : std::nullopt;
    // An unreadable file, bytes that do not parse, or a top level that is not a list are all
    // logged and give an empty result.
    if (!list || list->typeId() != QMetaType::QVariantList) {
        qWarning().noquote() << QStringLiteral("The stock list \"%1\" cannot be read: %2")
                                    .arg(platform::shownPath(path),
                                         error.isEmpty() ? QStringLiteral("not a list") : error);
        return {};
    }
    ManufacturerEntry entry;
    // Entries that are not dictionaries are skipped; the entry's name is left for the caller to
    // set.
    for (const QVariant& card : list->toList()) {
        if (card.typeId() == QMetaType::QVariantMap)
            entry.cards.append(cardWithRecord(card.toMap()));
    }
    // Always one entry when the file was read, even with no cards, so an empty result means only
    // an unreadable file.
    return {entry};
}

void LBLayoutSheetController::buildManufacturerArrays(const QString& path)
{
    // Both lists are cleared first, so disc and address projects leave them empty.
    _usManufacturersArray.clear();
    _a4ManufacturersArray.clear();
    if (_selectedProjectType == DiscLabelsProject) {
        parseDiscLabelsFile();
        return;
    }
    if (_selectedProjectType == AddressLabelsProject) {
        parseAddressLabelsFile();
        return;
    }
    // Only visible ".plist" files, the extension matched ignoring case, and never "Custom.plist".
    for (const QString& file : platform::folderEntries(path, platform::Entries::NotFolders)) {
        if (file.startsWith(u'.') || !file.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive)
            || file == QLatin1String("Custom.plist"))
            continue;
        QList<ManufacturerEntry> read = readStockFile(QDir(path).filePath(file));
        if (read.isEmpty())
            continue;
        ManufacturerEntry entry = read.takeFirst();
        QString name = QFileInfo(file).completeBaseName();
        // "Avery-Letter.plist" goes to the US list as "Avery"; "Avery-A4.plist", or a name with
        // neither suffix, goes to the metric list.
        if (name.endsWith(QLatin1String("-Letter"))) {
            // Seven is the length of "-Letter".
            name.chop(7);
            entry.name = name;
            _usManufacturersArray.append(entry);
        } else {
            if (name.endsWith(QLatin1String("-A4")))
                name.chop(3);
            entry.name = name;
            _a4ManufacturersArray.append(entry);
        }
    }
    // Only the first entry of each list is marked, which labels the two groups in the pop-up.
    if (!_usManufacturersArray.isEmpty())
        _usManufacturersArray.first().name += QStringLiteral(" (US)");
    if (!_a4ManufacturersArray.isEmpty())
        _a4ManufacturersArray.first().name += QStringLiteral(" (Metric)");
}

void LBLayoutSheetController::populateManufacturerPopupMenu()
{
    // Catalogue projects show the maker names their parsers collected.
    if (_selectedProjectType == DiscLabelsProject || _selectedProjectType == AddressLabelsProject) {
        _manufacturerPopup.items = _manufacturersArray;
    } else {
        _manufacturerPopup.items.clear();
        for (const ManufacturerEntry& entry : std::as_const(_usManufacturersArray))
            _manufacturerPopup.items.append(entry.name);
        // The "-" item goes only between two groups that both have entries; isSeparator recognizes
        // it and selectManufacturerAtIndex skips its index.
        if (!_usManufacturersArray.isEmpty() && !_a4ManufacturersArray.isEmpty())
            _manufacturerPopup.items.append(QStringLiteral("-"));
        for (const ManufacturerEntry& entry : std::as_const(_a4ManufacturersArray))
            _manufacturerPopup.items.append(entry.name);
    }
    // A single blank item keeps the pop-up from being empty.
    if (_manufacturerPopup.items.isEmpty())
        _manufacturerPopup.items.append(QStringLiteral(" "));
    _manufacturerPopup.selected = 0;
    Q_EMIT changed();
}

void LBLayoutSheetController::manufacturerAction()
{
    _searchText.clear();
    if (_selectedProjectType == DiscLabelsProject)
        selectDiscManufacturerAtIndex(_manufacturerPopup.selected);
    else
        selectManufacturerAtIndex(_manufacturerPopup.selected);
}

void LBLayoutSheetController::labelTypeAction()
{
    _searchText.clear();
    if (_selectedProjectType == AddressLabelsProject)
        filterByLabelType(_labelTypePopup.selectedTitle());
    else if (_selectedProjectType == DiscLabelsProject)
        filterByLabelType(discLabelTypeForEnglishName(_labelTypePopup.selectedTitle()));
    Q_EMIT changed();
}

// Catalogue projects go through the disc path, which filters their catalogue.
void LBLayoutSheetController::selectManufacturerAtIndex(qint64 index)
{
    if (_selectedProjectType == DiscLabelsProject || _selectedProjectType == AddressLabelsProject) {
        selectDiscManufacturerAtIndex(index);
        return;
    }
    const qint64 previousRow = _selectedRow;
    _cardArray.clear();
    _hasCardArray = true;
    const qint64 us = _usManufacturersArray.size();
    const ManufacturerEntry* entry = nullptr;
    // Example with 3 US and 2 metric makers, items U0 U1 U2 - A0 A1: index 2 gives U2, index 3 is
    // the separator and gives nothing, index 4 gives 4-3-1 = 0, so A0. With no US makers there is
    // no separator and index 0 gives A0.
    if (index >= 0 && index < us) {
        entry = &_usManufacturersArray.at(index);
    } else if (index >= us) {
        const qint64 metric = index - us - (us > 0 ? 1 : 0);
        if (metric >= 0 && metric < _a4ManufacturersArray.size() && !(us > 0 && index == us))
            entry = &_a4ManufacturersArray.at(metric);
    }
    // With no maker the list stays empty, no row is selected, and neither the pop-up nor the
    // defaults change.
    if (!entry) {
        _selectedRow = -1;
        Q_EMIT changed();
        return;
    }
    _manufacturerPopup.selected = index;
    _cardArray = entry->cards;
    _selectedManufacturerName = entry->name;
    updatePaperStyleBox(previousRow);
    defaults().setInteger(index, selectedManufacturerKey);
    Q_EMIT changed();
}

void LBLayoutSheetController::selectDiscManufacturerAtIndex(qint64 index)
{
    // Index 0 is the "All" item; any other filters by the pop-up's title.
    _manufacturerPopup.selected = index;
    // When the label types are being rebuilt, the label-type pop-up goes back to its first item.
    if (_rebuildDiscLabelTypes)
        _labelTypePopup.selected = 0;
    filterByManufacturer(index == 0 ? QStringLiteral("All")
                                    : _manufacturerPopup.items.value(index));
    // Address labels share the sheet projects' key; only disc labels use their own.
    defaults().setInteger(index, _selectedProjectType == DiscLabelsProject
                                     ? selectedDiscManufacturerKey
                                     : selectedManufacturerKey);
    Q_EMIT changed();
}

void LBLayoutSheetController::formatUnitsTypeAction()
{
    // The envelope list follows the format units (envelopeList), so the first row is chosen again
    // in the list of the new units.
    _selectedRow = 0;
    tableViewSelectionDidChange();
}

void LBLayoutSheetController::templateUnitsTypeAction()
{
    // Column 1 is A4, any other US Letter.
    const bool a4 = _templateUnitsColumn == 1;
    _selectedCardStockName = a4 ? QStringLiteral("A4") : QStringLiteral("US Letter");
    // The page's card follows the units (cardDictionaryAtIndex), and with it the designs.
    _selectedRow = 0;
    rebuildDesignFolders(0);
    // Remembered, so the next page project selected starts in the same units.
    defaults().setBool(a4, QStringLiteral("Layout Sheet A4 Paper Selected"));
    Q_EMIT changed();
}

bool LBLayoutSheetController::showsTemplateUnits() const
{
    return isPageType(_selectedProjectType) && !_matchedSetsSelected;
}

void LBLayoutSheetController::pageOrientationAction(qint64 column)
{
    // Only the button of the orientation not shown changes it.
    if ((column == LandscapeColumn) == _landscapeOrientationSelected)
        return;
    _landscapeOrientationSelected = !_landscapeOrientationSelected;
    _pageOrientationColumn = _landscapeOrientationSelected ? LandscapeColumn : PortraitColumn;
    _selectedRow = 0;
    rebuildDesignFolders(0);
    Q_EMIT changed();
}

void LBLayoutSheetController::orientationButtonAction(bool portraitButton)
{
    // For envelopes the flag is read reversed: with the flag false an envelope shows landscape, so
    // only the portrait button flips it.
    const bool shownLandscape = _selectedProjectType == EnvelopesProject
                                    ? !_landscapeOrientationSelected
                                    : _landscapeOrientationSelected;
    // Only the button of the orientation not shown changes it.
    if (portraitButton == shownLandscape) {
        _landscapeOrientationSelected = !_landscapeOrientationSelected;
        rebuildPreview();
    }
}

void LBLayoutSheetController::rebuildPreview()
{
    createPreviewImage();
    Q_EMIT changed();
}

void LBLayoutSheetController::updatePaperStyleBox(qint64 previousRow)
{
    Q_UNUSED(previousRow);
    // Without a card list, as for matched sets, nothing is selected, but listeners are still told.
    if (!_hasCardArray) {
        Q_EMIT changed();
        return;
    }
    // Selecting row 0 after a reload is reported once, whether or not it was selected.
    _selectedRow =
        (_selectedProjectType == EnvelopesProject ? numberOfRows() > 0 : !_cardArray.isEmpty())
            ? 0
            : -1;
    tableViewSelectionDidChange();
}

const QList<LBLayoutSheetController::ManufacturerEntry>&
LBLayoutSheetController::envelopeList() const
{
    // Column 1 lists metric envelopes, any other US ones.
    return _formatUnitsColumn == 1 ? _a4ManufacturersArray : _usManufacturersArray;
}

qint64 LBLayoutSheetController::numberOfRows() const
{
    if (_selectedProjectType != EnvelopesProject)
        return _cardArray.size();
    // A separator row goes before each non-empty list after the first: lists of 3, 0 and 2 cards
    // give 3 + 1 + 2 = 6 rows.
    qint64 rows = 0;
    for (const ManufacturerEntry& entry : envelopeList()) {
        if (rows > 0 && !entry.cards.isEmpty())
            ++rows;
        rows += entry.cards.size();
    }
    return rows;
}

std::optional<QVariantMap> LBLayoutSheetController::cardDictionaryAtIndex(qint64 row) const
{
    if (row < 0)
        return std::nullopt;
    if (_selectedProjectType == EnvelopesProject) {
        // Walks the rows as numberOfRows counts them: with lists of 3 and 2 cards, row 3 is the
        // separator and row 4 the second list's first card.
        qint64 first = 0;
        for (const ManufacturerEntry& entry : envelopeList()) {
            if (entry.cards.isEmpty())
                continue;
            if (first > 0) {
                if (row == first)
                    return std::nullopt; // the separator row
                ++first;
            }
            if (row < first + entry.cards.size())
                return entry.cards.at(row - first).record();
            first += entry.cards.size();
        }
        return std::nullopt;
    }
    // Page types take the first maker of the chosen units, not the card list.
    if (isPageType(_selectedProjectType)) {
        const QList<ManufacturerEntry>& list =
            _templateUnitsColumn == 1 ? _a4ManufacturersArray : _usManufacturersArray;
        if (list.isEmpty() || row >= list.first().cards.size())
            return std::nullopt;
        return list.first().cards.at(row).record();
    }
    if (row >= _cardArray.size())
        return std::nullopt;
    return _cardArray.at(row).record();
}

QString LBLayoutSheetController::rowText(qint64 row) const
{
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(row);
    const bool catalogue =
        _selectedProjectType == DiscLabelsProject || _selectedProjectType == AddressLabelsProject;
    // A catalogue row without a card is empty and an envelope row without one is the separator;
    // any other missing card gives a row of empty fields.
    if (catalogue && !card)
        return QString();
    if (_selectedProjectType == EnvelopesProject && !card)
        return separatorRowText;
    const QVariantMap record = card.value_or(QVariantMap());
    const QString paper = Info::text(record, Info::paperSize);
    // Inches for Letter papers or sizes such as "4x6in"; millimetres otherwise.
    const bool inches =
        paper.startsWith(QLatin1String("Letter"))
        || (paper.contains(QLatin1Char('x')) && paper.endsWith(QLatin1String("in")));
    QString units = inches ? QStringLiteral("in") : QStringLiteral("mm");
    const QString code = Info::text(record, Info::paperCode);
    QString width = Info::text(record, Info::labelWidth);
    QString height = Info::text(record, Info::labelHeight);
    if (catalogue) {
        // A catalogue sheet tells its stock by the label size and how many labels it holds;
        // its lengths carry their unit. A disc sheet's labels differ in size: only the count.
        const QString perSheet =
            layoutSheetString(QStringLiteral("%1 per sheet")).arg(labelsPerSheet(record));
        const QString description = Info::text(record, Info::description);
        const QString name =
            description.isEmpty() ? code : code + QStringLiteral(" - ") + description;
        // A disc sheet, or one without both lengths, shows its name and count alone: "5160 -
        // Address (30 per sheet)".
        if (_selectedProjectType == DiscLabelsProject || width.isEmpty() || height.isEmpty())
            return QStringLiteral("%1 (%2)").arg(name, perSheet);
        const auto [w, widthUnit] = shownLength(width);
        const auto [h, heightUnit] = shownLength(height);
        // The width's unit overrides the paper's; the height's unit is not used. Width "2.625in"
        // and height "1in" give "2.625x1 in".
        if (!widthUnit.isEmpty())
            units = widthUnit;
        return QStringLiteral("%1 (%2x%3 %4, %5)").arg(name, w, h, units, perSheet);
    }
    // Envelope rows give no description, and their lengths are shown as stored.
    if (_selectedProjectType == EnvelopesProject)
        return QStringLiteral("%1 (%2x%3 %4)").arg(code, width, height, units);
    return QStringLiteral("%1 - %2 (%3x%4 %5)")
        .arg(code, Info::text(record, Info::description), width, height, units);
}

QString LBLayoutSheetController::shownSizeName(const QString& sizeName)
{
    // Example: "210.000x297.000mm" gives "210x297 mm", and "8.5x11in" gives "8.5x11 in"; a name
    // without exactly one "x" stays as it is.
    const QStringList sides = sizeName.split(QLatin1Char('x'));
    if (sides.size() != 2)
        return sizeName;
    const auto [width, widthUnit] = shownLength(sides.at(0));
    const auto [height, unit] = shownLength(sides.at(1));
    bool widthOk = false;
    bool heightOk = false;
    // Checked again because shownLength returns text that is not a number unchanged.
    width.toDouble(&widthOk);
    height.toDouble(&heightOk);
    // A unit on the width side, or a side that is not a number, leaves the name as given.
    if (!widthOk || !heightOk || !widthUnit.isEmpty())
        return sizeName;
    return unit.isEmpty() ? QStringLiteral("%1x%2").arg(width, height)
                          : QStringLiteral("%1x%2 %3").arg(width, height, unit);
}

bool LBLayoutSheetController::shouldSelectRow(qint64 row) const
{
    // Only the envelope separator row is refused.
    if (_selectedProjectType == EnvelopesProject)
        return rowText(row) != separatorRowText;
    return true;
}

void LBLayoutSheetController::selectRow(qint64 row)
{
    // A row past the end deselects; a negative row is passed on as it is.
    if (row >= numberOfRows())
        row = -1;
    if (row >= 0 && !shouldSelectRow(row))
        return;
    _selectedRow = row;
    tableViewSelectionDidChange();
}

void LBLayoutSheetController::tableViewSelectionDidChange()
{
    // Continue is enabled only with a row selected; selecting an envelope or a page clears the
    // maker's name.
    _continueEnabled = _selectedRow >= 0;
    if (_selectedRow >= 0
        && (_selectedProjectType == EnvelopesProject || isPageType(_selectedProjectType)))
        _selectedManufacturerName.clear();
    rebuildPreview();
}

QString LBLayoutSheetController::selectedPrinterModels() const
{
    const std::optional<QVariantMap> card = cardDictionaryAtIndex(_selectedRow);
    if (!card)
        return QString();
    QStringList models;
    for (const QVariant& model : card->value(Info::models).toList())
        models.append(model.toString());
    return models.join(QStringLiteral(", "));
}

void LBLayoutSheetController::searchPaperCode(const QString& text)
{
    _searchText = text;
    // For catalogues a pop-up at index 0 ("All") filters nothing, given as an empty string.
    if (_selectedProjectType == DiscLabelsProject || _selectedProjectType == AddressLabelsProject) {
        // The search narrows the sheets of the maker and the label type chosen: both pop-ups
        // keep their choice, and the list starts again from the catalogue filtered by them.
        const QString maker =
            _manufacturerPopup.selected > 0 ? _manufacturerPopup.selectedTitle() : QString();
        QString type = _labelTypePopup.selected > 0 ? _labelTypePopup.selectedTitle() : QString();
        if (!type.isEmpty() && _selectedProjectType == DiscLabelsProject)
            type = discLabelTypeForEnglishName(type);
        _cardArray = filteredCatalogue(maker, type);
        _hasCardArray = true;
    } else {
        // Sheet projects reload the maker's whole card list, which itself selects a row and
        // rebuilds the preview, before the search narrows it.
        selectManufacturerAtIndex(_manufacturerPopup.selected);
    }
    if (!text.isEmpty()) {
        // Matched as a substring of the case-folded code and models, both folded ahead of time in
        // each Card.
        const QString folded = text.toCaseFolded();
        // The models are one a line: a text of more than one line is in none of them.
        const bool oneLine = !folded.contains(QLatin1Char('\n'));
        QList<Card> found;
        for (const Card& card : std::as_const(_cardArray)) {
            if (card.foldedCode.contains(folded) || (oneLine && card.foldedModels.contains(folded)))
                found.append(card);
        }
        _cardArray = found;
    }
    // Every search ends with its first match selected, or nothing when no sheet matches.
    _selectedRow = _cardArray.isEmpty() ? -1 : 0;
    tableViewSelectionDidChange();
}

QSizeF LBLayoutSheetController::previewBoxSize(const QSizeF& imageSize)
{
    // The width is always the box; the height is scaled only when the image must shrink to fit a
    // 232 by 232 box. 464 by 300 gives a factor of 0.5 and 232 by 150; 100 by 50 gives 232 by 50;
    // an empty size gives 232 by 0.
    constexpr double box = 232.0;
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return QSizeF(box, 0);
    const double factor = std::min(box / imageSize.width(), box / imageSize.height());
    return QSizeF(box, factor < 1 ? imageSize.height() * factor : imageSize.height());
}

void LBLayoutSheetController::startShadow()
{
    // Without a current context nothing is saved; stopShadow then restores nothing either, so the
    // two calls stay balanced.
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    context->saveGraphicsState();
    context->setShadow(previewShadow(_landscapeOrientationSelected));
}

void LBLayoutSheetController::stopShadow()
{
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
        context->restoreGraphicsState();
}
