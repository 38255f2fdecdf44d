// File > Open Recent as a user meets it: the documents opened and saved last, newest first,
// kept when the program starts again, files that went left out, each opened as File > Open
// opens it, and Clear Menu.

#include "ProgramFixture.h"

#include "FileTestSupport.h"
#include "platform/core/FileNames.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QWindow>

#include <sys/stat.h>

namespace {

class OpenRecent : public ProgramFixture
{
protected:
    // The list starts empty (the fixture removes it afterwards).
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().removeObjectForKey(QStringLiteral("Recent Documents"));
    }

    // The submenu as it opens on the window, filled and validated.
    static QMenu* recentMenu(platform::WindowController& shown)
    {
        shown.validateMenus();
        QAction* item = shown.menuItemWithSelector(QStringLiteral("openRecentMenu:"));
        if (!item || !item->menu() || !item->isEnabled())
            return nullptr;
        Q_EMIT item->menu()->aboutToShow();
        return item->menu();
    }

    // The titles it shows, a separator as "-".
    static QStringList titles(QMenu* menu)
    {
        QStringList shown;
        for (QAction* item : menu->actions())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return shown;
    }

    static QAction* itemTitled(QMenu* menu, const QString& title)
    {
        for (QAction* item : menu->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }

    static platform::DocumentController& documents()
    {
        return platform::DocumentController::sharedDocumentController();
    }

    // Quits and starts again: no document open, a new controller.
    void startAgain()
    {
        documents().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = nullptr;
        document = nullptr;
        app.reset();
        app = std::make_unique<LBAppController>();
    }
};

} // namespace

TEST_F(OpenRecent, ListsTheDocumentsOpenedAndSavedAndOpensThemAgain)
{
    // Opened, and saved under another name with File > Save As…: newest first.
    openDocument(nullptr, "First.quarnlb");
    const QString first = document->fileName();
    QMenu* menu = recentMenu(*window);
    ASSERT_NE(menu, nullptr) << "no File > Open Recent";
    EXPECT_EQ(titles(menu), (QStringList{"First.quarnlb", "-", "Clear Menu"}));
    ASSERT_TRUE(choose("saveDocumentAs:"));
    auto* panel = openPanel<platform::DocumentFileDialog>();
    ASSERT_NE(panel, nullptr);
    const QString second = folder.filePath(QStringLiteral("Second.quarnlb"));
    answerPanel(panel, second);
    ASSERT_TRUE(waitFor([&] { return document->fileName() == second; }));
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"Second.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // The program started again keeps the list; a file that went is left out.
    openDocument(nullptr, "Third.quarnlb");
    startAgain();
    // (A document is a folder.)
    ASSERT_TRUE(QDir(second).removeRecursively());
    ASSERT_FALSE(QFileInfo::exists(second));
    openDocument(nullptr, "Other.quarnlb");
    menu = recentMenu(*window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu),
              (QStringList{"Other.quarnlb", "Third.quarnlb", "First.quarnlb", "-", "Clear Menu"}));

    // Chosen, the document opens in its window as File > Open opens it.
    QAction* item = itemTitled(menu, QStringLiteral("First.quarnlb"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    runPostedEvents();
    ASSERT_EQ(documents().documents().size(), 2);
    platform::Document* opened = documents().documents().last();
    EXPECT_EQ(opened->fileName(), first);
    window = dynamic_cast<LBWindowController*>(opened->windowControllers().value(0));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(titles(recentMenu(*window)),
              (QStringList{"First.quarnlb", "Other.quarnlb", "Third.quarnlb", "-", "Clear Menu"}));

    // Clear Menu empties it, for good; with nothing to clear it is off.
    item = itemTitled(recentMenu(*window), QStringLiteral("Clear Menu"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    runPostedEvents();
    menu = recentMenu(*window);
    EXPECT_EQ(titles(menu), QStringList{"Clear Menu"});
    EXPECT_FALSE(itemTitled(menu, QStringLiteral("Clear Menu"))->isEnabled());
    startAgain();
    openDocument(nullptr, "Fourth.quarnlb");
    EXPECT_EQ(titles(recentMenu(*window)), (QStringList{"Fourth.quarnlb", "-", "Clear Menu"}));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

namespace {

// The descriptors the test program holds open.
int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size());
}

} // namespace

// Documents named in bytes that are not UTF-8 (a Latin-1 "é" from an older system), in
// such a folder or named so themselves: the window's title and File > Open Recent show
// the user's names, the byte shown as "\xE9", the folder telling apart two of one name.
// Opened from the menu and closed again many times, they leave no descriptor behind.
TEST_F(OpenRecent, DocumentsNamedInLatin1ShowTheirNamesAndHoldNothingOpenOnceClosed)
{
    openDocument(nullptr, "Other.quarnlb");
    LBWindowController* other = window;
    const QByteArray base = QFile::encodeName(folder.path());
    const auto removed = qScopeGuard([&base] { removeTreeOfBytes(base); });
    ASSERT_EQ(::mkdir((base + "/\xe9t\xe9").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((base + "/plain").constData(), 0700), 0);
    const auto savedAt = [](const QByteArray& bytes) {
        const QString path = platform::pathFromNative(bytes);
        LBDocument design;
        platform::Error error;
        EXPECT_TRUE(design.saveToFile(path, LBDocument::LabelDocumentType,
                                      platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
        return path;
    };
    const QString cafe = savedAt(base + "/\xe9t\xe9/caf\xe9.quarnlb");
    for (const QString& path :
         {savedAt(base + "/plain/Card.quarnlb"), savedAt(base + "/\xe9t\xe9/Card.quarnlb"), cafe}) {
        ASSERT_NE(documents().openDocumentWithContentsOfFile(path), nullptr);
        runPostedEvents();
    }
    platform::Document* opened = documents().documents().last();
    ASSERT_EQ(opened->fileName(), cafe);
    auto* shown = dynamic_cast<LBWindowController*>(opened->windowControllers().value(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->window()->windowHandle()->title(), QStringLiteral("caf\\xE9.quarnlb"));
    QMenu* menu = recentMenu(*other);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(menu),
              (QStringList{"caf\\xE9.quarnlb", "Card.quarnlb \u2014 \\xE9t\\xE9",
                           "Card.quarnlb \u2014 plain", "Other.quarnlb", "-", "Clear Menu"}));
    EXPECT_EQ(itemTitled(menu, QStringLiteral("caf\\xE9.quarnlb"))->toolTip(),
              folder.path() + QStringLiteral("/\\xE9t\\xE9/caf\\xE9.quarnlb"));
    // Kept by its bytes: the next start lists the same file.
    EXPECT_EQ(defaults().arrayForKey(QStringLiteral("Recent Documents")).value(0).toByteArray(),
              base + "/\xe9t\xe9/caf\xe9.quarnlb");

    const auto closeAllBut = [&](platform::Document* kept) {
        const QList<platform::Document*> open = documents().documents();
        for (platform::Document* each : open)
            if (each != kept)
                each->close();
        runPostedEvents();
    };
    closeAllBut(other->document());
    // Opened from File > Open Recent and closed, again and again.
    const auto openAndClose = [&] {
        QAction* item = itemTitled(recentMenu(*other), QStringLiteral("caf\\xE9.quarnlb"));
        if (!item)
            return false;
        item->trigger();
        if (!waitFor([&] { return documents().documents().size() == 2; }))
            return false;
        closeAllBut(other->document());
        return documents().documents().size() == 1;
    };
    ASSERT_TRUE(openAndClose());
    const int before = openDescriptorCount();
    for (int round = 0; round < 300; ++round)
        ASSERT_TRUE(openAndClose()) << "round " << round;
    EXPECT_LE(openDescriptorCount(), before + 2);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
