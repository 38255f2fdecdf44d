// Every sheet of a merge of many records exported as a PDF, as a user exports it (File >
// Export… by its keys, the full sheet chosen, the panel answered): the export is an operation
// of the program, its progress on the window with Cancel, the window answering between the
// sheets; the file is written under a hidden name beside its place and put in place whole.
// Cancel and Quit stop it and leave nothing at the path or beside it; what a killed export
// left beside its file is removed at the next start, the file there before left as it was,
// and so is a file of the user's that merely has the form of the hidden name.

#include "FieldDesign.h"
#include "KeyboardSteps.h"
#include "LaunchFixture.h"

#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Error.h"
#include "platform/ui/ProgressWindow.h"
#include "window/LBWindowController.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

// Twelve sheets of ten labels, one record's name on each.
constexpr int exportedRecords = 120;

using platform::ProgressWindow;

class LongExport : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        std::unique_ptr<LBDocument> design =
            designWithFieldBox(QStringLiteral("Import 1"), QStringLiteral("Import 1"));
        QStringList names;
        for (int i = 1; i <= exportedRecords; ++i)
            names << QStringLiteral("Person %1").arg(i);
        design->setImportTextArray(names, 1);
        labels = folder.filePath(QStringLiteral("Labels.quarnlb"));
        pdf = folder.filePath(QStringLiteral("Labels.pdf"));
        platform::Error error;
        ASSERT_TRUE(design->saveToFile(labels, LBDocument::LabelDocumentType,
                                       platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
        ProgressWindow::setMonitor(
            [this](const ProgressWindow& shown, ProgressWindow::Change change) {
                if (change == ProgressWindow::Change::Started) {
                    ++started;
                    progressHost = shown.documentWindow();
                } else if (change == ProgressWindow::Change::Ended) {
                    ended = true;
                }
            });
    }

    void TearDown() override
    {
        ProgressWindow::setMonitor(nullptr);
        LaunchFixture::TearDown();
    }

    // Launched with the design open in its window.
    void launchWithLabels()
    {
        launch({labels});
        platform::Document* opened = documents().documentForFileName(labels);
        ASSERT_NE(opened, nullptr);
        window = dynamic_cast<LBWindowController*>(opened->windowControllers().value(0));
        ASSERT_NE(window, nullptr);
    }

    LBMergeServices* services() const
    {
        return window ? dynamic_cast<LBMergeServices*>(window->mergeServices()) : nullptr;
    }
    bool exporting() const { return services() && services()->isExportingSheets(); }

    // File > Export… by its keys, every sheet, the panel answered with the PDF file (and
    // Yes to the panel's question whether to replace the file there).
    void exportEverySheet()
    {
        started = 0;
        ended = false;
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr) << "no export panel";
        panel->sizeMatrix()->button(1)->click();
        QTimer replace;
        QObject::connect(&replace, &QTimer::timeout, [] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                question->button(QMessageBox::Yes)->click();
        });
        replace.start(10);
        ASSERT_TRUE(steps::answerPanel(panel, pdf));
    }

    // The hidden siblings of the PDF file beside it.
    QStringList hiddenSiblings() const
    {
        return QDir(folder.path())
            .entryList({QStringLiteral(".Labels.pdf*")},
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // What the program's folder notes of replacements under way.
    QStringList replacementNotes() const
    {
        return QDir(temporaryFolder)
            .entryList({QStringLiteral("Replacing-*")}, QDir::Files | QDir::Hidden);
    }

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QString labels;
    QString pdf;
    LBWindowController* window = nullptr;
    int started = 0;
    bool ended = false;
    QWidget* progressHost = nullptr;
};

} // namespace

TEST_F(LongExport, ManySheetsExportWithProgressWhileTheWindowAnswersAndCancelLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "to the end");
        ASSERT_NO_FATAL_FAILURE(exportEverySheet());
        EXPECT_TRUE(exporting()) << "the export ran within the command";
        // What the window is sent meanwhile arrives while the sheets are drawn.
        bool delivered = false;
        bool exportingThen = false;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                delivered = true;
                exportingThen = exporting();
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(waitFor([&] { return delivered; }));
        EXPECT_TRUE(exportingThen) << "the window did not answer while the sheets were drawn";
        EXPECT_EQ(started, 1);
        EXPECT_EQ(progressHost, window->window());
        EXPECT_NE(steps::progressCancelButton(window->window()), nullptr)
            << "no Cancel on the window";
        // Written under a hidden name beside its place, noted in the program's folder.
        ASSERT_TRUE(waitFor([&] { return !hiddenSiblings().isEmpty() || !exporting(); }));
        EXPECT_EQ(hiddenSiblings().size(), 1);
        EXPECT_EQ(replacementNotes().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        if (cancel) {
            QPushButton* button = steps::progressCancelButton(window->window());
            ASSERT_NE(button, nullptr);
            button->click();
        }
        ASSERT_TRUE(waitFor([&] { return ended && !exporting(); })) << "the export did not end";
        runPostedEvents();
        EXPECT_TRUE(hiddenSiblings().isEmpty()) << hiddenSiblings().join(u' ').toStdString();
        EXPECT_TRUE(replacementNotes().isEmpty());
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_FALSE(LBDocument::isPrinting());
        if (cancel) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        // Whole: a page a sheet, each sheet's names on it.
        const std::unique_ptr<Poppler::Document> exported = Poppler::Document::load(pdf);
        ASSERT_NE(exported, nullptr);
        ASSERT_EQ(exported->numPages(), exportedRecords / 10);
        for (const int page : {0, exportedRecords / 10 - 1}) {
            const QString text = exported->page(page)->text(QRectF());
            for (int record = page * 10 + 1; record <= page * 10 + 10; ++record)
                EXPECT_TRUE(text.contains(QStringLiteral("Person %1").arg(record))) << record;
        }
    }
}

TEST_F(LongExport, QuitStopsAnExportAndTheNextStartRemovesWhatAKilledOneLeft)
{
    ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    const QByteArray before = "an export made before";
    {
        QFile older(pdf);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(before);
    }
    // A file of the user's with the form of the export's hidden siblings.
    const QString usersOwn = folder.filePath(QStringLiteral(".Labels.pdf-backup"));
    {
        QFile backup(usersOwn);
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("the user's");
    }
    ASSERT_NO_FATAL_FAILURE(exportEverySheet());
    const auto exportSiblings = [this, &usersOwn] {
        QStringList siblings = hiddenSiblings();
        siblings.removeAll(QFileInfo(usersOwn).fileName());
        return siblings;
    };
    ASSERT_TRUE(waitFor([&] { return !exportSiblings().isEmpty() || !exporting(); }));
    ASSERT_TRUE(exporting()) << "the export ended before its file was beside its place";
    // What a program killed now would leave: the note in its folder, the sibling beside the
    // file (kept as the same file by a second link to it).
    ASSERT_EQ(replacementNotes().size(), 1);
    const QString noteName = replacementNotes().first();
    const QByteArray note = contentsOf(temporaryFolder + noteName);
    ASSERT_FALSE(note.isEmpty());
    const QString sibling = exportSiblings().first();
    QTemporaryDir kept;
    const QString keptSibling = kept.filePath(QStringLiteral("sibling"));
    ASSERT_EQ(::link(QFile::encodeName(folder.filePath(sibling)).constData(),
                     QFile::encodeName(keptSibling).constData()),
              0);

    ASSERT_TRUE(steps::choose(*window, "terminate:"));
    EXPECT_TRUE(controller->isTerminating());
    runPostedEvents();
    EXPECT_TRUE(documents().documents().isEmpty());
    window = nullptr;
    EXPECT_TRUE(exportSiblings().isEmpty()) << hiddenSiblings().join(u' ').toStdString();
    EXPECT_EQ(contentsOf(pdf), before);

    // The program killed instead: the next start removes the sibling, and the file and the
    // user's own file stay.
    {
        QFile left(endedProgramFolder() + noteName);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(note);
    }
    ASSERT_EQ(::link(QFile::encodeName(keptSibling).constData(),
                     QFile::encodeName(folder.filePath(sibling)).constData()),
              0);
    controller.reset();
    alerts.clear();
    launch();
    EXPECT_EQ(hiddenSiblings(), QStringList{QFileInfo(usersOwn).fileName()});
    EXPECT_EQ(contentsOf(usersOwn), "the user's");
    EXPECT_EQ(contentsOf(pdf), before);
    EXPECT_TRUE(replacementNotes().isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
