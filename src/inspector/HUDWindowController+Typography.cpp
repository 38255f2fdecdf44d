// The Typography pane (kerning, paragraph values, letter case, Perfect Balance), the
// Arrange pane (stacking, alignment, sizes and distribution by the canvas) and the mask
// scaling pane.

#include "canvas/LBGraphicView.h"
#include "controls/LBCompImageButton.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDTextTools.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBarcodeImage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

using platform::AttributedString;
using platform::Range;

namespace {

// Looks up a key in the "HUD Tools" table, which supplies the pane labels and button titles.
QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

// Undo action names come from a separate "UndoStrings" table.
QString undoText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("UndoStrings"));
}

// Creates a HUD-styled push button with white text, placed by its absolute geometry inside the
// parent.
QPushButton* textButton(const QString& title, QWidget* parent, const QRect& geometry)
{
    auto* button = new QPushButton(title, parent);
    button->setGeometry(geometry);
    installHUDStyle(button);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    return button;
}

// The place argument selects this button's segment images: 0, 1 or 2 for left, middle and right in
// a row of three.
LBCompImageButton* segmentButton(const QString& title, int place, QWidget* parent,
                                 const QRect& geometry)
{
    auto* button = new LBCompImageButton(parent);
    button->setGeometry(geometry);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    setSegmentImages(button, place, false);
    return button;
}

QString valueText(double value)
{
    // The "%f" format gives six decimals, so 1.5 becomes "1.500000" before trailing zeros are
    // stripped.
    return HUDWindowController::stripTrailingZerosFromString(QString::asprintf("%f", value));
}

// The value of a control as the pane reads it: single precision, widened.
double valueOf(const QObject* sender)
{
    // A stepper's value is narrowed to float and widened again, so it matches what a field would
    // give through toFloat.
    if (auto* stepper = qobject_cast<const HUDStepper*>(sender))
        return double(float(stepper->value()));
    // Field text is trimmed first, so a value typed with spaces around it still parses.
    if (auto* field = qobject_cast<const QLineEdit*>(sender))
        return double(field->text().trimmed().toFloat());
    // Any other sender, such as a button, reads as 0.
    return 0.0;
}

} // namespace

// --- Typography ---

HUDTypographyTools::HUDTypographyTools(HUDWindowController& controller) : _controller(controller)
{
    // Everything below is placed at fixed coordinates in a 230 by 214 pane.
    resize(230, 214);
    const auto label = [this](const char* key, int x, int y, int width) {
        auto* text = new HUDLabel(hudText(key), this);
        text->setGeometry(x, y, width, 20);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return text;
    };
    label("Kerning", 4, 6, 78);
    _kernStepper = new HUDStepper(this);
    _kernStepper->move(88, 5);
    // The kerning stepper has a wide range; only the direction of each change matters, and
    // typographyToolsAction works that out.
    _kernStepper->setRange(-100000, 100000);
    connect(_kernStepper, &HUDStepper::valueChanged, this,
            [this] { typographyToolsAction(_kernStepper); });
    // The Default button clears kerning, and typographyToolsAction also resets the stepper to 0.
    _defaultKernButton = textButton(hudText("Default"), this, QRect(108, 5, 64, 22));
    connect(_defaultKernButton, &QPushButton::clicked, this,
            [this] { typographyToolsAction(_defaultKernButton); });

    // These three arrays share one index order, and that order is the ParagraphField index cast in
    // typographyToolsAction.
    const std::array<const char*, 5> titles = {"Line Height", "Line Spacing", "Space After",
                                               "First Indent", "Indent"};
    // The outlets' names, which tests find the controls by.
    const std::array<const char*, 5> names = {"_lineMultiple", "_lineSpacing", "_spaceAfter",
                                              "_indent1", "_indent2"};
    // Pointers to the member slots let one loop build every row and store it in the right member.
    std::array<HUDTextField**, 5> fieldSlots = {&_lineMultipleField, &_lineSpacingField,
                                                &_spaceAfterField, &_indent1Field, &_indent2Field};
    std::array<HUDStepper**, 5> stepperSlots = {&_lineMultipleStepper, &_lineSpacingStepper,
                                                &_spaceAfterStepper, &_indent1Stepper,
                                                &_indent2Stepper};
    for (size_t i = 0; i < titles.size(); ++i) {
        const int y = 32 + int(i) * 24;
        label(titles[i], 4, y, 78);
        auto* field = new HUDTextField(this);
        field->setObjectName(QLatin1String(names[i]) + QStringLiteral("Field"));
        field->setGeometry(88, y, 60, 20);
        auto* stepper = new HUDStepper(this);
        stepper->setObjectName(QLatin1String(names[i]) + QStringLiteral("Stepper"));
        stepper->move(150, y - 1);
        // Line height cannot go below 0 and moves in steps of 0.1. The other four span -1000..1000
        // in steps of 1.
        stepper->setRange(i == 0 ? 0 : -1000, 1000);
        stepper->setIncrement(i == 0 ? 0.1 : 1.0);
        *fieldSlots[i] = field;
        *stepperSlots[i] = stepper;
        // Typed text comes through the controller's field watcher, and stepper clicks come through
        // valueChanged; both reach the same action.
        controller.watchTextField(field, [this, field] { typographyToolsAction(field); });
        connect(stepper, &HUDStepper::valueChanged, this,
                [this, stepper] { typographyToolsAction(stepper); });
    }

    label("Case", 4, 154, 40);
    _lowerCaseButton = textButton(hudText("lower"), this, QRect(50, 153, 56, 22));
    _upperCaseButton = textButton(hudText("UPPER"), this, QRect(108, 153, 56, 22));
    _normalCaseButton = textButton(hudText("Title"), this, QRect(166, 153, 56, 22));
    // All three case buttons send to one action, which tells them apart by pointer.
    for (QPushButton* button : {_lowerCaseButton, _upperCaseButton, _normalCaseButton})
        connect(button, &QPushButton::clicked, this,
                [this, button] { typographyToolsAction(button); });

    auto* balance = new HUDLabel(hudText("Perfect Balance"), this);
    balance->setGeometry(8, 180, 214, 14);
    const std::array<std::pair<LBCompImageButton**, const char*>, 6> balances = {
        std::pair{&_balanceLeftButton, "Left"},     std::pair{&_balanceCenterButton, "Center"},
        std::pair{&_balanceRightButton, "Right"},   std::pair{&_balanceTopButton, "Top"},
        std::pair{&_balanceMiddleButton, "Middle"}, std::pair{&_balanceBottomButton, "Bottom"}};
    // The first three buttons form the horizontal row on the left, and the last three form the
    // vertical row on the right. Middle (i = 4) has place 1 and x = 118 + 35 = 153.
    for (size_t i = 0; i < balances.size(); ++i) {
        const int place = int(i % 3);
        const int x = (i < 3 ? 6 : 118) + place * 35;
        auto* button =
            segmentButton(hudText(balances[i].second), place, this, QRect(x, 194, 35, 18));
        // The titles use an 8-point font. The title and its colour are set again after the font
        // change.
        QFont small = button->font();
        small.setPointSizeF(8);
        button->setFont(small);
        button->setTitle(hudText(balances[i].second));
        button->setTitleColor(Qt::white);
        *balances[i].first = button;
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { typographyToolsAction(button); });
    }
}

// Returns the fields in the same index order as the titles and the ParagraphField values.
std::array<HUDTextField*, 5> HUDTypographyTools::fields() const
{
    return {_lineMultipleField, _lineSpacingField, _spaceAfterField, _indent1Field, _indent2Field};
}

// Returns the steppers in that same order, so fields()[i] and steppers()[i] are always one row.
std::array<HUDStepper*, 5> HUDTypographyTools::steppers() const
{
    return {_lineMultipleStepper, _lineSpacingStepper, _spaceAfterStepper, _indent1Stepper,
            _indent2Stepper};
}

void HUDTypographyTools::updateTypographyTools()
{
    // Needs a canvas and a selection.
    if (!_controller.graphicView() || _controller.selectedGraphics().isEmpty())
        return;
    HUDTextTools::ParagraphValues values;
    // These are the first source's values, which the steppers show even when a field shows mixed.
    std::array<double, 5> firstValues = values.values;
    bool first = true;
    // The first source is taken whole, mixed flags included. Each later source marks an index
    // mixed if it differs from the first source's value or is already mixed itself.
    const auto combine = [&](const HUDTextTools::ParagraphValues& target) {
        if (first) {
            values = target;
            firstValues = target.values;
            first = false;
            return;
        }
        for (size_t i = 0; i < values.values.size(); ++i)
            if (target.values[i] != values.values[i] || target.mixed[i])
                values.mixed[i] = true;
    };
    // When text views exist, their selections are read; otherwise each selected graphic's full
    // text is read.
    const QList<platform::TextView*> views = _controller.textViews();
    if (!views.isEmpty()) {
        for (platform::TextView* view : views) {
            platform::TextStorage* storage = view->textStorage();
            const Range range = view->selectedRange();
            // Views with no storage, empty text, or a selection starting past the end are skipped.
            if (!storage || storage->length() == 0 || range.location >= storage->length())
                continue;
            // An insertion point reads nothing: the values so far, unmixed.
            if (range.isEmpty()) {
                HUDTextTools::ParagraphValues held;
                held.values = values.values;
                combine(held);
                continue;
            }
            combine(HUDTextTools::getParagraphValuesForText(storage->attributedString(), range));
        }
    } else {
        // Graphics with empty text add nothing; if no source is read at all, the default values
        // are shown.
        for (LBTextArea* graphic : selectedGraphicsWithText(_controller)) {
            const AttributedString& text = graphic->contents()->attributedString();
            if (text.length() > 0)
                combine(HUDTextTools::getParagraphValuesForText(text, Range(0, text.length())));
        }
    }
    const std::array<HUDTextField*, 5> fieldList = fields();
    const std::array<HUDStepper*, 5> stepperList = steppers();
    for (size_t i = 0; i < fieldList.size(); ++i) {
        // Signals are blocked so that showing a value does not run the field's action.
        const QSignalBlocker blocker(fieldList[i]);
        fieldList[i]->showValue(values.mixed[i] ? QString() : valueText(values.values[i]));
        // The stepper shows the first source's value even when the row is mixed.
        stepperList[i]->setValue(firstValues[i]);
    }
    // The Perfect Balance buttons are refreshed on every typography refresh.
    updatePerfectBalanceTools();
}

void HUDTypographyTools::updatePerfectBalanceTools()
{
    // Both values stay empty only when nothing is selected, and then no button is lit.
    std::optional<qint64> horizontal, vertical;
    bool horizontalSame = true, verticalSame = true, first = true;
    for (const LBGraphicPtr& graphic : _controller.selectedGraphics()) {
        auto* text = dynamic_cast<LBTextArea*>(graphic.get());
        // A selected graphic that is not a text area counts as 0 for both alignments.
        const qint64 h = text ? text->textBlockHorizontalAlignment() : 0;
        const qint64 v = text ? text->textBlockVerticalAlignment() : 0;
        if (first) {
            horizontal = h;
            vertical = v;
            first = false;
            continue;
        }
        // The values are compared to the first graphic's. For example, two text areas at
        // horizontal 2 light Right, but one at 2 and one at 1 light nothing in that row.
        horizontalSame = horizontalSame && h == *horizontal;
        verticalSame = verticalSame && v == *vertical;
    }
    const std::array<LBCompImageButton*, 3> row1 = {_balanceLeftButton, _balanceCenterButton,
                                                    _balanceRightButton};
    const std::array<LBCompImageButton*, 3> row2 = {_balanceTopButton, _balanceMiddleButton,
                                                    _balanceBottomButton};
    for (int i = 0; i < 3; ++i) {
        // Segment index i lights only when every graphic agrees and the shared value equals i.
        setSegmentImages(row1[size_t(i)], i, horizontal && horizontalSame && *horizontal == i);
        setSegmentImages(row2[size_t(i)], i, vertical && verticalSame && *vertical == i);
    }
}

void HUDTypographyTools::typographyToolsAction(QObject* sender)
{
    // This is the sender's own value; for buttons it is 0, and a typed field later replaces it
    // with the checked number.
    double v = valueOf(sender);
    int direction = 0;
    std::optional<HUDTextTools::ParagraphField> field;
    const std::array<HUDTextField*, 5> fieldList = fields();
    const std::array<HUDStepper*, 5> stepperList = steppers();
    // The direction is taken from the previous stepper value: stored 3 and now 4 gives 1, and
    // stored 3 and now 2 gives -1.
    if (sender == _kernStepper) {
        direction = v >= _kernStepperValue ? 1 : -1;
    } else if (sender == _defaultKernButton) {
        _kernStepper->setValue(0);
    } else {
        for (size_t i = 0; i < fieldList.size(); ++i) {
            // A stepper click is copied into its field with the field's signals blocked, and
            // handled as that row's paragraph field.
            if (sender == stepperList[i]) {
                const QSignalBlocker blocker(fieldList[i]);
                fieldList[i]->showValue(valueText(v));
                field = HUDTextTools::ParagraphField(i);
                // From here on, the sender is the field.
                sender = fieldList[i];
            } else if (sender == fieldList[i]) {
                // What the stepper beside it reaches, or nothing: the pane says why.
                static constexpr std::array<const char*, 5> names = {
                    "line height", "line spacing", "space after", "first indent", "indent"};
                // Checks the text against the stepper's own limits; for example, "-5" for line
                // height fails, because that stepper's minimum is 0.
                const std::optional<double> typed = _controller.typedNumber(
                    fieldList[i], fieldList[i]->text(),
                    {names[i], stepperList[i]->minimum(), stepperList[i]->maximum()});
                // Refused text is replaced by a refresh, except when the change came by timer.
                if (!typed) {
                    if (!_controller.textChangeInvokedByTimer())
                        updateTypographyTools();
                    return;
                }
                // Narrowed to float, as in valueOf, so the stored value matches a stepper-driven
                // one.
                v = double(float(*typed));
                stepperList[i]->setValue(v);
                field = HUDTextTools::ParagraphField(i);
            }
        }
    }

    // Perfect Balance: the text block's place in the box.
    const std::array<LBCompImageButton*, 6> balance = {_balanceLeftButton,   _balanceCenterButton,
                                                       _balanceRightButton,  _balanceTopButton,
                                                       _balanceMiddleButton, _balanceBottomButton};
    // The buttons' index gives both the axis and the code: i below 3 sets horizontal alignment,
    // and i % 3 is the code, so Bottom (i = 5) sets vertical 2.
    for (size_t i = 0; i < balance.size(); ++i) {
        if (sender != balance[i])
            continue;
        const qint64 code = qint64(i % 3);
        // Text being edited stays in its editor: the block moves around it.
        for (const LBGraphicPtr& graphic : _controller.selectedGraphics()) {
            auto* text = dynamic_cast<LBTextArea*>(graphic.get());
            if (!text)
                continue;
            if (i < 3)
                text->setTextBlockHorizontalAlignment(code);
            else
                text->setTextBlockVerticalAlignment(code);
        }
        // The whole change is named as one undo step, and only the buttons are refreshed.
        _controller.nameUndoStep(QStringLiteral("Perfect Balance"));
        updatePerfectBalanceTools();
        return;
    }

    // Lower case is -1, upper case is 1 and title case is 0. The value 2 remains only when no case
    // button was the sender.
    int toCase = 2;
    const bool caseButton =
        sender == _lowerCaseButton || sender == _upperCaseButton || sender == _normalCaseButton;
    if (sender == _lowerCaseButton)
        toCase = -1;
    else if (sender == _upperCaseButton)
        toCase = 1;
    else if (sender == _normalCaseButton)
        toCase = 0;
    const bool kerning = sender == _kernStepper || sender == _defaultKernButton;
    // Any other sender, such as the field's watcher with nothing to apply, does nothing more.
    if (!kerning && !field && !caseButton)
        return;

    // Without open editors, whole graphic texts change. With them, only each editor's selection
    // changes.
    const QList<platform::TextView*> views = _controller.textViews();
    if (views.isEmpty()) {
        // Each graphic's text changes as a whole, undoably.
        const QList<LBTextArea*> graphics = selectedGraphicsWithText(_controller);
        for (LBTextArea* graphic : graphics) {
            // Each graphic's text is edited as a copy, across its full range.
            platform::TextStorage copy(graphic->contents()->attributedString());
            const Range all(0, copy.length());
            if (sender == _kernStepper)
                HUDTextTools::adjustKerning(direction, copy, all);
            else if (sender == _defaultKernButton)
                copy.removeAttribute(platform::KernAttributeName, all);
            else if (field)
                HUDTextTools::typoFieldActionForText(copy, all, *field, v, nullptr);
            else
                HUDTextTools::forceCaseInText(copy, nullptr, all, toCase);
            // Only a text that actually changed is written back, so untouched graphics get no
            // edit.
            if (copy.attributedString() != graphic->contents()->attributedString())
                graphic->setContents(copy.attributedString());
        }
        // The step is named only when some graphic had text.
        if (!graphics.isEmpty())
            _controller.nameUndoStep(kerning ? QStringLiteral("Kerning")
                                     : field ? QStringLiteral("Paragraph Style")
                                             : QStringLiteral("Change Case"));
    } else {
        forEachEditedText(_controller, [&](platform::TextView& textView,
                                           platform::TextStorage& text, const Range& range) {
            platform::TextView* view = &textView;
            platform::TextStorage* storage = &text;
            platform::UndoManager* undoManager = view->undoManager();
            if (kerning) {
                // Kerning needs a selection; an insertion point is left as it is.
                if (range.isEmpty())
                    return;
                HUDTextTools::changeAttributes(*storage, range, undoManager, [&] {
                    if (sender == _kernStepper)
                        HUDTextTools::adjustKerning(direction, *storage, range);
                    else
                        storage->removeAttribute(platform::KernAttributeName, range);
                });
                // The view is told about the change, and the step is named, after the attributes
                // have changed.
                view->didChangeText();
                if (undoManager)
                    undoManager->setActionName(undoText("Kerning"));
            } else if (field) {
                if (range.isEmpty())
                    return;
                HUDTextTools::typoFieldActionForText(*storage, range, *field, v, undoManager);
                view->didChangeText();
                if (undoManager)
                    undoManager->setActionName(undoText("Paragraph Style"));
            } else {
                // Case change runs even with an empty range, and is named through the controller
                // rather than the view's undo manager.
                HUDTextTools::forceCaseInText(*storage, view, range, toCase);
                _controller.nameUndoStep(QStringLiteral("Change Case"));
            }
        });
    }
    // The stored value is what the next kerning click is compared against. Refused typed text
    // returned earlier, so it never reaches this point.
    if (sender == _kernStepper)
        _kernStepperValue = v;
    else if (sender == _defaultKernButton)
        _kernStepperValue = 0;
}

// --- Arrange ---

namespace {

// A title key and the tag that chooses an arrange command in arrangeToolsAction.
struct ArrangeButton
{
    const char* titleKey;
    qint64 tag;
};

} // namespace

// Tags are multiples of 1000, and arrangeToolsAction switches on tag / 1000. Align sits at
// 4000..9000, same size at 10000..11000 and distribute at 12000..13000.
HUDArrangeTools::HUDArrangeTools(HUDWindowController& controller) : _controller(controller)
{
    resize(230, 150);
    const auto add = [this](QWidget* parent, const QString& title, qint64 tag, const QRect& rect) {
        auto* button = new LBCompImageButton(parent);
        button->setGeometry(rect);
        button->setTitle(title);
        button->setTitleColor(Qt::white);
        // The tag is stored both on the button and as a "tag" property, so both paths in
        // tagOfControl find it.
        button->setTag(tag);
        button->setProperty("tag", tag);
        setSegmentImages(button, 1, false);
        button->setComponentImageString(QStringLiteral(
            "HUDCapLeft0|HUDMiddle0|HUDCapRight0|HUDCapLeftH|HUDMiddleH|HUDCapRightH"));
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { arrangeToolsAction(button); });
        return button;
    };
    // Stacking: always available.
    add(this, hudText("Bring Forward"), 0, QRect(6, 6, 108, 20));
    // The four stacking buttons sit outside every section container, so updateArrangeTools never
    // disables them.
    add(this, hudText("Send Backward"), 1000, QRect(116, 6, 108, 20));
    add(this, hudText("Bring to Front"), 2000, QRect(6, 28, 108, 20));
    add(this, hudText("Send to Back"), 3000, QRect(116, 28, 108, 20));

    // A group of controls enabled together, under its title.
    const auto section = [this](const char* title, const QRect& rect) {
        auto* container = new QWidget(this);
        container->setGeometry(rect);
        auto* label = new HUDLabel(hudText(title), container);
        label->setGeometry(6, 0, 100, 14);
        return container;
    };
    // Each section is its own container, and updateArrangeTools enables or disables its child
    // widgets together.
    _alignControls = section("Align", QRect(0, 52, 230, 44));
    const std::array<ArrangeButton, 6> aligns = {
        ArrangeButton{"Left", 4000},   ArrangeButton{"Right", 5000},
        ArrangeButton{"Top", 6000},    ArrangeButton{"Bottom", 7000},
        ArrangeButton{"Center", 8000}, ArrangeButton{"Middle", 9000}};
    for (size_t i = 0; i < aligns.size(); ++i)
        add(_alignControls, hudText(aligns[i].titleKey), aligns[i].tag,
            QRect(6 + int(i) * 36, 16, 36, 20));

    _sameSizeControls = section("Same Size", QRect(0, 100, 115, 44));
    add(_sameSizeControls, QStringLiteral("W"), 10000, QRect(6, 16, 50, 20));
    add(_sameSizeControls, QStringLiteral("H"), 11000, QRect(58, 16, 50, 20));

    _distributeControls = section("Distribute", QRect(115, 100, 115, 44));
    // The arrows stand for horizontal (12000) and vertical (13000) distribution.
    add(_distributeControls, QString(QChar(0x2194)), 12000, QRect(6, 16, 50, 20));
    add(_distributeControls, QString(QChar(0x2195)), 13000, QRect(58, 16, 50, 20));
}

// Reads the tag from the button when the control is an LBTitledButton, and falls back to the "tag"
// property otherwise; a null control gives 0.
qint64 HUDArrangeTools::tagOfControl(const QObject* control)
{
    if (auto* button = qobject_cast<const LBTitledButton*>(control))
        return button->tag();
    return control ? control->property("tag").toLongLong() : 0;
}

void HUDArrangeTools::updateArrangeTools()
{
    LBGraphicView* canvas = _controller.graphicView();
    const QList<LBGraphicPtr>& graphics = _controller.selectedGraphics();
    if (!canvas || graphics.isEmpty())
        return;
    // Alignment needs at least two selected graphics.
    bool align = graphics.size() > 1;
    bool anyGrouped = false, anyBarcode = false;
    bool groupChecked = false;
    for (const LBGraphicPtr& graphic : graphics) {
        if (graphic->isGrouped()) {
            anyGrouped = true;
            if (!groupChecked) {
                groupChecked = true;
                // Exactly one whole group selected: nothing to align it with.
                const LBGraphicPtr parent = canvas->groupParentOfGraphic(graphic.get(), true);
                // Only the first grouped graphic is checked. If its group parent's child count is
                // one less than the selection size, alignment is turned off; for example, 4
                // selected with a parent of 3 children.
                if (parent && parent->groupedChildrenCount() == graphics.size() - 1)
                    align = false;
            }
        }
        if (dynamic_cast<const LBBarcodeImage*>(graphic.get()))
            anyBarcode = true;
    }
    // Same size also needs no grouped graphic and no barcode image.
    const bool sameSize = align && !anyGrouped && !anyBarcode;
    // Distribution needs at least three graphics, none of them grouped.
    const bool distribute = !anyGrouped && graphics.size() > 2;
    // Every widget in a section follows the section's flag, its title label included.
    for (const auto& [container, enable] :
         {std::pair{_alignControls, align}, std::pair{_sameSizeControls, sameSize},
          std::pair{_distributeControls, distribute}})
        for (QWidget* child : container->findChildren<QWidget*>())
            child->setEnabled(enable);
}

void HUDArrangeTools::arrangeToolsAction(QObject* sender)
{
    LBGraphicView* canvas = _controller.graphicView();
    if (!canvas)
        return;
    // Tag 13000 gives 13; a tag outside 0..13999 reaches the default case and does nothing.
    const qint64 tag = tagOfControl(sender);
    QObject* self = &_controller;
    // Each canvas command receives the controller as its sender.
    switch (tag / 1000) {
    case 0: canvas->bringForward(self); break;
    case 1: canvas->sendBackward(self); break;
    case 2: canvas->bringToFront(self); break;
    case 3: canvas->sendToBack(self); break;
    case 4: canvas->alignLeftEdges(self); break;
    case 5: canvas->alignRightEdges(self); break;
    case 6: canvas->alignTopEdges(self); break;
    case 7: canvas->alignBottomEdges(self); break;
    case 8: canvas->alignHorizontalCenters(self); break;
    case 9: canvas->alignVerticalCenters(self); break;
    case 10: canvas->makeSameWidth(self); break;
    case 11: canvas->makeSameHeight(self); break;
    // Both distribute tags share one branch, and the sender itself carries the direction.
    case 12:
    case 13: {
        // The canvas reads the direction from the control's tag.
        if (sender && !sender->property("tag").isValid())
            sender->setProperty("tag", tag);
        // Distribution receives the sender itself, so its property must be set before this call.
        canvas->distributeEvenly(sender);
        break;
    }
    default: break;
    }
}

// --- Mask scaling ---

HUDImageMaskTools::HUDImageMaskTools(HUDWindowController& controller) : _controller(controller)
{
    // A single-row pane holding the scaling pop-up.
    resize(230, 34);
    auto* label = new HUDLabel(hudText("Scaling"), this);
    label->setGeometry(6, 7, 60, 20);
    _maskScalingPopup = new HUDPopUpButton(false, this);
    _maskScalingPopup->setGeometry(70, 6, 150, 22);
    // Item data holds the scaling code: 0 for Centered, 1 for Tiled and 2 for Scaled.
    _maskScalingPopup->addItem(hudText("Centered"), 0);
    _maskScalingPopup->addItem(hudText("Tiled"), 1);
    _maskScalingPopup->addItem(hudText("Scaled"), 2);
    connect(_maskScalingPopup, &HUDPopUpButton::activated, this,
            [this] { imageMaskToolsAction(_maskScalingPopup); });
}

void HUDImageMaskTools::updateImageMaskTools()
{
    if (!_controller.graphicView() || _controller.selectedGraphics().isEmpty())
        return;
    // Only the first selected graphic is read.
    qint64 scaling = _controller.selectedGraphics().first()->fillImageScaling();
    // For example, a stored scaling of 5 shows as Scaled.
    if (scaling != 0 && scaling != 1)
        scaling = 2; // any other value is drawn as cropped
    // Selects the item whose data equals the scaling.
    for (QAction* item : _maskScalingPopup->itemMenu()->actions())
        if (item->data().toLongLong() == scaling)
            _maskScalingPopup->selectItem(item);
}

void HUDImageMaskTools::imageMaskToolsAction(QObject* sender)
{
    // Returns unless the pop-up was the sender, something is selected, and an item is chosen.
    if (sender != _maskScalingPopup || _controller.selectedGraphics().isEmpty()
        || !_maskScalingPopup->selectedItem())
        return;
    // Only the first selected graphic is changed, which matches what the refresh reads.
    _controller.selectedGraphics().first()->setFillImageScaling(
        _maskScalingPopup->selectedItem()->data().toLongLong());
}
