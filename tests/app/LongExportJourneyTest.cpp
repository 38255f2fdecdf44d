// Every sheet of a merge of many records exported as a PDF, as a user exports it (File >
// Export… by its keys, the full sheet chosen, the panel answered): the export is an operation
// of the program, its progress on the window with Cancel, the window answering between the
// sheets; the file is written under a hidden name beside its place and put in place whole.
// Cancel and Quit stop it and leave nothing at the path or beside it; what a killed export
// left beside its file is removed at the next start, the file there before left as it was,
// and so is a file of the user's that merely has the form of the hidden name.
// Meanwhile the document stays as the export set it up (its pictures read at print resolution
// as the sheets draw them): what would change or save it is refused with the reason, Close
// and Quit stop the export first, and AutoRecover waits, so that what is saved is what the
// user sees.

#include "FieldDesign.h"
#include "FileTestSupport.h"
#include "KeyboardSteps.h"
#include "LongOperationJourney.h"

#include "canvas/LBGraphicView.h"
#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadsLetGo.h"
#include "platform/drawing/Image.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/Toolbar.h"
#include "shapes/LBImage.h"
#include "window/LBWindowController.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace {

// Twelve sheets of ten labels, one record's name on each.
constexpr int exportedRecords = 120;

class LongExport : public LongOperationJourney
{
protected:
    void SetUp() override
    {
        LongOperationJourney::SetUp();
        std::unique_ptr<LBDocument> design =
            designWithFieldBox(QStringLiteral("Import 1"), QStringLiteral("Import 1"));
        // A photo shown smaller than its pixels: the window holds it reduced, a sheet draws
        // it whole.
        QImage pixels(600, 600, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        const QString photoFile = folder.filePath(QStringLiteral("Photo.png"));
        ASSERT_TRUE(pixels.save(photoFile));
        auto photo = std::make_shared<LBImage>();
        photo->setBoundsNoOtherChanges(QRectF(220, 12, 40, 40));
        design->insertGraphic(photo, 0, 1);
        photo->setImageFilePath(photoFile, true, false, LBGraphic::FillImageType);
        QStringList names;
        for (int i = 1; i <= exportedRecords; ++i)
            names << QStringLiteral("Person %1").arg(i);
        design->setImportTextArray(names, 1);
        ASSERT_NO_FATAL_FAILURE(saveDesign(*design, QStringLiteral("Labels")));
        // The export's steps go as far as the test lets them.
        LBMergeServices::setSheetsExportGate([this] {
            if (stepsLetThrough == 0)
                return false;
            if (stepsLetThrough > 0)
                --stepsLetThrough;
            return true;
        });
    }

    void TearDown() override
    {
        LBMergeServices::setSheetsExportGate(nullptr);
        LBDocument::setAutoRecoverMinuteLength(60 * 1000);
        LongOperationJourney::TearDown();
    }

    LBDocument* document() const { return window ? window->document() : nullptr; }
    LBGraphicView* canvas() const { return window ? window->commandCanvas() : nullptr; }

    // In design, the design edited and saved by its keys, then nudged there and back: edited
    // again, as it was saved. The package as that save wrote it.
    QMap<QString, QByteArray> savedAndEditedAgain()
    {
        window->switchToDesignMode(nullptr);
        EXPECT_TRUE(waitFor([this] { return canvas() != nullptr; })) << "no design canvas";
        if (!canvas())
            return {};
        EXPECT_TRUE(activateWindow(window->window()));
        const auto nudge = [this](Qt::Key key) {
            EXPECT_TRUE(steps::choose(*window, "selectAll:"));
            canvas()->setFocus();
            QTest::keyClick(canvas(), key);
            EXPECT_TRUE(waitFor([this] { return document()->isDocumentEdited(); }))
                << "the nudge changed nothing";
        };
        nudge(Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(document()->isDocumentEdited()) << "not saved";
        const QMap<QString, QByteArray> saved = treeOf(labels);
        nudge(Qt::Key_Left);
        nudge(Qt::Key_Right);
        return saved;
    }

    bool exporting() const { return services() && services()->isExportingSheets(); }

    // File > Export… by its keys, every sheet, the panel answered with the PDF file (and
    // Yes to the panel's question whether to replace the file there).
    void exportEverySheet()
    {
        started = 0;
        ended = 0;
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
    // The notes of the export's replacement of its file: the program's other files (its
    // settings, written on a worker of their own) are noted beside them while replaced.
    QStringList replacementNotes() const
    {
        QStringList ofTheExport;
        const QDir folder(temporaryFolder);
        for (const QString& note :
             folder.entryList({QStringLiteral("Replacing-*")}, QDir::Files | QDir::Hidden)) {
            for (const QByteArray& line : platform::readFile(folder.filePath(note)).split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() == 5
                    && platform::pathFromNative(QByteArray::fromPercentEncoding(fields.at(4)))
                           == pdf) {
                    ofTheExport.append(note);
                    break;
                }
            }
        }
        return ofTheExport;
    }

    // The members of the package that differ from the tree (bytes, or missing on either side).
    QStringList membersChangedSince(const QMap<QString, QByteArray>& saved) const
    {
        const QMap<QString, QByteArray> now = treeOf(labels);
        QStringList changed;
        for (const QString& member : now.keys() + saved.keys()) {
            if (now.value(member) != saved.value(member)
                || now.contains(member) != saved.contains(member))
                changed << member;
        }
        changed.removeDuplicates();
        return changed;
    }

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The PDF file as the export wrote it: a page a sheet, each with its ten names.
    static void expectEverySheetExported(const QString& path)
    {
        const std::unique_ptr<Poppler::Document> exported = Poppler::Document::load(path);
        ASSERT_NE(exported, nullptr);
        ASSERT_EQ(exported->numPages(), exportedRecords / 10);
        for (const int page : {0, exportedRecords / 10 - 1}) {
            const QString text = exported->page(page)->text(QRectF());
            for (int record = page * 10 + 1; record <= page * 10 + 10; ++record)
                EXPECT_TRUE(text.contains(QStringLiteral("Person %1").arg(record))) << record;
        }
    }

    // How many more steps of the export may draw (the window answering meanwhile while
    // none may); -1: every one.
    int stepsLetThrough = -1;
};

} // namespace

TEST_F(LongExport, ManySheetsExportWithProgressWhileTheWindowAnswersAndCancelLeavesNothing)
{
    ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "to the end");
        // The file begun and two sheets drawn, then the export held.
        stepsLetThrough = 3;
        ASSERT_NO_FATAL_FAILURE(exportEverySheet());
        EXPECT_TRUE(exporting()) << "the export ran within the command";
        ASSERT_TRUE(waitFor([&] { return stepsLetThrough == 0; })) << "no sheet was drawn";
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
        EXPECT_EQ(hiddenSiblings().size(), 1);
        EXPECT_EQ(replacementNotes().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(pdf));
        if (cancel) {
            QPushButton* button = steps::progressCancelButton(window->window());
            ASSERT_NE(button, nullptr);
            button->click();
        }
        stepsLetThrough = -1;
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
        ASSERT_NO_FATAL_FAILURE(expectEverySheetExported(pdf));
    }
}

// While the sheets are drawn, each command of the window that would change or save the
// document, chosen from its menu, by its keys or from the toolbar, is refused and says why
// in front of the progress; nothing is dropped on the design and AutoRecover writes no copy.
// Once the export has ended, the file is whole, and the document saves what a save before
// the export saved.
TEST_F(LongExport, WhileTheSheetsAreExportedTheDocumentIsNeitherChangedNorSaved)
{
    // AutoRecover off until the export runs.
    LBDocument::setAutoRecoverMinuteLength(1000 * 1000);
    ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    const QMap<QString, QByteArray> saved = savedAndEditedAgain();
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(steps::choose(*window, "selectAll:"));
    ASSERT_TRUE(steps::choose(*window, "copy:"));
    const qsizetype graphics = document()->graphicsOnPage(0)->value(1).size();

    stepsLetThrough = 0;
    ASSERT_NO_FATAL_FAILURE(exportEverySheet());
    ASSERT_TRUE(exporting());
    alerts.clear();
    const QString busy = QStringLiteral("\u201cLabels.quarnlb\u201d is being exported.");
    const auto expectRefused = [&](const QString& command) {
        ASSERT_EQ(alerts.messages(), QStringList{busy}) << command.toStdString();
        EXPECT_TRUE(alerts.first().informativeText.startsWith(command + u' '))
            << alerts.first().informativeText.toStdString();
        // In front of the progress it refers to, not behind it on the document's window.
        const QPushButton* progress = steps::progressCancelButton(window->window());
        ASSERT_NE(progress, nullptr);
        ASSERT_NE(alerts.shown().first().window, nullptr);
        EXPECT_EQ(alerts.shown().first().window->window(), progress->window())
            << command.toStdString();
        alerts.clear();
        EXPECT_TRUE(exporting()) << command.toStdString();
        EXPECT_EQ(membersChangedSince(saved), QStringList()) << command.toStdString();
        EXPECT_EQ(document()->graphicsOnPage(0)->value(1).size(), graphics);
        EXPECT_TRUE(document()->isDocumentEdited());
    };
    const struct
    {
        const char* selector;
        const char* name;
    } commands[] = {{"saveDocument:", "Save"},
                    {"saveDocumentAs:", "Save As"},
                    {"revertDocumentToSaved:", "Revert to Saved"},
                    {"undo:", "Undo"},
                    {"paste:", "Paste"},
                    {"selectAll:", "Select All"},
                    {"zoomIn:", "Zoom In"},
                    {"exportAction:", "Export"}};
    for (const auto& c : commands) {
        ASSERT_TRUE(steps::choose(*window, c.selector)) << c.selector << " not offered";
        expectRefused(QString::fromLatin1(c.name));
    }
    // The keys, typed into the progress sheet that has them.
    QPushButton* cancel = steps::progressCancelButton(window->window());
    ASSERT_NE(cancel, nullptr);
    for (const auto& [key, name] : {std::pair{Qt::Key_S, "Save"}, std::pair{Qt::Key_V, "Paste"}}) {
        QTest::keyClick(cancel, key, Qt::ControlModifier);
        expectRefused(QString::fromLatin1(name));
    }
    // The toolbar.
    QAction* trim = nullptr;
    for (QAction* item : window->toolbar()->items()) {
        if (platform::actionSelector(item) == QLatin1String("trimToPageAction:"))
            trim = item;
    }
    ASSERT_NE(trim, nullptr);
    trim->trigger();
    expectRefused(QStringLiteral("Trim To Page"));
    // A picture file dropped on the design.
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("Photo.png")))});
    const QPoint at = canvas()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(canvas(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(canvas(), &drop);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(document()->graphicsOnPage(0)->value(1).size(), graphics);
    // The image quality chosen again in Preferences: the photo stays as the sheets draw it,
    // read at the print resolution once the first sheet comes to it.
    LBGraphicPtr photo;
    for (const LBGraphicPtr& graphic : document()->graphicsOnPage(0)->value(1)) {
        if (graphic->imageOfType(LBGraphic::FillImageType))
            photo = graphic;
    }
    ASSERT_NE(photo, nullptr);
    const auto photoPixels = [&photo] {
        return photo->imageOfType(LBGraphic::FillImageType)->pixelsWide();
    };
    const int screenPixels = photoPixels();
    ASSERT_TRUE(waitFor([&] {
        if (stepsLetThrough == 0)
            stepsLetThrough = 1;
        return photoPixels() > screenPixels;
    })) << "no sheet drew the photo";
    stepsLetThrough = 0;
    ASSERT_TRUE(exporting());
    const int printPixels = photoPixels();
    platform::NotificationCenter::defaultCenter().post(LBImageQualityChanged);
    EXPECT_EQ(photoPixels(), printPixels);
    // AutoRecover comes round and writes no copy.
    LBDocument::setAutoRecoverMinuteLength(10);
    platform::NotificationCenter::defaultCenter().post(LBAutoRecoverIntervalChanged);
    auto* autoRecover = document()->findChild<QTimer*>(QStringLiteral("autoRecoverTimer"));
    ASSERT_NE(autoRecover, nullptr);
    int rounds = 0;
    QObject::connect(autoRecover, &QTimer::timeout, [&rounds] { ++rounds; });
    ASSERT_TRUE(waitFor([&rounds] { return rounds >= 2; }));
    EXPECT_FALSE(QFileInfo::exists(document()->temporaryFilePath()));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();

    stepsLetThrough = -1;
    ASSERT_TRUE(waitFor([&] { return ended && !exporting(); })) << "the export did not end";
    runPostedEvents();
    ASSERT_NO_FATAL_FAILURE(expectEverySheetExported(pdf));
    EXPECT_LT(photoPixels(), printPixels);
    // Now the copy, then the save, hold the document as the user sees it.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(document()->temporaryFilePath()); }));
    ASSERT_TRUE(steps::choose(*window, "saveDocument:"));
    EXPECT_FALSE(document()->isDocumentEdited());
    EXPECT_EQ(membersChangedSince(saved), QStringList());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// Close and Quit during the export: the export stops as Cancel stops it, then the question
// about the edited document comes, and its Save writes what the user sees.
TEST_F(LongExport, CloseAndQuitStopTheExportBeforeTheirSave)
{
    for (const char* command : {"performClose:", "terminate:"}) {
        SCOPED_TRACE(command);
        ASSERT_NO_FATAL_FAILURE(launchWithLabels());
        const QMap<QString, QByteArray> saved = savedAndEditedAgain();
        ASSERT_FALSE(saved.isEmpty());
        stepsLetThrough = 0;
        ASSERT_NO_FATAL_FAILURE(exportEverySheet());
        ASSERT_TRUE(exporting());
        alerts.clear();
        ASSERT_TRUE(steps::choose(*window, command)); // Save, the question's first button
        window = nullptr;
        runPostedEvents();
        EXPECT_EQ(alerts.size(), 1) << alerts.messages().join(u'\n').toStdString();
        EXPECT_TRUE(documents().documents().isEmpty());
        EXPECT_TRUE(hiddenSiblings().isEmpty()) << hiddenSiblings().join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_EQ(membersChangedSince(saved), QStringList());
        stepsLetThrough = -1;
        controller.reset();
        alerts.clear();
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
    const auto exportSiblings = [this, &usersOwn] {
        QStringList siblings = hiddenSiblings();
        siblings.removeAll(QFileInfo(usersOwn).fileName());
        return siblings;
    };
    // The file begun, then the export held.
    stepsLetThrough = 2;
    ASSERT_NO_FATAL_FAILURE(exportEverySheet());
    ASSERT_TRUE(waitFor([&] { return stepsLetThrough == 0 && !exportSiblings().isEmpty(); }))
        << "the file was never beside its place";
    ASSERT_TRUE(exporting());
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

namespace {

// Where the descriptor's file is (its path as the system gives it).
QByteArray pathOfDescriptor(int descriptor)
{
    QByteArray target(4096, '\0');
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    target.truncate(std::max<ssize_t>(length, 0));
    return target;
}

// A disk that stops answering in the export's last write to its file, on the worker, until
// the test lets it answer; once.
struct StalledExportDisk
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool stalled = false;
    bool answered = false;

    void arm()
    {
        const std::lock_guard lock(mutex);
        armed = true;
        stalled = false;
        answered = false;
    }
    bool hasStalled()
    {
        const std::lock_guard lock(mutex);
        return stalled;
    }
    void answer()
    {
        const std::lock_guard lock(mutex);
        answered = true;
        changed.notify_all();
    }
    // In the hook, on the thread writing.
    void stallIfArmed()
    {
        std::unique_lock lock(mutex);
        if (!std::exchange(armed, false))
            return;
        stalled = true;
        changed.wait(lock, [this] { return answered; });
    }
};

} // namespace

// The disk stops answering in the export's last write to a file that was there (held here),
// and Cancel lets the export's worker go once the stop has waited its bound. Whether or not
// the user exports to the file again meanwhile, once that disk answers the worker puts
// nothing in place: the file stays as the user had it, or as the later export made it, and
// what the worker wrote beside it goes.
TEST_F(LongExport, AnExportLetGoPutsNothingInPlaceWhenItsDiskAnswers)
{
    const int stopLimit = platform::DocumentController::stopLimitMs();
    platform::DocumentController::setStopLimitMs(100);
    const auto disk = std::make_shared<StalledExportDisk>();
    const QThread* windowThread = QThread::currentThread();
    platform::FileWrapper::setWriteHook(
        [disk, windowThread](int descriptor, const char* data, size_t size) -> long {
            if (QThread::currentThread() != windowThread
                && pathOfDescriptor(descriptor).contains("/.Labels.pdf-"))
                disk->stallIfArmed();
            return ::write(descriptor, data, size);
        });
    const auto restore = qScopeGuard([disk, stopLimit] {
        disk->answer();
        platform::FileWrapper::setWriteHook(nullptr);
        platform::DocumentController::setStopLimitMs(stopLimit);
    });
    ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    for (const bool exportedAgain : {false, true}) {
        SCOPED_TRACE(exportedAgain ? "exported again meanwhile" : "not exported again");
        {
            QFile older(pdf);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
            older.write("an export made before");
        }
        disk->arm();
        ASSERT_NO_FATAL_FAILURE(exportEverySheet());
        ASSERT_TRUE(waitFor([&disk] { return disk->hasStalled(); }))
            << "the export's last write never came";
        QPushButton* cancel = steps::progressCancelButton(window->window());
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        ASSERT_TRUE(waitFor([this] {
            return !exporting() && platform::ThreadsLetGo::running() == 1;
        })) << "the export's worker was not let go";

        if (exportedAgain) {
            ASSERT_NO_FATAL_FAILURE(exportEverySheet());
            ASSERT_TRUE(waitFor([this] { return ended > 0 && !exporting(); }))
                << "the export did not end";
            ASSERT_NO_FATAL_FAILURE(expectEverySheetExported(pdf));
        }
        const ino_t file = inodeOf(pdf);
        const QByteArray bytes = contentsOf(pdf);
        disk->answer();
        ASSERT_TRUE(waitFor([] { return platform::ThreadsLetGo::running() == 0; }))
            << "the worker let go did not end";
        runPostedEvents();
        EXPECT_EQ(inodeOf(pdf), file) << "the worker let go replaced the file";
        EXPECT_TRUE(contentsOf(pdf) == bytes) << "the file changed";
        EXPECT_TRUE(waitFor([this] { return hiddenSiblings().isEmpty(); }))
            << hiddenSiblings().join(u' ').toStdString();
        EXPECT_TRUE(replacementNotes().isEmpty());
    }
}
