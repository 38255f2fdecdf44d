// Imported text records: reading a tab- or comma-separated file into the document.

#include "merge/LBMergeServices.h"

#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "platform/core/DelimitedText.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentFileDialog.h"
#include "window/LBWindowController.h"
#include "window/PreviewModeController.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString dialogText(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

// Whether any text box keeps text edited for single labels.
bool hasPerLabelEdits(const LBDocument& doc)
{
    for (const LBDocument::Page& page : doc.documentGraphics())
        for (const auto& layer : page)
            for (const LBGraphicPtr& g : layer)
                if (const auto* text = dynamic_cast<const LBTextArea*>(g.get()))
                    if (text->editedTextArray() && !text->editedTextArray()->isEmpty())
                        return true;
    return false;
}

// What the user last said of each file's first line, by the file's path: whether it holds
// column titles.
const QString titleLineChoicesKey = QStringLiteral("Import Title Lines");

QVariantMap titleLineChoices()
{
    return platform::UserDefaults::standardUserDefaults().dictionaryForKey(titleLineChoicesKey);
}

void rememberTitleLineChoice(const QString& path, bool titles)
{
    QVariantMap choices = titleLineChoices();
    choices.insert(path, titles);
    platform::UserDefaults::standardUserDefaults().setObject(choices, titleLineChoicesKey);
}

bool hasDigit(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// A number, a date, a postcode or a telephone number: digits and their punctuation only.
bool isNumeric(const QString& text)
{
    static const QRegularExpression numeric(QStringLiteral("^[-+#(]?[0-9][0-9 .,:/()+-]*$"));
    return numeric.match(text).hasMatch();
}

// A short text without digits holding a word that names a column of people or addresses
// ("Name", "First Name", "Street Address", "Zip Code", "E-mail").
bool namesAColumn(const QString& text)
{
    static const QRegularExpression names(
        QStringLiteral("\\b(name|first|last|surname|company|organi[sz]ation|street|address|"
                       "city|town|state|province|county|zip|postcode|postal|country|phone|"
                       "telephone|mobile|fax|e-?mail)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !hasDigit(text) && text.split(u' ', Qt::SkipEmptyParts).size() <= 3
           && names.match(text).hasMatch();
}

// Whether the file's first line reads as titles of the columns below it. Each column
// votes: for titles when its first field differs in kind from the fields below it (a word
// over numbers, a text without digits over texts with them) or names a column; against
// when its first field is a value the column holds again, or is a number over numbers.
// A title line fills every column with distinct texts, and has records below it.
bool firstLineLooksLikeTitles(const platform::DelimitedText& text)
{
    const qsizetype columns = text.columns();
    if (text.recordCount() < 2 || text.fieldCount(0) != columns)
        return false;
    QStringList titles;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString title = text.field(0, c).trimmed();
        if (title.isEmpty() || titles.contains(title, Qt::CaseInsensitive))
            return false;
        titles.append(title);
    }
    const qsizetype sample = std::min<qsizetype>(text.recordCount(), 51);
    int votes = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString& title = titles.at(c);
        QStringList values;
        for (qsizetype r = 1; r < sample; ++r) {
            const QString value = text.field(r, c).trimmed();
            if (!value.isEmpty())
                values.append(value);
        }
        if (values.isEmpty())
            continue;
        if (values.contains(title, Qt::CaseInsensitive)) {
            --votes;
            continue;
        }
        const bool numbers = std::all_of(values.cbegin(), values.cend(), isNumeric);
        if (numbers && isNumeric(title)) {
            --votes;
        } else if ((numbers && !isNumeric(title))
                   || (!hasDigit(title) && std::all_of(values.cbegin(), values.cend(), hasDigit))
                   || namesAColumn(title)) {
            ++votes;
        }
    }
    return votes > 0;
}

} // namespace

bool LBMergeServices::lockTextForRecords()
{
    if (_window.textIsLocked())
        return true;
    const LBDocument* doc = document();
    if (doc && hasPerLabelEdits(*doc)) {
        // Locking drops the labels' own texts: the user says so first.
        platform::Alert alert;
        alert.style = platform::Alert::Informational;
        alert.messageText = dialogText(QStringLiteral("Are you sure you want to lock the text?"));
        alert.informativeText = dialogText(QStringLiteral(
            "Any changes you've made to the text will be discarded and your document will be "
            "locked in its original format.\r\rIf you're happy with the text as it now appears, "
            "you can leave the text unlocked. Your changes will be saved with the "
            "document.\r\rDo you want to discard your changes and lock the text?"));
        alert.buttons = {dialogText(QStringLiteral("Lock text")),
                         dialogText(QStringLiteral("Lock text without asking")),
                         dialogText(QStringLiteral("Cancel"))};
        alert.cancelButton = 2;
        const int answer = alert.runModal().returnCode;
        if (answer == platform::Alert::ThirdButtonReturn)
            return false;
        if (answer == platform::Alert::SecondButtonReturn)
            platform::UserDefaults::standardUserDefaults().setBool(
                false, QStringLiteral("Show Lock Info Sheet"));
    }
    _window.lockInfoSheetDidEnd(LBWindowController::SheetDefaultReturn);
    return true;
}

void LBMergeServices::refreshPreviewForRecords()
{
    if (_window.mode() != DocumentWindowController::PreviewMode)
        return;
    if (PreviewModeController* preview = _window.createController()) {
        preview->updateViewWithNewRenderingView(true);
        if (_window.pageCountText())
            preview->updatePageCountText(_window.pageCountText());
    }
}

void LBMergeServices::importText(bool commaSeparated)
{
    auto* panel = new QFileDialog(_window.window());
    platform::openInUsersFolder(panel);
    platform::keepOutOfDocuments(panel);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setWindowModality(_window.window() ? Qt::WindowModal : Qt::ApplicationModal);
    // Once the panel is gone: the question about the file is not asked over it.
    connect(
        panel, &QFileDialog::fileSelected, this,
        [this, commaSeparated](const QString& path) { importTextFile(path, commaSeparated); },
        Qt::QueuedConnection);
    panel->open();
}

bool LBMergeServices::importTextFile(const QString& path, bool commaSeparated)
{
    LBDocument* doc = document();
    if (!doc)
        return false;
    const auto fail = [&](const QString& reason) {
        platform::Alert alert;
        alert.messageText = dialogText(QStringLiteral("The file “%1” cannot be imported."))
                                .arg(QFileInfo(path).fileName());
        alert.informativeText = reason;
        alert.buttons = {dialogText(QStringLiteral("OK"))};
        alert.runModal();
        refreshPreviewForRecords();
        return false;
    };
    QString error;
    std::optional<platform::DelimitedText> text;
    {
        // The file's bytes go as soon as its records are read.
        const std::optional<QByteArray> bytes =
            platform::readOutsideFile(path, platform::FileBound::RecordsFile, &error);
        if (!bytes)
            return fail(error);
        text = platform::DelimitedText::read(
            *bytes, commaSeparated ? QLatin1Char(',') : QLatin1Char('\t'), &error);
    }
    if (!text)
        return fail(dialogText(error));
    const QString fileKey = QFileInfo(path).absoluteFilePath();
    platform::Alert ask;
    ask.messageText = dialogText(commaSeparated ? QStringLiteral("Import Comma Delimited File")
                                                : QStringLiteral("Import Tab Delimited File"));
    // The count is of records: a line of column titles is none, and the text follows the
    // check box as the user ticks or clears it.
    ask.informativeTextForCheckBox = [&text](bool titles) {
        const qsizetype records = text->recordCount() - (titles ? 1 : 0);
        return dialogText(
                   QStringLiteral("The selected file appears to have %1$d record(s) and %2$d "
                                  "field(s) per record. Your document should therefore have %2$d "
                                  "import field(s). To add import fields, select 'Misc' in the "
                                  "Fields tab on the right side of the main window.\r\rDo you "
                                  "want to import this file?"))
            .replace(QLatin1String("%1$d"), QString::number(std::max<qsizetype>(records, 0)))
            .replace(QLatin1String("%2$d"), QString::number(text->columns()));
    };
    ask.buttons = {dialogText(QStringLiteral("Import")), dialogText(QStringLiteral("Cancel"))};
    ask.cancelButton = 1;
    // Files often open with a line of column titles, which is no record to merge: the user
    // says whether this one does, the box ticked as last said for the file or, for a file
    // not imported before, when its first line looks like titles.
    ask.showsSuppressionButton = true;
    ask.suppressionButtonTitle = dialogText(QStringLiteral("The first line holds column titles"));
    const QVariant remembered = titleLineChoices().value(fileKey);
    ask.suppressionButtonChecked =
        remembered.isValid() ? remembered.toBool() : firstLineLooksLikeTitles(*text);
    const platform::Alert::Response answer = ask.runModal();
    if (answer.returnCode != platform::Alert::FirstButtonReturn) {
        refreshPreviewForRecords();
        return false;
    }
    rememberTitleLineChoice(fileKey, answer.suppressed);
    QStringList fields = text->flattened();
    QStringList titles;
    if (answer.suppressed && text->recordCount() > 0) {
        titles = text->record(0);
        fields.remove(0, text->columns());
    }
    // A file of column titles alone would replace the records with none.
    if (fields.isEmpty())
        return fail(
            dialogText(QStringLiteral("The file holds no record below its column titles.")));
    if (!lockTextForRecords()) {
        refreshPreviewForRecords();
        return false;
    }
    doc->setImportTextArray(fields, text->columns(), titles);
    doc->updateChangeCount(platform::Document::ChangeDone);
    platform::NotificationCenter::defaultCenter().post(LBImportedRecordsChangedNotification, doc);
    refreshPreviewForRecords();
    return true;
}

void LBMergeServices::clearImportText()
{
    LBDocument* doc = document();
    if (!doc || !lockTextForRecords())
        return;
    qint64 columns = 0;
    const bool had = !doc->importTextArrayAndColumnCount(&columns).isEmpty();
    doc->setImportTextArray({}, 0);
    if (had) {
        doc->updateChangeCount(platform::Document::ChangeDone);
        platform::NotificationCenter::defaultCenter().post(LBImportedRecordsChangedNotification,
                                                           doc);
    }
    refreshPreviewForRecords();
}
