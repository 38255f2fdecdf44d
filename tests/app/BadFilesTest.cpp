// Failures the user sees: a file that is no document, a damaged document, records that
// are no text, an export the folder refuses. Each reaches the user in an alert that names
// the file and the reason, by whatever road it came, and nothing else changes: no window
// opens, no document changes, no file is written.

#include "app/LBAppController.h"
#include "app/SingleInstance.h"

#include "document/LBDocument.h"
#include "merge/LBExportPanel.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WindowController.h"
#include "window/LBWindowController.h"
#include "window/MergeServices.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "FileTestSupport.h"
#include "LaunchFixture.h"

#include "FilePanelAnswer.h"
#include "ProgramSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

platform::DocumentController& documents()
{
    return platform::DocumentController::sharedDocumentController();
}

// What a user could see changing: the open documents and whether they are edited, the
// windows shown, and every file under the folder with its contents.
struct Snapshot
{
    QList<platform::Document*> open;
    QList<bool> edited;
    QSet<QWidget*> windows;
    QMap<QString, QByteArray> files;

    static Snapshot take(const QString& folder)
    {
        Snapshot snapshot;
        snapshot.open = documents().documents();
        for (platform::Document* document : snapshot.open)
            snapshot.edited << document->isDocumentEdited();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                snapshot.windows.insert(window);
        }
        QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            QFile file(path);
            snapshot.files[path] =
                file.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                    : QByteArray("folder");
        }
        return snapshot;
    }
    bool operator==(const Snapshot&) const = default;
};

// Says what differs, for the failure message.
std::string changes(const Snapshot& before, const Snapshot& after)
{
    QStringList said;
    if (before.open != after.open || before.edited != after.edited)
        said << QStringLiteral("documents");
    for (QWidget* window : after.windows - before.windows)
        said << QStringLiteral("window shown: ") + window->metaObject()->className() + ' '
                    + window->windowTitle();
    for (QWidget* window : before.windows - after.windows)
        said << QStringLiteral("window gone: ") + window->metaObject()->className();
    for (auto it = after.files.cbegin(); it != after.files.cend(); ++it) {
        if (before.files.value(it.key()) != it.value())
            said << QStringLiteral("file written: ") + it.key();
    }
    for (auto it = before.files.cbegin(); it != before.files.cend(); ++it) {
        if (!after.files.contains(it.key()))
            said << QStringLiteral("file gone: ") + it.key();
    }
    return said.join(QStringLiteral("; ")).toStdString();
}

class BadFiles : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        // The open panel: the user picks the file named, as by typing its name and Open.
        platform::DocumentFileDialog::setResponder([this](platform::DocumentFileDialog& panel) {
            const QFileInfo answer(panelAnswer);
            panel.setDirectory(answer.absolutePath());
            panel.selectFile(answer.fileName());
            panel.accept();
        });

        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path("picture.png")));
        ASSERT_TRUE(QFile(path("Empty.quarnlb")).open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir().mkpath(path("Damaged.quarnlb")));
        QFile contents(path("Damaged.quarnlb/Contents.quarnd"));
        ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
        contents.write(QByteArray("{ GraphicsList = (\x01\xff garbage", 20));
        contents.close();
        ASSERT_TRUE(QDir().mkpath(path("Hollow.quarnlb")));
        // Packages the system cannot follow: a link to itself, and one to a folder deeper
        // than a path can name.
        ASSERT_TRUE(QFile::link(QStringLiteral("Loop.quarnlb"), path("Loop.quarnlb")));
        deep.emplace(folder.path(), QStringLiteral("Deep.quarnlb"));
        ASSERT_TRUE(deep->made);
        writeDocument(path("Card.quarnlb"));
    }

    void TearDown() override
    {
        LaunchFixture::TearDown();
        platform::DocumentFileDialog::setResponder(nullptr);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    static void writeDocument(const QString& path)
    {
        LBDocument document;
        platform::Error error;
        ASSERT_TRUE(document.saveToFile(path, LBDocument::LabelDocumentType,
                                        platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }

    // The program started with a good document.
    void launch()
    {
        LaunchFixture::launch({path(QStringLiteral("Card.quarnlb"))});
        ASSERT_EQ(documents().documents().size(), 1);
    }

    // This test as the running program, started with the good document: the files a second
    // start hands over open as files handed to the program do, and `handedOver` turns true.
    void launchAsRunningProgram(SingleInstance& running)
    {
        ASSERT_TRUE(running.isRunningProgram());
        launch();
        ASSERT_TRUE(running.listen([this](const QStringList& files) {
            handedOver = true;
            controller->applicationOpenFiles(files);
        }));
    }
    // A second start of the program (`program` run with `arguments` in the test's folder):
    // it hands its files over and ends.
    void startAgain(const QString& program, const QStringList& arguments)
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder.path());
        second.start(program, arguments);
        ASSERT_TRUE(waitFor([&] { return handedOver && second.state() == QProcess::NotRunning; }))
            << "the files were not handed over";
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }
    bool handedOver = false;

    // The front document's window controller.
    platform::WindowController* frontWindow() const
    {
        return documents().documents().isEmpty()
                   ? nullptr
                   : documents().documents().last()->windowControllers().value(0);
    }

    struct BadOpen
    {
        const char* file;
        const char* reason;
        // Whether the open panel takes it: the panel itself refuses a link it cannot follow.
        bool chosen = true;
    };
    // Every bad file, with the reason the user is given.
    static QList<BadOpen> badOpens()
    {
        return {
            {"picture.png", "The file is not of a type this program opens."},
            {"Empty.quarnlb", "\"Empty.quarnlb\" is not a document package: it is no folder."},
            {"Hollow.quarnlb",
             "The document package \"Hollow.quarnlb\" holds no file \"Contents.quarnd\"."},
            {"Loop.quarnlb",
             "\"Loop.quarnlb\" cannot be reached: Too many levels of symbolic links.", false},
            {"Deep.quarnlb", "\"Deep.quarnlb\" cannot be reached: File name too long."},
            {"Damaged.quarnlb", nullptr}, // the reader's own words about what it found
        };
    }
    static QString cannotOpen(const char* file)
    {
        return QStringLiteral("The document \u201c%1\u201d could not be opened.")
            .arg(QLatin1String(file));
    }
    void expectReported(const QList<BadOpen>& cases)
    {
        QStringList said;
        for (const RecordedAlerts::Shown& shown : alerts.shown())
            said << shown.alert.messageText + QStringLiteral(" / ") + shown.alert.informativeText;
        ASSERT_EQ(alerts.size(), cases.size()) << said.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].file);
            EXPECT_EQ(alerts[i].messageText, cannotOpen(cases[i].file));
            if (cases[i].reason)
                EXPECT_EQ(alerts[i].informativeText, QLatin1String(cases[i].reason));
            else
                EXPECT_FALSE(alerts[i].informativeText.isEmpty());
        }
    }

    QTemporaryDir folder;
    std::optional<FolderTooDeep> deep;
    QString panelAnswer;
};

} // namespace

TEST_F(BadFiles, FileOpenTellsWhyEachFileCannotBeOpenedAndOpensNothing)
{
    launch();
    QAction* open = frontWindow()->menuItemWithSelector(QStringLiteral("openDocument:"));
    ASSERT_NE(open, nullptr);

    QList<BadOpen> chosen = badOpens();
    chosen.removeIf([](const BadOpen& bad) { return !bad.chosen; });
    const Snapshot before = Snapshot::take(folder.path());
    for (const BadOpen& bad : std::as_const(chosen)) {
        SCOPED_TRACE(bad.file);
        frontWindow()->validateMenus();
        ASSERT_TRUE(open->isEnabled());
        panelAnswer = path(QLatin1String(bad.file));
        const qsizetype reported = alerts.size();
        open->trigger();
        ASSERT_TRUE(waitFor([&] { return alerts.size() > reported; })) << "not reported";
        {
            const Snapshot after = Snapshot::take(folder.path());
            EXPECT_TRUE(after == before) << changes(before, after);
        }
    }
    expectReported(chosen);

    // A good document still opens by the same road, silently.
    alerts.clear();
    writeDocument(path(QStringLiteral("Other.quarnlb")));
    panelAnswer = path(QStringLiteral("Other.quarnlb"));
    open->trigger();
    ASSERT_TRUE(waitFor([] { return documents().documents().size() == 2; })) << "not opened";
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(documents().documents().last()->fileName(), path(QStringLiteral("Other.quarnlb")));
}

TEST_F(BadFiles, FilesOnTheCommandLineAreEachReportedAndTheGoodOnesStillOpen)
{
    // As the program starts with them: the files first, then the launch.
    QStringList files;
    for (const BadOpen& bad : badOpens())
        files << path(QLatin1String(bad.file));
    files.insert(1, path(QStringLiteral("Card.quarnlb")));
    files << path(QStringLiteral("Gone.quarnlb"));
    const Snapshot before = Snapshot::take(folder.path());
    controller = std::make_unique<LBAppController>();
    controller->applicationOpenFiles(files);
    controller->applicationDidFinishLaunching();

    QList<BadOpen> expected = badOpens();
    expected << BadOpen{"Gone.quarnlb", "The file does not exist."};
    ASSERT_TRUE(waitFor([&] { return alerts.size() >= expected.size(); })) << "not all reported";
    runPostedEvents();
    expectReported(expected);
    // The good one opened; no untitled document follows a launch that opened one.
    ASSERT_EQ(documents().documents().size(), 1);
    EXPECT_EQ(documents().documents().first()->fileName(), path(QStringLiteral("Card.quarnlb")));
    EXPECT_EQ(Snapshot::take(folder.path()).files, before.files);
}

TEST_F(BadFiles, FilesHandedOverByASecondStartAreReported)
{
    // This test is the running program; the second start is the real program.
    SingleInstance running;
    ASSERT_NO_FATAL_FAILURE(launchAsRunningProgram(running));
    const Snapshot before = Snapshot::take(folder.path());

    QStringList arguments;
    for (const BadOpen& bad : badOpens())
        arguments << QLatin1String(bad.file); // relative: the second start makes them absolute
    ASSERT_NO_FATAL_FAILURE(startAgain(QStringLiteral(VELTRIN_PROGRAM), arguments));
    ASSERT_TRUE(waitFor([&] { return alerts.size() >= badOpens().size(); })) << "not all reported";
    runPostedEvents();
    expectReported(badOpens());
    {
        const Snapshot after = Snapshot::take(folder.path());
        EXPECT_TRUE(after == before) << changes(before, after);
    }
}

TEST_F(BadFiles, RecordsFromABinaryFileAreRefusedWithTheReason)
{
    QFile binary(path(QStringLiteral("records.bin")));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i * 37 % 256));
    binary.write(bytes);
    binary.close();
    launch();
    auto* document = static_cast<LBDocument*>(documents().documents().first());
    QWidget* window = document->appropriateWindowForDocModalOperations();
    ASSERT_NE(window, nullptr);

    // File > Import Comma-Separated Records…, the binary file chosen in its panel.
    QAction* import = nullptr;
    for (QAction* item : window->findChildren<QAction*>()) {
        if (platform::actionSelector(item) == QLatin1String("importText:")
            && platform::actionTag(item) == 1)
            import = item;
    }
    ASSERT_NE(import, nullptr);
    frontWindow()->validateMenus();
    ASSERT_TRUE(import->isEnabled());
    const Snapshot before = Snapshot::take(folder.path());
    import->trigger();
    QFileDialog* panel = window->findChild<QFileDialog*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(typeIntoFilePanel(panel, binary.fileName()));
    static_cast<QDialog*>(panel)->accept(); // Open (Save) in the panel
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "not reported";
    runPostedEvents();

    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("The file \u201crecords.bin\u201d cannot be imported."));
    EXPECT_FALSE(alerts[0].informativeText.isEmpty());
    EXPECT_TRUE(document->importTextArrayAndColumnCount(nullptr).isEmpty());
    {
        const Snapshot after = Snapshot::take(folder.path());
        EXPECT_TRUE(after == before) << changes(before, after);
    }
}

TEST_F(BadFiles, AnExportTheFolderRefusesIsReportedAndWritesNothing)
{
    // A folder nobody may write in. The superuser may write in any folder whose mode
    // forbids it, but not in the kernel's own folder of devices.
    QTemporaryDir writable;
    QString readOnly = writable.filePath(QStringLiteral("Locked"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    if (QFile probe(readOnly + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        readOnly = QStringLiteral("/sys");
    }
    launch();
    auto* window = dynamic_cast<LBWindowController*>(frontWindow());
    ASSERT_NE(window, nullptr);
    const QStringList entries = QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden);
    const Snapshot before = Snapshot::take(folder.path());

    // The Export command's own handler (the menu item reaches it once the window answers
    // it), the panel answered as a user would.
    MergeServices* services = window->mergeServices();
    ASSERT_NE(services, nullptr);
    services->exportAction();
    auto* panel = window->window()->findChild<LBExportPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(typeIntoFilePanel(panel, readOnly + QStringLiteral("/Sheet.pdf")));
    static_cast<QDialog*>(panel)->accept(); // Open (Save) in the panel
    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "not reported";
    runPostedEvents();

    ASSERT_EQ(alerts.size(), 1);
    // Worded as the other alerts are: the name in curly quotes, the reason a sentence.
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("The file \u201cSheet.pdf\u201d could not be exported."));
    ASSERT_FALSE(alerts[0].informativeText.isEmpty());
    EXPECT_TRUE(alerts[0].informativeText.at(0).isUpper())
        << alerts[0].informativeText.toStdString();
    EXPECT_TRUE(alerts[0].informativeText.endsWith(u'.'))
        << alerts[0].informativeText.toStdString();
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden), entries);
    {
        const Snapshot after = Snapshot::take(folder.path());
        EXPECT_TRUE(after == before) << changes(before, after);
    }
    QFile::setPermissions(writable.filePath(QStringLiteral("Locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Files named in bytes that are not UTF-8 (a Latin-1 "é" from an older system), handed
// over by a second start: each opens, by the name the user reads with the byte shown as
// "\xE9", or is reported for what keeps it from opening, not as missing. A document so
// named, or in a folder so named, is the document's file, and saves in place.
TEST_F(BadFiles, FilesNamedInLatin1OpenOrTellWhyNot)
{
    SingleInstance running;
    ASSERT_NO_FATAL_FAILURE(launchAsRunningProgram(running));
    // The files, as the system names them.
    const QByteArray base = QFile::encodeName(folder.path());
    const auto removed = qScopeGuard([&base] { removeTreeOfBytes(base); });
    const auto native = [&base](const char* name) { return base + '/' + name; };
    const auto renamed = [&](const char* from, const char* to) {
        return ::rename(QFile::encodeName(path(QLatin1String(from))).constData(),
                        native(to).constData())
               == 0;
    };
    ASSERT_TRUE(renamed("picture.png", "caf\xe9.png"));
    writeDocument(path(QStringLiteral("Named.quarnlb")));
    ASSERT_TRUE(renamed("Named.quarnlb", "caf\xe9.quarnlb"));
    ASSERT_EQ(::mkdir(native("\xe9t\xe9").constData(), 0700), 0);
    writeDocument(path(QStringLiteral("Inside.quarnlb")));
    ASSERT_TRUE(renamed("Inside.quarnlb", "\xe9t\xe9/Card.quarnlb"));
    const QString inside = platform::pathFromNative(native("\xe9t\xe9/Card.quarnlb"));
    const ino_t saved = inodeOf(inside);

    // The shell hands the second start the bytes, which no QString holds.
    ASSERT_NO_FATAL_FAILURE(startAgain(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.quarnlb')\" "
                        "\"$(printf '\\351t\\351/Card.quarnlb')\" "
                        "\"$(printf 'gone\\351.quarnlb')\" \"$(printf 'caf\\351.png')\""),
         QStringLiteral(VELTRIN_PROGRAM)}));
    ASSERT_TRUE(waitFor([&] { return alerts.size() >= 2 && documents().documents().size() >= 3; }))
        << "not all opened or reported";
    runPostedEvents();

    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0].messageText,
              QStringLiteral("The document \u201cgone\\xE9.quarnlb\u201d could not be opened."));
    EXPECT_EQ(alerts[0].informativeText, QStringLiteral("The file does not exist."));
    EXPECT_EQ(alerts[1].messageText,
              QStringLiteral("The document \u201ccaf\\xE9.png\u201d could not be opened."));
    EXPECT_EQ(alerts[1].informativeText,
              QStringLiteral("The file is not of a type this program opens."));
    const QList<platform::Document*> open = documents().documents();
    ASSERT_EQ(open.size(), 3);
    platform::Document* named = open[1];
    EXPECT_EQ(named->fileName(), platform::pathFromNative(native("caf\xe9.quarnlb")));
    EXPECT_EQ(named->titleShown(), QStringLiteral("caf\\xE9.quarnlb"));
    platform::Document* card = open[2];
    EXPECT_EQ(card->fileName(), inside);
    EXPECT_EQ(card->titleShown(), QStringLiteral("Card.quarnlb"));
    EXPECT_TRUE(documents().recentDocumentPaths().contains(card->fileName()));

    // Changed and saved with File > Save: the package is written again where it is, and
    // nothing else is.
    card->updateChangeCount(platform::Document::ChangeDone);
    platform::WindowController* cardWindow = card->windowControllers().value(0);
    ASSERT_NE(cardWindow, nullptr);
    QAction* save = cardWindow->menuItemWithSelector(QStringLiteral("saveDocument:"));
    ASSERT_NE(save, nullptr);
    cardWindow->validateMenus();
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_TRUE(waitFor([&] { return !card->isDocumentEdited(); })) << "not saved";
    runPostedEvents();
    EXPECT_EQ(alerts.size(), 2) << alerts.last().informativeText.toStdString();
    EXPECT_NE(inodeOf(inside), saved) << "not saved in place";
    EXPECT_EQ(platform::folderEntries(platform::pathFromNative(native("\xe9t\xe9"))),
              QStringList{QStringLiteral("Card.quarnlb")});
    const QStringList names = platform::folderEntries(folder.path());
    EXPECT_TRUE(names.filter(QChar(QChar::ReplacementCharacter)).isEmpty())
        << names.join(u' ').toStdString();
}
