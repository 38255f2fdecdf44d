// Imported text records: reading a tab- or comma-separated file into the document.

#include "merge/LBMergeServices.h"

#include "document/LBDocument.h"
#include "document/LBDocumentReading.h"
#include "graphics/LBTextArea.h"
#include "platform/core/DelimitedText.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Strings.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/WorkProgress.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"
#include "window/LBWindowController.h"
#include "window/PreviewModeController.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <optional>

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
    // (Asked on the import's worker: each thread its own.)
    thread_local const QRegularExpression numeric(QStringLiteral("^[-+#(]?[0-9][0-9 .,:/()+-]*$"));
    return numeric.match(text).hasMatch();
}

// A short text without digits holding a word that names a column of people or addresses
// ("Name", "First Name", "Street Address", "Zip Code", "E-mail").
bool namesAColumn(const QString& text)
{
    thread_local const QRegularExpression names(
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

// A record of the file as its encoding read it, for the user to judge the encoding by: the
// one the reading chose, wherever it is in the file (the first holding a fault, else the
// first holding more than ASCII); its fields joined and, when long, shortened around its
// first replacement character, else its first character past ASCII.
QString sampleLine(const platform::DelimitedText& text)
{
    constexpr qsizetype Longest = 60;
    const qsizetype record = text.sampleRecord();
    QStringList fields;
    for (qsizetype c = 0; c < text.fieldCount(record); ++c)
        if (const QString field = text.field(record, c).trimmed(); !field.isEmpty())
            fields << field;
    const QString line = fields.join(QStringLiteral(", "));
    if (line.size() <= Longest)
        return line;
    qsizetype shown = text.faultLines() > 0 ? line.indexOf(QChar(0xFFFD)) : -1;
    if (shown < 0)
        shown = std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() > 0x7F; })
                - line.cbegin();
    if (shown == line.size())
        shown = 0;
    // From the start where that fits, else with some of what goes before it.
    qsizetype from =
        shown < Longest - 10 ? 0 : std::min(shown - Longest / 3, line.size() - Longest);
    qsizetype to = from + Longest;
    // At a word's start.
    if (const qsizetype space = line.indexOf(u' ', from); from > 0 && space >= 0 && space < shown)
        from = space + 1;
    if (from > 0 && line.at(from).isLowSurrogate())
        ++from;
    if (to < line.size() && line.at(to - 1).isHighSurrogate())
        --to;
    return (from > 0 ? QString(QChar(0x2026)) : QString()) + line.mid(from, to - from)
           + (to < line.size() ? QString(QChar(0x2026)) : QString());
}

} // namespace

bool LBMergeServices::lockTextForRecords()
{
    if (!mayLockTextForRecords())
        return false;
    if (!_window.textIsLocked())
        _window.lockInfoSheetDidEnd(LBWindowController::SheetDefaultReturn);
    return true;
}

bool LBMergeServices::mayLockTextForRecords()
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

// An import under way, from the file chosen to the records stored. Its work on a worker
// (the document controller's operation) holds it too, so that what the worker reads and
// writes lives as long as the worker, whatever the window does meanwhile.
struct LBMergeServices::RecordsImport
{
    QString path;
    bool commaSeparated = false;
    // A small file, read and made at once on the window's thread without a progress sheet
    // that would only flash, as a small document is opened.
    bool quick = false;
    // Read on the worker: the file's records, or why not: the reader's reason (a key of the
    // string table) or, for a file that could not be read, a sentence naming it.
    std::optional<platform::DelimitedText> text;
    QString error;
    bool readersError = false;
    bool titlesLikely = false;
    // The encoding the user chose for the file; empty: as its bytes tell it.
    QByteArray encoding;
    // What the user had said of the title line when the file was read again.
    std::optional<bool> titlesSaid;
    // What the user said, and the records' width.
    bool titles = false;
    qsizetype columns = 0;
    // Made on the worker: the records' texts, record after record.
    QStringList records;
    QStringList titleFields;
    // The window that asked went (closed): the worker stops.
    std::atomic<bool> abandoned{false};

    QString fileName() const { return QFileInfo(path).fileName(); }
    QString title() const
    {
        return dialogText(commaSeparated ? QStringLiteral("Import Comma Delimited File")
                                         : QStringLiteral("Import Tab Delimited File"));
    }
    bool stops(const platform::WorkProgress& progress) const
    {
        return progress.isCancelled() || abandoned.load();
    }
};

void LBMergeServices::setRecordsImportWorkHook(
    std::function<void(const platform::WorkProgress& progress)> hook)
{
    _recordsImportWorkHook = std::move(hook);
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

bool LBMergeServices::isImportingRecords() const
{
    return _recordsImport != nullptr;
}

bool LBMergeServices::runRecordsImportWork(const QString& message,
                                           std::function<void(platform::WorkProgress&)> work,
                                           void (LBMergeServices::*next)())
{
    const std::shared_ptr<RecordsImport> import = _recordsImport;
    const QPointer<LBMergeServices> self(this);
    platform::DocumentController& controller =
        platform::DocumentController::sharedDocumentController();
    if (import->quick && !controller.isBusy(document())) {
        // Still after the call returns, as the worker's end would come.
        QMetaObject::invokeMethod(
            this,
            [self, import, next, work = std::move(work)] {
                if (!recordsImportGoesOn(self, import))
                    return;
                platform::WorkProgress progress;
                work(progress);
                if (recordsImportGoesOn(self, import))
                    (self.data()->*next)();
            },
            Qt::QueuedConnection);
        return true;
    }
    const std::function<void(const platform::WorkProgress&)> hook = _recordsImportWorkHook;
    platform::DocumentController::LongWork importing;
    importing.document = document();
    importing.owner = this;
    importing.title = import->title();
    importing.message = message;
    importing.busy = dialogText(QStringLiteral("Records are being imported into \u201c%1\u201d."))
                         .arg(document()->displayName());
    importing.work = [import, hook, work = std::move(work)](platform::WorkProgress& progress,
                                                            platform::Error*) {
        if (hook)
            hook(progress);
        if (!import->stops(progress))
            work(progress);
        return !import->stops(progress);
    };
    importing.ended = [self, import, next](const platform::Error& error) {
        if (!recordsImportGoesOn(self, import))
            return;
        // Cancelled (or the program quitting): nothing changed, and nothing to say.
        if (!error.domain.isEmpty() || !error.description.isEmpty())
            return self->endRecordsImport(false);
        (self.data()->*next)();
    };
    return controller.run(std::move(importing)) != 0;
}

void LBMergeServices::importTextFile(const QString& path, bool commaSeparated)
{
    // One import a window at a time: its progress is on the window.
    if (_recordsImport || !document())
        return;
    _recordsImport = std::make_shared<RecordsImport>();
    RecordsImport* import = _recordsImport.get();
    import->path = path;
    import->commaSeparated = commaSeparated;
    import->quick = platform::ItemInfo(path).size() < LBDocumentReading::ReadInPiecesBytes;
    readRecordsFile();
}

void LBMergeServices::readRecordsFile()
{
    RecordsImport* import = _recordsImport.get();
    import->text.reset();
    import->error.clear();
    const QChar separator = import->commaSeparated ? QLatin1Char(',') : QLatin1Char('\t');
    const auto read = [import, separator](platform::WorkProgress& progress) {
        // The file's bytes go as soon as its records are read.
        const std::optional<QByteArray> bytes = platform::readOutsideFile(
            import->path, platform::FileBound::RecordsFile, &import->error);
        if (!bytes)
            return;
        const auto reading = [import, &progress](double fraction) {
            progress.setFraction(fraction);
            return !import->stops(progress);
        };
        import->text = platform::DelimitedText::read(*bytes, separator, &import->error, reading,
                                                     import->encoding);
        import->readersError = !import->text;
        if (import->text)
            import->titlesLikely = firstLineLooksLikeTitles(*import->text);
    };
    const QString message = dialogText(QStringLiteral("Reading “%1”…")).arg(import->fileName());
    // The document's save runs: its progress came forward, and nothing is imported.
    if (!runRecordsImportWork(message, read, &LBMergeServices::recordsRead))
        endRecordsImport(false);
}

bool LBMergeServices::recordsImportGoesOn(const QPointer<LBMergeServices>& self,
                                          const std::shared_ptr<RecordsImport>& import)
{
    return self && self->_recordsImport == import;
}

void LBMergeServices::failRecordsImport(const QString& reason)
{
    platform::Alert alert;
    alert.messageText = dialogText(QStringLiteral("The file “%1” cannot be imported."))
                            .arg(_recordsImport->fileName());
    alert.informativeText = reason;
    alert.buttons = {dialogText(QStringLiteral("OK"))};
    // The import is over before the user hears why, and the alert waits on the window
    // without a loop of its own: the end of the import's work is done by the time it shows.
    endRecordsImport(false);
    alert.beginSheetModalForWindow(_window.window());
}

void LBMergeServices::recordsRead()
{
    // Kept while the user is asked: the window may close meanwhile, which ends the import.
    const std::shared_ptr<RecordsImport> kept = _recordsImport;
    const QPointer<LBMergeServices> self(this);
    RecordsImport& import = *kept;
    if (!import.text)
        return failRecordsImport(import.readersError ? dialogText(import.error) : import.error);
    const platform::DelimitedText& text = *import.text;
    const QString fileKey = QFileInfo(import.path).absoluteFilePath();
    platform::Alert ask;
    ask.messageText = import.title();
    // Where the file's bytes do not tell its encoding, or it holds bytes the encoding does not
    // allow, the user sees what the encoding read makes of it and may choose another, which
    // reads the file again.
    QString encodingNote;
    const bool faulty = text.faultLines() > 0;
    if (text.encodingAssumed() || !import.encoding.isEmpty() || faulty) {
        const QList<platform::TextEncoding::Choice>& encodings = platform::TextEncoding::choices();
        ask.popUpTitle = dialogText(QStringLiteral("Text encoding:"));
        for (const platform::TextEncoding::Choice& encoding : encodings)
            ask.popUpItems << dialogText(encoding.title);
        const auto read = std::find_if(encodings.cbegin(), encodings.cend(),
                                       [&text](const platform::TextEncoding::Choice& encoding) {
                                           return encoding.name == text.encoding();
                                       });
        ask.popUpSelected = int(read - encodings.cbegin());
        if (read == encodings.cend())
            ask.popUpItems << platform::TextEncoding::title(text.encoding());
        const QString readAs = ask.popUpItems.at(ask.popUpSelected);
        // Bytes the encoding does not allow: how many lines hold them, and one of those lines.
        if (!faulty)
            encodingNote =
                dialogText(QStringLiteral("The file does not say how its text is encoded: it was "
                                          "read as %1, in which a line of it reads “%2”."))
                    .arg(readAs, sampleLine(text));
        else if (text.encodingAssumed() || !import.encoding.isEmpty())
            encodingNote =
                dialogText(QStringLiteral("The file does not say how its text is encoded: it was "
                                          "read as %1, in which %2 line(s) hold bytes that are not "
                                          "text, shown as “\uFFFD”, as in “%3”."))
                    .arg(readAs, QString::number(text.faultLines()), sampleLine(text));
        else
            encodingNote =
                dialogText(QStringLiteral("The file was read as %1, in which %2 line(s) hold bytes "
                                          "that are not text, shown as “\uFFFD”, as in “%3”."))
                    .arg(readAs, QString::number(text.faultLines()), sampleLine(text));
    }
    // The count is of records: a line of column titles is none, and the text follows the
    // check box as the user ticks or clears it.
    ask.informativeTextForCheckBox = [&text, encodingNote](bool titles) {
        const qsizetype records = text.recordCount() - (titles ? 1 : 0);
        const QString counted =
            dialogText(
                QStringLiteral("The selected file appears to have %1$d record(s) and %2$d "
                               "field(s) per record. Your document should therefore have %2$d "
                               "import field(s). To add import fields, select 'Misc' in the "
                               "Fields tab on the right side of the main window.\r\rDo you "
                               "want to import this file?"))
                .replace(QLatin1String("%1$d"), QString::number(std::max<qsizetype>(records, 0)))
                .replace(QLatin1String("%2$d"), QString::number(text.columns()));
        return encodingNote.isEmpty() ? counted : counted + QStringLiteral("\r\r") + encodingNote;
    };
    ask.buttons = {dialogText(QStringLiteral("Import")), dialogText(QStringLiteral("Cancel"))};
    ask.cancelButton = 1;
    // Files often open with a line of column titles, which is no record to merge: the user
    // says whether this one does, the box ticked as last said for the file or, for a file
    // not imported before, when its first line looks like titles.
    ask.showsSuppressionButton = true;
    ask.suppressionButtonTitle = dialogText(QStringLiteral("The first line holds column titles"));
    const QVariant remembered = titleLineChoices().value(fileKey);
    ask.suppressionButtonChecked = import.titlesSaid.value_or(
        remembered.isValid() ? remembered.toBool() : import.titlesLikely);
    const platform::Alert::Response answer = ask.runModal();
    if (!recordsImportGoesOn(self, kept))
        return;
    if (answer.returnCode == platform::Alert::PopUpChangedReturn) {
        import.titlesSaid = answer.suppressed;
        import.encoding = platform::TextEncoding::choices().value(answer.popUpSelected).name;
        return readRecordsFile();
    }
    if (answer.returnCode != platform::Alert::FirstButtonReturn)
        return endRecordsImport(false);
    rememberTitleLineChoice(fileKey, answer.suppressed);
    import.titles = answer.suppressed && text.recordCount() > 0;
    import.columns = text.columns();
    // A file of column titles alone would replace the records with none.
    if (text.recordCount() - (import.titles ? 1 : 0) <= 0)
        return failRecordsImport(
            dialogText(QStringLiteral("The file holds no record below its column titles.")));
    const bool mayLock = mayLockTextForRecords();
    if (!recordsImportGoesOn(self, kept))
        return;
    if (!mayLock)
        return endRecordsImport(false);
    // The records' texts are made aside, the window answering.
    RecordsImport* made = kept.get();
    const bool started = runRecordsImportWork(
        dialogText(QStringLiteral("Importing the records of “%1”…")).arg(import.fileName()),
        [made](platform::WorkProgress& progress) {
            const platform::DelimitedText& text = *made->text;
            const qsizetype columns = text.columns();
            const qsizetype first = made->titles ? 1 : 0;
            const qsizetype count = text.recordCount();
            if (made->titles)
                made->titleFields = text.record(0);
            made->records.reserve((count - first) * columns);
            for (qsizetype r = first; r < count; ++r) {
                if (((r - first) & 0xFFF) == 0) {
                    if (made->stops(progress))
                        return;
                    progress.setFraction(double(r) / double(count));
                }
                for (qsizetype c = 0; c < columns; ++c)
                    made->records.append(text.field(r, c));
            }
            // The file's bytes and places are no longer needed.
            made->text.reset();
        },
        &LBMergeServices::recordsMade);
    if (!started)
        endRecordsImport(false);
}

void LBMergeServices::recordsMade()
{
    RecordsImport& import = *_recordsImport;
    LBDocument* doc = document();
    if (!doc)
        return endRecordsImport(false);
    // Asked before the records were made.
    if (!_window.textIsLocked())
        _window.lockInfoSheetDidEnd(LBWindowController::SheetDefaultReturn);
    doc->setImportTextArray(import.records, import.columns, import.titleFields);
    import.records.clear();
    doc->updateChangeCount(platform::Document::ChangeDone);
    platform::NotificationCenter::defaultCenter().post(LBImportedRecordsChangedNotification, doc);
    endRecordsImport(true);
}

void LBMergeServices::stopRecordsImport()
{
    // Its worker stops soon; nothing is stored and nothing said.
    if (_recordsImport)
        _recordsImport->abandoned = true;
    _recordsImport.reset();
}

void LBMergeServices::endRecordsImport(bool imported)
{
    _recordsImport.reset();
    refreshPreviewForRecords();
    if (imported)
        redrawDesignForRecords();
    Q_EMIT recordsImportEnded(imported);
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
        redrawDesignForRecords();
    }
    refreshPreviewForRecords();
}
