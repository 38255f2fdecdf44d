// A program killed while File > Save writes the new package leaves it under a hidden name
// beside the document; the next start removes it, and the document and a file of the user's
// that merely has the form of that name stay as they were.

#include "LaunchFixture.h"
#include "WriterPrograms.h"

#include "FileTestSupport.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KilledSave : public LaunchFixture
{
protected:
    // The hidden entries beside the document.
    QStringList hiddenEntries() const
    {
        return QDir(folder.path())
            .entryList({QStringLiteral(".*")},
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(KilledSave, TheNextStartRemovesWhatASaveKilledWhileWritingLeft)
{
    QString labels;
    ASSERT_TRUE(
        saveDesignWithPicture(QDir(folder.path()), QStringLiteral("Labels.quarnlb"), &labels));
    const QMap<QString, QByteArray> saved = treeOf(labels);
    const QString usersOwn = folder.filePath(QStringLiteral(".Labels.quarnlb-backup"));
    {
        QFile backup(usersOwn);
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write("the user's");
    }

    // The program, with settings of its own and this one's "Temporary Files", killed in the
    // middle of its File > Save.
    QTemporaryDir own;
    QProcess program;
    program.setProcessEnvironment(writerEnvironment(QDir(own.path())));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VELTRIN_SAVE_WRITER), {labels});
    QString writing;
    ASSERT_TRUE(waitFor(
        [&] {
            if (program.canReadLine())
                writing = QString::fromLocal8Bit(program.readLine()).trimmed();
            return !writing.isEmpty() || program.state() == QProcess::NotRunning;
        },
        4 * generousDeadlineMs));
    ASSERT_TRUE(writing.startsWith(QLatin1String("writing "))) << "the save was never held";
    program.kill();
    ASSERT_TRUE(program.waitForFinished(generousDeadlineMs));
    ASSERT_EQ(hiddenEntries().size(), 2) << hiddenEntries().join(u' ').toStdString();

    launch();
    EXPECT_EQ(hiddenEntries(), QStringList{QFileInfo(usersOwn).fileName()});
    EXPECT_EQ(bytesOf(usersOwn), "the user's");
    EXPECT_EQ(treeOf(labels), saved);
    // No note of a replacement stays (one of the running program's own writes, such as its
    // settings' on a worker, may be there until that write ends).
    const auto notes = [this] {
        return QDir(temporaryFolder).entryList({QStringLiteral("Replacing-*")}, QDir::Files);
    };
    EXPECT_TRUE(waitFor([&] { return notes().isEmpty(); })) << notes().join(u' ').toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}
