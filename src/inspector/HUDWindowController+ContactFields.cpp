// The Contact Fields pane (how merged text may be fitted into its box), the Text Position
// pane (where text along a shape's outline starts), the Barcode pane (where a barcode's
// text comes from) and the shape modifier pane (sides or points).

#include "canvas/LBGraphicView.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDTextTools.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alert.h"
#include "shapes/LBBarcodeImage.h"
#include "shapes/LBModifiedShape.h"
#include "shapes/LBShape.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Looks up the key in the "HUD Tools" string table, so every label in these panes comes from that
// one table.
QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

QString fieldText(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("FieldStrings"));
}

// The state of a yes-or-no value over the graphics: 1 all, 0 none, -1 some.
template <typename Test>
int commonState(const QList<LBGraphicPtr>& graphics, Test test)
{
    // Example: three graphics of which two pass gives yes 2 and count 3, so -1 (mixed); none
    // passing gives 0; an empty list also gives 0, because yes stays 0.
    int yes = 0, count = 0;
    for (const LBGraphicPtr& graphic : graphics) {
        ++count;
        if (test(graphic.get()))
            ++yes;
    }
    return yes == 0 ? 0 : yes == count ? 1 : -1;
}

// Selects the item at index (none for -1).
void selectItemAtIndex(HUDPopUpButton* popup, qint64 index)
{
    // The index counts the menu's actions in order, so it must match the order in which items were
    // added; -1 or any index past the end selects nothing, which shows the popup without a choice.
    const QList<QAction*> items = popup->itemMenu()->actions();
    popup->selectItem(index >= 0 && index < items.size() ? items.at(index) : nullptr);
}

} // namespace

// --- Contact Fields ---

HUDContactFieldTools::HUDContactFieldTools(HUDWindowController& controller)
    : _controller(controller)
{
    // Seven rows of 18 to 20 points fit in this height.
    resize(230, 126);
    auto* title = new HUDLabel(hudText("Resize box to fit text:"), this);
    title->setGeometry(8, 4, 214, 16);
    // The order of this array fixes each switch's index, which must match switches() and
    // HUDTextTools::contactFieldBits.
    const std::array<std::pair<HUDMixedCheckbox**, const char*>, 7> boxes = {
        std::pair{&_leftSideSwitch, "Left Side"},
        std::pair{&_rightSideSwitch, "Right Side"},
        std::pair{&_topSideSwitch, "Top Side"},
        std::pair{&_bottomSideSwitch, "Bottom Side"},
        std::pair{&_reduceFontSwitch, "Reduce Font Size"},
        std::pair{&_increaseFontSwitch, "Increase Font Size"},
        std::pair{&_increaseSpacingSwitch, "Increase Line Spacing"}};
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Example: i 3 (Bottom Side) goes right at x 118, y 44; i 5 (Increase Font Size) goes full
        // width at y 86.
        auto* box = new HUDMixedCheckbox(hudText(boxes[i].second), this);
        // The four sides in two columns, the font options below them.
        if (i < 4)
            box->setGeometry(i % 2 == 0 ? 10 : 118, 24 + int(i / 2) * 20, 106, 18);
        else
            box->setGeometry(10, 66 + int(i - 4) * 20, 212, 18);
        *boxes[i].first = box;
        // The box is captured so the action can tell which switch was clicked.
        connect(box, &QCheckBox::clicked, this, [this, box] { contactFieldToolsAction(box); });
    }
}

// Same order as the constructor's array, so index i here, in contactFieldBits and in
// ContactSwitches all name the same switch.
std::array<HUDMixedCheckbox*, 7> HUDContactFieldTools::switches() const
{
    return {_leftSideSwitch,   _rightSideSwitch,    _topSideSwitch,        _bottomSideSwitch,
            _reduceFontSwitch, _increaseFontSwitch, _increaseSpacingSwitch};
}

void HUDContactFieldTools::updateContactFieldTools()
{
    const QList<LBGraphicPtr>& graphics = _controller.selectedGraphics();
    // Without a view or a selection the boxes keep whatever they last showed.
    if (!_controller.graphicView() || graphics.isEmpty())
        return;
    const std::array<HUDMixedCheckbox*, 7> boxes = switches();
    for (size_t i = 0; i < boxes.size(); ++i) {
        // A graphic that is not a text area counts as "no" for every bit, so a text area with a
        // bit set plus an image shows that switch as mixed (-1).
        const quint64 bit = HUDTextTools::contactFieldBits[i];
        boxes[i]->setState(commonState(graphics, [bit](const LBGraphic* g) {
            auto* text = dynamic_cast<const LBTextArea*>(g);
            return text && (text->textResizeMask() & bit);
        }));
    }
}

// Reads every switch's state and finds which one was clicked, lets contactFieldRule turn those
// states into one mask, then writes the states back to every box.
void HUDContactFieldTools::contactFieldToolsAction(QObject* sender)
{
    const std::array<HUDMixedCheckbox*, 7> boxes = switches();
    int index = -1;
    HUDTextTools::ContactSwitches states{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        states[i] = boxes[i]->state();
        if (boxes[i] == sender)
            index = int(i);
    }
    // A sender that is not one of the seven switches changes nothing.
    if (index < 0)
        return;
    // One mask for the whole selection: each text area's own mask is replaced outright, so
    // switches that were mixed end up the same on all of them.
    const quint64 mask = HUDTextTools::contactFieldRule(states, index);
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setState(states[i]);
    _controller.applyToSelection(
        [mask](LBGraphic& graphic) {
            // Graphics that are not text areas are passed over.
            if (auto* text = dynamic_cast<LBTextArea*>(&graphic))
                text->setTextResizeMask(mask);
        },
        QStringLiteral("Contact Field Settings"));
}

// --- Text Position ---

HUDShapeWithTextTools::HUDShapeWithTextTools(HUDWindowController& controller)
    : _controller(controller)
{
    resize(230, 58);
    auto* label = new HUDLabel(hudText("Start"), this);
    label->setGeometry(6, 6, 40, 20);
    _shapeWithTextXLocSlider = new HUDSlider(this);
    _shapeWithTextXLocSlider->setOrientation(Qt::Horizontal);
    // The slider counts steps from 0 to sliderSteps; a step divided by sliderSteps is the start as
    // a fraction of the outline.
    _shapeWithTextXLocSlider->setRange(0, sliderSteps);
    _shapeWithTextXLocSlider->setGeometry(48, 6, 130, 20);
    _shapeWithTextXLocField = new HUDLabel(QStringLiteral("0%"), this);
    _shapeWithTextXLocField->setGeometry(182, 6, 44, 20);
    _shapeWithTextReverseCheckbox = new HUDMixedCheckbox(hudText("Reverse"), this);
    _shapeWithTextReverseCheckbox->setGeometry(48, 32, 150, 18);
    // Updates set the slider under a QSignalBlocker, so only the user's moves reach the action.
    connect(_shapeWithTextXLocSlider, &QSlider::valueChanged, this,
            [this] { shapeWithTextToolsAction(_shapeWithTextXLocSlider); });
    controller.groupDragOfControl(_shapeWithTextXLocSlider);
    connect(_shapeWithTextReverseCheckbox, &QCheckBox::clicked, this,
            [this] { shapeWithTextToolsAction(_shapeWithTextReverseCheckbox); });
}

QString HUDShapeWithTextTools::percentText(double location)
{
    // long() truncates: 0.256 shows as "25%", 0.999 as "99%"; "%%" prints a plain percent sign.
    return QString::asprintf("%ld%%", long(location * 100.0));
}

void HUDShapeWithTextTools::updateShapeWithTextTools()
{
    const QList<LBGraphicPtr>& graphics = _controller.selectedGraphics();
    // While updates are ignored the controls keep the values the user is setting.
    if (!_controller.graphicView() || graphics.isEmpty() || _controller.ignoreUpdates())
        return;
    std::optional<double> location;
    bool same = true;
    for (const LBGraphicPtr& graphic : graphics) {
        auto* shape = dynamic_cast<const LBShape*>(graphic.get());
        // A graphic that is not a shape counts as position 0.0, so a shape at 0.3 selected with an
        // image shows as differing.
        const double x = shape ? shape->shapeWithTextXLoc() : 0.0;
        if (!location)
            location = x;
        else if (x != *location)
            same = false;
    }
    // Positions that differ show as 0, both on the slider and in the percent field.
    const double shown = same && location ? *location : 0.0;
    {
        // Without the blocker, setting the value would call the action and write the shown value
        // into every selected shape.
        const QSignalBlocker blocker(_shapeWithTextXLocSlider);
        // Example: 0.25 becomes step lround(0.25 × sliderSteps).
        _shapeWithTextXLocSlider->setValue(int(std::lround(shown * sliderSteps)));
    }
    _shapeWithTextXLocField->setText(percentText(shown));
    _shapeWithTextReverseCheckbox->setState(commonState(graphics, [](const LBGraphic* g) {
        auto* shape = dynamic_cast<const LBShape*>(g);
        return shape && shape->shapeWithTextReverse();
    }));
}

void HUDShapeWithTextTools::shapeWithTextToolsAction(QObject* sender)
{
    if (sender == _shapeWithTextXLocSlider) {
        // The same fraction goes to every selected shape; graphics that are not shapes are left
        // alone.
        const double location = double(_shapeWithTextXLocSlider->value()) / sliderSteps;
        _controller.applyToSelection(
            [location](LBGraphic& graphic) {
                if (auto* shape = dynamic_cast<LBShape*>(&graphic))
                    shape->setShapeWithTextXLoc(location);
            },
            QStringLiteral("Change Text Position"));
        _shapeWithTextXLocField->setText(percentText(location));
    } else if (sender == _shapeWithTextReverseCheckbox) {
        // A mixed box resolves to on, so that click reverses every selected shape.
        if (_shapeWithTextReverseCheckbox->state() == -1)
            _shapeWithTextReverseCheckbox->setState(1);
        const bool reverse = _shapeWithTextReverseCheckbox->state() == 1;
        _controller.applyToSelection(
            [reverse](LBGraphic& graphic) {
                if (auto* shape = dynamic_cast<LBShape*>(&graphic))
                    shape->setShapeWithTextReverse(reverse);
            },
            QStringLiteral("Reverse Path"));
    }
}

// --- Barcode ---

HUDBarcodeTools::HUDBarcodeTools(HUDWindowController& controller) : _controller(controller)
{
    resize(230, 126);
    _barcodeManualRadioButton = new HUDRadioButton(hudText("Fixed Text"), this);
    _barcodeManualRadioButton->setGeometry(8, 6, 110, 18);
    _barcodeManualText = new HUDTextField(this);
    _barcodeManualText->setGeometry(20, 28, 150, 20);
    _barcodeEnterButton = new QPushButton(hudText("Enter"), this);
    _barcodeEnterButton->setGeometry(174, 27, 50, 22);
    installHUDStyle(_barcodeEnterButton);
    QPalette palette = _barcodeEnterButton->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    _barcodeEnterButton->setPalette(palette);
    _barcodeImportRadioButton = new HUDRadioButton(hudText("Import Field"), this);
    _barcodeImportRadioButton->setGeometry(8, 56, 110, 18);
    _barcodeImportPopup = new HUDPopUpButton(false, this);
    _barcodeImportPopup->setGeometry(120, 54, 104, 22);
    // Twenty import fields, item data 0 to 19: the item titled Import.1 stands for index 0.
    for (int i = 1; i <= 20; ++i)
        _barcodeImportPopup->addItem(fieldText(QStringLiteral("Import.%1").arg(i)), i - 1);
    _barcodeABRadioButton = new HUDRadioButton(hudText("Contact Field"), this);
    _barcodeABRadioButton->setGeometry(8, 84, 110, 18);
    _barcodeZipPopup = new HUDPopUpButton(false, this);
    _barcodeZipPopup->setGeometry(120, 82, 104, 22);
    int index = 0;
    // The five contact fields get item data 0 to 4 in this order.
    for (const char* key : {"Code", "Code.1", "Code.2", "Code.home", "Code.work"})
        _barcodeZipPopup->addItem(fieldText(QLatin1String(key)), index++);
    for (HUDRadioButton* radio :
         {_barcodeManualRadioButton, _barcodeImportRadioButton, _barcodeABRadioButton}) {
        // Exclusivity is kept by barcodeToolsAction, which turns the other two off itself; this
        // lets updates show a mixed selection with none of the three on.
        radio->setAutoExclusive(false);
        connect(radio, &QAbstractButton::clicked, this, [this, radio] {
            // A clicked radio that is not auto-exclusive toggles, so clicking the one already on
            // would turn it off; forcing it to 1 first keeps it on.
            setRadioState(radio, 1);
            barcodeToolsAction(radio);
        });
    }
    // Both typing and Return in the field end in commitText, which tells them apart through
    // textChangeInvokedByTimer.
    controller.watchTextField(_barcodeManualText,
                              [this] { barcodeToolsAction(_barcodeManualText); });
    connect(_barcodeEnterButton, &QPushButton::clicked, this,
            [this] { barcodeToolsAction(_barcodeEnterButton); });
    for (HUDPopUpButton* popup : {_barcodeImportPopup, _barcodeZipPopup})
        connect(popup, &HUDPopUpButton::activated, this,
                [this, popup] { barcodeToolsAction(popup); });
}

int HUDBarcodeTools::radioState(const HUDRadioButton* button)
{
    // The mixed mark is a dynamic property set by setRadioState; when it is set it wins over the
    // checked state.
    if (button->property("mixedState").toBool())
        return -1;
    return button->isChecked() ? 1 : 0;
}

void HUDBarcodeTools::setRadioState(HUDRadioButton* button, int state)
{
    // A radio button has no mixed look of its own: mixed shows as off with the mark kept
    // for the pane.
    const QSignalBlocker blocker(button);
    // The blocker keeps this from firing clicked handlers, so an update never changes a barcode.
    button->setProperty("mixedState", state == -1);
    button->setChecked(state == 1);
}

void HUDBarcodeTools::updateBarcodeTools()
{
    const QList<LBGraphicPtr>& graphics = _controller.selectedGraphics();
    if (!_controller.graphicView() || graphics.isEmpty() || _controller.ignoreUpdates())
        return;
    const std::array<HUDRadioButton*, 3> radios = {
        _barcodeManualRadioButton, _barcodeImportRadioButton, _barcodeABRadioButton};
    // Source numbers 0, 1 and 2 are fixed text, import field and contact field, the same values
    // the action passes to setBarcodeDataSource.
    for (int source = 0; source < 3; ++source)
        setRadioState(radios[size_t(source)], commonState(graphics, [source](const LBGraphic* g) {
                          auto* barcode = dynamic_cast<const LBBarcodeImage*>(g);
                          return barcode && barcode->barcodeDataSource() == source;
                      }));
    std::optional<QString> text;
    std::optional<qint64> importIndex, contactIndex;
    bool sameText = true, sameImport = true, sameContact = true;
    // The first barcode sets the values to compare against; non-barcodes are skipped, and with no
    // barcode at all the field shows empty and both popups show no choice.
    for (const LBGraphicPtr& graphic : graphics) {
        auto* barcode = dynamic_cast<const LBBarcodeImage*>(graphic.get());
        if (!barcode)
            continue;
        if (!text) {
            text = barcode->barcodeDataString();
            importIndex = barcode->importFieldIndex();
            contactIndex = barcode->addressBookFieldIndex();
            continue;
        }
        sameText = sameText && barcode->barcodeDataString() == *text;
        sameImport = sameImport && barcode->importFieldIndex() == *importIndex;
        sameContact = sameContact && barcode->addressBookFieldIndex() == *contactIndex;
    }
    // A text being typed stays as typed: the barcode takes it as it goes, and the field
    // shows what the barcode kept only once Return is pressed.
    const bool typing = _barcodeManualText->hasFocus() && _barcodeManualText->isModified();
    if (!typing) {
        const QSignalBlocker blocker(_barcodeManualText);
        _barcodeManualText->showValue(text && sameText ? *text : QString());
        _barcodeManualText->setToolTip(QString());
    }
    // The import fields by the titles of the records' columns, where they have them.
    const LBDocument* doc =
        _controller.graphicView() ? _controller.graphicView()->document() : nullptr;
    // The titles are set again on every update, so they follow the current document's records;
    // with no document each item falls back to its Import.N title.
    const QList<QAction*> importItems = _barcodeImportPopup->itemMenu()->actions();
    for (qsizetype i = 0; i < importItems.size(); ++i) {
        const QString title =
            doc ? doc->importFieldTitle(QStringLiteral("kLBImport%1Field").arg(i + 1)) : QString();
        importItems[i]->setText(title.isEmpty() ? fieldText(QStringLiteral("Import.%1").arg(i + 1))
                                                : title);
    }
    // -1 (values differ or no barcode) shows the popup with no choice.
    selectItemAtIndex(_barcodeImportPopup, importIndex && sameImport ? *importIndex : -1);
    selectItemAtIndex(_barcodeZipPopup, contactIndex && sameContact ? *contactIndex : -1);
}

void HUDBarcodeTools::barcodeToolsAction(QObject* sender)
{
    // Typing in the field and the Enter button share one path.
    if (sender == _barcodeManualText || sender == _barcodeEnterButton) {
        commitText();
        return;
    }
    std::function<void(LBBarcodeImage&)> change;
    // The step takes the title of the control that made it.
    const char* step = sender == _barcodeManualRadioButton ? "Fixed Text"
                       : sender == _barcodeImportRadioButton || sender == _barcodeImportPopup
                           ? "Import Field"
                           : "Contact Field";
    // Turning the other two radios off here is what keeps the three exclusive.
    if (sender == _barcodeManualRadioButton) {
        setRadioState(_barcodeImportRadioButton, 0);
        setRadioState(_barcodeABRadioButton, 0);
        change = [](LBBarcodeImage& barcode) { barcode.setBarcodeDataSource(0); };
    } else if (sender == _barcodeImportRadioButton) {
        setRadioState(_barcodeManualRadioButton, 0);
        setRadioState(_barcodeABRadioButton, 0);
        change = [](LBBarcodeImage& barcode) { barcode.setBarcodeDataSource(1); };
    } else if (sender == _barcodeABRadioButton) {
        setRadioState(_barcodeManualRadioButton, 0);
        setRadioState(_barcodeImportRadioButton, 0);
        change = [](LBBarcodeImage& barcode) {
            barcode.setBarcodeDataSource(2);
            // A barcode without text still shows one: its sample.
            if (barcode.barcodeDataString().isEmpty())
                barcode.setBarcodeDataString(barcode.dummyDataString());
        };
    } else if (sender == _barcodeImportPopup) {
        // The chosen index goes to every selected barcode, replacing whatever each had.
        const qint64 index = _barcodeImportPopup->indexOfSelectedItem();
        change = [index](LBBarcodeImage& barcode) { barcode.setImportFieldIndex(index); };
    } else if (sender == _barcodeZipPopup) {
        const qint64 index = _barcodeZipPopup->indexOfSelectedItem();
        change = [index](LBBarcodeImage& barcode) { barcode.setAddressBookFieldIndex(index); };
    } else {
        return;
    }
    const QList<LBGraphicPtr> graphics = _controller.selectedGraphics();
    // The same sequence is used in commitText: beginPaneAction, willChangeLastGraphic just before
    // the last graphic is handled (even when that one is not a barcode), then
    // setIgnoreUpdates(false) and a named step once all are done.
    _controller.beginPaneAction();
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        if (i == graphics.size() - 1)
            _controller.willChangeLastGraphic();
        if (auto* barcode = dynamic_cast<LBBarcodeImage*>(graphics.at(i).get()))
            change(*barcode);
    }
    _controller.setIgnoreUpdates(false);
    _controller.nameUndoStep(QLatin1String(step));
}

void HUDBarcodeTools::commitText()
{
    // True when the call comes from the typing timer rather than from Return or Enter.
    const bool typing = _controller.textChangeInvokedByTimer();
    const QString typed = _barcodeManualText->text();
    const QList<LBGraphicPtr> graphics = _controller.selectedGraphics();
    QString kept;
    QString refusal;
    _controller.beginPaneAction();
    for (qsizetype i = 0; i < graphics.size(); ++i) {
        if (i == graphics.size() - 1)
            _controller.willChangeLastGraphic();
        auto* barcode = dynamic_cast<LBBarcodeImage*>(graphics.at(i).get());
        if (!barcode)
            continue;
        // A null result means the barcode refused the text; otherwise the result is the text it
        // stored, which is what the field is shown afterwards.
        const QString stored = barcode->setBarcodeDataString(typed);
        if (stored.isNull()) {
            // Refused: the barcode keeps its text and picture, and so its bounds.
            refusal = barcode->barcodeError();
            continue;
        }
        kept = stored;
        const QSizeF size = barcode->barcodeImageSize();
        // The barcode is sized to its new picture, keeping its top-left corner; a picture with no
        // width or height leaves the bounds as they were.
        if (size.width() > 0 && size.height() > 0)
            barcode->setBounds(QRectF(barcode->bounds().topLeft(), size));
    }
    _controller.setIgnoreUpdates(false);
    _controller.nameUndoStep(QStringLiteral("Fixed Text"));
    if (typing)
        return; // while typing, the field keeps what is typed and says nothing
    if (!refusal.isNull()) {
        // Said, not only beeped: the barcode keeps its text and picture, the field what was
        // typed, for the user to mend.
        _barcodeManualText->setToolTip(refusal);
        platform::Alert alert;
        // The typed text replaces the %@ placeholder in the localized message.
        alert.messageText =
            platform::LocalizedString(QStringLiteral("The barcode cannot encode \u201c%@\u201d."),
                                      QStringLiteral("DialogStrings"))
                .replace(QLatin1String("%@"), typed);
        alert.informativeText = refusal;
        LBGraphicView* canvas = _controller.graphicView();
        // With no canvas the alert gets no window to attach to.
        alert.beginSheetModalForWindow(canvas ? canvas->window() : nullptr);
        return;
    }
    _barcodeManualText->setToolTip(QString());
    // When no barcode accepted the text, kept stays null and the field keeps what was typed.
    if (!kept.isNull()) {
        const QSignalBlocker blocker(_barcodeManualText);
        _barcodeManualText->showValue(kept);
    }
}

// --- Shape modifier ---

HUDModifiedShapeTools::HUDModifiedShapeTools(HUDWindowController& controller)
    : _controller(controller)
{
    resize(230, 34);
    _modifiedShapeSlider = new HUDSlider(this);
    _modifiedShapeSlider->setOrientation(Qt::Horizontal);
    _modifiedShapeSlider->setGeometry(10, 7, 160, 20);
    _modifiedShapeValueText = new HUDLabel(QString(), this);
    _modifiedShapeValueText->setGeometry(176, 7, 46, 20);
    connect(_modifiedShapeSlider, &QSlider::valueChanged, this,
            [this] { modifiedShapeToolsAction(_modifiedShapeSlider); });
    controller.groupDragOfControl(_modifiedShapeSlider);
}

void HUDModifiedShapeTools::updateModifiedShapeTools()
{
    const QList<LBGraphicPtr>& graphics = _controller.selectedGraphics();
    if (!_controller.graphicView() || graphics.isEmpty())
        return;
    // The pane works only when the first selected graphic is a modified shape; otherwise the
    // slider and label keep their last values.
    auto* first = dynamic_cast<const LBModifiedShape*>(graphics.first().get());
    if (!first)
        return;
    bool same = true;
    for (const LBGraphicPtr& graphic : graphics) {
        auto* shape = dynamic_cast<const LBModifiedShape*>(graphic.get());
        // Values are compared truncated, so 5.2 and 5.9 count as the same; any graphic that is not
        // a modified shape makes the selection count as differing.
        if (!shape || std::trunc(shape->modifier1()) != std::trunc(first->modifier1()))
            same = false;
    }
    {
        const QSignalBlocker blocker(_modifiedShapeSlider);
        // Range and value come from the first shape only, even when the others differ.
        _modifiedShapeSlider->setRange(int(first->minModifier1()), int(first->maxModifier1()));
        _modifiedShapeSlider->setValue(int(first->modifier1()));
    }
    // A differing selection shows "-" in the label, though the slider still shows the first
    // shape's value.
    _modifiedShapeValueText->setText(same ? QString::number(qint64(first->modifier1()))
                                          : QStringLiteral("-"));
}

void HUDModifiedShapeTools::modifiedShapeToolsAction(QObject* sender)
{
    if (sender != _modifiedShapeSlider)
        return;
    // The whole-number value goes to every selected modified shape; other graphics are left alone.
    const int value = _modifiedShapeSlider->value();
    _controller.applyToSelection(
        [value](LBGraphic& graphic) {
            if (auto* shape = dynamic_cast<LBModifiedShape*>(&graphic))
                shape->setModifier1(value);
        },
        QStringLiteral("Modify Shape"));
    _modifiedShapeValueText->setText(QString::number(value));
}
