// The program's own ready-made designs, as a fresh build and an installed program offer
// them: File > New, the chooser lists them for their kind of sheet, and the one chosen opens
// with its graphics.

#include "ProgramFixture.h"

#include "LayoutChooser.h"
#include "WaitFor.h"

#include "app/SupportFolders.h"
#include "graphics/LBProcessState.h"
#include "graphics/LBTextArea.h"
#include "platform/text/TextStorage.h"

#include <QDir>
#include <QProcess>

namespace {

class ReadyDesigns : public ProgramFixture
{
protected:
    void TearDown() override
    {
        ProgramFixture::TearDown();
        LayoutChooser::forgetChoices();
        if (!programDesigns.isEmpty())
            LBProcessState::setDesignsFolderPath(programDesigns);
        defaults().removeObjectForKey(QStringLiteral("Check For Version 1 Files"));
    }

    struct Kind
    {
        const char* project;
        const char* sheet; // a text of its row in the sheet list; null without a sheet list
        QStringList designs;
    };

    // File > New, the project and its sheet clicked: the chooser on its designs.
    void openDesignsOf(const Kind& kind)
    {
        newDocumentFromTheKeys();
        ASSERT_FALSE(HasFatalFailure());
        const LayoutChooser chooser(window->window());
        chooser.clickProject(QLatin1String(kind.project));
        chooser.clickButton(QStringLiteral("Continue"));
        if (kind.sheet) {
            ASSERT_EQ(chooser.step(), 1);
            chooser.clickSheetContaining(QLatin1String(kind.sheet));
            chooser.clickButton(QStringLiteral("Continue"));
        }
        ASSERT_EQ(chooser.step(), 2);
    }

    // The texts of the new design's text boxes.
    QStringList texts() const
    {
        QStringList found;
        for (const LBGraphicPtr& graphic : layer()) {
            if (auto* box = dynamic_cast<LBTextArea*>(graphic.get()); box && box->contents())
                found << box->contents()->string();
        }
        return found;
    }

    QString programDesigns;
};

} // namespace

TEST_F(ReadyDesigns, TheChooserListsThemByKindAndOneChosenOpensWithItsGraphics)
{
    openDocument();
    struct Case
    {
        Kind kind;
        const char* prompt; // over the designs: the size they are of when not the sheet's
        const char* chosen;
        const char* text; // a text of one of its boxes
    };
    const char* const ofItsSize = "Choose a template:";
    const Case cases[] = {
        {{"Labels",
          "(2.625x1 in,",
          {"Blank", "Classic Address", "Modern Address", "Return Address"}},
         ofItsSize,
         "Modern Address",
         "First Last\rAddress"},
        {{"Labels", "(4x2 in,", {"Blank", "Priority Shipping", "Shipping Label"}},
         ofItsSize,
         "Shipping Label",
         "My First Last\rMy Address"},
        {{"Labels", "(3.375x2.333", {"Blank", "Name Badge"}},
         ofItsSize,
         "Name Badge",
         "First Name"},
        // No design of its size: those of the nearest size, centred, whether they are wider
        // (4 x 2 in on 3.5 x 2 in cards) or higher (2.625 x 1 in on filing labels).
        {{"Labels", "(3.5x2 in,", {"Blank", "Priority Shipping", "Shipping Label"}},
         "Choose a template (showing 4x2 in templates):",
         "Shipping Label",
         "My First Last\rMy Address"},
        {{"Labels",
          "5066 - Filing labels (3.438x0.667 in,",
          {"Blank", "Classic Address", "Modern Address", "Return Address"}},
         "Choose a template (showing 2.625x1 in templates):",
         "Modern Address",
         "First Last\rAddress"},
        {{"Envelopes", "Size 10 ", {"Blank", "Accent Envelope", "Business Envelope"}},
         ofItsSize,
         "Business Envelope",
         "First Last\rAddress"},
        {{"Disc Labels", "5691 ", {"Blank", "Archive Disc", "Mix Disc"}},
         ofItsSize,
         "Mix Disc",
         "Disc Title"},
        {{"Matched Sets", nullptr, {"Harbor Envelope", "Harbor Label", "Harbor Letterhead"}},
         ofItsSize,
         "Harbor Letterhead",
         "My First Last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        openDesignsOf(c.kind);
        ASSERT_FALSE(HasFatalFailure());
        const LayoutChooser chooser(window->window());
        EXPECT_EQ(chooser.templateTitles(), c.kind.designs);
        EXPECT_EQ(chooser.templatePrompt(), QLatin1String(c.prompt));
        chooser.clickTemplate(QLatin1String(c.chosen));
        chooser.clickButton(QStringLiteral("Choose"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
            << "the chooser stayed open";
        EXPECT_TRUE(texts().contains(QLatin1String(c.text)))
            << texts().join(QStringLiteral(" | ")).toStdString();
        // A new, untitled document: not the design's file under another name.
        EXPECT_TRUE(window->window()->windowTitle().startsWith(QLatin1String("Untitled")))
            << window->window()->windowTitle().toStdString();
        alerts.clear();
    }
}

// An installed program finds its designs in its own share folder ("<prefix>/share/veltrin"
// beside "<prefix>/bin") when neither the system nor the user has a designs folder.
TEST_F(ReadyDesigns, TheInstallationHoldsThemWhereTheChooserLooks)
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(VELTRIN_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VELTRIN_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                   QStringLiteral("resources")});
    ASSERT_TRUE(install.waitForFinished(generousDeadlineMs));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    QTemporaryDir user;
    SupportFolders::Locations locations;
    locations.dataHome = user.filePath(QStringLiteral("data"));
    locations.cacheHome = user.filePath(QStringLiteral("cache"));
    locations.configHome = user.filePath(QStringLiteral("config"));
    locations.documents = user.filePath(QStringLiteral("Documents"));
    // The program's folder (only the resources were installed).
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
    locations.resourceDesigns =
        QDir(prefix.filePath(QStringLiteral("bin/../share/veltrin"))).filePath("Designs");
    const SupportFolders folders = SupportFolders::setUp(locations, defaults());
    ASSERT_EQ(QDir(folders.designsFolderPath).canonicalPath().toStdString(),
              QDir(prefix.filePath(QStringLiteral("share/veltrin/Designs")))
                  .canonicalPath()
                  .toStdString());

    openDocument();
    programDesigns = LBProcessState::designsFolderPath();
    LBProcessState::setDesignsFolderPath(folders.designsFolderPath);
    for (const Kind& kind :
         {Kind{"Matched Sets", nullptr, {"Harbor Envelope", "Harbor Label", "Harbor Letterhead"}},
          Kind{"Labels", "(4x2 in,", {"Blank", "Priority Shipping", "Shipping Label"}}}) {
        SCOPED_TRACE(kind.project);
        openDesignsOf(kind);
        ASSERT_FALSE(HasFatalFailure());
        const LayoutChooser chooser(window->window());
        EXPECT_EQ(chooser.templateTitles(), kind.designs);
        chooser.clickFirstTemplate();
        chooser.clickButton(QStringLiteral("Choose"));
        ASSERT_TRUE(waitFor([&] { return !chooser.sheet()->isVisible(); }))
            << "the chooser stayed open";
        alerts.clear();
    }
}
