/*
 * Gives Qt widgets a dark heads-up look drawn from named bundle pictures. The *Cell functions
 * build a picture name from a control's state, drawHUDImage and drawHUDThreePart place the
 * pictures, and HUDStyle, a proxy over Fusion, sends sliders, combo boxes, check boxes, radio
 * buttons, line edits and pop-up buttons to them. installHUDStyle gives a widget the shared style,
 * a white-on-dark palette and an 11-pixel font; every control's constructor here except the
 * stepper's calls it. Text fields and combo boxes select their whole text on focus and keep the
 * focusing click from collapsing it, and showValue replaces the text without losing a whole
 * selection.
 */
#include "inspector/HUDControls.h"

#include "platform/drawing/Bundle.h"
#include "platform/drawing/Image.h"
#include "platform/ui/ShownText.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QStyleOptionSlider>

#include <algorithm>

// --- Pictures ---

HUDThreePart HUDSliderCell::barImages()
{
    return {QStringLiteral("HUDSliderBarLeft"), QStringLiteral("HUDSliderBarMiddle"),
            QStringLiteral("HUDSliderBarRight")};
}

QString HUDSliderCell::knobImageHilited(bool hilited)
{
    return hilited ? QStringLiteral("HUDSliderKnobRoundH") : QStringLiteral("HUDSliderKnobRound");
}

QString HUDCheckboxCell::checkboxImage(Qt::CheckState state, bool hilited)
{
    // For example, a checked, highlighted box gives "HUDCheckbox1H", and a partly checked,
    // unhighlighted one gives "HUDCheckboxMN".
    const QChar mark = state == Qt::Checked            ? QLatin1Char('1')
                       : state == Qt::PartiallyChecked ? QLatin1Char('M')
                                                       : QLatin1Char('0');
    return QStringLiteral("HUDCheckbox") + mark + (hilited ? QLatin1Char('H') : QLatin1Char('N'));
}

QString HUDStepperCell::stepperImage(bool topHilite, bool bottomHilite)
{
    // When both halves are highlighted, the top picture wins.
    if (topHilite)
        return QStringLiteral("HUDStepperT");
    if (bottomHilite)
        return QStringLiteral("HUDStepperB");
    return QStringLiteral("HUDStepper0");
}

QString HUDRadioButtonCell::buttonImage(bool selected, bool hilited)
{
    return QStringLiteral("HUDRadioButton") + (selected ? QLatin1Char('1') : QLatin1Char('0'))
           + (hilited ? QLatin1Char('H') : QLatin1Char('N'));
}

HUDThreePart HUDComboBoxCell::images(bool hilited)
{
    return {QStringLiteral("HUDComboBoxLeft"), QStringLiteral("HUDComboBoxCenter"),
            hilited ? QStringLiteral("HUDComboBoxRight1") : QStringLiteral("HUDComboBoxRight0")};
}

HUDThreePart HUDPopUpButtonCell::buttonImages(bool pullDown, bool hilited)
{
    // The state digit ends every piece's name, so a pressed pull-down gets
    // "HUDPullDownButtonRight1" as its right piece.
    const QString state = hilited ? QStringLiteral("1") : QStringLiteral("0");
    return {QStringLiteral("HUDPopUpButtonLeft") + state,
            QStringLiteral("HUDPopUpButtonCenter") + state,
            (pullDown ? QStringLiteral("HUDPullDownButtonRight")
                      : QStringLiteral("HUDPopUpButtonRight"))
                + state};
}

HUDThreePart HUDTextFieldCell::fieldImages()
{
    return {QStringLiteral("HUDTextFieldLeft"), QStringLiteral("HUDTextFieldCenter"),
            QStringLiteral("HUDTextFieldRight")};
}

HUDThreePart HUDSegmentedCell::buttonImages(int segmentIndex, int segmentCount, bool hilited)
{
    const QString state = hilited ? QStringLiteral("1") : QStringLiteral("0");
    const QString center = QStringLiteral("HUDPopUpButtonCenter") + state;
    // Only the first segment gets the left cap and only the last gets the right one; a lone
    // segment gets both. With three segments, index 1 gets the centre picture for all three
    // pieces.
    return {segmentIndex == 0 ? QStringLiteral("HUDPopUpButtonLeft") + state : center, center,
            segmentIndex == segmentCount - 1 ? QStringLiteral("HUDSegmentedControlRight") + state
                                             : center};
}

QSizeF hudImageSize(const QString& name)
{
    const platform::ImagePtr image = platform::Image::imageNamed(name);
    // A missing picture gives an empty size, which turns the rectangles below into zero-width ones
    // that drawHUDImage skips.
    return image ? image->size() : QSizeF();
}

void drawHUDImage(QPainter& painter, const QString& name, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The ratio is at least 2, so a 1x device draws the 2x pixmap scaled down into rect, and a 3x
    // device asks for 3x.
    const qreal ratio =
        std::max<qreal>(2.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const QPixmap pixmap = platform::Bundle().pixmapNamed(name, ratio);
    if (!pixmap.isNull())
        painter.drawPixmap(rect, pixmap, QRectF());
}

void drawHUDThreePart(QPainter& painter, const HUDThreePart& parts, const QRectF& rect)
{
    const QSizeF left = hudImageSize(parts.left);
    const QSizeF right = hudImageSize(parts.right);
    // Both caps get the taller cap's height, at least 1, and are centred vertically. A 22-pixel
    // rect with 18-pixel caps puts them 2 pixels down.
    const double height = std::max({left.height(), right.height(), 1.0});
    const double y = rect.y() + (rect.height() - height) / 2.0;
    drawHUDImage(painter, parts.left, QRectF(rect.x(), y, left.width(), height));
    drawHUDImage(painter, parts.right,
                 QRectF(rect.right() - right.width(), y, right.width(), height));
    // The centre is stretched over the gap between the caps. In a rect narrower than both caps its
    // width is 0 or less and it is skipped.
    drawHUDImage(
        painter, parts.center,
        QRectF(rect.x() + left.width(), y, rect.width() - left.width() - right.width(), height));
}

// --- Style ---

namespace {
// Set on the menu of a pop-up whose items are pictures.
const char* const pictureMenuProperty = "hudPictureMenu";
} // namespace

// Every control, element and metric not handled below is drawn and measured by Fusion.
HUDStyle::HUDStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

HUDStyle* HUDStyle::shared()
{
    // Created once and never deleted, so every widget can keep pointing at it for the life of the
    // program.
    static HUDStyle* style = new HUDStyle;
    return style;
}

QRect HUDStyle::knobRect(const QRect& bar, int minimum, int maximum, int value, QSize knob)
{
    // The knob travels over the bar's width less its own, so at the maximum it ends at the bar's
    // right edge. For a bar at x 0 of width 100, a 10-pixel knob and value 5 in 0–10, the fraction
    // is 0.5 and x is 45. An empty range puts the knob at the left.
    const double barWidth = bar.width() - knob.width();
    const double fraction = maximum > minimum ? double(value - minimum) / (maximum - minimum) : 0.0;
    const int x = bar.x() + qRound(fraction * barWidth);
    return QRect(x, bar.center().y() - knob.height() / 2, knob.width(), knob.height());
}

QRect HUDStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl sub, const QWidget* widget) const
{
    if (control == CC_Slider) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Vertical sliders are left to Fusion.
            if (slider->orientation == Qt::Horizontal) {
                const QRect bar = option->rect;
                // The knob is measured from its unpressed picture, and the pressed picture is
                // drawn into the same rect.
                const QSize knob = hudImageSize(HUDSliderCell::knobImageHilited(false)).toSize();
                if (sub == SC_SliderHandle)
                    return knobRect(bar, slider->minimum, slider->maximum, slider->sliderPosition,
                                    knob);
                if (sub == SC_SliderGroove)
                    return bar;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

void HUDStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const
{
    if (control == CC_Slider) {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (slider && slider->orientation == Qt::Horizontal) {
            drawHUDThreePart(*painter, HUDSliderCell::barImages(), option->rect);
            // The knob is highlighted only when it is the part being pressed, so a press on the
            // groove leaves it plain.
            const bool pressed =
                slider->activeSubControls & SC_SliderHandle && slider->state & State_Sunken;
            // Goes through subControlRect so that drawing and Qt's hit testing share one knob
            // position.
            const QRect knob = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
            drawHUDImage(*painter, HUDSliderCell::knobImageHilited(pressed), knob);
            return;
        }
    }
    if (control == CC_ComboBox) {
        // The whole box is drawn here. Its editable field draws no panel of its own (see
        // PE_PanelLineEdit below).
        const bool pressed = option->state & State_Sunken;
        drawHUDThreePart(*painter, HUDComboBoxCell::images(pressed), option->rect);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void HUDStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const
{
    const bool pressed = option->state & State_Sunken;
    switch (element) {
    case PE_IndicatorCheckBox: {
        // NoChange is tested first, so a tri-state box shows the partly checked picture.
        const Qt::CheckState state = option->state & State_NoChange ? Qt::PartiallyChecked
                                     : option->state & State_On     ? Qt::Checked
                                                                    : Qt::Unchecked;
        const QString name = HUDCheckboxCell::checkboxImage(state, pressed);
        // Drawn at the picture's own size from the option's top-left corner, not stretched to the
        // option rect.
        drawHUDImage(*painter, name, QRectF(option->rect.topLeft(), hudImageSize(name)));
        return;
    }
    case PE_IndicatorRadioButton: {
        const QString name = HUDRadioButtonCell::buttonImage(option->state & State_On, pressed);
        drawHUDImage(*painter, name, QRectF(option->rect.topLeft(), hudImageSize(name)));
        return;
    }
    case PE_PanelLineEdit:
        // Inside a combo box the combo's frame is already painted.
        if (widget && qobject_cast<const QComboBox*>(widget->parentWidget()))
            return;
        drawHUDThreePart(*painter, HUDTextFieldCell::fieldImages(), option->rect);
        return;
    // No focus rectangle is drawn for any control.
    case PE_FrameFocusRect: return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void HUDStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    if (element == CE_PushButton) {
        // Only HUDPopUpButton push buttons are drawn from pictures; any other QPushButton falls
        // through to Fusion.
        if (const auto* button = qobject_cast<const HUDPopUpButton*>(widget)) {
            const bool pressed = option->state & State_Sunken;
            const HUDThreePart parts =
                HUDPopUpButtonCell::buttonImages(button->pullsDown(), pressed);
            drawHUDThreePart(*painter, parts, option->rect);
            // A pull-down shows only its frame. A pop-up shows its selected item between the caps,
            // 2 pixels in from the left cap.
            if (!button->pullsDown() && button->selectedItem()) {
                const double left = hudImageSize(parts.left).width() + 2;
                const double right = hudImageSize(parts.right).width();
                const QRectF room(option->rect.x() + left, option->rect.y(),
                                  option->rect.width() - left - right, option->rect.height());
                const QIcon icon = button->selectedItem()->icon();
                if (!icon.isNull()) {
                    // A picture item (a line style, an arrow) shows its picture, in white.
                    const QSize size = icon.actualSize(room.size().toSize(), QIcon::Active);
                    // The icon is left-aligned and centred vertically in the room between the
                    // caps.
                    const QPoint at(int(room.x()), int(room.center().y() - size.height() / 2.0));
                    icon.paint(painter, QRect(at, size), Qt::AlignCenter, QIcon::Active);
                    return;
                }
                painter->setPen(Qt::white);
                painter->setFont(widget->font());
                // Text too wide for the room is cut off with an ellipsis on the right.
                painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                                  painter->fontMetrics().elidedText(
                                      platform::textOfMenuItem(button->selectedItem()->text()),
                                      Qt::ElideRight, int(room.width())));
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int HUDStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const
{
    switch (metric) {
    case PM_SliderLength:
        // Both slider metrics come from the knob picture, so Qt's layout agrees with knobRect.
        return qRound(hudImageSize(HUDSliderCell::knobImageHilited(false)).width());
    case PM_SliderThickness:
        return qRound(hudImageSize(HUDSliderCell::knobImageHilited(false)).height());
    case PM_SmallIconSize:
        // Only menus marked by setItemPicture get 36-pixel icons; other widgets keep Fusion's
        // size.
        if (widget && widget->property(pictureMenuProperty).toBool())
            return 36;
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    // Check box and radio indicators take 14 by 14 pixels in layout, while their pictures are
    // drawn at their own size from the top-left corner.
    case PM_ExclusiveIndicatorHeight: return 14;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void installHUDStyle(QWidget* widget)
{
    // The style is set before the palette and font are changed, and the palette is read back from
    // the widget itself.
    widget->setStyle(HUDStyle::shared());
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    // A control that takes no input shows it, as its stepper does: dimmed.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    // A selection shows on the dark fields in the program's own selection colour.
    palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Base is the field background behind white Text, and Button is the control background.
    palette.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Button, QColor(0x2e, 0x2e, 0x2e));
    widget->setPalette(palette);
    QFont font = widget->font();
    // A pixel size, so the text takes 11 pixels whatever the screen's dots per inch.
    font.setPixelSize(11);
    widget->setFont(font);
}

// --- Controls ---

HUDSlider::HUDSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    installHUDStyle(this);
}

HUDLabel::HUDLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    installHUDStyle(this);
}

void HUDLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRect r = contentsRect();
    // Follows the label's own alignment and word wrapping, so the painted text lays out as QLabel
    // would.
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Black text is drawn one pixel lower first and the white text over it, which leaves a shadow
    // below each glyph.
    painter.setPen(Qt::black);
    painter.drawText(r.translated(0, 1), flags, text());
    painter.setPen(Qt::white);
    painter.drawText(r, flags, text());
}

HUDCheckbox::HUDCheckbox(const QString& title, QWidget* parent) : QCheckBox(title, parent)
{
    installHUDStyle(this);
}

HUDRadioButton::HUDRadioButton(const QString& title, QWidget* parent) : QRadioButton(title, parent)
{
    installHUDStyle(this);
}

HUDTextField::HUDTextField(QWidget* parent) : QLineEdit(parent)
{
    installHUDStyle(this);
    // With a frame, the style is asked for PE_PanelLineEdit, which draws the three-part field.
    setFrame(true);
}

void HUDTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    selectAll();
    // Flags the next mouse press, which would otherwise place the caret and drop the selection
    // just made.
    _selectAllText = true;
}

// Records whether the focused field had its whole text selected, so the destructor can select the
// whole new text after setText drops the selection. For example, a focused field showing "12"
// fully selected, given "13" by showValue, ends with "13" selected.
HUDWholeSelectionKeeper::HUDWholeSelectionKeeper(QLineEdit* field)
    : _field(field), _wholeSelected(field->hasFocus() && field->selectedText() == field->text())
{}

HUDWholeSelectionKeeper::~HUDWholeSelectionKeeper()
{
    if (_wholeSelected && _field->hasFocus() && _field->selectedText() != _field->text())
        _field->selectAll();
}

void HUDTextField::showValue(const QString& value)
{
    // Unchanged text is left alone, so the caret and selection stay where they are.
    if (value != text()) {
        const HUDWholeSelectionKeeper keeper(this);
        setText(value);
    }
    // What it shows is the graphics' again, as after setText.
    setModified(false);
}

void HUDTextField::mousePressEvent(QMouseEvent* event)
{
    if (_selectAllText) {
        // The click that focused the field keeps the whole text selected.
        _selectAllText = false;
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

HUDComboBox::HUDComboBox(QWidget* parent) : QComboBox(parent)
{
    installHUDStyle(this);
    setEditable(true);
    // The filter sees presses on the field, which gets the clicks rather than the box. The field
    // gets the same style and palette as the box.
    lineEdit()->installEventFilter(this);
    installHUDStyle(lineEdit());
}

bool HUDComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && _selectAllText) {
        _selectAllText = false;
        lineEdit()->selectAll();
        // Returning true eats the press, so the field neither moves the caret nor drops the
        // selection.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void HUDComboBox::focusInEvent(QFocusEvent* event)
{
    // The box takes the focus for its field (its focus proxy) and hands the field the
    // event by a direct call, which no filter of the field sees: the whole text is
    // selected here, whatever brought the focus.
    QComboBox::focusInEvent(event);
    lineEdit()->selectAll();
    _selectAllText = true;
}

void HUDComboBox::showValue(const QString& value)
{
    if (value != currentText()) {
        const HUDWholeSelectionKeeper keeper(lineEdit());
        setEditText(value);
    }
    lineEdit()->setModified(false);
}

// A press within 20 pixels of the right edge opens the list. Clearing the flag there keeps that
// press from being spent, so the next click in the field behaves normally.
void HUDComboBox::mousePressEvent(QMouseEvent* event)
{
    // The arrow: the click also opens the list.
    if (event->position().x() >= width() - 20)
        _selectAllText = false;
    QComboBox::mousePressEvent(event);
}

HUDPopUpButton::HUDPopUpButton(bool pullsDown, QWidget* parent)
    : QPushButton(parent), _pullsDown(pullsDown), _menu(new QMenu(this))
{
    installHUDStyle(this);
    // A pop-up takes the triggered item as its selection; a pull-down keeps none. Both emit
    // activated.
    connect(_menu, &QMenu::triggered, this, [this](QAction* item) {
        if (!_pullsDown)
            selectItem(item);
        Q_EMIT activated(item);
    });
    connect(this, &QPushButton::clicked, this, [this] {
        // The menu opens below the button's bottom-left corner; a pop-up passes its selected item
        // so QMenu places that item at the point.
        _menu->popup(mapToGlobal(QPoint(0, height())), _pullsDown ? nullptr : _selected);
    });
}

void HUDPopUpButton::setItemPicture(QAction* item, const QString& name)
{
    // The 2x picture is kept white for highlighted items. A copy tinted with the menu's text
    // colour through SourceIn, which keeps the picture's alpha, is shown in the normal state.
    const QPixmap white = platform::Bundle().pixmapNamed(name, 2.0);
    QPixmap dark = white;
    {
        QPainter painter(&dark);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(dark.rect(), _menu->palette().color(QPalette::Text));
    }
    QIcon icon;
    icon.addPixmap(dark, QIcon::Normal);
    icon.addPixmap(white, QIcon::Active);
    icon.addPixmap(white, QIcon::Selected);
    item->setIcon(icon);
    // The picture's name goes into the icon text, which the blank title below keeps from showing.
    item->setIconText(name);
    // A blank title: an empty one would show the icon text.
    item->setText(QStringLiteral(" "));
    // Pictures wider than the menu's usual icons, at a size one can tell them apart.
    if (!_menu->property(pictureMenuProperty).toBool()) {
        _menu->setProperty(pictureMenuProperty, true);
        _menu->setStyle(HUDStyle::shared());
    }
}

QAction* HUDPopUpButton::addItem(const QString& title, const QVariant& tag)
{
    // Titles are what the items show (a mask's name), never keys.
    QAction* item = _menu->addAction(platform::titleForMenuItem(title));
    item->setData(tag);
    // A pop-up's first item is selected until another is chosen.
    if (!_selected && !_pullsDown)
        _selected = item;
    return item;
}

void HUDPopUpButton::selectItem(QAction* item)
{
    _selected = item;
    update();
}

int HUDPopUpButton::indexOfSelectedItem() const
{
    // Gives -1 when no item is selected.
    return _menu->actions().indexOf(_selected);
}

HUDStepper::HUDStepper(QWidget* parent) : QWidget(parent)
{
    // The stepper takes the size of its unpressed picture and never resizes.
    setFixedSize(hudImageSize(HUDStepperCell::stepperImage(false, false)).toSize());
}

void HUDStepper::setValue(double value)
{
    // std::clamp needs _minimum not above _maximum.
    _value = std::clamp(value, _minimum, _maximum);
    update();
}

void HUDStepper::setRange(double minimum, double maximum)
{
    _minimum = minimum;
    _maximum = maximum;
    // Clamps the current value into the new range.
    setValue(_value);
}

QString HUDStepper::currentImage() const
{
    // _pressed is 1 for the top half, -1 for the bottom and 0 when released.
    return HUDStepperCell::stepperImage(_pressed > 0, _pressed < 0);
}

void HUDStepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    drawHUDImage(painter, currentImage(), QRectF(QPointF(0, 0), hudImageSize(currentImage())));
}

void HUDStepper::mousePressEvent(QMouseEvent* event)
{
    // A press in the top half steps up and in the bottom half steps down. At a height of 22, y 5
    // gives 1 and adds the increment; at the maximum the value is clamped, stays the same and no
    // signal is sent.
    _pressed = event->position().y() < height() / 2.0 ? 1 : -1;
    const double before = _value;
    setValue(_value + _pressed * _increment);
    if (_value != before)
        Q_EMIT valueChanged(_value);
    update();
}

void HUDStepper::mouseReleaseEvent(QMouseEvent*)
{
    _pressed = 0;
    update();
}

HUDSegmentedControl::HUDSegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
{
    installHUDStyle(this);
    setLabels(labels);
}

void HUDSegmentedControl::setLabels(const QStringList& labels)
{
    _labels = labels;
    // Every change of labels keeps the control at 18 pixels high; its width comes from its layout.
    setFixedHeight(18);
    update();
}

void HUDSegmentedControl::setSelectedSegment(int segment)
{
    _selected = segment;
    update();
}

int HUDSegmentedControl::segmentAt(const QPointF& point) const
{
    if (_labels.isEmpty() || point.x() < 0 || point.x() >= width())
        return -1;
    // Segments share the width equally: at a width of 90 with three labels, x 60 gives 60*3/90 =
    // 2. The min keeps the result below the label count.
    return std::min(int(point.x() * _labels.size() / width()), int(_labels.size()) - 1);
}

void HUDSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int count = int(_labels.size());
    if (count == 0)
        return;
    const double segment = double(width()) / count;
    for (int i = 0; i < count; ++i) {
        const QRectF r(i * segment, 0, segment, height());
        // While another segment is pressed, the selected one is drawn unhighlighted, so only one
        // segment lights at a time.
        const bool pressed = i == _pressed || (i == _selected && _pressed < 0);
        const HUDThreePart parts = HUDSegmentedCell::buttonImages(i, count, pressed);
        drawHUDThreePart(painter, parts, r);
        if (i > 0)
            drawHUDImage(painter, HUDSegmentedCell::dividerImage(), QRectF(r.x(), 0, 1, height()));
        painter.setPen(Qt::white);
        painter.drawText(
            r.adjusted(4, 0, -4, 0), Qt::AlignCenter,
            painter.fontMetrics().elidedText(_labels.at(i), Qt::ElideRight, int(r.width()) - 8));
    }
}

void HUDSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    // A press outside the control gives -1, which no segment matches.
    _pressed = segmentAt(event->position());
    update();
}

void HUDSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    const int segment = segmentAt(event->position());
    // Only a release over the segment that was pressed counts as a click, so dragging off cancels
    // it. Only clicks emit segmentClicked; setSelectedSegment does not.
    const bool clicked = segment >= 0 && segment == _pressed;
    _pressed = -1;
    if (clicked) {
        _selected = segment;
        Q_EMIT segmentClicked(segment);
    }
    update();
}
