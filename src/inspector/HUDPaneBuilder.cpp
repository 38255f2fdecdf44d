/*
 * Creates each pane control as a child of the current target widget, with its object name and a
 * fixed geometry, and connects its user signal to a copy of the pane's action with the control
 * itself as the sender. The builder holds the controller by reference: fields and combo boxes
 * register their text with watchTextField, and sliders and dials register with groupDragOfControl.
 * group() makes sub-views under the root, and setTarget() decides where later controls go.
 * valueRow and strokeRow put labels, sliders, fields, steppers, wells and pop-ups into rows at
 * fixed offsets. HUDValueControls reads a value from whichever of its three controls sent and
 * shows a value in all three. The static helpers set sliders and check boxes without it counting
 * as the user's change.
 */
#include "inspector/HUDPaneBuilder.h"

#include "controls/LBCircularSlider.h"
#include "controls/LBCompImageButton.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDWindowController.h"
#include "platform/ui/ColorWell.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

// The target starts as the pane view itself, so controls made before any setTarget go straight
// into the pane.
HUDPaneBuilder::HUDPaneBuilder(HUDWindowController& controller, QWidget* view, Action action)
    : _controller(controller), _root(view), _target(view), _action(std::move(action))
{}

QWidget* HUDPaneBuilder::group(const QString& name, int x, int y, int width, int height)
{
    // Groups are parented to the root, not to the target, so a group made while another group is
    // the target still sits directly in the pane.
    auto* view = new QWidget(_root);
    view->setObjectName(name);
    view->setGeometry(x, y, width, height);
    return view;
}

HUDLabel* HUDPaneBuilder::label(const QString& text, int x, int y, int width, const QString& name)
{
    auto* label = new HUDLabel(text, _target);
    label->setObjectName(name);
    label->setGeometry(x, y, width, 18);
    return label;
}

HUDTextField* HUDPaneBuilder::field(const QString& name, int x, int y, int width)
{
    auto* field = new HUDTextField(_target);
    field->setObjectName(name);
    field->setGeometry(x, y, width, 19);
    // The field commits through the controller's text watching, not through a signal connected
    // here. The lambda holds its own copy of the action, so it keeps working after the builder is
    // gone.
    _controller.watchTextField(field, [action = _action, field] { action(field); });
    return field;
}

HUDStepper* HUDPaneBuilder::stepper(const QString& name, int x, int y, double minimum,
                                    double maximum, double increment)
{
    auto* stepper = new HUDStepper(_target);
    stepper->setObjectName(name);
    stepper->move(x, y);
    stepper->setRange(minimum, maximum);
    stepper->setIncrement(increment);
    // Using the stepper as the connection's context ends the connection when the stepper is
    // destroyed.
    QObject::connect(stepper, &HUDStepper::valueChanged, stepper,
                     [action = _action, stepper] { action(stepper); });
    return stepper;
}

HUDSlider* HUDPaneBuilder::slider(const QString& name, int x, int y, int width, int minimum,
                                  int maximum)
{
    auto* slider = new HUDSlider(_target);
    slider->setObjectName(name);
    slider->setGeometry(x, y, width, 16);
    slider->setRange(minimum, maximum);
    // Panes set their sliders with the signals blocked (HUDPaneBuilder::setValue), so
    // every change reported here is the user's.
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [action = _action, slider] { action(slider); });
    // With the controller grouping the drag, a press-drag-release makes one undo step even though
    // valueChanged fires many times.
    _controller.groupDragOfControl(slider);
    return slider;
}

HUDCheckbox* HUDPaneBuilder::checkbox(const QString& name, const QString& title, int x, int y,
                                      int width)
{
    auto* box = new HUDCheckbox(title, _target);
    box->setObjectName(name);
    box->setGeometry(x, y, width, 18);
    // A new box cycles only between on and off until setState makes it mixed.
    box->setTristate(false);
    QObject::connect(box, &QAbstractButton::clicked, box, [action = _action, box] { action(box); });
    return box;
}

HUDPopUpButton* HUDPaneBuilder::popUp(const QString& name, int x, int y, int width)
{
    auto* popUp = new HUDPopUpButton(false, _target);
    popUp->setObjectName(name);
    popUp->setGeometry(x, y, width, 18);
    QObject::connect(popUp, &HUDPopUpButton::activated, popUp,
                     [action = _action, popUp] { action(popUp); });
    return popUp;
}

HUDComboBox* HUDPaneBuilder::comboBox(const QString& name, int x, int y, int width)
{
    auto* box = new HUDComboBox(_target);
    box->setObjectName(name);
    box->setGeometry(x, y, width, 20);
    // NoInsert keeps Return from adding the typed text as a list item. Typed text commits through
    // the watched line edit, and a pick from the list commits through activated.
    box->setInsertPolicy(QComboBox::NoInsert);
    _controller.watchTextField(box->lineEdit(), [action = _action, box] { action(box); });
    QObject::connect(box, &QComboBox::activated, box, [action = _action, box] { action(box); });
    return box;
}

platform::ColorWell* HUDPaneBuilder::colorWell(const QString& name, int x, int y, int width)
{
    auto* well = new platform::ColorWell(_target);
    well->setObjectName(name);
    well->setGeometry(x, y, width, 20);
    QObject::connect(well, &platform::ColorWell::colorChanged, well,
                     [action = _action, well](const QColor& color) {
                         // The well takes the chosen colour before the action runs, so the action
                         // reads the new colour from the well itself.
                         well->setColor(color);
                         action(well);
                     });
    return well;
}

LBCircularSlider* HUDPaneBuilder::dial(const QString& name, int x, int y, int size, int snapMarks)
{
    auto* dial = new LBCircularSlider(_target);
    dial->setObjectName(name);
    dial->setGeometry(x, y, size, size);
    dial->setAppearance(LBCircularSlider::HUDAppearance);
    dial->setHUDAppearance(true);
    // A count of zero or less leaves the dial's own snap setting untouched.
    if (snapMarks > 0)
        dial->setNumberOfSnapMarks(snapMarks);
    // The dial reports through its own action callback rather than a Qt signal, and it passes
    // itself as the sender.
    dial->setAction([action = _action](LBCircularSlider* sender) { action(sender); });
    _controller.groupDragOfControl(dial);
    return dial;
}

LBCompImageButton* HUDPaneBuilder::button(const QString& name, const QString& title, int x, int y,
                                          int width, int tag)
{
    // Buttons start with the normal pictures; the pressed set from smallButtonPressedImages is a
    // separate list.
    auto* button = new LBCompImageButton(smallButtonImages(), _target);
    button->setObjectName(name);
    button->setGeometry(x, y, width, 18);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTag(tag);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [action = _action, button] { action(button); });
    return button;
}

QString HUDPaneBuilder::smallButtonImages()
{
    // Six pipe-separated picture names: three for the resting button and three for the highlighted
    // one. The pressed set differs only in the first three, which end in 1 instead of 0.
    return QStringLiteral("HUDSmCapLeft0|HUDSmMiddle0|HUDSmDividerRight0|HUDSmCapLeftH|"
                          "HUDSmMiddleH|HUDSmDividerRightH");
}

QString HUDPaneBuilder::smallButtonPressedImages()
{
    return QStringLiteral("HUDSmCapLeft1|HUDSmMiddle1|HUDSmDividerRight1|HUDSmCapLeftH|"
                          "HUDSmMiddleH|HUDSmDividerRightH");
}

void HUDPaneBuilder::setValue(HUDSlider* slider, int value)
{
    // The blocker stops valueChanged until the end of this scope, so the action connected in
    // slider() does not run for a value the pane sets itself.
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
}

void HUDPaneBuilder::setState(HUDCheckbox* box, bool on, bool mixed)
{
    // Tristate is allowed only while the box shows mixed. Only clicked is connected to the action,
    // so this state change does not run it.
    box->setTristate(mixed);
    box->setCheckState(mixed ? Qt::PartiallyChecked : on ? Qt::Checked : Qt::Unchecked);
}

bool HUDPaneBuilder::clickedState(HUDCheckbox* box)
{
    // In Qt's tristate cycle, a click on a mixed box lands on checked, but a click from unchecked
    // lands on partially checked; that case is turned into checked so the result is only on or
    // off.
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    // Leaving tristate makes the next click a plain two-state toggle.
    box->setTristate(false);
    return box->checkState() == Qt::Checked;
}

HUDValueControls HUDPaneBuilder::valueRow(const QString& name, const QString& title,
                                          const char* valueName, int y, int labelWidth,
                                          int sliderWidth, int fieldWidth, int sliderMaximum,
                                          double stepperMaximum)
{
    // The parts line up by small vertical offsets: label at y+1, slider at y+2, field at y,
    // stepper at y-2. With widths of 60, 100 and 40, the slider starts at x 68, the field at 172
    // and the stepper at 214.
    label(title, 8, y + 1, labelWidth);
    HUDValueControls row;
    // The row keeps the controller so that value() can have typed text checked against the
    // stepper's range.
    row.controller = &_controller;
    row.name = valueName;
    const int sliderX = 8 + labelWidth;
    row.slider =
        slider(name + QStringLiteral("Slider"), sliderX, y + 2, sliderWidth, 0, sliderMaximum);
    const int fieldX = sliderX + sliderWidth + 4;
    row.field = field(name + QStringLiteral("Field"), fieldX, y, fieldWidth);
    row.stepper = stepper(name + QStringLiteral("Stepper"), fieldX + fieldWidth + 2, y - 2, 0.0,
                          stepperMaximum, 1.0);
    return row;
}

HUDStrokeControls HUDPaneBuilder::strokeRow(const QString& prefix, const QString& title, int y,
                                            bool hasNoneItem)
{
    // Columns are fixed: colour well at x 52, size field at 90, stepper at 136 and style pop-up at
    // 154.
    label(title, 8, y + 4, 44);
    HUDStrokeControls row;
    row.color = colorWell(prefix + QStringLiteral("StrokeColor"), 52, y + 2, 32);
    row.sizeField = field(prefix + QStringLiteral("StrokeSizeField"), 90, y + 3, 44);
    row.sizeStepper =
        stepper(prefix + QStringLiteral("StrokeSizeStepper"), 136, y + 1, 0.0, 1000.0, 1.0);
    row.stylePopup = popUp(prefix + QStringLiteral("StrokeStylePopup"), 154, y + 3, 70);
    HUDWindowController::setImagesForStrokeStylePopup(row.stylePopup, hasNoneItem);
    row.color->setColor(Qt::black);
    row.sizeField->setText(QStringLiteral("1"));
    row.sizeStepper->setValue(1.0);
    return row;
}

bool HUDValueControls::owns(QObject* control) const
{
    // Lets a pane's action find out whether the sender belongs to this row before it asks for
    // value().
    return control == slider || control == field || control == stepper;
}

qint64 HUDValueControls::value(QObject* sender) const
{
    if (sender == slider)
        return slider->value();
    if (sender == field) {
        // A text that is no number is no value (not 0): the caller keeps what was there.
        // Nor is a number the stepper would not reach (a blur of 10^11 points).
        const std::optional<double> typed = controller->typedNumber(
            field, field->text(),
            {name, stepper->minimum(), stepper->maximum(), false, false, true});
        // No number gives -1. A number is cut toward zero on conversion, so a typed 12.7 gives 12.
        return typed ? qint64(*typed) : -1;
    }
    // Any sender that is neither the slider nor the field is read as the stepper, truncated to a
    // whole number.
    return qint64(stepper->value());
}

void HUDValueControls::show(qint64 value, const QString& text, bool mixed) const
{
    // Mixed empties only the field; the stepper and the slider still move to `value`.
    field->showValue(mixed ? QString() : text);
    stepper->setValue(double(value));
    // The slider is capped at its maximum: with a maximum of 100 and a value of 250, the slider
    // stops at 100 while the stepper holds 250.
    HUDPaneBuilder::setValue(slider, int(std::min<qint64>(value, slider->maximum())));
}
