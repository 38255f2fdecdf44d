// The merge-field menus of the canvas: a field's formats offered at its run, the address
// blocks offered at an address box's tab, and what a choice writes into the text; and the
// names the canvas shows for fields.

#include "canvas/LBFieldRanges.h"
#include "canvas/LBGraphicView.h"

#include "document/LBDocument.h"
#include "graphics/LBFieldKeys.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/core/Range.h"
#include "platform/core/Strings.h"
#include "platform/core/TextForms.h"
#include "platform/drawing/BezierPath.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ShownText.h"

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QFontMetricsF>
#include <QMenu>

using platform::AttributedString;
using platform::Range;

namespace {

const QString AddressProperty = QStringLiteral("kLBQIdentityAddressProperty");
const QString SingleAddressProperty = QStringLiteral("kLBQIdentitySingleAddressProperty");
const QString EmailProperty = QStringLiteral("kLBQIdentityEmailProperty");
const QString PhoneProperty = QStringLiteral("kLBQIdentityPhoneProperty");
const QString FaxProperty = QStringLiteral("kLBQIdentityFaxPhoneProperty");

// The phone and fax menus list this many formats after their type names and a separator. The phone
// menu is ten names, a separator at position 10, then formats at positions 11 to 24. The fax menu
// is three names, a separator at 3, then formats at 4 to 17.
constexpr qint64 PhoneFormatCount = 14;

// This flag is shared by every view. When it is false, popUpTextMenu never shows the menu on
// screen and calls becomeOwnersPopUp instead.
bool showsTextPopupMenus = true;

// The kind of a field: the first of these keys its dictionary holds.
enum class FieldKind { None, Identity, Date, Time, Phone };

// The order of the tests matters. An identity phone or fax field also holds a phone format index,
// which displayFieldMenuAtPoint reads, so testing for identity first keeps such a field from being
// taken for a plain phone field.
FieldKind fieldKind(const QVariantMap& field)
{
    if (field.contains(LBFieldIdentityIndexKey))
        return FieldKind::Identity;
    if (field.contains(LBFieldDateFormatIndexKey))
        return FieldKind::Date;
    if (field.contains(LBFieldTimeFormatIndexKey))
        return FieldKind::Time;
    if (field.contains(LBFieldPhoneFormatIndexKey))
        return FieldKind::Phone;
    return FieldKind::None;
}

qint64 indexValue(const QVariantMap& field, const QString& key)
{
    return platform::intValue(field.value(key));
}

// Each key is looked up in the FieldNameStrings table, and the results keep the order the keys are
// given in. Menu positions, and so the stored identity index, follow that order.
QStringList fieldNames(std::initializer_list<const char*> keys)
{
    QStringList titles;
    for (const char* key : keys)
        titles.append(platform::LocalizedString(QString::fromLatin1(key),
                                                QStringLiteral("FieldNameStrings")));
    return titles;
}

// The localized label's "%@" is replaced by the sample text. A date of "45" with the "%@ (day of
// year)" label becomes "45 (day of year)".
QString dateTitle(const char* label, const QString& date)
{
    QString title =
        platform::LocalizedString(QString::fromLatin1(label), QStringLiteral("DateFormatStrings"));
    return title.replace(QLatin1String("%@"), date);
}

// The titles of the address-block menu; a separator goes before the ninth.
QStringList addressBlockTitles(bool myFields)
{
    // The titles follow the order of LBPreformattedAddressBlockKeys. For a return address box each
    // key gets a "My" prefix before lookup. A choice is later resolved by its item's text, not its
    // position.
    QStringList titles;
    for (const char* key : LBPreformattedAddressBlockKeys) {
        const QString name = (myFields ? QStringLiteral("My") : QString()) + QLatin1String(key);
        titles.append(platform::LocalizedString(name, QStringLiteral("PreformattedAddressFields")));
    }
    return titles;
}
// The separator goes in once eight actions exist, so the ninth title sits at position 9 and later
// titles are shifted by one.
constexpr qint64 AddressSeparatorPosition = 8;

// A menu of the titles with a separator inserted at its position (none for -1); each item
// knows its position, separators counted.
QMenu* menuWithTitles(const QStringList& titles, qint64 separator, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const QString& title : titles) {
        // Actions are counted before each title is added. A separator of -1 never matches a size,
        // so no separator is added. With 10 for the phone menu, the separator lands at position 10
        // and the first format at 11, which is the offset that checkedPhone and
        // textPopupMenuAction both use.
        if (menu->actions().size() == separator)
            menu->addSeparator();
        // A title may show a contact's data ("Smith & Sons"): its "&" is text.
        menu->addAction(platform::titleForMenuItem(title));
    }
    const QList<QAction*> actions = menu->actions();
    // Positions are stored only after every item exists, so they count the separator. The
    // triggered handler in popUpTextMenu reads this data back as the chosen position.
    for (qsizetype position = 0; position < actions.size(); ++position)
        actions.at(position)->setData(position);
    return menu;
}

QAction* actionAtPosition(QMenu* menu, qint64 position)
{
    const QList<QAction*> actions = menu->actions();
    // A negative or too-large position yields null, which checkAction ignores. A stored index
    // outside the menu therefore checks nothing.
    return position >= 0 && position < actions.size() ? actions.at(position) : nullptr;
}

void checkAction(QAction* action)
{
    // A separator can sit at a computed position, for example when a phone index is -1 and
    // checkedPhone becomes 10, so it is skipped rather than made checkable.
    if (!action || action->isSeparator())
        return;
    action->setCheckable(true);
    action->setChecked(true);
}

} // namespace

void LBGraphicView::setShowsTextPopupMenus(bool shows)
{
    // This changes the file-wide flag, so it affects every view and not just this one.
    showsTextPopupMenus = shows;
}

QMenu* LBGraphicView::fieldMenuButton() const
{
    return _fieldMenuButton;
}

QMenu* LBGraphicView::textTypeMenuButton() const
{
    return _textTypeMenuButton;
}

LBTextArea* LBGraphicView::targetTextObject() const
{
    // The target is held weakly. Once the text area is gone, lock yields null and this returns
    // null too.
    return dynamic_cast<LBTextArea*>(_targetTextObject.lock().get());
}

void LBGraphicView::setFieldMenuTarget(const LBGraphicPtr& textArea,
                                       const QVariantMap& rolloverEntry)
{
    // Both values are read when a choice comes back in textPopupMenuAction. removeTextPopupButton
    // clears them, but only when a field menu exists.
    _targetTextObject = textArea;
    _fieldMenuRolloverDict = rolloverEntry;
}

// --- Date menu positions ---

namespace {

// Menu position and format index where they are not six apart: the locale's styles first.
constexpr std::pair<qint64, qint64> DatePositions[] = {
    {0, 0}, {1, 23}, {2, 24}, {3, 25}, {4, 26}, {5, 27}, {6, 1}, {7, 28}, {27, 21}, {28, 22},
};

} // namespace

// Positions outside the table map to their format by subtracting six. Position 10 gives format 4,
// while position 6 is listed and gives format 1. Over positions 0 to 28 the table and the offset
// together form a one-to-one mapping.
qint64 LBGraphicView::dateFormatIndexForMenuIndex(qint64 menuIndex)
{
    for (const auto& [position, format] : DatePositions) {
        if (position == menuIndex)
            return format;
    }
    return menuIndex - 6;
}

// This is the inverse of dateFormatIndexForMenuIndex. Format 23 is listed and gives position 1;
// format 5 is not, so it gives position 11.
qint64 LBGraphicView::menuIndexForDateFormatIndex(qint64 formatIndex)
{
    for (const auto& [position, format] : DatePositions) {
        if (format == formatIndex)
            return position;
    }
    return formatIndex + 6;
}

// --- The field menu ---

void LBGraphicView::displayFieldMenuAtPoint(const QPointF& point, const QString& propertyName)
{
    // A menu still waiting to go goes now; the target just set stays.
    if (_fieldMenuButton)
        _fieldMenuButton->deleteLater();
    _fieldMenuButton = nullptr;
    if (!_windowController)
        return;
    const QVariantMap field = _fieldMenuRolloverDict.value(LBRolloverFieldDictionaryKey).toMap();
    QStringList titles;
    qint64 selected = 0;
    // A value of -1 means only one item gets checked. The identity phone and fax menus check two:
    // the chosen type and the chosen format.
    qint64 checkedPhone = -1;
    qint64 separator = -1;
    // Every sample title is formatted from this one moment, so all items show the same date or
    // time.
    const QDateTime now = QDateTime::currentDateTime();
    auto phoneFormats = [&] {
        for (qint64 i = 0; i < PhoneFormatCount; ++i)
            titles.append(_windowController->phoneFormatStringAtIndex(i));
    };

    switch (fieldKind(field)) {
    case FieldKind::Identity: {
        // For identity fields, the checked item is the chosen address, email or number among the
        // names.
        selected = indexValue(field, LBFieldIdentityIndexKey);
        const qint64 phoneIndex = indexValue(field, LBFieldPhoneFormatIndexKey);
        if (propertyName == AddressProperty || propertyName == SingleAddressProperty
            || propertyName == EmailProperty) {
            titles = fieldNames({"Primary", "1st", "2nd", "Home", "Work"});
        } else if (propertyName == PhoneProperty) {
            titles = fieldNames({"Primary", "1st", "2nd", "Work", "Home", "Mobile", "Main", "Pager",
                                 "Home Fax", "Work Fax"});
            phoneFormats();
            separator = 10;
            checkedPhone = 11 + phoneIndex;
        } else if (propertyName == FaxProperty) {
            titles = fieldNames({"Primary", "Home", "Work"});
            phoneFormats();
            separator = 3;
            checkedPhone = 4 + phoneIndex;
        } else {
            // Here no menu is made, _fieldMenuButton stays null, and the target set by the caller
            // remains.
            return; // no menu for any other property
        }
        break;
    }
    case FieldKind::Date: {
        // The menu has 29 items, positions 0 to 28. Each shows today's date in the format that its
        // position maps to.
        for (qint64 position = 0; position <= 28; ++position) {
            const qint64 format = dateFormatIndexForMenuIndex(position);
            const QString date = _windowController->dateStringForDate(now, format);
            // The labels are keyed by menu position, not by format index. Positions 0 to 7 hold
            // the locale's styles that DatePositions places first.
            static const std::pair<qint64, const char*> labels[] = {
                {0, "%@ (full system date)"},   {1, "%@ (full system date without year)"},
                {2, "%@ (long system date)"},   {3, "%@ (long system date without year)"},
                {4, "%@ (medium system date)"}, {5, "%@ (medium system date without year)"},
                {6, "%@ (short system date)"},  {7, "%@ (short system date without year)"},
                {27, "%@ (day of year)"},       {28, "%@ (day/year)"},
            };
            QString title = date;
            for (const auto& [labelled, label] : labels) {
                if (labelled == position)
                    title = dateTitle(label, date);
            }
            titles.append(title);
        }
        selected = menuIndexForDateFormatIndex(indexValue(field, LBFieldDateFormatIndexKey));
        break;
    }
    case FieldKind::Time: {
        // Five time formats are listed. Format 0 is labelled as the system format, formats 3 and 4
        // as 24 hour, and 1 and 2 show the bare time.
        for (qint64 format = 0; format <= 4; ++format) {
            const QString time = _windowController->timeStringForDate(now, format);
            if (format == 0)
                titles.append(dateTitle("%@ (system format)", time));
            else if (format >= 3)
                titles.append(dateTitle("%@ (24 hour)", time));
            else
                titles.append(time);
        }
        selected = indexValue(field, LBFieldTimeFormatIndexKey);
        break;
    }
    case FieldKind::Phone:
        // For a plain phone field the menu is just the formats, so each position equals its format
        // index.
        phoneFormats();
        selected = indexValue(field, LBFieldPhoneFormatIndexKey);
        break;
    case FieldKind::None: return;
    }

    // The menu is stored before it pops up because textPopupMenuAction acts only when its sender
    // is the stored menu.
    QMenu* menu = menuWithTitles(titles, separator, this);
    QAction* selectedAction = actionAtPosition(menu, selected);
    checkAction(selectedAction);
    if (checkedPhone >= 0)
        checkAction(actionAtPosition(menu, checkedPhone));
    _fieldMenuButton = menu;
    popUpTextMenu(menu, point, selectedAction);
}

// --- The address-block menu ---

bool LBGraphicView::textTabUnderPoint(const QPointF& point)
{
    if (_selectedGraphics.size() != 1)
        return false;
    const LBGraphicPtr& graphic = _selectedGraphics.first();
    auto* box = dynamic_cast<LBTextArea*>(graphic.get());
    if (!box || !box->isTextBox() || box->textBoxType() < LBTextArea::ReturnAddressBox)
        return false;
    const QRectF tab = box->textTabBounds();
    bool hit = tab.contains(point);
    // The plain rectangle test comes first. Only when that misses and the box is rotated is the
    // tab rotated about the box's centre and tested again.
    if (!hit && box->rotation() != 0.0) {
        const QPointF center = box->bounds().center();
        hit = box->rotatedPathFromRect(tab, &center).containsPoint(point);
    }
    if (!hit)
        return false;
    // The target is set before the menu is built because displayTextTypeMenuAtPoint reads its box
    // type.
    _targetTextObject = graphic;
    displayTextTypeMenuAtPoint(tab.topLeft());
    return true;
}

void LBGraphicView::displayTextTypeMenuAtPoint(const QPointF& point)
{
    if (_textTypeMenuButton)
        _textTypeMenuButton->deleteLater();
    const LBTextArea* box = targetTextObject();
    // A return address box gets the "My" titles, and textPopupMenuAction passes the same test to
    // the controller.
    const bool myFields = box && box->textBoxType() == LBTextArea::ReturnAddressBox;
    QMenu* menu = menuWithTitles(addressBlockTitles(myFields), AddressSeparatorPosition, this);
    _textTypeMenuButton = menu;
    popUpTextMenu(menu, point, nullptr);
}

// --- Showing, choosing, letting go ---

void LBGraphicView::popUpTextMenu(QMenu* menu, const QPointF& atPoint, QAction* atAction)
{
    // The action's data is the position set in menuWithTitles, separators counted.
    connect(menu, &QMenu::triggered, this, [this, menu](QAction* action) {
        textPopupMenuAction(menu, action->data().toLongLong());
    });
    // Chosen or not, the menu goes once it has hidden (after its choice is handled), unless
    // another has taken its place meanwhile: the cell sees to it.
    auto* cell = new LBBlankPopUpButtonCell(menu);
    cell->setGraphicView(this);
    cell->setMenu(menu);
    // The point is in canvas points. It is converted to widget pixels and then to screen
    // coordinates for the popup.
    if (showsTextPopupMenus)
        cell->popUp(mapToGlobal(convertToWidget(atPoint)).toPoint(), atAction);
    else
        cell->becomeOwnersPopUp();
}

// Only dropping the field menu clears the target and the rollover entry. The address-block menu
// leaves the target in place.
void LBGraphicView::removeTextPopupButton()
{
    if (_fieldMenuButton) {
        _fieldMenuButton->deleteLater();
        _fieldMenuButton = nullptr;
        _targetTextObject.reset();
        _fieldMenuRolloverDict.clear();
    }
    if (_textTypeMenuButton) {
        _textTypeMenuButton->deleteLater();
        _textTypeMenuButton = nullptr;
    }
}

void LBGraphicView::textPopupMenuAction(QMenu* sender, qint64 position)
{
    LBTextArea* target = targetTextObject();
    // A menu that has already been replaced is no longer the stored one, so a late choice from it
    // changes nothing.
    if (sender && sender == _fieldMenuButton && target && target->contents()) {
        const Range range = platform::rangeFromString(
            _fieldMenuRolloverDict.value(LBRolloverFieldRangeKey).toString());
        const QVariantMap old = _fieldMenuRolloverDict.value(LBRolloverFieldDictionaryKey).toMap();
        QVariantMap field = old;
        const QString property = field.value(LBFieldPropertyNameKey).toString();
        switch (fieldKind(field)) {
        case FieldKind::Identity:
            // In the phone and fax menus, positions at or after the first format set the format
            // and earlier ones set the number's type. The separator itself cannot be chosen.
            if (property == PhoneProperty && position >= 11)
                field.insert(LBFieldPhoneFormatIndexKey, position - 11);
            else if (property == FaxProperty && position >= 4)
                field.insert(LBFieldPhoneFormatIndexKey, position - 4);
            else
                field.insert(LBFieldIdentityIndexKey, position);
            break;
        case FieldKind::Date:
            field.insert(LBFieldDateFormatIndexKey, dateFormatIndexForMenuIndex(position));
            break;
        case FieldKind::Time: field.insert(LBFieldTimeFormatIndexKey, position); break;
        case FieldKind::Phone: field.insert(LBFieldPhoneFormatIndexKey, position); break;
        case FieldKind::None: break;
        }
        // Only while the entry still describes the text: the range within it and the
        // same field over the whole range.
        platform::TextStorage& storage = *target->contents();
        Range run;
        // The entry must still describe the text. Its range has to be non-empty and inside the
        // storage, the field at its start must equal the old dictionary, and that attribute's run
        // must cover the range. For example, range {5,3} inside run {4,6} passes, because 4 ≤ 5
        // and 10 ≥ 8.
        const bool current =
            !range.isEmpty() && range.end() <= storage.length()
            && storage.attributedString().attribute(LBQFieldAttributeName, range.location, &run,
                                                    Range(0, storage.length()))
                   == QVariant(old)
            && run.location <= range.location && run.end() >= range.end();
        if (current) {
            // Removing the attribute before adding it means the new dictionary alone covers the
            // range.
            storage.removeAttribute(LBQFieldAttributeName, range);
            storage.addAttribute(LBQFieldAttributeName, field, range);
            // The rollover rectangles and entries are derived from the field attributes, so they
            // are rebuilt after the change.
            target->resetFieldRolloverArray();
            // The format is saved with the text, though no undo step records it.
            LBDocument* doc = document();
            // Choosing the item that is already checked leaves the dictionary equal to the old
            // one, so the document is not marked changed.
            if (doc && field != old)
                doc->updateChangeCount(platform::Document::ChangeDone);
        }
    } else if (sender && sender == _textTypeMenuButton && target && target->contents()
               && _windowController) {
        // The controller is given the item's title with menu escaping undone, not its position.
        const QAction* item = actionAtPosition(sender, position);
        std::optional<AttributedString> block =
            item ? _windowController->preformattedAddressStringForFieldStr(
                platform::textOfMenuItem(item->text()),
                target->textBoxType() == LBTextArea::ReturnAddressBox)
                 : std::nullopt;
        if (block) {
            // The block takes the look of the text it replaces.
            const platform::TextStorage& storage = *target->contents();
            QFont font = AttributedString::defaultFont();
            if (storage.length() > 0) {
                // Font, paragraph style and colour are copied from the first character over the
                // whole block. Empty text leaves the block as it is and measures with the default
                // font.
                const QVariantMap first = storage.attributedString().attributesAtIndex(0);
                const Range whole(0, block->length());
                for (const QString& name :
                     {platform::FontAttributeName, platform::ParagraphStyleAttributeName,
                      platform::ForegroundColorAttributeName}) {
                    if (first.contains(name))
                        block->addAttribute(name, first.value(name), whole);
                }
                if (first.contains(platform::FontAttributeName))
                    font = first.value(platform::FontAttributeName).value<QFont>();
            }
            // The box must fit three lines of the font plus the block. A line spacing of 14 and a
            // block 56 high require 98. The box only ever grows here, never shrinks.
            const double required =
                3.0 * QFontMetricsF(font).lineSpacing() + block->size().height();
            target->setContents(*block);
            QRectF bounds = target->bounds();
            if (bounds.height() < required) {
                bounds.setHeight(required);
                target->setBounds(bounds);
            }
        }
    }
    // Both paths end here. Choosing from the field menu also clears the target and rollover entry,
    // and any other choice drops just the menus.
    removeTextPopupButton();
}

// --- The click on a field's run ---

bool LBGraphicView::handleFieldClick(const LBGraphicPtr& g, const QPointF& point)
{
    auto* box = dynamic_cast<LBTextArea*>(g.get());
    // Returning false here leaves locked graphics and graphics without text to the caller's other
    // click handling.
    if (!box || g->locked() || !(g->isTextBox() || g->isShapeWithText()))
        return false;
    const std::optional<QList<QVariantMap>> entries = box->fieldRolloverArray(*this);
    if (!entries)
        return false;
    const QSizeF delta = box->blockAlignmentDelta();
    // Rollover rectangles are relative to the text. Adding the box's origin and its
    // block-alignment shift puts them in canvas coordinates.
    const QPointF offset = g->bounds().topLeft() + QPointF(delta.width(), delta.height());
    for (const QVariantMap& entry : *entries) {
        for (const QVariant& rectText : entry.value(LBRolloverRectArrayKey).toList()) {
            const QRectF rect = platform::rectFromString(rectText.toString()).translated(offset);
            if (!rect.contains(point))
                continue;
            const QVariantMap field = entry.value(LBRolloverFieldDictionaryKey).toMap();
            if (fieldKind(field) != FieldKind::None) {
                setFieldMenuTarget(g, entry);
                displayFieldMenuAtPoint(rect.topLeft(),
                                        field.value(LBFieldPropertyNameKey).toString());
            } else if (field.contains(LBCounterIncludeZerosKey) && _windowController) {
                _windowController->customizeCounterField(entry, box);
            }
            // The first rectangle hit ends the search and takes the click, even for a field that
            // gets neither a menu nor the counter sheet.
            return true;
        }
    }
    return false;
}

bool LBGraphicView::openCounterSheetForEditedField(const Range& field)
{
    auto* box = dynamic_cast<LBTextArea*>(_editingGraphic);
    if (!box || !box->contents() || !_windowController || field.isEmpty()
        || field.end() > box->contents()->length())
        return false;
    // The field's dictionary is read at the start of the given range.
    const QVariantMap dictionary = box->contents()
                                       ->attributedString()
                                       .attribute(LBQFieldAttributeName, field.location)
                                       .toMap();
    if (!dictionary.contains(LBCounterIncludeZerosKey))
        return false;
    // The sheet gets an entry with the same keys as a rollover entry, the range written as a
    // string.
    _windowController->customizeCounterField(
        {{LBRolloverFieldDictionaryKey, dictionary},
         {LBRolloverFieldRangeKey, platform::stringFromRange(field)}},
        box);
    return true;
}

// ==== Shown names ==========================================================================

QString LBGraphicView::shownFieldName(const QString& fieldText) const
{
    const LBDocument* doc = document();
    // Without imported column titles there is no title to show, so the result is empty.
    if (!doc || doc->importColumnTitles().isEmpty())
        return QString();
    // The definition the merge finds for the text: the first of that name, the lists in
    // the merge's order.
    using List = LBProcessState::FieldsList;
    // The lists are searched Standard, My, Misc, then Custom. The first field whose name matches
    // without regard to case wins, and its property name picks the import title.
    for (const List list : {List::Standard, List::My, List::Misc, List::Custom}) {
        for (const QVariant& group : LBProcessState::fieldsList(list)) {
            for (const QVariant& child :
                 group.toMap().value(QStringLiteral("childArray")).toList()) {
                const QVariantMap field = child.toMap();
                if (field.value(QStringLiteral("fieldName"))
                        .toString()
                        .compare(fieldText, Qt::CaseInsensitive)
                    == 0)
                    return doc->importFieldTitle(
                        field.value(QStringLiteral("propertyName")).toString());
            }
        }
    }
    return QString();
}
