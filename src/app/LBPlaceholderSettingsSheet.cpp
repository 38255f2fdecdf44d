/*
 * Shows a dialog for a placeholder's settings: type, prompt text, position and direction, colours,
 * pattern or picture, and outline. These layer over the values LBPlaceholderSettings keeps. Once
 * the window exists each getter reads its control, and before that the base value; each setter
 * writes the base value and also the control when there is one. loadWindow builds the window once
 * and fills it from the kept values when a label colour was given, otherwise from the first type's
 * defaults. OK, Cancel, Escape and the close box all end in cancelOrOKAction, whose connections
 * run through _receiver so that destroying the sheet cuts them off.
 */
#include "app/LBPlaceholderSettingsSheet.h"

#include "platform/core/Strings.h"
#include "platform/ui/ColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Calls back once, after the watched window's first activation has been handled, then goes.
class FirstActivation : public QObject
{
public:
    // Owned by the watched window, so it goes with it. loadWindow installs it as that window's
    // event filter.
    FirstActivation(QObject* window, std::function<void()> then)
        : QObject(window), _then(std::move(then))
    {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            // The zero-delay timer runs the callback after this activation, and the focus it
            // gives, have been handled. It is dropped if the window is gone. deleteLater removes
            // the filter after the first activation. Returning false lets the event through.
            QTimer::singleShot(0, parent(), _then);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> _then;
};

// Three spaces mark the kinds of Embellishment in the type menu; typeForTitle strips them again.
const QString kIndent = QStringLiteral("   ");
const QString kTable = QStringLiteral("Placeholder Settings");

QString localized(const char* key)
{
    return platform::LocalizedString(QString::fromUtf8(key), kTable);
}

// Line breaks are carriage returns in the value and line feeds in the text view.
QString shownPrompt(const QString& prompt)
{
    // Example: "Drag\r\nPhoto" and "Drag\rPhoto" both show as "Drag\nPhoto".
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString storedPrompt(const QString& shown)
{
    QString prompt = shown;
    // The reverse of shownPrompt, so a value that had "\r\n" comes back with a lone "\r".
    prompt.replace(u'\n', u'\r');
    return prompt;
}

// Finds the item by its data tag. An unknown tag leaves the current selection as it was.
void selectTag(QComboBox* popup, qint64 tag)
{
    const int index = popup->findData(tag);
    if (index >= 0)
        popup->setCurrentIndex(index);
}

qint64 selectedTag(const QComboBox* popup)
{
    // With no current item the data is an invalid QVariant, which gives 0.
    return popup->currentData().toLongLong();
}

// Each title is localized, and its tag is kept as the item's data.
QComboBox* taggedPopup(QWidget* parent, const QList<std::pair<const char*, qint64>>& items)
{
    auto* popup = new QComboBox(parent);
    for (const auto& [title, tag] : items)
        popup->addItem(localized(title), tag);
    return popup;
}

} // namespace

LBPlaceholderSettingsSheet::LBPlaceholderSettingsSheet(bool forBackgroundPlaceholder)
    : LBPlaceholderSettings(forBackgroundPlaceholder)
{}

LBPlaceholderSettingsSheet::~LBPlaceholderSettingsSheet()
{
    // The delegate may let the sheet go from inside its own button's click, so the dialog
    // goes later; its buttons and its rejection must not reach this sheet meanwhile.
    _receiver.reset();
    if (_dialog) {
        _dialog->hide();
        _dialog->deleteLater();
    }
}

// ==== Types ===============================================================================

const QStringList& LBPlaceholderSettingsSheet::typeTitles()
{
    // These titles are type strings and are not localized. The indented ones are kinds of
    // Embellishment, stored without their indent.
    static const QStringList titles = {
        QStringLiteral("Photo"),
        QStringLiteral("Paper"),
        QStringLiteral("Alphabet"),
        QStringLiteral("Frame"),
        QStringLiteral("Word Art"),
        QStringLiteral("Stamp"),
        QStringLiteral("Embellishment"),
        kIndent + QStringLiteral("Bow"),
        kIndent + QStringLiteral("Brad"),
        kIndent + QStringLiteral("Button"),
        kIndent + QStringLiteral("Flower"),
        kIndent + QStringLiteral("Ribbon"),
        kIndent + QStringLiteral("Tag"),
    };
    return titles;
}

QString LBPlaceholderSettingsSheet::typeForTitle(const QString& title)
{
    // Example: "   Bow" gives "Bow"; "Photo" is returned as it is.
    return title.startsWith(kIndent) ? title.mid(kIndent.size()) : title;
}

QString LBPlaceholderSettingsSheet::displayNameForType(const QString& type)
{
    // Only "Alphabet" is shown differently, as the localized "Letter"; other types are shown
    // untranslated.
    return type == QLatin1String("Alphabet") ? localized("Letter") : type;
}

QString LBPlaceholderSettingsSheet::promptForType(const QString& type)
{
    // Example: "Photo" gives "Drag\rPhoto\rHere", three lines with carriage-return breaks as they
    // are stored.
    return QStringLiteral("Drag\r%1\rHere").arg(displayNameForType(type));
}

// White for photos and black for paper. Everything else, including the empty type used for
// background placeholders, is mid grey.
QColor LBPlaceholderSettingsSheet::colorForType(const QString& type)
{
    if (type == QLatin1String("Photo"))
        return Qt::white;
    if (type == QLatin1String("Paper"))
        return Qt::black;
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}

// ==== The window ==========================================================================

QWidget* LBPlaceholderSettingsSheet::window() const
{
    return _dialog;
}

bool LBPlaceholderSettingsSheet::isWindowLoaded() const
{
    return _dialog != nullptr;
}

void LBPlaceholderSettingsSheet::beginSheetForWindow(QWidget* parentWindow)
{
    // loadWindow runs first so that _dialog exists. open() returns at once, and the outcome comes
    // through the buttons.
    loadWindow();
    if (parentWindow) {
        _dialog->setParent(parentWindow, _dialog->windowFlags() | Qt::Sheet);
        _dialog->setWindowModality(Qt::WindowModal);
    } else {
        _dialog->setWindowModality(Qt::ApplicationModal);
    }
    _dialog->open();
}

void LBPlaceholderSettingsSheet::loadWindow()
{
    // The window is built once; later calls keep the controls and their values.
    if (_dialog)
        return;
    buildWindow();
    // The values kept so far go into the controls; without any, the first type's.
    const bool background = isForBackgroundPlaceholder();
    // Only setLabelColor sets _labelColorGiven, so it marks that a caller has supplied the values.
    if (_labelColorGiven) {
        if (!background) {
            // Background placeholders have no type pop-up, outline check or picture pop-up.
            selectTypeTitle(LBPlaceholderSettings::typeString());
            _hideOutlineCheck->setChecked(LBPlaceholderSettings::hideOutline());
            selectTag(_imagePopup, LBPlaceholderSettings::imageIndex());
        }
        // Run after the type is chosen, so the pattern or picture pop-up shown matches the
        // restored type.
        updateControlsForType();
        _promptText->setPlainText(shownPrompt(LBPlaceholderSettings::promptString()));
        selectTag(_promptPopup, LBPlaceholderSettings::promptLocation());
        _verticalPopup->setCurrentIndex(LBPlaceholderSettings::promptIsVertical() ? 1 : 0);
        _colorWell->setColor(LBPlaceholderSettings::color());
        _labelColorWell->setColor(LBPlaceholderSettings::labelColor());
        selectTag(_patternPopup, LBPlaceholderSettings::patternIndex());
    } else if (!background) {
        // With no values, typePopupAction stores the first type, Photo, and fills the prompt and
        // colour for it.
        typePopupAction();
    } else {
        // A background starts with the prompt "Drag\rPaper\rHere" shown as lines, and a grey
        // background.
        _promptText->setPlainText(shownPrompt(promptForType(QStringLiteral("Paper"))));
        _colorWell->setColor(colorForType(QString()));
    }
    // Nothing starts selected: the prompt is not to be typed over by accident. The window
    // gives its first control the focus when it is first activated, which a busy machine
    // may do well after it shows: the focus is let go after that activation too.
    const QPointer<QDialog> dialog = _dialog;
    // The QPointer makes both callbacks do nothing once the dialog has been deleted.
    const auto letGoOfFocus = [dialog] {
        if (dialog && dialog->focusWidget())
            dialog->focusWidget()->clearFocus();
    };
    // The 100 ms timer covers an activation that comes early; FirstActivation covers one that
    // comes late.
    QTimer::singleShot(100, _dialog, letGoOfFocus);
    _dialog->installEventFilter(new FirstActivation(_dialog, letGoOfFocus));
}

void LBPlaceholderSettingsSheet::buildWindow()
{
    const bool background = isForBackgroundPlaceholder();
    // The dialog has no parent until beginSheetForWindow. A fresh _receiver is made along with it.
    _dialog = new QDialog;
    _receiver = std::make_unique<QObject>();
    _dialog->setObjectName(background ? QStringLiteral("BackgroundPlaceholderSettings")
                                      : QStringLiteral("PlaceholderSettings"));
    _dialog->setWindowTitle(localized(background ? "Background Placeholder" : "Placeholder"));
    auto* layout = new QVBoxLayout(_dialog);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Makes a right-aligned, localized label for column 0.
    const auto label = [this](const char* text) {
        auto* shown = new QLabel(localized(text), _dialog);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return shown;
    };

    if (!background) {
        _typePopup = new QComboBox(_dialog);
        _typePopup->addItems(typeTitles());
        // activated is emitted only for the user's choice, not for setCurrentIndex. Selecting a
        // type in code therefore does not reset the prompt and colour.
        QObject::connect(_typePopup, qOverload<int>(&QComboBox::activated), _receiver.get(),
                         [this](int) { typePopupAction(); });
        grid->addWidget(label("Type:"), row, 0);
        grid->addWidget(_typePopup, row++, 1, 1, 2);
    }

    _promptText = new QPlainTextEdit(_dialog);
    _promptText->setTabChangesFocus(true);
    // Three lines high, plus 12 pixels.
    _promptText->setFixedHeight(_promptText->fontMetrics().lineSpacing() * 3 + 12);
    grid->addWidget(label("Prompt:"), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(_promptText, row++, 1, 1, 2);

    // The tags are the values promptLocation returns and setPromptLocation selects, from Center 0
    // to Bottom Right 8.
    _promptPopup = taggedPopup(_dialog, {{"Center", 0},
                                         {"Top", 1},
                                         {"Bottom", 2},
                                         {"Left", 3},
                                         {"Right", 4},
                                         {"Top Left", 5},
                                         {"Top Right", 6},
                                         {"Bottom Left", 7},
                                         {"Bottom Right", 8}});
    grid->addWidget(label("Prompt Position:"), row, 0);
    grid->addWidget(_promptPopup, row++, 1, 1, 2);

    // Index 1 means vertical; promptIsVertical reads the index, not the tag.
    _verticalPopup = taggedPopup(_dialog, {{"Horizontal", 0}, {"Vertical", 1}});
    grid->addWidget(label("Prompt Direction:"), row, 0);
    grid->addWidget(_verticalPopup, row++, 1, 1, 2);

    _labelColorWell = new platform::ColorWell(_dialog);
    _labelColorWell->setFixedSize(44, 22);
    // Starts black on white; loadWindow then overwrites these with the kept values or the type's
    // defaults.
    _labelColorWell->setColor(Qt::black);
    grid->addWidget(label("Prompt Color:"), row, 0);
    grid->addWidget(_labelColorWell, row++, 1, Qt::AlignLeft);

    _colorWell = new platform::ColorWell(_dialog);
    _colorWell->setFixedSize(44, 22);
    _colorWell->setColor(Qt::white);
    grid->addWidget(label("Background:"), row, 0);
    grid->addWidget(_colorWell, row, 1, Qt::AlignLeft);
    // The pattern pop-up and, for photos, the picture pop-up in its place.
    _patternPopup = taggedPopup(_dialog, {{"No Pattern", 0},
                                          {"Pattern 1", 1},
                                          {"Pattern 2", 2},
                                          {"Pattern 3", 3},
                                          {"Pattern 4", 4},
                                          {"Pattern 5", 5},
                                          {"Pattern 6", 6},
                                          {"Pattern 7", 7},
                                          {"Pattern 8", 8}});
    // The pattern and picture pop-ups share the cell in column 2, and updateControlsForType shows
    // only one of them.
    grid->addWidget(_patternPopup, row, 2);
    if (!background) {
        _imagePopup = taggedPopup(
            _dialog, {{"Man", 0}, {"Woman", 1}, {"Group", 2}, {"Landscape", 3}, {"Camera", 4}});
        grid->addWidget(_imagePopup, row, 2);
        _imagePopup->hide();
    }
    ++row;

    if (!background) {
        _hideOutlineCheck = new QCheckBox(localized("Hide outline"), _dialog);
        grid->addWidget(_hideOutlineCheck, row++, 1, 1, 2);
    }
    grid->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancelButton = new QPushButton(localized("Cancel"), _dialog);
    _okButton = new QPushButton(localized("OK"), _dialog);
    // As the default button, OK is pressed by Return.
    _okButton->setDefault(true);
    buttons->addWidget(_cancelButton);
    buttons->addWidget(_okButton);
    layout->addLayout(buttons);
    QObject::connect(_okButton, &QPushButton::clicked, _receiver.get(),
                     [this] { cancelOrOKAction(true); });
    QObject::connect(_cancelButton, &QPushButton::clicked, _receiver.get(),
                     [this] { cancelOrOKAction(false); });
    // Escape and the window's close box cancel.
    QObject::connect(_dialog, &QDialog::rejected, _receiver.get(),
                     [this] { cancelOrOKAction(false); });
}

void LBPlaceholderSettingsSheet::selectTypeTitle(const QString& type)
{
    if (!_typePopup)
        return;
    // Looks for the plain title first, then for the indented one.
    int index = _typePopup->findText(type, Qt::MatchExactly);
    if (index < 0)
        index = _typePopup->findText(kIndent + type, Qt::MatchExactly);
    if (index >= 0)
        _typePopup->setCurrentIndex(index);
}

void LBPlaceholderSettingsSheet::updateControlsForType()
{
    // There is nothing to switch before the window exists, or for a background placeholder, which
    // has no picture pop-up.
    if (!_dialog || !_imagePopup)
        return; // a background placeholder always shows its patterns
    const bool photo = typeString() == QLatin1String("Photo");
    _patternPopup->setVisible(!photo);
    _imagePopup->setVisible(photo);
}

// ==== Values ==============================================================================

QString LBPlaceholderSettingsSheet::typeString() const
{
    if (!_typePopup)
        return LBPlaceholderSettings::typeString();
    return typeForTitle(_typePopup->currentText());
}

void LBPlaceholderSettingsSheet::setTypeString(const QString& type)
{
    // An indented title is accepted and stored without its indent.
    const QString plain = typeForTitle(type);
    LBPlaceholderSettings::setTypeString(plain);
    if (!_typePopup)
        return;
    selectTypeTitle(plain);
    updateControlsForType();
}

QString LBPlaceholderSettingsSheet::promptString() const
{
    // Line feeds from the text view go back to carriage returns.
    return _promptText ? storedPrompt(_promptText->toPlainText())
                       : LBPlaceholderSettings::promptString();
}

void LBPlaceholderSettingsSheet::setPromptString(const QString& prompt)
{
    LBPlaceholderSettings::setPromptString(prompt);
    if (_promptText)
        _promptText->setPlainText(shownPrompt(prompt));
}

qint64 LBPlaceholderSettingsSheet::promptLocation() const
{
    return _promptPopup ? selectedTag(_promptPopup) : LBPlaceholderSettings::promptLocation();
}

void LBPlaceholderSettingsSheet::setPromptLocation(qint64 location)
{
    LBPlaceholderSettings::setPromptLocation(location);
    if (_promptPopup)
        selectTag(_promptPopup, location);
}

bool LBPlaceholderSettingsSheet::promptIsVertical() const
{
    return _verticalPopup ? _verticalPopup->currentIndex() == 1
                          : LBPlaceholderSettings::promptIsVertical();
}

void LBPlaceholderSettingsSheet::setPromptIsVertical(bool vertical)
{
    LBPlaceholderSettings::setPromptIsVertical(vertical);
    if (_verticalPopup)
        _verticalPopup->setCurrentIndex(vertical ? 1 : 0);
}

QColor LBPlaceholderSettingsSheet::color() const
{
    return _colorWell ? _colorWell->color() : LBPlaceholderSettings::color();
}

void LBPlaceholderSettingsSheet::setColor(const QColor& color)
{
    LBPlaceholderSettings::setColor(color);
    if (_colorWell)
        _colorWell->setColor(color);
}

QColor LBPlaceholderSettingsSheet::labelColor() const
{
    return _labelColorWell ? _labelColorWell->color() : LBPlaceholderSettings::labelColor();
}

void LBPlaceholderSettingsSheet::setLabelColor(const QColor& color)
{
    LBPlaceholderSettings::setLabelColor(color);
    // Marks that values were given, so loadWindow restores them rather than the defaults.
    _labelColorGiven = true;
    if (_labelColorWell)
        _labelColorWell->setColor(color);
}

qint64 LBPlaceholderSettingsSheet::patternIndex() const
{
    // A photo placeholder always reports pattern 0, whatever the hidden pattern pop-up shows.
    if (!isForBackgroundPlaceholder() && typeString() == QLatin1String("Photo"))
        return 0;
    return _patternPopup ? selectedTag(_patternPopup) : LBPlaceholderSettings::patternIndex();
}

void LBPlaceholderSettingsSheet::setPatternIndex(qint64 index)
{
    LBPlaceholderSettings::setPatternIndex(index);
    if (_patternPopup)
        selectTag(_patternPopup, index);
}

qint64 LBPlaceholderSettingsSheet::imageIndex() const
{
    return _imagePopup ? selectedTag(_imagePopup) : LBPlaceholderSettings::imageIndex();
}

void LBPlaceholderSettingsSheet::setImageIndex(qint64 index)
{
    LBPlaceholderSettings::setImageIndex(index);
    if (_imagePopup)
        selectTag(_imagePopup, index);
}

bool LBPlaceholderSettingsSheet::hideOutline() const
{
    return _hideOutlineCheck ? _hideOutlineCheck->isChecked()
                             : LBPlaceholderSettings::hideOutline();
}

void LBPlaceholderSettingsSheet::setHideOutline(bool hide)
{
    LBPlaceholderSettings::setHideOutline(hide);
    if (_hideOutlineCheck)
        _hideOutlineCheck->setChecked(hide);
}

// ==== Actions =============================================================================

void LBPlaceholderSettingsSheet::typePopupAction()
{
    // Background placeholders have no type pop-up, so nothing happens for them.
    if (!_typePopup)
        return;
    // Records the type and replaces the prompt and colour with that type's defaults, discarding
    // any prompt the user typed.
    const QString type = typeForTitle(_typePopup->currentText());
    LBPlaceholderSettings::setTypeString(type);
    _promptText->setPlainText(shownPrompt(promptForType(type)));
    _colorWell->setColor(colorForType(type));
    updateControlsForType();
}

void LBPlaceholderSettingsSheet::cancelOrOKAction(bool ok)
{
    if (_dialog) {
        // It hides and sets the result instead of calling reject(). reject() would emit rejected,
        // which is connected back to this method.
        _dialog->hide();
        _dialog->setResult(ok ? QDialog::Accepted : QDialog::Rejected);
    }
    // Last: the delegate may let the sheet go.
    dismiss(ok);
}
