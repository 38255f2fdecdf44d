// What the next start offers after the program was killed while a saved document was open:
// an AutoRecover copy only of a document holding changes its file lacks, and then holding all
// of them; nothing for one the user saved, reverted or undid back to its file, or closed.
// The program is a child working through its window's menus and keys (edits_writer), killed
// (SIGKILL) once its steps are done.

#include "LaunchFixture.h"
#include "WriterPrograms.h"

#include "WaitFor.h"

#include "document/LBDocument.h"
#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AutoRecoverOffer : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(
            saveDesignWithPicture(QDir(folder.path()), QStringLiteral("Labels.quarnlb"), &labels));
    }

    // The program does the steps on the saved design, and is killed once it is done, or
    // once it holds the removal of its copy; what it said last.
    QString killedAfter(const QStringList& steps)
    {
        QProcess program;
        program.setProcessEnvironment(writerEnvironment(QDir(own.path())));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VELTRIN_EDITS_WRITER), QStringList{labels} + steps);
        QString said;
        const bool ended = waitFor(
            [&] {
                if (program.canReadLine())
                    said = QString::fromLocal8Bit(program.readLine()).trimmed();
                return !said.isEmpty() || program.state() == QProcess::NotRunning;
            },
            4 * generousDeadlineMs);
        program.kill();
        program.waitForFinished(generousDeadlineMs);
        EXPECT_TRUE(ended);
        return said;
    }

    // Where the design's picture box stands in the document at the path (its package, or a
    // recovered document's); -1 when it has none.
    static double boxLeft(LBDocument& document)
    {
        const QList<LBGraphicPtr> layer = document.graphicsOnPage(0)->value(1);
        return layer.size() == 1 ? layer.first()->bounds().left() : -1;
    }
    double savedBoxLeft() const
    {
        platform::Error error;
        const std::unique_ptr<LBDocument> saved =
            LBDocument::initWithContentsOfFile(labels, LBDocument::LabelDocumentType, &error);
        EXPECT_NE(saved, nullptr) << error.description.toStdString();
        return saved ? boxLeft(*saved) : -1;
    }

    // The documents the start opened as recovered.
    QList<LBDocument*> recovered() const
    {
        QList<LBDocument*> found;
        for (platform::Document* document : documents().documents()) {
            if (document->titleShown() == QLatin1String("(Recovered File)"))
                found << qobject_cast<LBDocument*>(document);
        }
        return found;
    }

    QTemporaryDir folder;
    QTemporaryDir own;
    QString labels;
};

} // namespace

TEST_F(AutoRecoverOffer, ADocumentLeftAsItsFileHoldsItLeavesNothingToOffer)
{
    struct Case
    {
        const char* name;
        QStringList steps;
    };
    const QList<Case> cases = {
        {"opened, never changed", {"copy"}},
        {"changed, copied, changed, then saved", {"nudge", "copy", "nudge", "save", "copy"}},
        {"changed, copied, then undone back to its file", {"nudge", "copy", "undo", "copy"}},
        {"changed, copied, then reverted", {"nudge", "copy", "revert", "copy"}},
        {"changed, copied, then closed without saving", {"nudge", "copy", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString said = killedAfter(c.steps);
        ASSERT_TRUE(said == QLatin1String("done") || said.startsWith(QLatin1String("removing ")))
            << said.toStdString();

        alerts.clear();
        launch();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        EXPECT_TRUE(recovered().isEmpty());
        // What the killed program left is gone with its folder, its copies too.
        EXPECT_EQ(
            QDir(temporaryFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QDir(temporaryFolder).dirName()});
        EXPECT_TRUE(QDir(temporaryFolder)
                        .entryList({QStringLiteral("*.quarn*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
        controller.reset();
        documents().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AutoRecoverOffer, ChangesTheFileLacksAreOfferedWhole)
{
    struct Case
    {
        const char* name;
        QStringList steps;
        double nudgedFromTheFile; // how far the recovered box stands from the saved one
    };
    const QList<Case> cases = {
        {"saved, then changed and copied", {"nudge", "copy", "save", "nudge", "copy"}, 1},
        {"a save that failed", {"nudge", "copy", "nudge", "failsave", "copy"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(killedAfter(c.steps), QStringLiteral("done"));
        const double saved = savedBoxLeft();
        ASSERT_GE(saved, 0);

        alerts.clear();
        alerts.answerEvery(platform::Alert::FirstButtonReturn); // Open Files
        launch();
        EXPECT_EQ(alerts.messages(), QStringList{QStringLiteral("Open AutoRecover files?")});
        const QList<LBDocument*> found = recovered();
        ASSERT_EQ(found.size(), 1);
        const double left = boxLeft(*found.first());
        EXPECT_GT(left, saved) << "the copy holds less than the saved file";
        controller.reset();
        documents().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emptyTemporaryFolder();
    }
}

// Once a copy of a large design takes the place of the one before, that one goes on the
// thread of removals, which may take a while. A save meanwhile gives the copy up: however far
// that removal got, a kill then leaves the next start no earlier version of the design to
// offer as its copy.
TEST_F(AutoRecoverOffer, AnEarlierCopyStillBeingRemovedIsNotOfferedAfterASave)
{
    // Large enough for a replaced copy to go off the window's thread: a member the design
    // keeps without reading it (sparse, so that it takes no room on the disk).
    {
        QFile kept(labels + QStringLiteral("/Archive.bin"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        ASSERT_TRUE(kept.resize(platform::LargeItemBytes));
    }
    ASSERT_EQ(killedAfter({"nudge", "copy", "hold", "nudge", "copy", "held", "save"}),
              QStringLiteral("done"));

    alerts.clear();
    launch();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
    EXPECT_TRUE(recovered().isEmpty());
}
