/*
 * Builds a Qt-drawn save dialog for exporting labels and adds a grid of export options below the
 * dialog's own controls. The constructor reads the last export's format, size and resolution from
 * the user defaults and connects the option widgets. It ends by running exportPanelAccessoryAction
 * once, so the name filter, suffix, visible options and proposed name match the restored format.
 * Every later format change and every committed resolution edit goes through that same method,
 * while controlTextDidChange sees each keystroke in the resolution box; the _rewriting flag keeps
 * the box's own rewrites from re-entering it. On accept the name gets the format's extension, and
 * fileSelected stores the choices for the next panel.
 */
#include "merge/LBExportPanel.h"

#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>

#include <algorithm>

namespace {

// Bounds of every resolution the panel uses or shows: the constructor and resolution() clamp into
// them, and controlTextDidChange rewrites any typed value above the maximum at once.
constexpr qint64 kMinimumResolution = 10;
constexpr qint64 kMaximumResolution = 2400;

// The choices of the last export.
const QString FormatKey = QStringLiteral("LBExportFormat");
const QString FullSheetKey = QStringLiteral("LBExportFullSheet");
const QString ResolutionKey = QStringLiteral("LBExportResolution");

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

// Hidden, the widget keeps its place: the rows below do not move up into it, where the
// user's next click and typing would go into another field.
void keepPlaceWhenHidden(QWidget* widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back for it to take effect.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

QString dpiText(qint64 dpi)
{
    return QStringLiteral("%1 dpi").arg(dpi);
}

// The first extension of each list is the one added to names and used as the default suffix; any
// other value, PDF included, gets pdf.
QStringList typesForFormat(int format)
{
    switch (format) {
    case LBExportPanel::TIFF: return {QStringLiteral("tif"), QStringLiteral("tiff")};
    case LBExportPanel::JPEG: return {QStringLiteral("jpg"), QStringLiteral("jpeg")};
    case LBExportPanel::PNG: return {QStringLiteral("png")};
    default: return {QStringLiteral("pdf")};
    }
}

// The title of the TIFF compression pop-up or of the JPEG quality slider.
QString compressionLabelText(int format)
{
    return platform::LocalizedString(format == LBExportPanel::TIFF ? QStringLiteral("Compression:")
                                                                   : QStringLiteral("Quality:"),
                                     QStringLiteral("Export Panel"));
}

} // namespace

LBExportPanel::LBExportPanel(bool fullSheetOnly, QWidget* parent, const QString& folder,
                             const QString& name)
    : QFileDialog(parent)
{
    // Only the Qt-drawn dialog has the QGridLayout the options are added to, and the named name
    // field and type chooser that this class looks up.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Named after the command that opened it, not the save panel it is made from.
    setWindowTitle(tr("Export"));
    setLabelText(QFileDialog::Accept, tr("Export"));

    auto* accessory = new QWidget;
    auto* grid = new QGridLayout(accessory);
    _sizeView = new QWidget;
    auto* sizeLayout = new QHBoxLayout(_sizeView);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    _sizeMatrix = new QButtonGroup(this);
    auto* oneLabel = new QRadioButton(tr("One Label"));
    auto* wholeSheet = new QRadioButton(tr("Full Sheet"));
    _sizeMatrix->addButton(oneLabel, 0);
    _sizeMatrix->addButton(wholeSheet, 1);
    sizeLayout->addWidget(oneLabel);
    sizeLayout->addWidget(wholeSheet);
    // With fullSheetOnly the stored choice is ignored and Full Sheet is checked, so fullSheet()
    // answers true while the size row is hidden.
    const bool whole = fullSheetOnly || defaults().boolForKey(FullSheetKey);
    (whole ? wholeSheet : oneLabel)->setChecked(true);
    _sizeView->setVisible(!fullSheetOnly);

    _formatPopup = new QComboBox;
    _formatPopup->addItems({QStringLiteral("PDF"), QStringLiteral("TIFF"), QStringLiteral("JPEG"),
                            QStringLiteral("PNG")});
    // Only a stored 1 ... 3 is applied; 0, negative or larger values leave the pop-up on its first
    // item, PDF. The items follow the Format order, so an index is a Format.
    if (const qint64 format = defaults().integerForKey(FormatKey); format > PDF && format <= PNG)
        _formatPopup->setCurrentIndex(int(format));
    _resolutionBox = new QComboBox;
    _resolutionBox->setEditable(true);
    for (qint64 dpi : {72, 150, 300, 600})
        _resolutionBox->addItem(dpiText(dpi));
    // The resolution of the last export, else the one printing uses.
    const qint64 exported = defaults().integerForKey(ResolutionKey);
    // A stored export resolution of 0 or less falls back to the print quality; either is clamped,
    // so 5000 shows as "2400 dpi" and 3 as "10 dpi". This is also what an emptied box stands for
    // until a resolution is committed.
    _shownResolution = std::clamp(
        exported > 0 ? exported : defaults().integerForKey(QStringLiteral("Print Quality")),
        kMinimumResolution, kMaximumResolution);
    _resolutionBox->setEditText(dpiText(_shownResolution));
    _compressionPopup = new QComboBox;
    _compressionPopup->addItems({QStringLiteral("LZW"), QStringLiteral("PackBits"), tr("None")});
    _qualitySlider = new QSlider(Qt::Horizontal);
    // jpgQuality() divides the value by 100, so the starting 80 gives 0.8.
    _qualitySlider->setRange(0, 100);
    _qualitySlider->setValue(80);
    _compressionLabel = new QLabel;
    // Wide enough for either of its texts: the column of the options does not shift
    // sideways when the format changes the text.
    int labelWidth = 0;
    for (const QString& text : {compressionLabelText(TIFF), compressionLabelText(JPEG)})
        labelWidth = std::max(labelWidth, _compressionLabel->fontMetrics().horizontalAdvance(text));
    _compressionLabel->setMinimumWidth(labelWidth);
    _resolutionLabel = new QLabel(tr("Resolution:"));

    grid->addWidget(_sizeView, 0, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Format:")), 1, 0);
    grid->addWidget(_formatPopup, 1, 1);
    grid->addWidget(_resolutionLabel, 2, 0);
    grid->addWidget(_resolutionBox, 2, 1);
    // The compression pop-up and the quality slider take turns in one place.
    grid->addWidget(_compressionLabel, 3, 0);
    grid->addWidget(_compressionPopup, 3, 1);
    // Same cell as the compression pop-up; exportPanelAccessoryAction shows at most one of the
    // two.
    grid->addWidget(_qualitySlider, 3, 1);
    // With PDF all five are hidden; because they keep their space, the grid's rows stay where they
    // are.
    for (QWidget* option :
         std::initializer_list<QWidget*>{_resolutionLabel, _resolutionBox, _compressionLabel,
                                         _compressionPopup, _qualitySlider})
        keepPlaceWhenHidden(option);
    // The fixed height is 27 less when the size row is hidden, since that row does not keep its
    // space.
    accessory->setFixedHeight(fullSheetOnly ? 82 : 109);
    // The options go below the panel's own controls.
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout()))
        layout->addWidget(accessory, layout->rowCount(), 0, 1, layout->columnCount());

    platform::openInUsersFolder(this, folder);
    platform::keepOutOfDocuments(this);
    // An empty name proposes the localized default; its extension is set by the
    // exportPanelAccessoryAction call at the end of the constructor.
    selectFile(!name.isEmpty() ? name
                               : platform::LocalizedString(QStringLiteral("My Project"),
                                                           QStringLiteral("Miscellaneous")));
    // activated is emitted only for the user's choice, not for setCurrentIndex, so restoring the
    // stored format does not count as a change.
    connect(_formatPopup, &QComboBox::activated, this,
            [this] { exportPanelAccessoryAction(_formatPopup); });
    connect(_resolutionBox, &QComboBox::activated, this,
            [this] { exportPanelAccessoryAction(_resolutionBox); });
    // Return, or leaving the field, commits a typed resolution just as picking an item does: it is
    // clamped and written again as dpi text.
    connect(_resolutionBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { exportPanelAccessoryAction(_resolutionBox); });
    // editTextChanged is emitted on every keystroke and also by setEditText; controlTextDidChange
    // returns at once while _rewriting is set.
    connect(_resolutionBox, &QComboBox::editTextChanged, this, [this] { controlTextDidChange(); });
    // fileSelected is emitted only when the dialog is accepted with a file, so a cancelled panel
    // leaves the stored choices as they were.
    connect(this, &QFileDialog::fileSelected, this, [this] { rememberChoices(); });
    // Run as if the user chose the format, so the filter, the suffix, the visible options and the
    // proposed name's extension all match the restored format.
    exportPanelAccessoryAction(_formatPopup);
}

void LBExportPanel::rememberChoices() const
{
    defaults().setInteger(formatType(), FormatKey);
    defaults().setInteger(resolution(), ResolutionKey);
    // A layout exported whole only says nothing about the others.
    if (!_sizeView->isHidden())
        defaults().setBool(fullSheet(), FullSheetKey);
}

void LBExportPanel::hideFileTypeChooser()
{
    // The object names of the Qt dialog's type pop-up and its label; a name that is not found is
    // skipped.
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"})
        if (QWidget* chooser = findChild<QWidget*>(QLatin1String(name)))
            chooser->hide();
}

QLineEdit* LBExportPanel::nameField() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QString LBExportPanel::nameWithExtension(const QString& name, qint64 format)
{
    // A name ending in a slash is returned untouched. With JPEG, "sheet.pdf" becomes "sheet.jpg",
    // "sheet.JPEG" stays, "v1.2" becomes "v1.2.jpg", "sheet." becomes "sheet.jpg" and ".hidden"
    // becomes ".hidden.jpg".
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash == name.size() - 1)
        return name; // a folder
    const QStringList types = typesForFormat(int(format));
    // (A name starting with its only dot is a hidden file's, without an extension.)
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot must come after the first character of the last path part; with no slash, slash is
    // -1, so any dot after the first character counts.
    const bool hasExtension = dot > slash + 1;
    // Compared in lowercase, so "TIF" or "Png" count as the format's own extension.
    const QString extension = hasExtension ? name.mid(dot + 1).toLower() : QString();
    if (hasExtension && types.contains(extension))
        return name;
    // Another format's extension, or a dot ending the name, is replaced.
    bool replaced = hasExtension && extension.isEmpty();
    // Only the four formats' extensions are replaced; an unrelated one, such as the "2" of "v1.2",
    // stays and the new extension is appended after it.
    for (int other = PDF; other <= PNG && hasExtension && !replaced; ++other)
        replaced = typesForFormat(other).contains(extension);
    return (replaced ? name.left(dot) : name) + u'.' + types.first();
}

void LBExportPanel::accept()
{
    // A blank name is left to QFileDialog; any other name gets the format's extension before
    // QFileDialog::accept() handles it.
    if (QLineEdit* field = nameField(); field && !field->text().trimmed().isEmpty())
        field->setText(nameWithExtension(field->text(), formatType()));
    QFileDialog::accept();
}

std::optional<qint64> LBExportPanel::resolutionFromText(const QString& text)
{
    // Leading spaces, then digits; anything after them is ignored. "72dpi" and " 150 dpi" give
    // numbers, while "dpi 72" and "" give none. Too many digits for qint64 convert to 0, which
    // resolution() clamps to 10.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? std::optional(match.captured(1).toLongLong()) : std::nullopt;
}

void LBExportPanel::exportPanelAccessoryAction(QObject* sender)
{
    const int format = _formatPopup->currentIndex();
    const QStringList types = typesForFormat(format);
    // For JPEG the filter reads "JPEG (*.jpg *.jpeg)".
    setNameFilter(QStringLiteral("%1 (*.%2)")
                      .arg(_formatPopup->currentText(), types.join(QStringLiteral(" *."))));
    setDefaultSuffix(types.first());
    hideFileTypeChooser();
    if (sender == _formatPopup) {
        // Only a format change (the user's, or the constructor's first call) renames the typed
        // name; an empty name stays empty.
        if (QLineEdit* field = nameField(); field && !field->text().isEmpty())
            field->setText(nameWithExtension(field->text(), format));
    }
    _qualitySlider->setVisible(format == JPEG);
    _compressionPopup->setVisible(format == TIFF);
    _compressionLabel->setVisible(format == TIFF || format == JPEG);
    _compressionLabel->setText(compressionLabelText(format));
    _resolutionBox->setVisible(format != PDF);
    _resolutionLabel->setVisible(format != PDF);
    // Only for the resolution box: its text is written again as "N dpi" with the clamped value.
    if (sender == _resolutionBox) {
        const qint64 clamped = resolution();
        // Beeps when the committed text is not the value used. "5000" gives 2400 with a beep,
        // "abc" gives _shownResolution with a beep (no number never equals a value), and "300 dpi"
        // gives 300 without one.
        if (clamped != resolutionFromText(_resolutionBox->currentText()))
            platform::beep(); // clamped, or no number at all
        // Stored before the rewrite, so a box emptied later falls back to this value.
        _shownResolution = clamped;
        // Set around setEditText so that the editTextChanged it emits does not run
        // controlTextDidChange.
        _rewriting = true;
        _resolutionBox->setEditText(dpiText(clamped));
        _rewriting = false;
    }
}

void LBExportPanel::controlTextDidChange()
{
    if (_rewriting)
        return;
    // No number counts as 0, which neither rewrites nor warns.
    const qint64 value = resolutionFromText(_resolutionBox->currentText()).value_or(0);
    // Applied while typing: a box reading "3000" becomes "2400 dpi" on that keystroke, without a
    // beep and without the alert.
    if (value > kMaximumResolution) {
        _rewriting = true;
        _resolutionBox->setEditText(dpiText(kMaximumResolution));
        _rewriting = false;
        return;
    }
    // The flag is cleared before the alert, so the alert shows once per panel, on the first
    // keystroke past 300. Typing 600 warns at "600", with that value in the message.
    if (value > 300 && _warnsAboutResolution) {
        _warnsAboutResolution = false;
        platform::Alert alert;
        // The "%d" in the localized text is replaced with the typed value.
        alert.messageText =
            platform::LocalizedString(QStringLiteral("The entered value (%d dpi) is higher than "
                                                     "the recommended maximum (300 dpi)."),
                                      QStringLiteral("DialogStrings"))
                .replace(QStringLiteral("%d"), QString::number(value));
        alert.informativeText = platform::LocalizedString(
            QStringLiteral("The resolution setting specifies the number of dots per inch (dpi) "
                           "in the exported image."),
            QStringLiteral("DialogStrings"));
        alert.buttons = {
            platform::LocalizedString(QStringLiteral("OK"), QStringLiteral("DialogStrings"))};
        alert.beginSheetModalForWindow(this);
    }
}

qint64 LBExportPanel::formatType() const
{
    // Valid because the items were added in Format order, PDF 0 to PNG 3.
    return _formatPopup->currentIndex();
}

bool LBExportPanel::fullSheet() const
{
    // Id 1 is the Full Sheet button.
    return _sizeMatrix->checkedId() == 1;
}

qint64 LBExportPanel::resolution() const
{
    // A box emptied or mistyped stands for the resolution it showed, not for 10 dpi.
    const std::optional<qint64> typed = resolutionFromText(_resolutionBox->currentText());
    // "5 dpi" gives 10, "9000" gives 2400, and "" gives _shownResolution.
    return typed ? std::clamp(*typed, kMinimumResolution, kMaximumResolution) : _shownResolution;
}

qint64 LBExportPanel::tiffCompression() const
{
    // The indices follow the pop-up's items, LZW, PackBits, None; any other index, including -1
    // for none chosen, gives LZW's value.
    switch (_compressionPopup->currentIndex()) {
    case 1: return 32773;
    case 2: return 1;
    default: return 5;
    }
}

double LBExportPanel::jpgQuality() const
{
    // The starting slider value of 80 gives 0.8; for other formats the slider is ignored.
    return formatType() == JPEG ? _qualitySlider->value() / 100.0 : 1.0;
}
