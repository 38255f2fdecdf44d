// Importing text records into a document: the question, the stored records, the lock of
// per-label texts, and files that cannot be imported.

#include "FilePanelAnswer.h"
#include "MergeFieldsSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include "graphics/LBTextArea.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Responder.h"
#include "window/WindowMenus.h"

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>

#include <optional>

class ImportTextTest : public MergeFieldsTest
{
protected:
    QString file(const QByteArray& data)
    {
        const QString path = dir.filePath(QStringLiteral("records.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    QStringList stored(qint64* columns) { return document->importTextArrayAndColumnCount(columns); }
    // Imports the file as the window does, to the import's end: whether the records were
    // stored.
    bool imported(const QString& path, bool commaSeparated)
    {
        std::optional<bool> ended;
        const QMetaObject::Connection told =
            QObject::connect(services, &LBMergeServices::recordsImportEnded,
                             [&ended](bool stored) { ended = stored; });
        services->importTextFile(path, commaSeparated);
        const bool over = waitFor([&ended] { return ended.has_value(); });
        QObject::disconnect(told);
        EXPECT_TRUE(over) << "the import did not end";
        return ended.value_or(false);
    }

    QTemporaryDir dir;
    QStringList asked;
    QStringList checkBoxes;           // the title of each alert's check box, empty without one
    QList<bool> offeredTicked;        // whether each alert offered its check box ticked
    std::optional<bool> tickCheckBox; // how the user leaves the box; unset: as offered
    QList<int> answers;
    RecordedAlerts alerts{[this](const platform::Alert& alert) {
        checkBoxes.append(alert.showsSuppressionButton ? alert.suppressionButtonTitle : QString());
        offeredTicked.append(alert.showsSuppressionButton && alert.suppressionButtonChecked);
        platform::Alert::Response response;
        response.returnCode =
            answers.isEmpty() ? platform::Alert::FirstButtonReturn : answers.takeFirst();
        // The user leaves the box as offered unless the test ticks or clears it.
        response.suppressed =
            alert.showsSuppressionButton && tickCheckBox.value_or(alert.suppressionButtonChecked);
        // The text as the user reads it when answering, the box as it is then.
        asked.append(alert.messageText + QLatin1Char('|')
                     + alert.informativeTextWhenChecked(response.suppressed));
        return response;
    }};
};

TEST_F(ImportTextTest, ImportsAfterAskingAndMarksTheDocument)
{
    EXPECT_FALSE(document->isDocumentEdited());
    ASSERT_TRUE(imported(file("\"Smith, Ann\",Springfield\nBo,Dover\n"), true));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("2 record(s) and 2 field(s)")));
    qint64 columns = 0;
    EXPECT_EQ(stored(&columns), (QStringList{"Smith, Ann", "Springfield", "Bo", "Dover"}));
    EXPECT_EQ(columns, 2);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(services->numSelectedPeople(), 2);
    // The import fields read the columns.
    EXPECT_EQ(services->stringForImportField(field(QStringLiteral("Import 2")), 1),
              QStringLiteral("Dover"));
    services->clearImportText();
    EXPECT_TRUE(stored(&columns).isEmpty());
}

TEST_F(ImportTextTest, CancelAndBadFilesChangeNothing)
{
    answers = {platform::Alert::SecondButtonReturn};
    EXPECT_FALSE(imported(file("a\tb\n"), false));
    qint64 columns = 0;
    EXPECT_TRUE(stored(&columns).isEmpty());
    struct Case
    {
        const char* name;
        QByteArray data;
        const char* reason;
    } cases[] = {{"empty", QByteArray(), "The file is empty."},
                 {"binary", QByteArray("\x89PNG\0\0\0", 7), "The file is not text."},
                 // One line of 200,000 commas would pad every short line to its width.
                 {"a record too wide", QByteArray(200000, ',') + QByteArray(5000, '\n'),
                  "A record has more than 16384 fields."}};
    for (const Case& c : cases) {
        asked.clear();
        EXPECT_FALSE(imported(file(c.data), true)) << c.name;
        ASSERT_EQ(asked.size(), 1) << c.name;
        EXPECT_EQ(asked.first(), QStringLiteral("The file “records.csv” cannot be imported.|")
                                     + QLatin1String(c.reason));
    }
    asked.clear();
    EXPECT_FALSE(imported(dir.filePath(QStringLiteral("missing.txt")), true));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(
        asked.first().startsWith(QStringLiteral("The file “missing.txt” cannot be imported.")));
    EXPECT_TRUE(stored(&columns).isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(ImportTextTest, AFileOfColumnTitlesAloneKeepsTheRecordsAndSaysWhy)
{
    ASSERT_TRUE(imported(file("Ann,Dover\nBo,Hull\n"), true));
    qint64 columns = 0;
    const QStringList records = stored(&columns);
    asked.clear();
    tickCheckBox = true; // the first line holds the titles: no line is left
    EXPECT_FALSE(imported(file("Name,City\n"), true));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), QStringLiteral("The file “records.csv” cannot be imported.|"
                                           "The file holds no record below its column titles."));
    EXPECT_EQ(stored(&columns), records);
    EXPECT_EQ(columns, 2);
}

TEST_F(ImportTextTest, UnlockedTextWithLabelEditsAsksBeforeLocking)
{
    auto box = std::make_shared<LBTextArea>();
    box->setContents(QStringLiteral("text"));
    box->setEditedText(platform::AttributedString(QStringLiteral("edited")), QStringLiteral("uid"));
    document->documentGraphics()[0][0].append(box);
    controller->setMode(DocumentWindowController::PreviewMode, false);
    controller->lockInfoSheetDidEnd(LBWindowController::SheetDefaultReturn); // unlock
    ASSERT_FALSE(controller->textIsLocked());
    // Import, then Cancel at the lock question: nothing changes.
    answers = {platform::Alert::FirstButtonReturn, platform::Alert::ThirdButtonReturn};
    EXPECT_FALSE(imported(file("a,b\n"), true));
    qint64 columns = 0;
    EXPECT_TRUE(stored(&columns).isEmpty());
    EXPECT_TRUE(box->editedTextArray().has_value());
    EXPECT_FALSE(controller->textIsLocked());
    // Lock: the labels' texts go and the records come.
    answers = {platform::Alert::FirstButtonReturn, platform::Alert::FirstButtonReturn};
    EXPECT_TRUE(imported(file("a,b\n"), true));
    EXPECT_TRUE(controller->textIsLocked());
    EXPECT_FALSE(box->editedTextArray().has_value());
    EXPECT_EQ(stored(&columns).size(), 2);
}

// The question offers the box ticked when the first line reads as titles of the columns
// below it, counts the records without that line while the box is ticked, and imports the
// titles (which name the fields) apart from the records.
TEST_F(ImportTextTest, TheFileMenuImportsEitherKindWithOrWithoutATitleLine)
{
    struct Case
    {
        const char* name;
        qint64 tag; // 0 tab-separated, 1 comma-separated
        QByteArray data;
        bool offeredTicked;
        std::optional<bool> userTicks; // unset: left as offered
        const char* asked;             // the count the question gives as answered
        QStringList stored;
        QStringList titles;
    };
    const Case cases[] = {
        {"comma with titles",
         1,
         "Name,City\nAnn,Dover\nBo,Hull\n",
         true,
         {},
         "2 record(s) and 2 field(s)",
         {"Ann", "Dover", "Bo", "Hull"},
         {"Name", "City"}},
        {"comma without",
         1,
         "Ann,Dover\nBo,Hull\n",
         false,
         {},
         "2 record(s) and 2 field(s)",
         {"Ann", "Dover", "Bo", "Hull"},
         {}},
        {"tab with titles",
         0,
         "Name\tCity\r\nAnn\tDover\r\n",
         true,
         {},
         "1 record(s) and 2 field(s)",
         {"Ann", "Dover"},
         {"Name", "City"}},
        {"words over numbers",
         1,
         "Code,Amount\nA1,10\nB2,20.5\n",
         true,
         {},
         "2 record(s) and 2 field(s)",
         {"A1", "10", "B2", "20.5"},
         {"Code", "Amount"}},
        {"a first record whose city comes again",
         1,
         "Smith,Springfield\nJones,Springfield\nLee,Dover\n",
         false,
         {},
         "3 record(s) and 2 field(s)",
         {"Smith", "Springfield", "Jones", "Springfield", "Lee", "Dover"},
         {}},
        {"titles the user says are a record",
         1,
         "Name,City\nAnn,Dover\n",
         true,
         false,
         "2 record(s) and 2 field(s)",
         {"Name", "City", "Ann", "Dover"},
         {}},
    };
    WindowMenus::table() = WindowMenus::defaultTable();
    LBWindowController* window = showWindowOnDocument(*document);
    WindowMenus::table().clear();
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->setImportTextArray({}, 0);
        asked.clear();
        checkBoxes.clear();
        offeredTicked.clear();
        tickCheckBox = c.userTicks;
        // A file of its own each: what was said of one file is kept for it.
        const QString path = dir.filePath(QStringLiteral("records%1.txt").arg(++file));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.data);
        }

        // File > Import…: the panel opens on the window and the user picks the file.
        QAction* item = window->menuItemWithSelector(QStringLiteral("importText:"), c.tag);
        ASSERT_NE(item, nullptr);
        item->trigger();
        auto* panel = window->window()->findChild<QFileDialog*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(typeIntoFilePanel(panel, path));
        static_cast<QDialog*>(panel)->accept(); // as the panel's Open button does
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(asked.isEmpty()) << "asked over the panel";
        QApplication::processEvents();
        ASSERT_TRUE(waitFor([this] { return !services->isImportingRecords(); }));

        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().startsWith(
            QLatin1String(c.tag ? "Import Comma Delimited File|" : "Import Tab Delimited File|")));
        EXPECT_TRUE(asked.first().contains(QLatin1String(c.asked))) << asked.first().toStdString();
        EXPECT_EQ(checkBoxes.first(),
                  platform::LocalizedString(QStringLiteral("The first line holds column titles"),
                                            QStringLiteral("DialogStrings")));
        EXPECT_EQ(offeredTicked.first(), c.offeredTicked);
        qint64 columns = 0;
        EXPECT_EQ(stored(&columns), c.stored);
        EXPECT_EQ(columns, 2);
        EXPECT_EQ(document->importColumnTitles(), c.titles);
        // The records, not the title line, are what the merge counts.
        EXPECT_EQ(services->numSelectedPeople(), c.stored.size() / 2);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// What the user said of a file's first line is offered again for that file, whatever its
// first line looks like; another file is judged by its own.
TEST_F(ImportTextTest, TheTitleLineChoiceIsRememberedPerFile)
{
    const QString titled = file("Name,City\nAnn,Dover\n");
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    QFile::copy(titled, other);
    tickCheckBox = false; // the user says the first line is a record
    ASSERT_TRUE(imported(titled, true));
    tickCheckBox.reset();
    offeredTicked.clear();
    ASSERT_TRUE(imported(titled, true));
    ASSERT_TRUE(imported(other, true));
    EXPECT_EQ(offeredTicked, (QList<bool>{false, true}));
    // Cancelling the question keeps what was said.
    answers = {platform::Alert::SecondButtonReturn};
    tickCheckBox = true;
    EXPECT_FALSE(imported(titled, true));
    tickCheckBox.reset();
    offeredTicked.clear();
    ASSERT_TRUE(imported(titled, true));
    EXPECT_EQ(offeredTicked, QList<bool>{false});
    qint64 columns = 0;
    EXPECT_EQ(stored(&columns), (QStringList{"Name", "City", "Ann", "Dover"}));
}
