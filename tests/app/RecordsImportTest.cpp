// Records imported from a file with a line of column titles, as a user meets them in the
// window: the question's count, the import fields named by the titles in the fields
// drawer, on the canvas and in the barcode pane (a field double-clicked in the drawer goes
// into the text), and the titles going with the records when they are cleared, saved and
// opened again; records of a file in an encoding it does not name, printed as written.

#include "ProgramFixture.h"

#include "AddressLabelsJourney.h"

#include "controls/LBGradientButton.h"
#include "document/LBDocumentReading.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "inspector/HUDControls.h"
#include "inspector/HUDTextPanes.h"
#include "inspector/HUDWindowController.h"
#include "merge/LBFieldOutlineView.h"
#include "merge/LBFieldsController.h"
#include "platform/core/WorkProgress.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/SegmentedControl.h"
#include "shapes/LBBarcodeImage.h"
#include "window/LBDrawerController.h"
#include "window/LBEditController.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <poppler-qt6.h>

namespace {

class RecordsImport : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The user leaves the question's check box as it is offered.
        alerts.answerWith([](const platform::Alert& alert) {
            return platform::Alert::Response{platform::Alert::FirstButtonReturn,
                                             alert.showsSuppressionButton
                                                 && alert.suppressionButtonChecked};
        });
    }

    // The design drawer open at its fields, on the miscellaneous list.
    LBFieldsController* miscellaneousFields()
    {
        auto* drawer =
            dynamic_cast<LBDrawerController*>(window->designController()->drawerController());
        if (!drawer)
            return nullptr;
        drawer->tabButton(6)->click();
        runPostedEvents();
        auto* fields = dynamic_cast<LBFieldsController*>(drawer->browser(DesignDrawer::FieldsMode));
        if (!fields)
            return nullptr;
        fields->segmentedControl()->setSelectedSegment(2);
        fields->fieldsButtonAction();
        return fields;
    }

    // The names the drawer's rows show for the first four import fields.
    static QStringList importRows(LBFieldsController& fields)
    {
        QStringList names;
        QAbstractItemModel* model = fields.fieldModel();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex parent = model->index(group, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const QString property =
                    fields.nodeForIndex(index).value(QStringLiteral("propertyName")).toString();
                if (property.startsWith(QLatin1String("kLBImport")) && names.size() < 4)
                    names << model->data(index).toString();
            }
        }
        return names;
    }

    // Thirty people of a name, a street and a city, under a line of those titles.
    QString titledPeople()
    {
        QByteArray text = "Name,Street,City\n";
        for (int i = 1; i <= 30; ++i)
            text += "Person " + QByteArray::number(i) + "," + QByteArray::number(i)
                    + " Main Street,Springfield\n";
        return textFile("people.csv", text);
    }

    // The same people, over and over, in a file as large as one whose reading lasts.
    QString manyTitledPeople()
    {
        QByteArray text = "Name,Street,City\n";
        for (int i = 1; text.size() < LBDocumentReading::ReadInPiecesBytes; ++i)
            text += "Person " + QByteArray::number(i) + "," + QByteArray::number(i)
                    + " Main Street,Springfield\n";
        return textFile("many people.csv", text);
    }

    // File > Import Comma-Separated Records…, the panel answered with the file.
    void chooseImport(const QString& path)
    {
        ASSERT_TRUE(choose("importText:", 1));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, path);
    }

    // The same, to the import's end.
    void importRecords(const QString& path)
    {
        chooseImport(path);
        ASSERT_TRUE(waitFor([this] { return !informative().isEmpty(); }))
            << "the import told nothing of what it read";
        ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";
    }

    // The progress sheet showing on the document window; nullptr when none is.
    QDialog* progressSheet() const
    {
        for (QDialog* sheet : window->window()->findChildren<QDialog*>()) {
            if (sheet->isVisible() && sheet->findChild<QProgressBar*>())
                return sheet;
        }
        return nullptr;
    }
    // The text of the progress sheet once one shows with that text; empty when none does.
    QString progressSaying(const QString& text) const
    {
        QString said;
        const bool shown = waitFor([&] {
            QDialog* sheet = progressSheet();
            for (QLabel* label : sheet ? sheet->findChildren<QLabel*>() : QList<QLabel*>())
                said = label->text().contains(text) ? label->text() : said;
            return !said.isEmpty();
        });
        return shown ? said : QString();
    }

    // The informative text of each alert as the user read it when answering.
    QStringList informative() const
    {
        QStringList read;
        for (const RecordedAlerts::Shown& shown : alerts.shown())
            read << shown.informativeTextAnswered;
        return read;
    }
};

} // namespace

TEST_F(RecordsImport, TheFieldsDrawerNamesTheImportFieldsByTheFilesColumnTitles)
{
    openDocument();
    enterDesign();
    LBFieldsController* fields = miscellaneousFields();
    ASSERT_NE(fields, nullptr);
    const QStringList plain{"Import 1", "Import 2", "Import 3", "Import 4"};
    EXPECT_EQ(importRows(*fields), plain);

    importRecords(titledPeople());
    // The title line is no record: 30 of them, each of three fields.
    ASSERT_EQ(informative().size(), 1);
    EXPECT_TRUE(informative().first().startsWith(
        QStringLiteral("The selected file appears to have 30 record(s) and 3 field(s)")))
        << informative().first().toStdString();
    qint64 columns = 0;
    EXPECT_EQ(document->importTextArrayAndColumnCount(&columns).size(), 30 * 3);
    // The drawer shows the titles at once; a field keeps its column.
    EXPECT_EQ(importRows(*fields), (QStringList{"Name", "Street", "City", "Import 4"}));
    const QModelIndex name = steps::rowNamed(fields->fieldTable(), QStringLiteral("Name"));
    ASSERT_TRUE(name.isValid());
    EXPECT_EQ(fields->nodeForIndex(name).value(QStringLiteral("propertyName")),
              QStringLiteral("kLBImport1Field"));

    // Saved and opened again, the titles come with the records.
    const QString saved = folder.filePath(QStringLiteral("Titled.quarnlb"));
    {
        platform::Error error;
        ASSERT_TRUE(document->saveToFile(saved, LBDocument::LabelDocumentType,
                                         platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }
    platform::Error error;
    const std::unique_ptr<LBDocument> reopened =
        LBDocument::initWithContentsOfFile(saved, LBDocument::LabelDocumentType, &error);
    ASSERT_NE(reopened, nullptr) << error.description.toStdString();
    EXPECT_EQ(reopened->importColumnTitles(), (QStringList{"Name", "Street", "City"}));

    // Cleared, the fields go back to their own names.
    ASSERT_TRUE(choose("clearImportText:"));
    EXPECT_EQ(importRows(*fields), plain);
    EXPECT_TRUE(document->importColumnTitles().isEmpty());
}

namespace {

// The columns of the canvas picture, within the rows of `area`, that hold ink (dark
// pixels): the first and the last, or (-1, -1) without ink.
std::pair<int, int> inkColumns(const QImage& picture, const QRect& area)
{
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(picture.pixel(x, y)) < 180) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST_F(RecordsImport, ImportFieldsShowTheColumnTitlesWhereverTheUserSeesThem)
{
    // A box to put the field in, a box saying "Name" as plain text to compare, a barcode.
    LBDocument design;
    const auto box = [](const char* text, double y) {
        auto made = std::make_shared<LBTextArea>();
        made->setContents(platform::AttributedString(
            QString::fromLatin1(text),
            {{platform::FontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 12)}}));
        made->setBounds(QRectF(12, y, 200, 40));
        return made;
    };
    std::shared_ptr<LBBarcodeImage> barcode = LBBarcodeImage::withBarcodeType(LBCode128Barcode);
    barcode->setBounds(QRectF(QPointF(12, 140), barcode->barcodeImageSize()));
    design.undoManager()->beginUndoGrouping();
    for (const LBGraphicPtr& graphic :
         {LBGraphicPtr(box("Here", 12)), LBGraphicPtr(box("Name", 80)), LBGraphicPtr(barcode)})
        design.insertGraphic(graphic, 0, 1);
    design.undoManager()->endUndoGrouping();
    app->makeInspectors();
    openDocument(&design);
    enterDesign();
    importRecords(titledPeople());
    LBFieldsController* fields = miscellaneousFields();
    ASSERT_NE(fields, nullptr);
    const auto saying = [this](const char* words) {
        for (const LBGraphicPtr& graphic : layer()) {
            auto* text = dynamic_cast<LBTextArea*>(graphic.get());
            if (text && text->contents() && text->contents()->string() == QLatin1String(words))
                return graphic;
        }
        return LBGraphicPtr();
    };
    const LBGraphicPtr target = saying("Here");
    const LBGraphicPtr plain = saying("Name");
    ASSERT_TRUE(target && plain);
    auto* text = static_cast<LBTextArea*>(target.get());

    // The box's text selected in place, the drawer's "Name" double-clicked.
    canvas()->startEditingGraphic(target, nullptr, true);
    ASSERT_TRUE(waitFor([this] { return canvas()->editorView() != nullptr; }));
    LBFieldOutlineView* outline = fields->fieldTable();
    const QModelIndex name = steps::rowNamed(outline, QStringLiteral("Name"));
    ASSERT_TRUE(name.isValid());
    outline->scrollTo(name);
    const QPoint at = outline->visualRect(name).center();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, at);
    runPostedEvents();
    // The document keeps the field as it always did: its own name, the field's mark.
    ASSERT_EQ(text->contents()->string(), QStringLiteral("Import 1"));
    EXPECT_FALSE(text->contents()->attributedString().attribute(LBQFieldAttributeName, 0).isNull());

    // On the canvas the field reads as the title: as wide as the plain "Name".
    canvas()->endEditing();
    ASSERT_TRUE(choose("deselectAll:"));
    const QImage shown = canvas()->grab().toImage();
    const double z = canvas()->zoomFactor();
    const auto rowsOf = [z](const LBGraphicPtr& graphic) {
        return QRectF(graphic->bounds().topLeft() * z, graphic->bounds().size() * z)
            .toAlignedRect()
            .adjusted(2, 2, -2, -2);
    };
    const auto [fieldLeft, fieldRight] = inkColumns(shown, rowsOf(target));
    const auto [plainLeft, plainRight] = inkColumns(shown, rowsOf(plain));
    ASSERT_GE(fieldLeft, 0) << "the field shows nothing";
    ASSERT_GE(plainLeft, 0);
    EXPECT_NEAR(fieldRight - fieldLeft, plainRight - plainLeft, 2 * z + 1);

    // The barcode's pane offers the import fields by their titles.
    auto* palette = dynamic_cast<HUDWindowController*>(LBProcessState::inspectorPalette());
    ASSERT_NE(palette, nullptr);
    LBGraphicPtr shownBarcode;
    for (const LBGraphicPtr& graphic : layer())
        shownBarcode = dynamic_cast<LBBarcodeImage*>(graphic.get()) ? graphic : shownBarcode;
    ASSERT_NE(shownBarcode, nullptr);
    canvas()->selectGraphic(shownBarcode);
    // The palette learns of the selection a turn later, before any right click.
    runPostedEvents();
    QMenu* menu = canvas()->menuForEvent(shownBarcode->bounds().center());
    ASSERT_NE(menu, nullptr);
    const std::unique_ptr<QMenu> made(menu->parent() ? nullptr : menu);
    QAction* item = nullptr;
    for (QAction* each : menu->actions())
        item = each->text() == QLatin1String("Barcode") ? each : item;
    ASSERT_NE(item, nullptr) << "no Barcode in the contextual menu";
    item->trigger();
    runPostedEvents();
    auto* pane = dynamic_cast<HUDBarcodeTools*>(palette->currentTools());
    ASSERT_NE(pane, nullptr);
    QStringList offered;
    for (QAction* each : pane->_barcodeImportPopup->itemMenu()->actions().mid(0, 4))
        offered << each->text();
    EXPECT_EQ(offered, (QStringList{"Name", "Street", "City", "Import 4"}));
}

// A long import: the file is read, and after the question its records are made, on a worker
// while the window answers, a progress sheet with Cancel on the window; Cancel, and Quit,
// stop the import and leave the document as it was.
TEST_F(RecordsImport, ALongImportShowsProgressOnTheAnsweringWindowAndCancelOrQuitStopsIt)
{
    openDocument();
    auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
    ASSERT_NE(services, nullptr);
    // Each worker of the import waits at its start until the test lets it go or the import
    // tells it to stop: the import lasts as long as the test needs.
    QSemaphore go;
    std::atomic<int> stopped{0};
    services->setRecordsImportWorkHook([&](const platform::WorkProgress& work) {
        const QDeadlineTimer deadline(generousDeadlineMs);
        while (!go.tryAcquire(1, 5) && !deadline.hasExpired()) {
            if (work.isCancelled()) {
                ++stopped;
                return;
            }
        }
    });
    const QString people = manyTitledPeople();
    chooseImport(people);
    EXPECT_TRUE(services->isImportingRecords()) << "the import ran within the menu command";

    // While the file is read the window goes on answering, in the program's own event loop.
    const QString reading = progressSaying(QStringLiteral("Reading \u201cmany people.csv\u201d"));
    EXPECT_FALSE(reading.isEmpty()) << "no progress on the window while the file is read";
    ASSERT_NE(progressSheet(), nullptr);
    EXPECT_EQ(progressSheet()->windowModality(), Qt::WindowModal);
    int loopLevel = -1;
    QTimer::singleShot(0, window->window(),
                       [&loopLevel] { loopLevel = QThread::currentThread()->loopLevel(); });
    ASSERT_TRUE(waitFor([&loopLevel] { return loopLevel >= 0; })) << "the window does not answer";
    EXPECT_EQ(loopLevel, 0) << "the import runs an event loop of its own";

    // Read: the question; the records are made with progress, and Cancel stops them.
    go.release();
    ASSERT_TRUE(waitFor([this] { return !informative().isEmpty(); }));
    EXPECT_FALSE(progressSaying(QStringLiteral("Importing the records")).isEmpty())
        << "no progress on the window while the records are made";
    QPushButton* cancel = steps::progressCancelButton(window->window());
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(steps::importEnded(*window));
    runPostedEvents();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(progressSheet(), nullptr);
    EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("Import Comma Delimited File")});
    qint64 columns = 0;
    EXPECT_TRUE(document->importTextArrayAndColumnCount(&columns).isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());

    // File > Quit while the records are made: the import stops with the program.
    alerts.clear();
    chooseImport(people);
    go.release();
    ASSERT_TRUE(waitFor([this] { return !informative().isEmpty(); }));
    ASSERT_TRUE(choose("terminate:"));
    EXPECT_TRUE(platform::DocumentController::sharedDocumentController().documents().isEmpty());
    EXPECT_EQ(stopped, 2) << "the import's worker was not told to stop";
}

// A small file is read and its records made at once, as a small document opens: no
// progress sheet flashes on the window, and the records arrive all the same.
TEST_F(RecordsImport, ASmallImportShowsNoProgressSheet)
{
    openDocument();
    int sheets = 0;
    platform::ProgressWindow::setMonitor(
        [&sheets](const platform::ProgressWindow&, platform::ProgressWindow::Change change) {
            sheets += change == platform::ProgressWindow::Change::Started ? 1 : 0;
        });
    const auto unwatched = qScopeGuard([] { platform::ProgressWindow::setMonitor(nullptr); });
    importRecords(titledPeople());
    EXPECT_EQ(sheets, 0) << "a progress sheet flashed for a small file";
    qint64 columns = 0;
    EXPECT_EQ(document->importTextArrayAndColumnCount(&columns).size(), 30 * 3);
    EXPECT_EQ(columns, 3);
}

// Records files from other systems come in encodings they do not name. The question says
// which one the file was read in and what a line of it reads as there, and offers the
// others: choosing one reads the file again in it. The labels print the records as the
// file has them.
TEST_F(RecordsImport, RecordsOfAnUnnamedEncodingPrintAsTheFileHasThem)
{
    AddressLabelsJourney journey;
    struct Question
    {
        QString text;
        QString encoding; // the pop-up's item chosen as it showed; empty without a pop-up
    };
    QList<Question> questions;
    QString wanted; // the encoding the user chooses when another is offered
    const RecordedAlerts answers([&](const platform::Alert& alert) {
        platform::Alert::Response response;
        if (alert.messageText.contains(QLatin1String("pre-formatted address")))
            response.returnCode = platform::Alert::ThirdButtonReturn; // Leave Blank
        if (!alert.messageText.startsWith(QLatin1String("Import ")))
            return response;
        questions.append(
            {alert.informativeTextWhenChecked(true), alert.popUpItems.value(alert.popUpSelected)});
        response.suppressed = true; // the first line holds column titles
        const int chosen = int(alert.popUpItems.indexOf(wanted));
        if (chosen >= 0 && chosen != alert.popUpSelected) {
            response.returnCode = platform::Alert::PopUpChangedReturn;
            response.popUpSelected = chosen;
        }
        return response;
    });
    ASSERT_TRUE(journey.newDocument(*app)) << journey.failure.toStdString();
    ASSERT_TRUE(journey.chooseSheet(QStringLiteral("5160"))) << journey.failure.toStdString();
    ASSERT_TRUE(journey.addAddressBox()) << journey.failure.toStdString();
    document = journey.document;
    window = journey.window;
    const auto written = [this](const char* name, const QString& text, const char* encoding) {
        return textFile(name, QStringEncoder(encoding).encode(text));
    };
    const auto storedRecords = [this] {
        qint64 columns = 0;
        return document->importTextArrayAndColumnCount(&columns);
    };

    // Windows-1252, read so as the likeliest.
    ASSERT_TRUE(journey.importRecords(written("Invoices.csv",
                                              QStringLiteral("Name,Note,City\n"
                                                             "Štefan Žák,€ 25 – paid,Köln\n"
                                                             "Zoë Brontë,“due” € 40,Zürich\n"),
                                              "windows-1252")))
        << journey.failure.toStdString();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].encoding, QStringLiteral("Western (Windows Latin 1)"));
    EXPECT_TRUE(questions[0].text.endsWith(
        QStringLiteral("it was read as Western (Windows Latin 1), in which a line of it reads "
                       "“Štefan Žák, € 25 – paid, Köln”.")))
        << questions[0].text.toStdString();
    EXPECT_EQ(storedRecords(), (QStringList{"Štefan Žák", "€ 25 – paid", "Köln", "Zoë Brontë",
                                            "“due” € 40", "Zürich"}));

    // Windows-1250, which the user chooses when the question shows another.
    questions.clear();
    wanted = QStringLiteral("Central European (Windows Latin 2)");
    ASSERT_TRUE(journey.importRecords(written("People.csv",
                                              QStringLiteral("Name,Note,City\n"
                                                             "Łukasz Dvořák,č. 25,Łódź\n"
                                                             "Jiří Šťastný,ř. 40,Brno\n"),
                                              "windows-1250")))
        << journey.failure.toStdString();
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.last().encoding, wanted);
    EXPECT_TRUE(questions.last().text.endsWith(
        QStringLiteral("in which a line of it reads “Łukasz Dvořák, č. 25, Łódź”.")))
        << questions.last().text.toStdString();
    EXPECT_EQ(storedRecords(),
              (QStringList{"Łukasz Dvořák", "č. 25", "Łódź", "Jiří Šťastný", "ř. 40", "Brno"}));

    // The sheets print them so.
    ASSERT_TRUE(journey.preview()) << journey.failure.toStdString();
    const QString pdfPath = folder.filePath(QStringLiteral("People.pdf"));
    ASSERT_TRUE(journey.exportPdf(pdfPath)) << journey.failure.toStdString();
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(pdfPath);
    ASSERT_NE(pdf, nullptr);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    ASSERT_NE(page, nullptr);
    QStringList words;
    for (const std::unique_ptr<Poppler::TextBox>& word : page->textList())
        words << word->text();
    for (const char* word : {"Łukasz", "Dvořák", "Łódź", "Jiří", "Šťastný", "ř."})
        EXPECT_TRUE(words.contains(QString::fromUtf8(word)))
            << word << " not in: " << words.join(u' ').toStdString();
}

// A file too large to read at once that cannot be imported (it holds no text) is told once
// the import has ended, in a sheet on the window, not from inside the end of the import's
// work, which an alert of its own loop would hold open while the program went on.
TEST_F(RecordsImport, ALargeFileThatCannotBeImportedIsToldOnTheWindowOnceTheImportEnded)
{
    openDocument();
    auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
    ASSERT_NE(services, nullptr);
    QList<bool> importing; // whether the import ran as each alert showed
    RecordedAlerts failure([&](const platform::Alert&) {
        importing.append(services->isImportingRecords());
        return platform::Alert::Response{};
    });
    chooseImport(textFile("records.bin", QByteArray(LBDocumentReading::ReadInPiecesBytes, '\0')));
    ASSERT_TRUE(steps::importEnded(*window)) << "the import did not end";
    ASSERT_TRUE(waitFor([&] { return !failure.isEmpty(); })) << "not told";
    EXPECT_EQ(failure.messages(), QStringList{QStringLiteral("The file \u201crecords.bin\u201d "
                                                             "cannot be imported.")});
    EXPECT_EQ(failure.shown().first().window, window->window());
    EXPECT_FALSE(importing.first());
    EXPECT_TRUE(document->importTextArrayAndColumnCount(nullptr).isEmpty());
}

// A UTF-8 file with one byte of another encoding far down, past the start that any guess
// looks at and past the records the question once took its line from: it reads as UTF-8,
// and the question says so, how many lines hold bytes that are not text, and shows that
// line wherever it is, around the bad byte where it is long; the accented names import as
// the file has them.
TEST_F(RecordsImport, AFewBadBytesFarDownAUtf8FileAreCountedAndShownInTheQuestion)
{
    openDocument();
    QByteArray text = "Name,Street,City\n";
    for (int i = 1; i <= 4000; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i == 3900)
            text += "Kunde " + n + " Lindenberg Hausverwaltung und Immobilien," + n
                    + " Hauptstra\xDF" + "e,K\xC3\xB6ln\n";
        else if (i > 2000 && i % 5 == 0)
            text += "J\xC3\xBCrgen Gro\xC3\x9F " + n + "," + n + " Bahnhofstra\xC3\x9F"
                    + "e,K\xC3\xB6ln\n";
        else
            text += "Customer " + n + "," + n + " Main Street,Springfield\n";
    }
    importRecords(textFile("customers.csv", text));

    const QList<RecordedAlerts::Shown> shown = alerts.shown();
    ASSERT_EQ(shown.size(), 1);
    const platform::Alert& question = shown.first().alert;
    EXPECT_EQ(question.popUpItems.value(question.popUpSelected), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_TRUE(shown.first().informativeTextAnswered.endsWith(
        QStringLiteral("it was read as Unicode (UTF-8), in which 1 line(s) hold bytes that are "
                       "not text, shown as “\uFFFD”, as in “…Hausverwaltung und Immobilien, 3900 "
                       "Hauptstra\uFFFDe, Köln”.")))
        << shown.first().informativeTextAnswered.toStdString();
    qint64 columns = 0;
    const QStringList records = document->importTextArrayAndColumnCount(&columns);
    ASSERT_EQ(columns, 3);
    ASSERT_EQ(records.size(), 4000 * 3);
    EXPECT_EQ(records.mid(3 * 3894, 3),
              (QStringList{"Jürgen Groß 3895", "3895 Bahnhofstraße", "Köln"}));
    EXPECT_EQ(records.at(3 * 3899 + 1), QStringLiteral("3900 Hauptstra\uFFFDe"));
}
