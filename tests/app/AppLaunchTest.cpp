#include "app/LBAppController.h"
#include "app/RunningProgramFolder.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "inspector/HUDWindowController.h"
#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/drawing/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/PreferencesWindow.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/Printers.h"
#include "platform/ui/WindowController.h"
#include "shapes/LBImage.h"
#include "shapes/ShapeClasses.h"
#include "window/LBEditController.h"
#include "window/LBWindowController.h"
#include "window/WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "LaunchFixture.h"
#include "LayoutChooser.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>

#include <sys/file.h>

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FakePrinters : public platform::Printers::Source
{
public:
    explicit FakePrinters(QStringList names) : _names(std::move(names)) {}
    QList<platform::Printers::Printer> printers() const override
    {
        QList<platform::Printers::Printer> printers;
        for (const QString& name : _names)
            printers.append({name, QStringLiteral("Model")});
        return printers;
    }
    QList<QPageSize> paperSizes(const QString&) const override { return {}; }

private:
    QStringList _names;
};

class AppLaunch : public LaunchFixture
{
protected:
    void TearDown() override
    {
        LaunchFixture::TearDown();
        // What the closed windows still had queued goes with them, not into the next test.
        runPostedEvents();
        platform::setFileOperationHooks({});
        platform::Printers::setSource(nullptr);
        defaults().removeObjectForKey(QStringLiteral("Preferred Printer"));
        QFile::remove(LBProcessState::applicationSupportPath()
                      + QStringLiteral("CustomFields.plist"));
    }

    // A document package at the path, written as a label document.
    static void writeDocument(const QString& path)
    {
        LBDocument document;
        platform::Error error;
        ASSERT_TRUE(document.saveToFile(path, LBDocument::LabelDocumentType,
                                        platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }

    QList<platform::Document*> openDocuments() const { return documents().documents(); }

    // Sends the program SIGTERM, as the system does when it stops it (at log-out too), and
    // runs the event loop until the program ends it; whether it did.
    bool stopAsTheSystemDoes()
    {
        controller->quitOnTerminationSignals();
        return programEndsTheLoop([] { return ::raise(SIGTERM) == 0; });
    }

    // The window controller of the document's window.
    static platform::WindowController* windowOf(platform::Document* document)
    {
        return document->windowControllers().value(0);
    }

    // Presses the keys in the document's window, as the user does with it in front.
    static void pressInWindow(platform::Document* document, Qt::Key key)
    {
        QWidget* window = document->appropriateWindowForDocModalOperations();
        window->activateWindow();
        ASSERT_TRUE(waitFor([window] { return QApplication::activeWindow() == window; }));
        QTest::keyClick(window, key, Qt::ControlModifier);
        runPostedEvents();
    }
};

// Whether another process holds the lock of the program folder.
bool lockIsHeld(const QString& folder)
{
    QFile lock(folder + RunningProgramFolder::lockFileName);
    if (!lock.open(QIODevice::ReadWrite))
        return false;
    // Taken here, it is let go as the file closes.
    return ::flock(lock.handle(), LOCK_EX | LOCK_NB) != 0;
}

} // namespace

TEST_F(AppLaunch, AFreshLaunchMakesOneUntitledDocument)
{
    defaults().removeObjectForKey(QStringLiteral("LBLaunchCount"));
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(openDocuments().first()->fileName().isEmpty());
    EXPECT_EQ(openDocuments().first()->fileType(), LBDocument::LabelDocumentType);
    EXPECT_TRUE(alerts.isEmpty());
    // Its window shows the application's menus.
    auto* window = qobject_cast<QMainWindow*>(
        openDocuments().first()->appropriateWindowForDocModalOperations());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Insert", "&Arrange", "&Page", "&View",
                                  "&Inspector", "&Help"}));
    // One table: the shell's items beside the window's, each enabled by whoever answers it.
    auto* controllerOfWindow = openDocuments().first()->windowControllers().value(0);
    ASSERT_NE(controllerOfWindow, nullptr);
    controllerOfWindow->validateMenus();
    for (const char* selector : {"newDocument:", "openDocument:", "terminate:", "saveDocumentAs:",
                                 "showPreferences:", "showHelp:", "toggleContextualInspector:"}) {
        QAction* item = controllerOfWindow->menuItemWithSelector(QLatin1String(selector));
        ASSERT_NE(item, nullptr) << selector;
        EXPECT_TRUE(item->isEnabled()) << selector;
    }
    EXPECT_EQ(LBAppController::sharedAppController(), controller.get());
    EXPECT_TRUE(controller->allowDocumentCreation());
    EXPECT_TRUE(controller->documentWasOpened());
    // The first launch and the one after it.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("LBLaunchCount")), 1);
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("New Preferences")));
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("Second Launch")));
    controller.reset();
    documents().closeAllDocuments();
    flushDeletes();
    launch();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("LBLaunchCount")), 2);
    EXPECT_FALSE(defaults().boolForKey(QStringLiteral("Second Launch")));
}

TEST_F(AppLaunch, TheSettingsFileHoldsOnlyWhatTheLaunchChanged)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    // The layout chooser comes a moment after the new window; the quit closes it, and it
    // stores its sizes then.
    QWidget* window = openDocuments().first()->appropriateWindowForDocModalOperations();
    ASSERT_TRUE(waitFor([window] { return !LayoutChooser(window).empty(); }))
        << "the new document shows no chooser";
    controller->myTerminateAction();
    ASSERT_TRUE(controller->isTerminating());
    defaults().synchronize();
    const QSettings written(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"),
                            QStringLiteral("Veltrin"));
    const QStringList changedByTheLaunch = {
        QStringLiteral("LBLaunchCount"), QStringLiteral("New Preferences"),
        QStringLiteral("Second Launch"), QStringLiteral("Update Application Name"),
        QStringLiteral("Update Application Name2"), QStringLiteral("Check For Version 1 Files"),
        // (the fixture's)
        QStringLiteral("SkipWelcomeWindow"),
        // The new window's design drawer shows its browser and remembers which.
        QStringLiteral("Graphics Drawer Open"), QStringLiteral("Graphics Drawer Selection"),
        // The quit writes the standalone palettes, none.
        QStringLiteral("Standalone Inspector Array"),
        // The default printer's answer, for the next start's first document.
        QStringLiteral("LBDefaultPrinterPaper"),
        // The chooser's sizes, written as the quit closes it.
        QStringLiteral("Layout Sheet Size 2"), QStringLiteral("Layout Sheet Document List Width")};
    // Beside them, the document window keeps its frame.
    for (const QString& key : written.allKeys())
        EXPECT_TRUE(changedByTheLaunch.contains(key)
                    || key.startsWith(QLatin1String("Window Frame")))
            << key.toStdString();
    // The chooser was open at the quit: its sizes are written.
    for (const char* key : {"Layout Sheet Size 2", "Layout Sheet Document List Width"})
        EXPECT_TRUE(written.contains(QLatin1String(key))) << key;
}

// The contact columns the user left alone open as wide on every launch (the people column's
// width is stored 3 less than it is).
TEST_F(AppLaunch, EveryLaunchOpensTheContactColumnsAsWideAsTheLastOne)
{
    const auto columnWidths = [this] {
        launch();
        const QList<platform::Document*> open = documents().documents();
        EXPECT_EQ(open.size(), 1);
        // The columns are laid out once the window has shown, before its chooser comes.
        QWidget* shown =
            open.isEmpty() ? nullptr : open.first()->appropriateWindowForDocModalOperations();
        EXPECT_TRUE(shown && waitFor([shown] { return !LayoutChooser(shown).empty(); }))
            << "the new document shows no chooser";
        const auto* window =
            open.isEmpty()
                ? nullptr
                : dynamic_cast<LBWindowController*>(open.first()->windowControllers().value(0));
        EXPECT_NE(window, nullptr);
        const QSize widths =
            window ? QSize(window->groupColumn()->width(), window->peopleColumn()->width())
                   : QSize();
        controller.reset();
        documents().closeAllDocuments();
        flushDeletes();
        return widths;
    };
    // The first launch leaves the window's frame, which later launches fit to the screen
    // (the test screen is smaller than a new window): the columns are compared from then on.
    columnWidths();
    const QSize first = columnWidths();
    EXPECT_GT(first.height(), 10);
    for (int launches = 3; launches <= 4; ++launches)
        EXPECT_EQ(columnWidths(), first) << "launch " << launches;
}

TEST_F(AppLaunch, OpenFilesReopensAutoRecoverCopiesAsRecoveredUntitledDocuments)
{
    // Left by an earlier version, which kept every copy in "Temporary Files" itself, and by
    // a program that ended without cleaning up.
    writeDocument(temporaryFiles + QStringLiteral("100.quarnlb"));
    writeDocument(endedProgramFolder() + QStringLiteral("200.quarnlb"));
    // A copy that cannot be read is passed over; a working file is no copy.
    QDir().mkpath(temporaryFiles + QStringLiteral("300.quarnlb"));
    QFile(temporaryFiles + QStringLiteral("400.tiff")).open(QIODevice::WriteOnly);

    alerts.answerEvery(platform::Alert::FirstButtonReturn); // Open Files
    launch();
    ASSERT_EQ(alerts.messages(), QStringList({QStringLiteral("Open AutoRecover files?")}));
    EXPECT_TRUE(controller->foundTemporaryFiles());
    ASSERT_EQ(openDocuments().size(), 2); // no untitled one beside them
    QStringList copies;
    for (platform::Document* document : openDocuments()) {
        auto* recovered = qobject_cast<LBDocument*>(document);
        ASSERT_NE(recovered, nullptr);
        EXPECT_TRUE(recovered->fileName().isEmpty());
        copies << recovered->temporaryFilePath();
        QWidget* window = recovered->appropriateWindowForDocModalOperations();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("(Recovered File)[*]"));
    }
    // The copies are this program's now, written over where they are.
    EXPECT_EQ(copies, QStringList({temporaryFolder + QStringLiteral("100.quarnlb"),
                                   temporaryFolder + QStringLiteral("200.quarnlb")}));
    EXPECT_EQ(
        QDir(temporaryFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QDir(temporaryFolder).dirName()});
}

// What an earlier version left when a kill cut short the removal of a copy (its package
// emptied member by member under its own name), and what a removal of this one's leaves:
// nothing the start offers; the removal's leftover goes.
TEST_F(AppLaunch, WhatIsNoLongerAWholeCopyIsNotOffered)
{
    const QString emptied = endedProgramFolder() + QStringLiteral("200.quarnlb/");
    ASSERT_TRUE(QDir().mkpath(emptied));
    QFile(emptied + QStringLiteral("Logo.png")).open(QIODevice::WriteOnly);
    const QString removing =
        endedProgramFolder(QStringLiteral("Program-other")) + QStringLiteral(".removed-a1B2c3");
    writeDocument(removing);

    launch();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_FALSE(controller->foundTemporaryFiles());
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(openDocuments().first()->fileName().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(removing));
    EXPECT_TRUE(QDir(temporaryFolder)
                    .entryList({QStringLiteral(".removed-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

TEST_F(AppLaunch, MoveFilesToTrashTrashesEveryEntryAndMakesOneDocument)
{
    writeDocument(endedProgramFolder() + QStringLiteral("100.quarnev"));
    QFile(endedProgramFolder() + QStringLiteral("400.tiff")).open(QIODevice::WriteOnly);
    QFile(temporaryFiles + QStringLiteral("500.pdf")).open(QIODevice::WriteOnly);
    QStringList trashed;
    platform::FileOperationHooks hooks;
    hooks.moveToTrash = [&trashed](const QString& path, QString*) {
        trashed << QFileInfo(path).fileName();
        // One the Trash refuses stays where it is.
        if (path.endsWith(QLatin1String(".pdf")))
            return false;
        return platform::removeItem(path);
    };
    platform::setFileOperationHooks(hooks);
    alerts.answerEvery(platform::Alert::SecondButtonReturn); // Move Files to Trash
    launch();
    EXPECT_EQ(trashed, QStringList({QStringLiteral("100.quarnev"), QStringLiteral("400.tiff"),
                                    QStringLiteral("500.pdf")}));
    EXPECT_TRUE(QFileInfo::exists(temporaryFolder + QStringLiteral("500.pdf")));
    EXPECT_FALSE(controller->foundTemporaryFiles());
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(openDocuments().first()->fileName().isEmpty());

    // A launch handed a file opens that file alone, with no untitled document beside it.
    platform::DocumentController::sharedDocumentController().closeAllDocuments();
    runPostedEvents();
    writeDocument(temporaryFiles + QStringLiteral("600.quarnlb"));
    QTemporaryDir folder;
    const QString asked = folder.filePath(QStringLiteral("Asked.quarnlb"));
    writeDocument(asked);
    launch({asked});
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_EQ(openDocuments().first()->fileName(), asked);
}

TEST_F(AppLaunch, OpensHandedFilesByTheirOwnExtension)
{
    QTemporaryDir folder;
    const QString label = folder.filePath(QStringLiteral("Card.quarnlb"));
    const QString envelope = folder.filePath(QStringLiteral("Letter.quarnev"));
    writeDocument(label);
    writeDocument(envelope);
    controller = std::make_unique<LBAppController>();

    struct Case
    {
        const char* name;
        QStringList files;
        QStringList openAfter; // the open documents' files, in order
        QStringList alertsAfter;
    };
    const QString kitQuestion = QStringLiteral("Do you want to import the selected kit?");
    const QList<Case> cases = {
        {"a document", {label}, {label}, {}},
        {"already open: only brought forward", {label}, {label}, {}},
        {"a kit after a document: the document opens, the kit goes to the kit import",
         {envelope, folder.filePath(QStringLiteral("Kit.icorbeil"))},
         {label, envelope},
         {kitQuestion}},
        {"an unknown extension and a missing document are each reported",
         {folder.filePath(QStringLiteral("notes.txt")),
          folder.filePath(QStringLiteral("Gone.quarnpg"))},
         {label, envelope},
         {QStringLiteral("The document \u201cnotes.txt\u201d could not be opened."),
          QStringLiteral("The document \u201cGone.quarnpg\u201d could not be opened.")}},
    };
    alerts.answerEvery(platform::Alert::SecondButtonReturn); // Cancel the kit import
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        controller->applicationOpenFiles(c.files);
        runPostedEvents();
        QStringList open;
        for (platform::Document* document : openDocuments())
            open << document->fileName();
        EXPECT_EQ(open, c.openAfter);
        EXPECT_EQ(alerts.messages(), c.alertsAfter);
    }
    EXPECT_TRUE(controller->allowDocumentCreation());
    EXPECT_TRUE(controller->documentWasOpened());
    // A launch after files were opened makes no untitled document.
    controller->applicationDidFinishLaunching();
    runPostedEvents();
    EXPECT_EQ(openDocuments().size(), 2);
}

TEST_F(AppLaunch, PreferredPrinterMenuChecksTheStoredPrinter)
{
    platform::Printers::setSource(std::make_shared<FakePrinters>(
        QStringList{QStringLiteral("Office"), QStringLiteral("Lab"), QStringLiteral("Home")}));
    defaults().setInteger(5, QStringLiteral("Preferred Printer")); // beyond the printers
    launch();
    ASSERT_FALSE(openDocuments().isEmpty());
    QAction* submenuItem =
        openDocuments().first()->windowControllers().value(0)->menuItemWithSelector(
            QStringLiteral("preferredPrinterMenu:"));
    ASSERT_NE(submenuItem, nullptr);
    QMenu* menu = submenuItem->menu();
    ASSERT_NE(menu, nullptr);
    Q_EMIT menu->aboutToShow();
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[3]->text(), QStringLiteral("Lab"));
    EXPECT_TRUE(items[0]->isChecked());

    items[3]->trigger(); // the second printer
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Preferred Printer")), 2);
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->isChecked(), i == 3) << i;

    // Opened again with fewer printers: the items follow, the stored printer keeps its
    // mark.
    platform::Printers::setSource(std::make_shared<FakePrinters>(
        QStringList{QStringLiteral("Office"), QStringLiteral("Lab")}));
    Q_EMIT menu->aboutToShow();
    items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[3]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("Preferred Printer")), 0);
}

namespace {

// Whether the print system's library is mapped into this process (Qt's print plug-in brings
// it, with some twenty more: TLS, Kerberos, service discovery).
bool printSystemLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcups.so");
}

// Whether the window has been painted since the filter was made.
class PaintSeen : public QObject
{
public:
    PaintSeen() { qApp->installEventFilter(this); }
    bool painted(const QWidget* window) const { return _painted.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            _painted.insert(static_cast<QWidget*>(watched)->window());
        return false;
    }

private:
    QSet<const QWidget*> _painted;
};

} // namespace

// A start loads nothing of the print system, a first start (no answer of the default printer
// kept) with a document handed to it or with a new one alike, once its window is painted
// and its later steps have run; File > Print… loads it, and prints.
TEST_F(AppLaunch, ThePrintSystemLoadsWhenPrintingFirstNeedsItNotAtStart)
{
    if (printSystemLibraryMapped())
        GTEST_SKIP() << "an earlier test of this process loaded the print system";
    const auto firstStart = [this] {
        controller.reset();
        documents().closeAllDocuments();
        flushDeletes();
        platform::PrintInfo::forgetSharedPrintInfo();
        defaults().removeObjectForKey(QStringLiteral("LBDefaultPrinterPaper"));
        // As the program's start does before its controller's.
        platform::PrintInfo::queryDefaultPrinterSoon();
    };
    const auto forget = qScopeGuard([] {
        platform::PrintOperation::setPanelHandler({});
        platform::PrintInfo::forgetSharedPrintInfo();
    });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Card.quarnlb"));
    firstStart(); // (a document made asks the printer otherwise)
    ASSERT_NO_FATAL_FAILURE(writeDocument(path));
    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed ? "a document handed to it" : "a new document");
        firstStart();
        const PaintSeen paints;
        launch(handed ? QStringList{path} : QStringList{});
        ASSERT_TRUE(waitFor([&] {
            return openDocuments().size() == 1
                   && paints.painted(
                       openDocuments().first()->appropriateWindowForDocModalOperations());
        })) << "no window painted";
        runPostedEvents(); // what follows the first paint
        // (Whatever query the start began is joined: it would have loaded the plug-in.)
        platform::PrintInfo::waitForRunningDefaultPrinterQuery();
        EXPECT_FALSE(printSystemLibraryMapped());
    }

    // File > Print… on the document handed to the program, its panel answered with a PDF
    // file.
    firstStart();
    launch({path});
    ASSERT_EQ(openDocuments().size(), 1);
    const QString printed = folder.filePath(QStringLiteral("Card.pdf"));
    platform::PrintOperation::setPanelHandler([&printed](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    ASSERT_TRUE(steps::choose(*windowOf(openDocuments().first()), "prePrintAction:"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(printed).size() > 0; })) << "nothing printed";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_TRUE(printSystemLibraryMapped());
}

TEST_F(AppLaunch, QuitAsksAboutEditedDocumentsAndCleansUpAfterItself)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    platform::Document* edited = openDocuments().first();
    edited->updateChangeCount(platform::Document::ChangeDone);
    ASSERT_TRUE(edited->isDocumentEdited());
    QFile(temporaryFolder + QStringLiteral("400.tiff")).open(QIODevice::WriteOnly);
    LBProcessState::fieldsList(LBProcessState::FieldsList::Custom) = {
        QVariantMap{{QStringLiteral("Name"), QStringLiteral("Table")}}};
    const QString fields =
        LBProcessState::applicationSupportPath() + QStringLiteral("CustomFields.plist");
    // (Another test's quit may have written them into the support folder the program's tests
    // share: here they are written by this quit or not at all.)
    QFile::remove(fields);

    // Cancel: the program keeps running, everything as it was.
    alerts.answerEvery(platform::Alert::ThirdButtonReturn);
    controller->myTerminateAction();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(controller->isTerminating());
    EXPECT_EQ(openDocuments().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(fields));
    EXPECT_TRUE(QFileInfo::exists(temporaryFolder + QStringLiteral("400.tiff")));

    // Don't Save: the documents close, the user's fields are written and the working
    // files go with the program's folder.
    alerts.answerEvery(platform::Alert::SecondButtonReturn);
    controller->myTerminateAction();
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(controller->isTerminating());
    EXPECT_TRUE(openDocuments().isEmpty());
    EXPECT_TRUE(
        QDir(temporaryFiles).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QFile file(fields);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QVariant> written = platform::PropertyList::read(file.readAll());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->toList(), LBProcessState::fieldsList(LBProcessState::FieldsList::Custom));
    LBProcessState::fieldsList(LBProcessState::FieldsList::Custom).clear();
}

TEST_F(AppLaunch, ClosingTheLastDocumentWindowLeavesTheProgramsWindowWithItsMenus)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    // A floating inspector palette is no window to work from.
    HUDWindowController* palette = controller->newStandaloneInspector();
    ASSERT_NE(palette, nullptr);
    palette->window()->show();
    ASSERT_TRUE(palette->window()->isVisible());
    platform::Document* document = openDocuments().first();
    // A second document: closing one window leaves the other.
    documents().openUntitledDocument();
    ASSERT_EQ(openDocuments().size(), 2);
    document->appropriateWindowForDocModalOperations()->close();
    ASSERT_TRUE(waitFor([this] { return openDocuments().size() == 1; })) << "nothing closed";
    EXPECT_EQ(controller->applicationWindow(), nullptr);

    // The last one: the program goes on, in a window of its own with the menu bar.
    openDocuments().first()->appropriateWindowForDocModalOperations()->close();
    ASSERT_TRUE(waitFor([this] { return openDocuments().isEmpty(); })) << "still open";
    EXPECT_FALSE(controller->isTerminating());
    platform::WindowController* own = nullptr;
    ASSERT_TRUE(waitFor([&] {
        own = controller->applicationWindow();
        return own && own->window()->isVisible();
    })) << "no window of the program's own";
    own->validateMenus();
    for (const char* selector :
         {"newDocument:", "openDocument:", "terminate:", "showPreferences:", "showHelp:"}) {
        QAction* item = own->menuItemWithSelector(QLatin1String(selector));
        ASSERT_NE(item, nullptr) << selector;
        EXPECT_TRUE(item->isEnabled()) << selector;
    }
    QAction* save = own->menuItemWithSelector(QStringLiteral("saveDocument:"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    // File > New there: a document window, which carries the menus again.
    own->menuItemWithSelector(QStringLiteral("newDocument:"))->trigger();
    ASSERT_TRUE(waitFor([this] { return openDocuments().size() == 1; })) << "no new document";
    EXPECT_FALSE(own->window()->isVisible());
    openDocuments().first()->appropriateWindowForDocModalOperations()->close();
    ASSERT_TRUE(waitFor([own] { return own->window()->isVisible(); }))
        << "the program's window did not come back";

    // Closing the program's window is the quit command.
    own->window()->close();
    runPostedEvents();
    EXPECT_TRUE(controller->isTerminating());
    EXPECT_TRUE(alerts.isEmpty());
}

// At the first start the new document's chooser offers Close, not Cancel: it closes the new
// document, as the program's own window then says. The chooser that changes a layout
// cancels the change and leaves the document open.
TEST_F(AppLaunch, TheFirstStartsChooserSaysItClosesTheNewDocument)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    platform::Document* document = openDocuments().first();
    QWidget* window = document->appropriateWindowForDocModalOperations();
    ASSERT_TRUE(waitFor([window] { return !LayoutChooser(window).empty(); }))
        << "the new document shows no chooser";
    const LayoutChooser chooser(window);
    // Every step says it: the project types, the sheets, the designs.
    chooser.clickProject(QStringLiteral("Labels"));
    for (const char* next : {"Continue", "Continue"}) {
        for (QPushButton* button : chooser.sheet()->findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                EXPECT_NE(button->text(), QStringLiteral("Cancel")) << "on step " << chooser.step();
            }
        }
        chooser.clickButton(QLatin1String(next));
    }
    ASSERT_EQ(chooser.step(), 2);
    chooser.clickButton(QStringLiteral("Close"));
    ASSERT_TRUE(waitFor([this] { return openDocuments().isEmpty(); }))
        << "the new document stayed open";
    EXPECT_TRUE(waitFor([this] {
        return controller->applicationWindow()
               && controller->applicationWindow()->window()->isVisible();
    }));

    // Page > Change Layout on a document: Cancel leaves it as it was.
    controller->applicationWindow()
        ->menuItemWithSelector(QStringLiteral("newDocument:"))
        ->trigger();
    ASSERT_TRUE(waitFor([this] { return openDocuments().size() == 1; }));
    auto* labels =
        dynamic_cast<LBWindowController*>(openDocuments().first()->windowControllers().value(0));
    ASSERT_NE(labels, nullptr);
    QWidget* second = labels->window();
    ASSERT_TRUE(waitFor([second] { return !LayoutChooser(second).empty(); }));
    LayoutChooser(second).chooseFirstDesign(QStringLiteral("Letterhead"));
    ASSERT_TRUE(waitFor([second] { return LayoutChooser(second).empty(); }));
    ASSERT_TRUE(steps::choose(*labels, "openLayoutSheet:"));
    ASSERT_TRUE(waitFor([second] { return !LayoutChooser(second).empty(); }));
    LayoutChooser(second).clickButton(QStringLiteral("Cancel"));
    ASSERT_TRUE(waitFor([second] { return LayoutChooser(second).empty(); }));
    EXPECT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(AppLaunch, AStopAskedByTheSystemKeepsEditedWorkAsAutoRecoverCopiesAndEnds)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    auto* edited = dynamic_cast<LBDocument*>(openDocuments().first());
    ASSERT_NE(edited, nullptr);
    auto* clean = dynamic_cast<LBDocument*>(documents().openUntitledDocument());
    ASSERT_NE(clean, nullptr);
    edited->updateChangeCount(platform::Document::ChangeDone);
    ASSERT_TRUE(edited->isDocumentEdited());
    QFile(temporaryFolder + QStringLiteral("400.tiff")).open(QIODevice::WriteOnly);
    const QString fields =
        LBProcessState::applicationSupportPath() + QStringLiteral("CustomFields.plist");

    // The signal, as the system sends it, reaches the program's event loop, which ends
    // without asking anything (an edited window would ask before closing).
    EXPECT_TRUE(stopAsTheSystemDoes());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(controller->isTerminating());

    // The edited document's copy is there for the next launch, whole; the clean one
    // has none and the working files went; the rest of the quit ran.
    EXPECT_EQ(RunningProgramFolder::entries(temporaryFolder),
              QStringList{edited->temporaryFilePath()});
    platform::Error error;
    EXPECT_NE(LBDocument::initWithContentsOfFile(edited->temporaryFilePath(),
                                                 LBDocument::LabelDocumentType, &error),
              nullptr)
        << error.description.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fields));
    // The documents stay open until the process ends (closing would delete the copy).
    EXPECT_EQ(openDocuments().size(), 2);
}

// A recovered document was never saved by the user: its AutoRecover copy is all there is of
// it. Until it is saved or dropped it counts as edited, also once a change to it is undone:
// closing its window and quitting ask about it, and a stop keeps its copy.
TEST_F(AppLaunch, ARecoveredDocumentAsksBeforeItsOnlyCopyGoes)
{
    writeDocument(endedProgramFolder() + QStringLiteral("100.quarnlb"));
    alerts.answerEvery(platform::Alert::FirstButtonReturn); // Open Files
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    auto* recovered = qobject_cast<LBDocument*>(openDocuments().first());
    ASSERT_NE(recovered, nullptr);
    const QString copy = recovered->temporaryFilePath();
    ASSERT_TRUE(QFileInfo(copy).isDir());
    EXPECT_TRUE(recovered->appropriateWindowForDocModalOperations()->isWindowModified());

    // A change, undone.
    ASSERT_TRUE(steps::choose(*windowOf(recovered), "switchToDesignMode:"));
    ASSERT_TRUE(steps::choose(*windowOf(recovered), "createTextBoxAction:", 1));
    ASSERT_TRUE(steps::choose(*windowOf(recovered), "undo:"));

    // Closing its window (Ctrl+W) and quitting (File > Quit) ask, naming it as its title bar
    // does; Cancel keeps the document and its copy.
    alerts.answerEvery(platform::Alert::ThirdButtonReturn);
    const QList<std::pair<const char*, std::function<void()>>> ways = {
        {"Ctrl+W", [&] { pressInWindow(recovered, Qt::Key_W); }},
        {"File > Quit", [&] { ASSERT_TRUE(steps::choose(*windowOf(recovered), "terminate:")); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        alerts.clear();
        close();
        ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "closed without asking";
        EXPECT_EQ(alerts.messages(),
                  QStringList({QStringLiteral("Do you want to save the changes you made in the "
                                              "document \u201c(Recovered File)\u201d?")}));
        EXPECT_TRUE(openDocuments().contains(recovered));
        EXPECT_FALSE(controller->isTerminating());
        EXPECT_TRUE(QFileInfo(copy).isDir());
    }

    // A stop keeps the copy for the next launch, whole.
    alerts.clear();
    EXPECT_TRUE(stopAsTheSystemDoes());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(RunningProgramFolder::entries(temporaryFolder), QStringList{copy});
    platform::Error error;
    EXPECT_NE(LBDocument::initWithContentsOfFile(copy, LBDocument::LabelDocumentType, &error),
              nullptr)
        << error.description.toStdString();
}

// Saved, a recovered document is the file's, and closes like any saved document; dropped
// with Don't Save, it goes with its copy.
TEST_F(AppLaunch, ARecoveredDocumentIsDoneWithOnceSavedOrDropped)
{
    QTemporaryDir saves;
    struct Case
    {
        const char* name;
        int answer;
        QString savedAs; // null: not saved
    };
    const QList<Case> cases = {
        {"Save", platform::Alert::FirstButtonReturn,
         saves.filePath(QStringLiteral("Kept.quarnlb"))},
        {"Don't Save", platform::Alert::SecondButtonReturn, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeDocument(endedProgramFolder() + QStringLiteral("100.quarnlb"));
        alerts.answerEvery(platform::Alert::FirstButtonReturn); // Open Files
        launch();
        ASSERT_EQ(openDocuments().size(), 1);
        platform::Document* recovered = openDocuments().first();
        const QString copy = qobject_cast<LBDocument*>(recovered)->temporaryFilePath();
        QWidget* window = recovered->appropriateWindowForDocModalOperations();

        alerts.clear();
        alerts.answerEvery(c.answer);
        pressInWindow(recovered, Qt::Key_W);
        ASSERT_EQ(alerts.size(), 1) << "closed without asking";
        if (!c.savedAs.isNull()) {
            QFileDialog* panel = nullptr;
            ASSERT_TRUE(waitFor([&] { return (panel = steps::openPanel(window)) != nullptr; }))
                << "no save panel";
            ASSERT_TRUE(steps::answerPanel(panel, c.savedAs));
            platform::Error error;
            EXPECT_NE(LBDocument::initWithContentsOfFile(c.savedAs, LBDocument::LabelDocumentType,
                                                         &error),
                      nullptr)
                << error.description.toStdString();
        }
        ASSERT_TRUE(waitFor([&] { return openDocuments().isEmpty(); })) << "still open";
        EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(copy); })) << "the copy stays";

        controller.reset();
        flushDeletes();
        emptyTemporaryFolder();
    }
}

// Two sessions of one user may share "Temporary Files" (one home), each with its own runtime
// folder and so its own running program. What a program keeps there is its own: another
// program neither offers its copies nor removes them or its working files, and offers the
// copies once it is gone.
TEST_F(AppLaunch, AnotherRunningProgramsFilesAreLeftToItUntilItIsGone)
{
    // The other session's program: the same data and caches, its own runtime folder and
    // settings.
    QTemporaryDir session;
    const QString runtime = session.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       session.filePath(QStringLiteral("config")));
    QProcess other;
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QStringLiteral(VELTRIN_PROGRAM), {});
    ASSERT_TRUE(other.waitForStarted(generousDeadlineMs)) << other.errorString().toStdString();
    // Its folder, locked from its start.
    QString otherFolder;
    ASSERT_TRUE(waitFor([&] {
        for (const QFileInfo& entry :
             QDir(temporaryFiles).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = entry.absoluteFilePath() + QLatin1Char('/');
            if (folder != temporaryFolder && lockIsHeld(folder))
                otherFolder = folder;
        }
        return !otherFolder.isEmpty() || other.state() == QProcess::NotRunning;
    }));
    ASSERT_FALSE(otherFolder.isEmpty()) << "the other program has no folder of its own";
    // What it keeps there: an edited document's copy and a working file.
    const QString otherCopy = otherFolder + QStringLiteral("100.quarnlb");
    writeDocument(otherCopy);
    const QString otherWorkingFile = otherFolder + QStringLiteral("200.tiff");
    QFile(otherWorkingFile).open(QIODevice::WriteOnly);

    // This program starts as after a clean quit, and quits.
    launch();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(controller->foundTemporaryFiles());
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(qobject_cast<LBDocument*>(openDocuments().first())->fileName().isNull());
    controller->myTerminateAction();
    EXPECT_TRUE(controller->isTerminating());
    EXPECT_TRUE(QFileInfo(otherCopy).isDir());
    EXPECT_TRUE(QFileInfo::exists(otherWorkingFile));

    // The other program is killed: its copy is left over now, and the next start offers it.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(generousDeadlineMs));
    controller.reset();
    documents().closeAllDocuments();
    flushDeletes();
    alerts.answerEvery(platform::Alert::FirstButtonReturn); // Open Files
    launch();
    EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("Open AutoRecover files?")});
    ASSERT_EQ(openDocuments().size(), 1);
    EXPECT_EQ(qobject_cast<LBDocument*>(openDocuments().first())->temporaryFilePath(),
              temporaryFolder + QStringLiteral("100.quarnlb"));
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
}

TEST_F(AppLaunch, FieldListsReadTheUsersFileAndAreEmptyWithoutOne)
{
    const QString fields =
        LBProcessState::applicationSupportPath() + QStringLiteral("CustomFields.plist");
    struct Case
    {
        const char* name;
        QByteArray contents; // null: no file
        qsizetype count;
    };
    const QList<Case> cases = {
        {"no file", QByteArray(), 0},
        {"a list of two", "(\"Table\", \"Seat\")", 2},
        {"a broken file", "(\"Table\", ", 0},
        {"no list", "{ a = b; }", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(fields);
        if (!c.contents.isNull()) {
            QFile file(fields);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        LBAppController controller;
        EXPECT_EQ(LBProcessState::fieldsList(LBProcessState::FieldsList::Custom).size(), c.count);
    }
    LBProcessState::fieldsList(LBProcessState::FieldsList::Custom).clear();
}

TEST_F(AppLaunch, UndoMenuItemsHideTogether)
{
    controller = std::make_unique<LBAppController>();
    using Action = LBAppController::MenuAction;
    QList<platform::MenuSpec>& table = WindowMenus::table();
    const auto visible = [&table](const char* selector) {
        return platform::findItem(table, QLatin1String(selector))->visible;
    };
    controller->hideUndoMenuCommands(true);
    EXPECT_FALSE(visible("undo:"));
    EXPECT_FALSE(visible("redo:"));
    controller->hideUndoMenuCommands(false);
    EXPECT_TRUE(visible("undo:"));
    EXPECT_TRUE(visible("redo:"));
    // New, Open, Quit, Preferences and Help are the delegate's.
    for (Action action : {Action::NewDocument, Action::OpenDocument, Action::Terminate,
                          Action::ShowPreferences, Action::ShowHelp, Action::PreferredPrinter})
        EXPECT_TRUE(controller->validateMenuItem(action));
    for (Action action : {Action::BringToFront, Action::Other})
        EXPECT_FALSE(controller->validateMenuItem(action));
    controller->applicationDidFinishLaunching();
    EXPECT_EQ(QKeySequence(platform::findItem(table, "bringToFront:")->shortcut),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight));
    EXPECT_EQ(QKeySequence(platform::findItem(table, "sendToBack:")->shortcut),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft));
}

namespace {

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

// The desktop's programs as xdg-mime names them: a stand-in first on the PATH answering for
// PDF documents and web pages (an empty name: no program); without the stand-in, a PATH
// with no programs at all. The files the program opens are recorded when asked.
class FakeDesktop
{
public:
    FakeDesktop(bool hasQuery, const char* pdfProgram, const char* htmlProgram, bool recordOpened)
        : _path(qgetenv("PATH"))
    {
        if (hasQuery) {
            QFile script(_folder.filePath(QStringLiteral("xdg-mime")));
            EXPECT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\ncase \"$3\" in\n  application/pdf) echo "
                                        "\"%1\" ;;\n  text/html) echo \"%2\" ;;\nesac\n")
                             .arg(QLatin1String(pdfProgram), QLatin1String(htmlProgram))
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", hasQuery ? _folder.path().toLocal8Bit() + ':' + _path
                                 : _folder.path().toLocal8Bit());
        if (recordOpened)
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &_recorder, "open");
    }
    ~FakeDesktop()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", _path);
    }
    QStringList opened() const
    {
        QStringList paths;
        for (const QUrl& url : _recorder.urls)
            paths << url.toLocalFile();
        return paths;
    }

private:
    QByteArray _path;
    QTemporaryDir _folder;
    UrlRecorder _recorder;
};

} // namespace

TEST_F(AppLaunch, EveryHelpItemOpensTheUserGuide)
{
    QStringList opened;
    {
        FakeDesktop desktop(true, "viewer.desktop", "browser.desktop", true);
        LBAppController::myShowHelp(0);
        LBAppController::myShowHelp(2);
        // The welcome window's request, once the launch has begun.
        platform::NotificationCenter::defaultCenter().post(KXOpenUserGuide);
        launch();
        platform::NotificationCenter::defaultCenter().post(KXOpenUserGuide);
        opened = desktop.opened();
    }
    ASSERT_EQ(opened.size(), 3);
    const QString guide = opened.first();
    EXPECT_TRUE(guide.endsWith(QLatin1String("/Veltrin.pdf")));
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}

// Help opens the PDF guide; where the desktop has nothing for PDF documents, the same guide
// as a web page; where nothing opens either, the user is told which file to open.
TEST_F(AppLaunch, WithoutAPdfViewerHelpOpensTheGuidePageOrSaysWhichFileToOpen)
{
    struct Case
    {
        const char* name;
        bool hasQuery;
        const char* pdfProgram;
        const char* htmlProgram;
        bool recordOpened;
        const char* opened; // the guide's file that opens; nullptr: none does
    };
    const Case cases[] = {
        {"a PDF viewer", true, "viewer.desktop", "browser.desktop", true, "Veltrin.pdf"},
        {"only a browser", true, "", "browser.desktop", true, "Veltrin.html"},
        {"neither", true, "", "", true, nullptr},
        {"nobody to ask, nothing opens", false, "", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedAlerts said;
        QStringList opened;
        {
            FakeDesktop desktop(c.hasQuery, c.pdfProgram, c.htmlProgram, c.recordOpened);
            LBAppController::myShowHelp(0);
            opened = desktop.opened();
        }
        if (c.opened) {
            EXPECT_TRUE(said.isEmpty()) << said.allTexts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(QFileInfo(opened.first()).fileName(), QLatin1String(c.opened));
            continue;
        }
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said[0].messageText, QStringLiteral("The user guide could not be opened."));
        EXPECT_TRUE(
            said[0].informativeText.contains(QStringLiteral("Veltrin.html\u201d in a web browser")))
            << said[0].informativeText.toStdString();
    }
}

// The guide as a web page shows its pictures from where it lies, as it is installed.
TEST_F(AppLaunch, TheGuidePageFindsItsPicturesBesideIt)
{
    QStringList opened;
    {
        FakeDesktop desktop(true, "", "browser.desktop", true);
        LBAppController::myShowHelp(0);
        opened = desktop.opened();
    }
    ASSERT_EQ(opened.size(), 1);
    const QString page = opened.first();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression picture(QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\""));
    int pictures = 0;
    for (auto match = picture.globalMatch(text); match.hasNext(); ++pictures) {
        const QString source = match.next().captured(1);
        EXPECT_FALSE(QImage(QFileInfo(page).dir().filePath(source)).isNull())
            << source.toStdString();
    }
    EXPECT_GT(pictures, 0);
}

// Every "Menu > Item" the guide tells the user to choose is in a document window's menu bar,
// spelt as the menu shows it: the Inspector menu's panes as it offers them for graphics
// selected in design, and "Options" the menu of the preview bar's Options button.
TEST_F(AppLaunch, EveryMenuPathInTheGuideIsInTheWindowsMenuBar)
{
    registerShapeClasses();
    launch();
    ASSERT_FALSE(openDocuments().isEmpty());
    platform::WindowController* window = windowOf(openDocuments().first());
    window->validateMenus();
    QSet<QString> paths;
    const auto plain = [](QString title) { return title.remove(QLatin1Char('&')).trimmed(); };
    std::function<void(QMenu*, const QString&)> collect = [&](QMenu* menu, const QString& path) {
        Q_EMIT menu->aboutToShow(); // the items a menu fills as it opens
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString itemPath = path + QStringLiteral(" > ") + plain(item->text());
            paths << itemPath;
            if (item->menu())
                collect(item->menu(), itemPath);
        }
    };
    const auto collectMenuBar = [&](platform::WindowController* each) {
        for (QAction* top : each->mainWindow()->menuBar()->actions()) {
            if (top->menu())
                collect(top->menu(), plain(top->text()));
        }
    };
    collectMenuBar(window);
    ASSERT_TRUE(paths.contains(QStringLiteral("File > Open...")));
    auto* options = window->mainWindow()->findChild<QToolButton*>(QStringLiteral("OptionsPopup"));
    ASSERT_TRUE(options && options->menu()) << "the preview bar has no Options button";
    collect(options->menu(), options->text());
    ASSERT_TRUE(paths.contains(QStringLiteral("Options > Print Page Numbers")));

    // A design window with three rectangles selected.
    auto* design = new LBDocument;
    design->setOpenedExistingFile(true);
    documents().addDocument(design);
    auto* designWindow = new LBWindowController;
    design->addWindowController(designWindow);
    designWindow->window()->show();
    designWindow->switchToDesignMode(nullptr);
    runPostedEvents();
    LBEditController* edit = designWindow->designController();
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 3; ++i)
        edit->insertGraphic(edit->createShapeOfClass(QStringLiteral("LBRectangle"), 0), true);
    runPostedEvents();
    designWindow->validateMenus();
    QAction* selectAll = designWindow->menuItemWithSelector(QStringLiteral("selectAll:"));
    ASSERT_TRUE(selectAll && selectAll->isEnabled());
    selectAll->trigger();
    ASSERT_TRUE(waitFor([&] {
        return designWindow->menuItemWithSelector(QStringLiteral("inspectorToolsAction:"))
               != nullptr;
    })) << "the Inspector menu offers no pane of the rectangles";
    designWindow->validateMenus();
    collectMenuBar(designWindow);

    QFile guide(platform::Bundle().pathForFileResource(QStringLiteral("Veltrin.html")));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    static const QRegularExpression named(QStringLiteral("<b>([^<]*&gt;[^<]*)</b>"));
    QSet<QString> told;
    for (auto match = named.globalMatch(text); match.hasNext();) {
        QString path = match.next().captured(1);
        path.replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&hellip;"), QStringLiteral("\u2026"))
            .replace(QLatin1String("&#x27;"), QLatin1String("'"));
        path = path.simplified();
        told.insert(path);
        EXPECT_TRUE(paths.contains(path)) << "not in the menu bar: " << path.toStdString();
    }
    EXPECT_GT(told.size(), 20); // the guide walks through the menus, not round them
    // What users looked for in the guide and did not find: turning the page number and the
    // date under each sheet off, spacing graphics evenly, and which layouts print outlines.
    for (const char* wanted : {"Options > Print Page Numbers", "Options > Print Today's Date",
                               "Inspector > Arrange (group)", "Arrange > Ungroup"})
        EXPECT_TRUE(told.contains(QLatin1String(wanted))) << "the guide does not tell " << wanted;
    EXPECT_TRUE(text.contains(QLatin1String("<b>Draw label outlines</b>")));
}

// What users looked for in the guide is there: how the own card for return addresses is
// chosen, how a contacts group and its subgroups are chosen and what a search does to them,
// that a kit's preview opens with a right click, that a disc design shows the whole sheet, and
// that downsampling works in design only. The menus and panes it names are reached as it
// says: This Is Me in the Me pane of File > Preferences..., and File > Downsample Images
// Permanently… offered for a picture in design and not in preview.
TEST_F(AppLaunch, WhatUsersLookForIsInTheGuideAsTheProgramDoesIt)
{
    QFile guide(platform::Bundle().pathForFileResource(QStringLiteral("Veltrin.html")));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    // The guide's paragraphs and list items as plain text.
    QString html = QString::fromUtf8(guide.readAll()).replace(u'\n', u' ');
    html.replace(QRegularExpression(QStringLiteral("<(p|li|h2)>")), QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    QStringList paragraphs;
    for (const QString& paragraph : html.split(u'\n'))
        paragraphs << paragraph.simplified();
    const auto told = [&paragraphs](const char* about, std::initializer_list<const char*> says) {
        const QStringList found = paragraphs.filter(QString::fromUtf8(about));
        const bool all = !found.isEmpty() && std::all_of(says.begin(), says.end(), [&](auto s) {
            return found.join(u' ').contains(QString::fromUtf8(s));
        });
        return all ? QString()
                   : found.join(u'\n') + QStringLiteral(" (") + QLatin1String(about)
                         + QStringLiteral(")");
    };
    for (const QString& missing :
         {told("My First Last", {"File > Preferences...", "Me", "This Is Me"}),
          told("Click a group", {"subgroups", "subfolders"}),
          told("Search", {"emptying the field", "without changing whom you print for"}),
          told("Right-click", {"kit", "preview"}), told("Disc labels.", {"whole sheet"}),
          told("Downsample Images Permanently", {"design mode only", "View > Design"})})
        EXPECT_TRUE(missing.isEmpty()) << "the guide does not tell: " << missing.toStdString();

    launch();
    ASSERT_FALSE(openDocuments().isEmpty());
    platform::WindowController* window = windowOf(openDocuments().first());
    // File > Preferences..., Me, This Is Me.
    ASSERT_TRUE(steps::choose(*window, "showPreferences:"));
    platform::PreferencesWindow* preferences = controller->preferencesWindow();
    ASSERT_NE(preferences, nullptr);
    QAction* me = nullptr;
    for (QAction* pane : preferences->findChildren<QAction*>())
        if (pane->text().trimmed() == QStringLiteral("Me"))
            me = pane;
    ASSERT_NE(me, nullptr) << "no Me pane";
    me->trigger();
    QPushButton* thisIsMe = nullptr;
    for (QPushButton* button : preferences->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("This Is Me") && button->isVisible())
            thisIsMe = button;
    EXPECT_NE(thisIsMe, nullptr) << "no This Is Me in the Me pane";
    preferences->close();

    // A design with a picture: File > Downsample Images Permanently… in design, not in
    // preview.
    QImage pixels(40, 30, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    const QTemporaryDir pictures;
    const QString path = pictures.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(pixels.save(path));
    auto* design = new LBDocument;
    design->setOpenedExistingFile(true);
    documents().addDocument(design);
    auto* designWindow = new LBWindowController;
    design->addWindowController(designWindow);
    designWindow->window()->show();
    ASSERT_TRUE(steps::choose(*designWindow, "switchToDesignMode:"));
    runPostedEvents();
    auto picture = std::make_shared<LBImage>();
    picture->setImageFilePath(path, true, false, LBGraphic::FillImageType);
    designWindow->designController()->insertGraphic(picture, true);
    runPostedEvents();
    const auto downsampleOffered = [designWindow] {
        designWindow->validateMenus();
        const QAction* item =
            designWindow->menuItemWithSelector(QStringLiteral("destructiveDownsample:"));
        return item && item->isEnabled();
    };
    EXPECT_TRUE(downsampleOffered()) << "not offered in design";
    ASSERT_TRUE(steps::choose(*designWindow, "switchToViewMode:"));
    runPostedEvents();
    EXPECT_FALSE(downsampleOffered()) << "offered in preview";
}

// The new document's layout chooser is a sheet over its window, whose menus are out of reach
// until it goes; the program's own menu keys still work in it, also from a pop-up button
// (which would take a command key as typing), and the document's do not.
TEST_F(AppLaunch, TheLayoutChooserTakesTheProgramsMenuKeys)
{
    launch();
    ASSERT_EQ(openDocuments().size(), 1);
    QWidget* window = openDocuments().first()->appropriateWindowForDocModalOperations();
    // The chooser comes a moment after the window.
    ASSERT_TRUE(waitFor([window] { return !LayoutChooser(window).empty(); }))
        << "the new document shows no chooser";
    const LayoutChooser chooser(window);
    QDialog* sheet = chooser.sheet();
    sheet->activateWindow();
    ASSERT_TRUE(waitFor([sheet] { return QApplication::activeWindow() == sheet; }));

    // File > Close is the document's: nothing closes.
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_W,
                    Qt::ControlModifier);
    runPostedEvents();
    EXPECT_EQ(openDocuments().size(), 1);
    EXPECT_TRUE(sheet->isVisible());

    // File > New is the program's, pressed on the sheet list's maker pop-up: a second
    // document, with a chooser of its own, and the pop-up's choice as it was.
    chooser.clickProject(QStringLiteral("Labels"));
    chooser.clickButton(QStringLiteral("Continue"));
    ASSERT_EQ(chooser.step(), 1);
    auto* maker = sheet->findChild<QStackedWidget*>()->currentWidget()->findChild<QComboBox*>();
    ASSERT_NE(maker, nullptr);
    maker->setFocus();
    const int chosen = maker->currentIndex();
    QTest::keyClick(maker, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([this] { return openDocuments().size() == 2; }));
    EXPECT_EQ(maker->currentIndex(), chosen);
    QWidget* second = openDocuments().at(1)->appropriateWindowForDocModalOperations();
    EXPECT_TRUE(waitFor([second] { return !LayoutChooser(second).empty(); }));
}

#include "AppLaunchTest.moc"
