// The program's file panels: they tell files' kinds by their names, never by reading them
// (a read on a virtual file system may never return), never open at a folder that is a
// virtual file system, however Qt remembered it, and go with the window they are up on.

#include "FileTestSupport.h"
#include "ProgramFixture.h"
#include "WaitFor.h"

#include "layouts/LBLayoutSheetController.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

class FilePanels : public ProgramFixture
{
protected:
    void TearDown() override
    {
        qtSettings().remove(QStringLiteral("FileDialog"));
        ProgramFixture::TearDown();
    }

    // Where Qt keeps what its panels remember.
    static QSettings& qtSettings()
    {
        static QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.sync();
        return settings;
    }
    static QString rememberedFolder()
    {
        return QUrl(qtSettings().value(QStringLiteral("FileDialog/lastVisited")).toString())
            .toLocalFile();
    }

    // File > Import Text Records…: its panel, open on the window.
    QFileDialog* importPanel()
    {
        if (!choose("importText:"))
            return nullptr;
        return openPanel();
    }

    // Whether the panel's file list read what /proc holds, once it has listed the test's
    // folder (the list reads folders in the order asked, so /proc would be read by then).
    bool listedProc(QFileDialog* panel)
    {
        auto* files = panel->findChild<QFileSystemModel*>();
        if (!files)
            return false;
        const QString marker = textFile("marker.txt", "x");
        panel->setDirectory(folder.path());
        EXPECT_TRUE(waitFor([&] { return !files->index(marker, 2).data().toString().isEmpty(); }))
            << "the panel does not list the folder";
        return files->rowCount(files->index(QStringLiteral("/proc"))) > 0;
    }
};

} // namespace

TEST_F(FilePanels, KindsComeFromTheNamesNotFromWhatTheFilesHold)
{
    openDocument();
    // Pictures' bytes under a text file's name and under no extension at all.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    textFile("notes.txt", png);
    textFile("scan", png);
    QFileDialog* panel = importPanel();
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(folder.path());
    auto* files = panel->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    const auto kind = [&](const char* name) {
        const QModelIndex index = files->index(folder.filePath(QLatin1String(name)), 2);
        return index.data().toString();
    };
    ASSERT_TRUE(waitFor([&] { return !kind("notes.txt").isEmpty() && !kind("scan").isEmpty(); }))
        << "the panel does not list the folder";
    EXPECT_EQ(kind("notes.txt"), QMimeDatabase().mimeTypeForName("text/plain").comment());
    EXPECT_EQ(kind("scan"), QStringLiteral("File"));
    panel->reject();
}

TEST_F(FilePanels, AVirtualFolderRememberedIsNotWhereAPanelOpens)
{
    // An earlier run's panel was last at /proc.
    qtSettings().setValue(QStringLiteral("FileDialog/lastVisited"),
                          QUrl::fromLocalFile(QStringLiteral("/proc")).toString());
    qtSettings().sync();
    openDocument();
    app->applicationDidFinishLaunching();
    EXPECT_TRUE(waitFor([] { return rememberedFolder() != QStringLiteral("/proc"); }))
        << "the launch left the panels remembering /proc";
    QFileDialog* panel = importPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->directory().absolutePath(), QStringLiteral("/proc"));
    EXPECT_FALSE(listedProc(panel));

    // The user goes to /proc in the panel and cancels: neither the next panel of this run
    // nor the next run opens there.
    panel->setDirectory(QStringLiteral("/proc"));
    panel->reject();
    ASSERT_TRUE(waitFor([&] { return !openPanel(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(rememberedFolder(), QStringLiteral("/proc"));
    panel = importPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->directory().absolutePath(), QStringLiteral("/proc"));
    EXPECT_FALSE(listedProc(panel));
    panel->reject();

    for (const char* folder : {"/proc", "/proc/self", "/sys", "/dev"})
        EXPECT_FALSE(platform::isListableFolder(QLatin1String(folder))) << folder;
    EXPECT_TRUE(platform::isListableFolder(this->folder.path()));
}

// A settings folder named in Latin-1 bytes (a home made under another locale): what a panel
// remembers goes to a folder of the run, not to one Qt would make beside the user's named
// with U+FFFD, and a panel never opens at such a folder, which it would show as another.
TEST_F(FilePanels, APanelMakesNoFolderBesideASettingsFolderNamedInLatin1)
{
    QTemporaryDir root;
    const QByteArray home = QFile::encodeName(root.path()) + "/caf\xe9";
    ASSERT_TRUE(platform::makeFolders(platform::pathFromNative(home + "/.config")));
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const QString qtBefore =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    const auto restored = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configBefore);
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, qtBefore);
        removeTreeOfBytes(home);
    });
    {
        const std::unique_ptr<platform::TemporaryFolder> kept =
            platform::keepFilePanelSettingsWithinReach();
        ASSERT_NE(kept, nullptr);
        openDocument();
        QFileDialog* panel = importPanel();
        ASSERT_NE(panel, nullptr);
        panel->reject();
        ASSERT_TRUE(waitFor([&] { return !openPanel(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(platform::folderEntries(root.path()),
                  QStringList{platform::pathFromNative("caf\xe9")});
        EXPECT_TRUE(platform::isRegularFile(kept->filePath(QStringLiteral("QtProject.conf"))));
    }
    // As an older run left it, the folder Qt would take it for.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("caf\uFFFD/.config"))));
    EXPECT_FALSE(platform::isListableFolder(platform::pathFromNative(home + "/.config")));
}

// File > Quit, from another document's window, while the layout chooser's Open Existing…
// panel is up: the chooser closes with its panel, and the program quits with its
// documents closed. (The panel once waited for its answer on the stack of the click that
// opened it, which the quit had by then taken away with the chooser.)
TEST_F(FilePanels, QuitWhileTheChoosersOpenPanelIsUpQuitsTheProgram)
{
    openDocument();
    LBWindowController* other = window;
    newDocumentFromTheKeys();
    const LayoutChooser chooser(window->window());
    ASSERT_FALSE(chooser.empty());
    QPointer<QDialog> sheet(chooser.sheet());
    // Armed before the click: a panel that holds the click until it is answered is quit
    // from while it does.
    bool quitChosen = false;
    std::function<void()> quitOnceThePanelShows = [&] {
        if (!steps::openPanel(sheet.data())) {
            QTimer::singleShot(0, app.get(), quitOnceThePanelShows);
            return;
        }
        quitChosen = steps::choose(*other, "terminate:");
    };
    QTimer::singleShot(0, app.get(), quitOnceThePanelShows);
    chooser.clickButton(QStringLiteral("Open Existing…"));
    ASSERT_TRUE(waitFor([&] { return quitChosen; })) << "no quit";
    EXPECT_TRUE(app->isTerminating());
    EXPECT_TRUE(waitFor([&] { return sheet.isNull(); })) << "the chooser stayed";
    EXPECT_TRUE(LBLayoutSheetController::openControllers().isEmpty());
    EXPECT_TRUE(platform::DocumentController::sharedDocumentController().documents().isEmpty());
}
