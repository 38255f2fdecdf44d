// The Font pane (family, face, size, colour and alignment of text, and the conversion of
// text boxes to the outlines of their letters), the Font Preview pane, and the table rows
// of every text pane.

#include "canvas/LBGraphicView.h"
#include "controls/LBCompImageButton.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDTextTools.h"
#include "inspector/HUDWindow.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UndoManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FontManager.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/KXFontPreviewViewController.h"
#include "platform/ui/TextView.h"
#include "shapes/LBBezierPath.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using platform::AttributedString;
using platform::Range;

namespace {

// Runs the Font pane, the Font Preview pane and the table that registers every text pane. The
// target is either the text views being edited in place, their selections or insertion points, or,
// when none are open, the whole text of each selected text graphic. selectedFontFamilyName and
// targetAlignment merge every target into one shown value or a mixed one, and updateFontTools
// fills the boxes from that. The family and face boxes are backed by lists loaded only when needed
// and are changed by choosing, by completion while typing, or by the arrow keys, which mark the
// choice as dirty. fontToolsAction then applies only dirty choices through applyFontToTarget. Text
// can also be replaced by outline shapes. registerTextPanes registers each pane with update and
// action callbacks that find the pane's view in the window. The defaults key: when true, text is
// converted to outlines without asking. The alert's suppression button sets it.
const QString convertAlertKey = QStringLiteral("DisableConvertTextToOutlinesAlert");

QString hudText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("HUD Tools"));
}

QString undoText(const char* key)
{
    return platform::LocalizedString(QLatin1String(key), QStringLiteral("UndoStrings"));
}

QString dialogText(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

platform::FontManager& fontManager()
{
    return platform::FontManager::sharedFontManager();
}

// "%f" prints six decimals, e.g. 12.000000, which stripTrailingZerosFromString then shortens.
QString sizeText(double size)
{
    return HUDWindowController::stripTrailingZerosFromString(QString::asprintf("%f", size));
}

// The image string of a button in a row of joined buttons: its caps by its place, the
// pictures of the highlighted state when `on`.
QString segmentImageString(int place, bool on)
{
    // Place 0 is the first button, 1 a middle one and 2 the last. %1 becomes 1 for the highlighted
    // pictures or 0 for the plain ones; the last three names are the pressed pictures.
    static const QStringList forms = {
        QStringLiteral("HUDCapLeft%1|HUDMiddle%1|HUDDividerRight%1|HUDCapLeftH|HUDMiddleH|"
                       "HUDDividerRightH"),
        QStringLiteral("HUDDividerLeft%1|HUDMiddle%1|HUDDividerRight%1|HUDDividerLeftH|"
                       "HUDMiddleH|HUDDividerRightH"),
        QStringLiteral("HUDDividerLeft%1|HUDMiddle%1|HUDCapRight%1|HUDDividerLeftH|HUDMiddleH|"
                       "HUDCapRightH"),
    };
    return forms.at(place).arg(on ? 1 : 0);
}

// The text views of the palette (being edited in place).
QList<platform::TextView*> textViewsOf(const HUDWindowController& controller)
{
    return controller.textViews();
}

void nameStepOn(platform::UndoManager* undoManager, const char* key)
{
    // Does nothing when the view has no undo manager.
    if (undoManager)
        undoManager->setActionName(undoText(key));
}

} // namespace

// Keeps only text areas that have contents, so callers can dereference contents() without
// checking.
QList<LBTextArea*> selectedGraphicsWithText(const HUDWindowController& controller)
{
    QList<LBTextArea*> graphics;
    for (const LBGraphicPtr& graphic : controller.selectedGraphics())
        if (auto* text = dynamic_cast<LBTextArea*>(graphic.get()); text && text->contents())
            graphics.append(text);
    return graphics;
}

// Calls body once for each in-place text view that has storage, passing that view's selection;
// views without storage are skipped.
void forEachEditedText(
    const HUDWindowController& controller,
    const std::function<void(platform::TextView& view, platform::TextStorage& text,
                             const Range& selection)>& body)
{
    for (platform::TextView* view : controller.textViews())
        if (platform::TextStorage* storage = view->textStorage())
            body(*view, *storage, view->selectedRange());
}

void setSegmentImages(LBCompImageButton* button, int place, bool on)
{
    // The same string is also kept in the "componentImageString" property of the button.
    const QString images = segmentImageString(place, on);
    button->setComponentImageString(images);
    button->setProperty("componentImageString", images);
}

namespace {

// Gives the target fonts made from each run's own font: the whole text of each selected
// graphic (one step, "Set Font"), or each edited view's selection, or for an insertion
// point its typing font. Returns the font that resulted last (none without a target).
std::optional<QFont> applyFontToTarget(HUDWindowController& controller,
                                       const std::function<QFont(const QFont&)>& convert)
{
    std::optional<QFont> result;
    // With no in-place editing, each graphic's whole text is converted and all of them are named
    // as one undo step; an empty selection returns no font.
    if (controller.textViews().isEmpty()) {
        const QList<LBTextArea*> graphics = selectedGraphicsWithText(controller);
        for (LBTextArea* graphic : graphics) {
            platform::TextStorage& text = *graphic->contents();
            result = HUDTextTools::convertFontsInText(text, Range(0, text.length()), convert,
                                                      controller.undoManager());
        }
        if (!graphics.isEmpty())
            controller.nameUndoStep(QStringLiteral("Set Font"));
        return result;
    }
    forEachEditedText(
        controller, [&](platform::TextView& view, platform::TextStorage& text, const Range& range) {
            QVariantMap typing = view.typingAttributes();
            // A non-empty selection that the view lets change is converted in the text. Otherwise
            // only the typing font changes, so what is typed next uses the new font.
            if (!range.isEmpty() && view.shouldChangeTextInRange(range, QString())) {
                result = HUDTextTools::convertFontsInText(text, range, convert, view.undoManager());
                view.didChangeText();
            } else {
                // The typing font, else the font of the text before the insertion point.
                const QFont base =
                    typing.contains(platform::FontAttributeName)
                        ? HUDTextTools::fontFromAttribute(typing.value(platform::FontAttributeName))
                        : HUDTextTools::fontAtIndex(text.attributedString(),
                                                    range.isEmpty()
                                                        ? std::max<qsizetype>(range.location - 1, 0)
                                                        : range.location);
                result = convert(base);
            }
            nameStepOn(view.undoManager(), "Set Font");
            // The typing attributes take the resulting font in both cases.
            typing.insert(platform::FontAttributeName, QVariant::fromValue(*result));
            view.setTypingAttributes(typing);
        });
    return result;
}

} // namespace

// --- Mixed check box ---

HUDMixedCheckbox::HUDMixedCheckbox(const QString& title, QWidget* parent) : QCheckBox(title, parent)
{
    installHUDStyle(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
}

// Maps the box to 1 for on, -1 for mixed and 0 for off; setState takes the same values.
int HUDMixedCheckbox::state() const
{
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return -1;
    default: return 0;
    }
}

void HUDMixedCheckbox::setState(int state)
{
    // Only a mixed state turns tristate on, so a click never steps into the mixed state by itself.
    setTristate(state == -1);
    setCheckState(state == 1 ? Qt::Checked : state == -1 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void HUDMixedCheckbox::nextCheckState()
{
    // Mixed and off go on; on goes off.
    setState(checkState() == Qt::Checked ? 0 : 1);
}

// --- Font pane ---

HUDFontTools::HUDFontTools(HUDWindowController& controller) : _controller(controller)
{
    resize(230, 116);
    const auto label = [this](const char* key, int y) {
        auto* text = new HUDLabel(hudText(key), this);
        text->setGeometry(6, y, 52, 20);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label("Family", 6);
    label("Typeface", 32);
    label("Size", 58);
    _textFontBox = new HUDComboBox(this);
    _textFontBox->setGeometry(62, 6, 160, 22);
    _textFaceBox = new HUDComboBox(this);
    _textFaceBox->setGeometry(62, 32, 160, 22);
    _textSizeBox = new HUDComboBox(this);
    _textSizeBox->setObjectName(QStringLiteral("_textSizeBox"));
    _textSizeBox->setGeometry(62, 58, 62, 22);
    // The preset sizes; the box starts with none chosen, and any other size can be typed.
    for (int size : {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144, 288})
        _textSizeBox->addItem(QString::number(size));
    _textSizeBox->setCurrentIndex(-1);
    for (HUDComboBox* box : {_textFontBox, _textFaceBox, _textSizeBox}) {
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(20);
        // Filtering both the box and its line edit lets eventFilter catch the arrow keys wherever
        // the focus is.
        box->lineEdit()->installEventFilter(this);
        box->installEventFilter(this);
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            // The size applies when typed; the family and face when chosen (their flags).
            if (box == _textSizeBox && !box->lineEdit()->isModified())
                return;
            box->lineEdit()->setModified(false);
            fontToolsAction(box);
        });
        connect(box, &QComboBox::activated, this, [this, box](int) {
            comboBoxSelectionDidChange(box);
            fontToolsAction(box);
        });
    }
    for (HUDComboBox* box : {_textFontBox, _textFaceBox})
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box](const QString& text) {
            // Completes only when text was added, so deleting letters is not undone by completion.
            // For example, typing "Hel" could show a matching family with the rest of its name
            // selected, and the next letter typed replaces that selection.
            const bool forward = text.size() > _typedPrefix.size();
            _typedPrefix = text;
            const QString completed = comboBoxCompletedString(box, text);
            if (forward && completed.size() > text.size()) {
                box->lineEdit()->setText(completed);
                box->lineEdit()->setSelection(int(text.size()),
                                              int(completed.size() - text.size()));
            }
        });
    _textSizeStepper = new HUDStepper(this);
    _textSizeStepper->move(128, 58);
    // The size range 1 to 999 also bounds typed sizes, as fontToolsAction reuses the stepper's
    // minimum and maximum.
    _textSizeStepper->setRange(1, 999);
    _textSizeStepper->setValue(12);
    connect(_textSizeStepper, &HUDStepper::valueChanged, this,
            [this] { fontToolsAction(_textSizeStepper); });
    _textColorButton = new platform::ColorWell(this);
    _textColorButton->setGeometry(180, 58, 42, 22);
    connect(_textColorButton, &platform::ColorWell::colorChanged, this,
            [this] { fontToolsAction(_textColorButton); });

    const QList<QPair<LBCompImageButton**, const char*>> alignments = {
        {&_textLeftAlignmentButton, "Left"},
        {&_textCenterAlignmentButton, "Center"},
        {&_textRightAlignmentButton, "Right"},
        {&_textFullAlignmentButton, "Justify"},
    };
    for (qsizetype i = 0; i < alignments.size(); ++i) {
        auto* button = new LBCompImageButton(this);
        button->setGeometry(int(8 + i * 40), 88, 40, 22);
        button->setTitle(hudText(alignments.at(i).second));
        button->setTitleColor(Qt::white);
        // The first button gets the left cap, the last the right cap, and the two between get
        // dividers.
        setSegmentImages(button, i == 0 ? 0 : i == 3 ? 2 : 1, false);
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { textAlignmentAction(button); });
        *alignments.at(i).first = button;
    }
    _fontPreviewButton = new QPushButton(hudText("Preview"), this);
    _fontPreviewButton->setGeometry(172, 88, 52, 22);
    connect(_fontPreviewButton, &QPushButton::clicked, this,
            [this] { fontToolsAction(_fontPreviewButton); });
    // Shares the Preview button's place, so only one of the two should be shown at a time.
    _convertTextToOutlinesButton = new QPushButton(hudText("Outlines"), this);
    _convertTextToOutlinesButton->setGeometry(172, 88, 52, 22);
    // Hidden when the pane is made: converting is for those who show it.
    _convertTextToOutlinesButton->hide();
    connect(_convertTextToOutlinesButton, &QPushButton::clicked, this,
            [this] { fontToolsAction(_convertTextToOutlinesButton); });
    for (QPushButton* button : {_fontPreviewButton, _convertTextToOutlinesButton}) {
        installHUDStyle(button);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
    }
}

// --- Reading the target ---

std::optional<QFont> HUDFontTools::selectedFontFamilyName(const HUDWindowController& controller,
                                                          QString* familyOut, QString* faceOut,
                                                          double* sizeOut, QColor* colorOut,
                                                          QString* selectedString)
{
    QString family, face;
    double size = 0;
    QColor color;
    QString string;
    std::optional<QFont> font;
    bool first = true;
    // The first target sets all values. Each later target blanks a value it disagrees with, and
    // the font survives only if every target has the same one. Returns true once family, face and
    // size are all mixed. For example, Helvetica at 12 and at 14 give family Helvetica, size 0 and
    // no font.
    const auto combine = [&](const QString& f, const QString& fc, double s,
                             const std::optional<QFont>& fn) {
        if (first) {
            family = f;
            face = fc;
            size = s;
            font = fn;
            first = false;
            return false;
        }
        if (f != family)
            family = QStringLiteral("");
        if (fc != face)
            face = QStringLiteral("");
        if (s != size)
            size = 0;
        if (!fn || !font || *fn != *font)
            font.reset();
        return family.isEmpty() && face.isEmpty() && size == 0;
    };

    const QList<platform::TextView*> views = textViewsOf(controller);
    if (!views.isEmpty()) {
        forEachEditedText(controller, [&](platform::TextView& textView, platform::TextStorage& text,
                                          const Range& range) {
            platform::TextView* view = &textView;
            platform::TextStorage* storage = &text;
            const bool reading = first;
            QString f, fc;
            double s = 0;
            std::optional<QFont> fn;
            // An insertion point, or a selection running past the text's end, is read from the
            // typing attributes.
            if (range.isEmpty() || range.end() > storage->length()) {
                const QVariantMap typing = view->typingAttributes();
                fn = HUDTextTools::fontFromAttribute(typing.value(platform::FontAttributeName));
                f = platform::FontManager::familyOfFont(*fn);
                fc = fontManager().faceNameForFont(*fn);
                s = platform::FontManager::pointSizeOfFont(*fn);
                // The colour, and for a selection its text, come only from the first target.
                if (reading)
                    color = typing.value(platform::ForegroundColorAttributeName).value<QColor>();
            } else {
                const AttributedString selected =
                    storage->attributedString().attributedSubstringFromRange(range);
                fn = HUDTextTools::fontFamilyName(&f, &fc, &s, selected);
                if (reading) {
                    string = selected.string();
                    color = selected.attribute(platform::ForegroundColorAttributeName, 0)
                                .value<QColor>();
                }
            }
            if (combine(f, fc, s, fn))
                return;
        });
    } else {
        for (LBTextArea* graphic : selectedGraphicsWithText(controller)) {
            const AttributedString& text = graphic->contents()->attributedString();
            QString f, fc;
            double s = 0;
            const std::optional<QFont> fn = HUDTextTools::fontFamilyName(&f, &fc, &s, text);
            if (first) {
                color = text.attribute(platform::ForegroundColorAttributeName, 0).value<QColor>();
                string = text.string();
            }
            // Stops reading graphics once nothing is left in common.
            if (combine(f, fc, s, fn))
                break;
        }
    }
    if (familyOut)
        *familyOut = family;
    if (faceOut)
        *faceOut = face;
    if (sizeOut)
        *sizeOut = size;
    if (colorOut)
        *colorOut = color;
    if (selectedString)
        *selectedString = string;
    return font;
}

qint64 HUDFontTools::targetAlignment() const
{
    // Stays Mixed when there is no target; otherwise it is the alignment common to all targets, or
    // Mixed.
    qint64 common = HUDTextTools::Mixed;
    bool first = true;
    const auto combine = [&](qint64 alignment) {
        if (first) {
            common = alignment;
            first = false;
        } else if (alignment != common) {
            common = HUDTextTools::Mixed;
        }
    };
    const QList<platform::TextView*> views = textViewsOf(_controller);
    if (!views.isEmpty()) {
        for (platform::TextView* view : views)
            if (view->textStorage())
                combine(HUDTextTools::alignmentForText(view->textStorage()->attributedString(),
                                                       view->selectedRange()));
    } else {
        for (LBTextArea* graphic : selectedGraphicsWithText(_controller)) {
            const AttributedString& text = graphic->contents()->attributedString();
            combine(HUDTextTools::alignmentForText(text, Range(0, text.length())));
        }
    }
    return common;
}

// --- Reloading ---

void HUDFontTools::updateFontTools()
{
    if (!_controller.graphicView() || _controller.selectedGraphics().isEmpty())
        return;
    QString family, face;
    double size = 0;
    QColor color;
    selectedFontFamilyName(_controller, &family, &face, &size, &color, nullptr);
    // The boxes are rewritten whole: the one the keyboard is in keeps its whole text
    // selected (Tab into it), so that what is typed next replaces it.
    const HUDWholeSelectionKeeper keepFamily(_textFontBox->lineEdit());
    const HUDWholeSelectionKeeper keepFace(_textFaceBox->lineEdit());
    const HUDWholeSelectionKeeper keepSize(_textSizeBox->lineEdit());

    reloadFamilyBox();
    if (!family.isEmpty()) {
        // indexOf gives -1 for a family not in the installed list.
        _selectedFontFamilyIndex = int(fontFamilyArray().indexOf(family));
        selectEntry(_textFontBox, _selectedFontFamilyIndex);
        if (_selectedFontFamilyIndex < 0) {
            // A family not installed here: its name, but nothing to choose.
            const QSignalBlocker blocker(_textFontBox);
            _textFontBox->setEditText(family);
        }
    } else {
        _selectedFontFamilyIndex = -1;
        selectEntry(_textFontBox, -1);
    }

    showFace(face);

    {
        const QSignalBlocker blocker(_textSizeBox);
        // A mixed size (0) leaves the box empty and puts the stepper back to 12.
        if (size != 0) {
            _textSizeBox->showValue(sizeText(size));
            _textSizeStepper->setValue(size);
        } else {
            _textSizeBox->showValue(QString());
            _textSizeStepper->setValue(12);
        }
    }
    updateTextAlignmentButtons();
    if (!_controller.textViews().isEmpty())
        _textColorButton->deactivate();
    // An invalid colour, as mixed or unset text gives, is shown as black.
    _textColorButton->setColor(color.isValid() ? color : QColor(Qt::black));
    // Clearing the flags means leaving a box without choosing anything afterwards applies nothing.
    _fontFamilyIsDirty = false;
    _fontFaceIsDirty = false;
}

void HUDFontTools::updateTextAlignmentButtons()
{
    const qint64 alignment = targetAlignment();
    setSegmentImages(_textLeftAlignmentButton, 0, alignment == HUDTextTools::Left);
    setSegmentImages(_textCenterAlignmentButton, 1, alignment == HUDTextTools::Center);
    setSegmentImages(_textRightAlignmentButton, 1, alignment == HUDTextTools::Right);
    setSegmentImages(_textFullAlignmentButton, 2, alignment == HUDTextTools::Justified);
}

// --- The boxes ---

const QStringList& HUDFontTools::fontFamilyArray()
{
    // Loaded once and kept for the life of the pane.
    if (!_fontFamilyArray)
        _fontFamilyArray = fontManager().availableFontFamilies();
    return *_fontFamilyArray;
}

const QList<platform::FontManager::Member>& HUDFontTools::fontFaceArray()
{
    // The faces are cached for the chosen family; callers reset _fontFaceArray when the family
    // changes. With no valid family an empty list is returned and nothing is cached, so the next
    // call tries again.
    if (!_fontFaceArray) {
        if (_selectedFontFamilyIndex < 0 || _selectedFontFamilyIndex >= fontFamilyArray().size()) {
            static const QList<platform::FontManager::Member> none;
            return none;
        }
        _fontFaceArray = fontManager().availableMembersOfFontFamily(
            fontFamilyArray().at(_selectedFontFamilyIndex));
    }
    return *_fontFaceArray;
}

int HUDFontTools::numberOfItemsInComboBox(QComboBox* box)
{
    if (box == _textFontBox)
        return int(fontFamilyArray().size());
    if (box == _textFaceBox)
        return int(fontFaceArray().size());
    return box ? box->count() : 0;
}

QString HUDFontTools::comboBoxObjectValueForItemAtIndex(QComboBox* box, int index)
{
    if (box == _textFontBox)
        return index >= 0 && index < fontFamilyArray().size() ? fontFamilyArray().at(index)
                                                              : QString();
    if (box == _textFaceBox)
        return index >= 0 && index < fontFaceArray().size() ? fontFaceArray().at(index).faceName
                                                            : QString();
    return box ? box->itemText(index) : QString();
}

void HUDFontTools::reloadFamilyBox()
{
    // Refills the family box only when its item count differs from the family list, keeping a full
    // reload rare.
    if (_textFontBox->count() == numberOfItemsInComboBox(_textFontBox))
        return;
    const QSignalBlocker blocker(_textFontBox);
    _textFontBox->clear();
    _textFontBox->addItems(fontFamilyArray());
    _textFontBox->setCurrentIndex(-1);
}

void HUDFontTools::reloadFaceBox()
{
    const QSignalBlocker blocker(_textFaceBox);
    // Clearing the box would lose its edit text, so the text is kept and put back after the faces
    // are reloaded.
    const QString text = _textFaceBox->currentText();
    _textFaceBox->clear();
    const int count = numberOfItemsInComboBox(_textFaceBox);
    for (int i = 0; i < count; ++i)
        _textFaceBox->addItem(comboBoxObjectValueForItemAtIndex(_textFaceBox, i));
    // At least 1, even for a family with no faces.
    _textFaceBox->setMaxVisibleItems(std::max(count, 1));
    _textFaceBox->setCurrentIndex(-1);
    _textFaceBox->setEditText(text);
}

void HUDFontTools::showFace(const QString& face)
{
    const HUDWholeSelectionKeeper keeper(_textFaceBox->lineEdit());
    // The face list is always rebuilt here, for the family chosen now.
    _fontFaceArray.reset();
    reloadFaceBox();
    _selectedFontFaceIndex = -1;
    const QList<platform::FontManager::Member>& members = fontFaceArray();
    for (qsizetype i = 0; i < members.size() && !face.isEmpty(); ++i)
        if (members.at(i).faceName == face) {
            _selectedFontFaceIndex = int(i);
            break;
        }
    selectEntry(_textFaceBox, _selectedFontFaceIndex);
    if (_selectedFontFaceIndex < 0 && !face.isEmpty()) {
        // A face the family list does not know: its name, but nothing to choose.
        const QSignalBlocker blocker(_textFaceBox);
        _textFaceBox->setEditText(face);
    }
}

void HUDFontTools::selectEntry(QComboBox* box, int index)
{
    // Signals are blocked so that selecting an entry from code does not run fontToolsAction.
    const QSignalBlocker blocker(box);
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        if (QAbstractItemView* list = box->view())
            list->scrollTo(box->model()->index(index, 0), QAbstractItemView::PositionAtTop);
    } else {
        box->setCurrentIndex(-1);
        // An index out of range, such as -1 for mixed, empties the box.
        box->setEditText(QString());
    }
}

void HUDFontTools::comboBoxSelectionDidChange(QComboBox* box)
{
    if (box == _textFontBox) {
        // Choosing a family reloads its faces; reloading leaves the face box at -1, so the face
        // index read below is then -1 too.
        _selectedFontFamilyIndex = box->currentIndex();
        _fontFaceArray.reset();
        reloadFaceBox();
        _fontFamilyIsDirty = true;
    }
    if (box == _textFontBox || box == _textFaceBox) {
        _selectedFontFaceIndex = _textFaceBox->currentIndex();
        _fontFaceIsDirty = true;
    }
}

QString HUDFontTools::comboBoxCompletedString(QComboBox* box, const QString& string)
{
    const bool family = box == _textFontBox;
    if (!family && box != _textFaceBox)
        return string;
    (family ? _selectedFontFamilyIndex : _selectedFontFaceIndex) = -1;
    const int count = numberOfItemsInComboBox(box);
    for (int i = 0; i < count; ++i) {
        const QString entry = comboBoxObjectValueForItemAtIndex(box, i);
        // The first entry in list order that starts with the typed text wins, ignoring case.
        if (!entry.startsWith(string, Qt::CaseInsensitive))
            continue;
        if (family) {
            _selectedFontFamilyIndex = i;
            _fontFamilyIsDirty = true;
            // The faces follow the family (the box keeps what was typed).
            _fontFaceArray.reset();
            reloadFaceBox();
        } else {
            _selectedFontFaceIndex = i;
            _fontFaceIsDirty = true;
        }
        if (QAbstractItemView* list = box->view())
            list->scrollTo(box->model()->index(i, 0), QAbstractItemView::PositionAtTop);
        return entry;
    }
    return string;
}

bool HUDFontTools::moveSelectionInBox(QComboBox* box, int direction)
{
    const bool family = box == _textFontBox;
    if (!family && box != _textFaceBox)
        return false;
    int& index = family ? _selectedFontFamilyIndex : _selectedFontFaceIndex;
    const int count = numberOfItemsInComboBox(box);
    // Down from no entry lands on the first one.
    const int target = index + direction;
    if (target < 0 || target >= count)
        return true;
    index = target;
    if (family) {
        _fontFamilyIsDirty = true;
        selectEntry(box, index);
        _fontFaceArray.reset();
        reloadFaceBox();
        // A new family has its own faces, so no face stays chosen.
        _selectedFontFaceIndex = -1;
    } else {
        _fontFaceIsDirty = true;
        selectEntry(box, index);
    }
    box->lineEdit()->selectAll();
    // Recorded so the next typed letter counts as added text and completes again.
    _typedPrefix = box->lineEdit()->text();
    return true;
}

bool HUDFontTools::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            for (QComboBox* box :
                 {static_cast<QComboBox*>(_textFontBox), static_cast<QComboBox*>(_textFaceBox)})
                if (watched == box || watched == box->lineEdit())
                    return moveSelectionInBox(box, key == Qt::Key_Up ? -1 : 1);
            // Every other field the pane watches takes the key too, as handled.
            if (watched == _textSizeBox || watched == _textSizeBox->lineEdit())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Actions ---

void HUDFontTools::fontToolsAction(QObject* sender)
{
    QString family, face;
    double size = 0;
    if (sender == _textFontBox) {
        // The family and face boxes apply only a choice marked dirty since the last reload and
        // still within its list.
        if (_selectedFontFamilyIndex < 0 || !_fontFamilyIsDirty
            || _selectedFontFamilyIndex >= fontFamilyArray().size())
            return;
        family = fontFamilyArray().at(_selectedFontFamilyIndex);
    } else if (sender == _textFaceBox) {
        if (_selectedFontFaceIndex < 0 || !_fontFaceIsDirty
            || _selectedFontFaceIndex >= fontFaceArray().size())
            return;
        face = fontFaceArray().at(_selectedFontFaceIndex).faceName;
    } else if (sender == _textSizeBox) {
        // A size the stepper reaches, or nothing: the pane says why and shows the size again.
        const std::optional<double> typed = _controller.typedNumber(
            _textSizeBox, _textSizeBox->currentText(),
            {"font size", _textSizeStepper->minimum(), _textSizeStepper->maximum()}, 1.0,
            QStringLiteral(" pt"));
        if (!typed) {
            updateFontTools();
            return;
        }
        size = *typed;
        _textSizeStepper->setValue(size);
    } else if (sender == _textSizeStepper) {
        size = _textSizeStepper->value();
        // The stepper updates the box without the box signalling a change back.
        const QSignalBlocker blocker(_textSizeBox);
        _textSizeBox->showValue(sizeText(size));
    } else if (sender == _textColorButton) {
        applyColor(_textColorButton->color());
        return;
    } else if (sender == _fontPreviewButton) {
        _controller.selectToolsWithTag(HUDWindowController::FontPreviewTools);
        return;
    } else if (sender == _convertTextToOutlinesButton) {
        convertTextToOutlinesAction();
        return;
    } else {
        return;
    }
    // Only the changed part is set: the family, the face or a non-zero size. The other two stay
    // empty or 0.
    applyFont(family, face, size);
}

void HUDFontTools::applyFont(const QString& family, const QString& face, double size)
{
    const std::optional<QFont> result = applyFontToTarget(_controller, [&](const QFont& font) {
        return HUDTextTools::convertFont(font, family, face, size);
    });
    if (!result)
        return;
    // After a family change, the face list shows the new family's faces with the face the text now
    // has.
    if (!family.isEmpty()) {
        // The faces of the new family, the one the text now has shown.
        showFace(fontManager().faceNameForFont(*result));
    }
    fontManager().setSelectedFont(result);
}

void HUDFontTools::applyColor(const QColor& color)
{
    const QList<platform::TextView*> views = textViewsOf(_controller);
    if (!views.isEmpty()) {
        forEachEditedText(_controller, [&](platform::TextView& textView,
                                           platform::TextStorage& text, const Range& range) {
            platform::TextView* view = &textView;
            platform::TextStorage* storage = &text;
            // A selection that the view lets change is recoloured as one named step. The typing
            // colour always changes, so even an insertion point takes it for what is typed next.
            if (!range.isEmpty() && view->shouldChangeTextInRange(range, QString())) {
                HUDTextTools::setColorForText(*storage, range, color, false, view->undoManager());
                view->didChangeText();
                nameStepOn(view->undoManager(), "Set Text Color");
            }
            QVariantMap typing = view->typingAttributes();
            typing.insert(platform::ForegroundColorAttributeName, color);
            view->setTypingAttributes(typing);
        });
        return;
    }
    const QList<LBTextArea*> graphics = selectedGraphicsWithText(_controller);
    if (graphics.isEmpty())
        return;
    for (LBTextArea* graphic : graphics) {
        platform::TextStorage& text = *graphic->contents();
        // Each graphic's whole text is recoloured, named as one step on the controller's undo
        // manager.
        HUDTextTools::setColorForText(text, Range(0, text.length()), color, false,
                                      _controller.undoManager());
    }
    _controller.nameUndoStep(QStringLiteral("Set Text Color"));
}

void HUDFontTools::textAlignmentAction(QObject* sender)
{
    qint64 alignment;
    if (sender == _textLeftAlignmentButton)
        alignment = HUDTextTools::Left;
    else if (sender == _textCenterAlignmentButton)
        alignment = HUDTextTools::Center;
    else if (sender == _textRightAlignmentButton)
        alignment = HUDTextTools::Right;
    else if (sender == _textFullAlignmentButton)
        alignment = HUDTextTools::Justified;
    else
        return;
    const QList<platform::TextView*> views = textViewsOf(_controller);
    if (!views.isEmpty()) {
        // Each view aligns the paragraphs of its own selection.
        for (platform::TextView* view : views) {
            platform::TextStorage* storage = view->textStorage();
            if (!storage)
                continue;
            HUDTextTools::setAlignmentForText(*storage, view->selectedRange(), alignment,
                                              view->undoManager());
            // What is typed next in an empty paragraph lines up the same way.
            QVariantMap typing = view->typingAttributes();
            // Changes only the alignment of the typing paragraph style and keeps its other
            // settings.
            auto style = typing.value(platform::ParagraphStyleAttributeName)
                             .value<platform::ParagraphStyle>();
            style.alignment = platform::ParagraphStyle::Alignment(alignment);
            typing.insert(platform::ParagraphStyleAttributeName, QVariant::fromValue(style));
            view->setTypingAttributes(typing);
            view->didChangeText();
            updateTextAlignmentButtons();
        }
        return;
    }
    for (LBTextArea* graphic : selectedGraphicsWithText(_controller)) {
        platform::TextStorage& text = *graphic->contents();
        HUDTextTools::setAlignmentForText(text, Range(0, text.length()), alignment,
                                          _controller.undoManager());
        graphic->didChange();
        updateTextAlignmentButtons();
    }
}

// --- Converting to outlines ---

void HUDFontTools::convertTextToOutlinesAction()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Once the alert has been suppressed, text is converted with no question.
    if (defaults.boolForKey(convertAlertKey)) {
        convertTextToOutlines();
        return;
    }
    platform::Alert alert;
    alert.style = platform::Alert::Warning;
    alert.messageText = dialogText(
        QStringLiteral("Are you sure you want to convert the selected text to outlines? "));
    alert.informativeText = dialogText(QStringLiteral(
        "All of the characters in the text box will be converted to shapes so the text will no "
        "longer be editable."));
    alert.buttons = {dialogText(QStringLiteral("OK")), dialogText(QStringLiteral("Cancel"))};
    alert.cancelButton = 1;
    alert.showsSuppressionButton = true;
    LBGraphicView* canvas = _controller.graphicView();
    // The reply may come after the pane is gone; the guard then turns into null and nothing is
    // converted.
    QPointer<HUDFontTools> guard(this);
    alert.beginSheetModalForWindow(
        canvas ? canvas->window() : nullptr, [guard](const platform::Alert::Response& response) {
            // Choosing not to be asked again is stored whichever button closes the alert.
            if (response.suppressed)
                platform::UserDefaults::standardUserDefaults().setBool(true, convertAlertKey);
            if (guard && response.returnCode == platform::Alert::FirstButtonReturn)
                guard->convertTextToOutlines();
        });
}

void HUDFontTools::convertTextToOutlines()
{
    LBGraphicView* canvas = _controller.graphicView();
    LBDocument* document = canvas ? canvas->document() : nullptr;
    if (!document)
        return;
    // In-place editing ends before the selection is read.
    _controller.endInPlaceEditing();
    const QList<LBGraphicPtr> graphics = _controller.selectedGraphics();
    bool converted = false;
    for (const LBGraphicPtr& graphic : graphics) {
        auto* text = dynamic_cast<LBTextArea*>(graphic.get());
        if (!text)
            continue;
        // Its own layer of the page shown; a graphic not found there is left alone.
        qint64 layer = -1, index = -1;
        // Uses the first layer that holds the graphic; the loop stops as soon as an index is
        // found.
        for (qint64 l = 0; l < document->layerCount() && index < 0; ++l) {
            index = document->indexOfGraphic(graphic, l);
            layer = l;
        }
        const std::optional<platform::BezierPath> path = text->textPath();
        // Graphics not found in any layer, and those whose text gives no path, are left as text.
        if (index < 0 || !path)
            continue;
        // The outline copies the text's place, rotation, shadow, transparency, reflection, flips
        // and group membership, and is filled with the colour of the first character.
        auto outline = std::make_shared<LBBezierPath>();
        outline->setDocument(document);
        outline->setPath(path);
        outline->setOrigBounds(text->bounds());
        outline->setBounds(text->bounds());
        outline->setVisiblePageOrigin(text->visiblePageOrigin());
        outline->setZoomFactor(text->zoomFactor());
        outline->setRotation(text->rotation());
        outline->setGroupRotation(text->groupRotation());
        qint64 height = 0, radius = 0, azimuth = 0;
        double alpha = 0;
        QColor color;
        const qint64 shadowType = text->shadowInfo(&height, &radius, &azimuth, &alpha, &color);
        outline->setShadowInfo(shadowType, height, radius, azimuth, alpha, color);
        outline->setGraphicAlpha(text->graphicAlpha());
        outline->setReflectionEnabled(text->reflectionEnabled());
        outline->setReflectionTransparency(text->reflectionTransparency());
        outline->setReflectionHeight(text->reflectionHeight());
        outline->setReflectionHOffset(text->reflectionHOffset());
        outline->setReflectionVOffset(text->reflectionVOffset());
        outline->setLoadingReflection(text->loadingReflection());
        outline->setFlippedHorizontally(text->flippedHorizontally());
        outline->setFlippedVertically(text->flippedVertically());
        outline->setIsGrouped(text->isGrouped());
        outline->setGroupedChildrenCount(text->groupedChildrenCount());
        outline->setGroupBounds(text->groupBounds());
        outline->setFillType(LBGraphic::ColorFill);
        outline->setFillColor(text->firstCharacterColor());

        canvas->deselectGraphic(graphic);
        // The outline takes the text's index in the same layer, keeping its place in the stacking
        // order, and replaces it in the selection.
        document->removeGraphicAtIndex(index, layer);
        document->insertGraphic(outline, index, layer);
        platform::NotificationCenter::defaultCenter().post(LBInsertGraphicNotification,
                                                           outline.get());
        canvas->selectGraphic(outline);
        converted = true;
    }
    // An undo step is named only if at least one graphic was converted.
    if (converted)
        _controller.nameUndoStep(QStringLiteral("Convert Text to Outlines"));
}

// --- Font Preview pane ---

HUDFontPreviewTools::HUDFontPreviewTools(HUDWindowController& controller) : _controller(controller)
{
    resize(495, 350);
    auto* grip = new HUDResizeBox(this);
    _resizeBox = grip;
}

void HUDFontPreviewTools::layoutPreview()
{
    // The preview view is inset from the pane's edges and exists only after the first update.
    if (_fontPreviewController)
        _fontPreviewController->view()->setGeometry(12, 11, width() - 22, height() - 11);
    _resizeBox->move(width() - _resizeBox->width(), height() - _resizeBox->height());
    // Keeps the resize grip in the bottom-right corner, above the preview.
    _resizeBox->raise();
}

void HUDFontPreviewTools::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPreview();
}

bool HUDFontPreviewTools::eventFilter(QObject* watched, QEvent* event)
{
    // The grip resizes the window: the panel and the pane follow while the pane shows.
    if (event->type() == QEvent::Resize && watched == window() && isVisible()) {
        if (QWidget* content = parentWidget()) {
            content->resize(window()->size());
            resize(window()->width(), window()->height() - 20);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HUDFontPreviewTools::updateFontPreviewTools()
{
    if (!_controller.graphicView() || _controller.selectedGraphics().isEmpty())
        return;
    // The preview controller is made on first update. Its font and size changes call
    // previewChanged, and the flag set here lets the first selected text become the preview
    // string.
    if (!_fontPreviewController) {
        _fontPreviewController = new KXFontPreviewViewController(this);
        _fontPreviewController->view()->setParent(this);
        _fontPreviewController->view()->show();
        connect(_fontPreviewController, &KXFontPreviewViewController::selectedFontChanged, this,
                &HUDFontPreviewTools::previewChanged);
        connect(_fontPreviewController, &KXFontPreviewViewController::previewFontSizeChanged, this,
                &HUDFontPreviewTools::previewChanged);
        window()->installEventFilter(this);
        layoutPreview();
        _controller.setReloadFontPreviewString(true);
    }
    QString string;
    const std::optional<QFont> font = HUDFontTools::selectedFontFamilyName(
        _controller, nullptr, nullptr, nullptr, nullptr, &string);
    // The preview string is replaced only while the controller's flag asks for it, and then the
    // flag is cleared.
    if (!string.isEmpty() && _controller.reloadFontPreviewString()) {
        _fontPreviewController->setPreviewString(string);
        _controller.setReloadFontPreviewString(false);
    }
    if (font) {
        // Guards previewChanged so that showing the target's font is not applied back to the text.
        _ignoreFontChanges = true;
        _fontPreviewController->setSelectedFont(font);
        _ignoreFontChanges = false;
    }
}

void HUDFontPreviewTools::previewChanged()
{
    if (_ignoreFontChanges || !_fontPreviewController)
        return;
    const std::optional<QFont> font = _fontPreviewController->selectedFont();
    if (!font)
        return;
    // Every run of the target takes the preview font whole, ignoring its own font, and the font
    // manager is told only when a target took it.
    if (applyFontToTarget(_controller, [&](const QFont&) { return *font; }))
        fontManager().setSelectedFont(font);
}

// --- The pane table ---

namespace {

// The view of a pane in the controller's window.
template <typename View>
View* paneOf(HUDWindowController& controller)
{
    // Finds the first widget of that type in the controller's window; with no window, no pane.
    return controller.window() ? controller.window()->findChild<View*>() : nullptr;
}

template <typename View>
HUDWindowController::Pane textPane(int tag, void (View::*update)(), void (View::*action)(QObject*))
{
    HUDWindowController::Pane pane;
    pane.tag = tag;
    pane.factory = [](HUDWindowController& controller) -> QWidget* { return new View(controller); };
    pane.update = [update](HUDWindowController& controller) {
        if (View* view = paneOf<View>(controller))
            (view->*update)();
    };
    // Panes given no action, such as Font Preview, leave the action unset.
    if (action)
        pane.action = [action](HUDWindowController& controller, QObject* sender) {
            if (View* view = paneOf<View>(controller))
                (view->*action)(sender);
        };
    return pane;
}

} // namespace

void registerTextPanes()
{
    using H = HUDWindowController;
    // Registers each text pane under its tag, with its update method and, where it has one, its
    // action method.
    H::registerPane(textPane<HUDFontTools>(H::FontTools, &HUDFontTools::updateFontTools,
                                           &HUDFontTools::fontToolsAction));
    H::registerPane(textPane<HUDFontPreviewTools>(
        H::FontPreviewTools, &HUDFontPreviewTools::updateFontPreviewTools, nullptr));
    H::registerPane(textPane<HUDTypographyTools>(H::TypographyTools,
                                                 &HUDTypographyTools::updateTypographyTools,
                                                 &HUDTypographyTools::typographyToolsAction));
    H::registerPane(textPane<HUDArrangeTools>(H::ArrangeTools, &HUDArrangeTools::updateArrangeTools,
                                              &HUDArrangeTools::arrangeToolsAction));
    H::registerPane(textPane<HUDImageMaskTools>(H::ImageMaskTools,
                                                &HUDImageMaskTools::updateImageMaskTools,
                                                &HUDImageMaskTools::imageMaskToolsAction));
    H::registerPane(textPane<HUDContactFieldTools>(H::ContactFieldTools,
                                                   &HUDContactFieldTools::updateContactFieldTools,
                                                   &HUDContactFieldTools::contactFieldToolsAction));
    H::registerPane(textPane<HUDShapeWithTextTools>(
        H::ShapeWithTextTools, &HUDShapeWithTextTools::updateShapeWithTextTools,
        &HUDShapeWithTextTools::shapeWithTextToolsAction));
    H::registerPane(textPane<HUDBarcodeTools>(H::BarcodeTools, &HUDBarcodeTools::updateBarcodeTools,
                                              &HUDBarcodeTools::barcodeToolsAction));
    H::registerPane(textPane<HUDModifiedShapeTools>(
        H::ModifiedShapeTools, &HUDModifiedShapeTools::updateModifiedShapeTools,
        &HUDModifiedShapeTools::modifiedShapeToolsAction));
}
