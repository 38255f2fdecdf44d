// A program killed while it writes an AutoRecover copy leaves the next start one whole copy
// of the document to offer: a child writes copies in a loop and is killed (SIGKILL) at every
// moment of a write, and each time the start's own look at "Temporary Files" finds one copy,
// which opens with both its pictures.

#include "app/RunningProgramFolder.h"

#include "document/LBDocument.h"
#include "graphics/LBGraphic.h"
#include "platform/core/Error.h"
#include "platform/drawing/Image.h"

#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A picture of 900 x 900 pixels that no encoder can shrink much.
QString pictureFile(const QTemporaryDir& folder, const char* name, int seed)
{
    QImage pixels(900, 900, QImage::Format_RGB32);
    quint32 value = quint32(seed) * 2654435761u;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            value = value * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (value >> 8);
        }
    }
    const QString path = folder.filePath(QLatin1String(name));
    EXPECT_TRUE(pixels.save(path));
    return path;
}

// The writer's output read line by line while the test waits.
class Writer
{
public:
    Writer(const QString& temporaryFiles, const QStringList& pictures, bool exchanges,
           bool editWhenTold = false)
    {
        QStringList arguments = {temporaryFiles};
        arguments << pictures;
        if (!exchanges)
            arguments << QStringLiteral("--no-exchange");
        if (editWhenTold)
            arguments << QStringLiteral("--edit-when-told");
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(VELTRIN_AUTORECOVER_WRITER), arguments);
    }
    ~Writer()
    {
        _process.kill();
        _process.waitForFinished(generousDeadlineMs);
    }

    // Reads what the writer said so far; false once it ended.
    bool read()
    {
        while (_process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("copy ")))
                copy = line.mid(5);
            else if (line.startsWith(QLatin1String("written ")))
                written = line.mid(8).toLongLong();
        }
        return _process.state() != QProcess::NotRunning;
    }

    // With editWhenTold: the edit that waits after the first copy goes ahead.
    void edit()
    {
        _process.write("edit\n");
        _process.waitForBytesWritten(generousDeadlineMs);
    }

    void kill()
    {
        _process.kill();
        _process.waitForFinished(generousDeadlineMs);
    }

    QString copy;
    qint64 written = 0;

private:
    QProcess _process;
};

// Whether the folder of the copy holds a save's hidden sibling of a copy with the mark:
// ".<name>.quarnlb-XXXXXX" while it is written, ".<name>.quarnlb~XXXXXX" once complete.
bool folderHoldsSibling(const QString& copy, QChar mark)
{
    return !QFileInfo(copy)
                .dir()
                .entryList({QStringLiteral(".*.quarnlb") + mark + QStringLiteral("??????")},
                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty();
}

// What the next start, whose folder is `next`, offers of what was left in "Temporary Files":
// one copy, which opens with both its pictures.
void expectOneWholeCopyOffered(const QString& temporaryFiles, const QString& next)
{
    QStringList offered;
    for (const QString& path : RunningProgramFolder::adoptLeftovers(temporaryFiles, next)) {
        if (QFileInfo(path).suffix() == QLatin1String("quarnlb"))
            offered << path;
    }
    ASSERT_EQ(offered.size(), 1) << offered.join(QLatin1Char(' ')).toStdString();
    platform::Error error;
    const std::unique_ptr<LBDocument> document =
        LBDocument::initWithContentsOfFile(offered.first(), LBDocument::LabelDocumentType, &error);
    ASSERT_NE(document, nullptr) << error.description.toStdString();
    const QList<LBGraphicPtr> layer = document->graphicsOnPage(0)->value(1);
    ASSERT_EQ(layer.size(), 2);
    for (const LBGraphicPtr& graphic : layer) {
        const platform::ImagePtr picture = graphic->imageOfType(LBGraphic::FillImageType);
        EXPECT_TRUE(picture && picture->pixelsWide() > 0) << "a picture is missing";
    }
}

} // namespace

TEST(AutoRecoverKill, AKillAtAnyMomentOfAWriteLeavesOneWholeCopyToOffer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList pictures = {pictureFile(folder, "first.png", 1),
                                  pictureFile(folder, "second.png", 2)};
    const QString temporaryFiles = folder.filePath(QStringLiteral("Temporary Files/"));
    // The folder of the next start, which takes over what the killed writer left.
    const QString next = folder.filePath(QStringLiteral("Temporary Files/next/"));

    // The moments of a write, each told by what the writer's folder shows then.
    struct Moment
    {
        const char* name;
        std::function<bool(const Writer&)> reached;
    };
    qint64 faultUntil = 0;
    const QList<Moment> moments = {
        {"right after a copy was written", [](const Writer&) { return true; }},
        {"while the next copy is being written",
         [](const Writer& writer) { return folderHoldsSibling(writer.copy, QLatin1Char('-')); }},
        {"once the next copy is complete, before or after it takes the copy's place",
         [](const Writer& writer) { return folderHoldsSibling(writer.copy, QLatin1Char('~')); }},
        // What only a write that puts a new copy beside the copy and then removes the copy
        // shows; a sound write is killed after some more copies instead.
        {"when a second copy is in sight",
         [&](const Writer& writer) {
             const QStringList copies =
                 QFileInfo(writer.copy)
                     .dir()
                     .entryList({QStringLiteral("*.quarnlb")}, QDir::AllEntries);
             return copies.size() > 1 || writer.written >= faultUntil;
         }},
    };

    for (const bool exchanges : {true, false}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.name) + (exchanges ? "" : ", without exchange"));
            QDir(next).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(next));
            {
                Writer writer(temporaryFiles, pictures, exchanges);
                ASSERT_TRUE(waitFor([&] { return !writer.read() || writer.written >= 1; }))
                    << "no first copy";
                ASSERT_GE(writer.written, 1) << "the writer ended";
                faultUntil = writer.written + 8;
                ASSERT_TRUE(waitFor([&] { return !writer.read() || moment.reached(writer); }));
                ASSERT_TRUE(writer.read()) << "the writer ended";
                writer.kill();
            }

            expectOneWholeCopyOffered(temporaryFiles, next);
        }
    }
}

TEST(AutoRecoverKill, AFolderRemovedWhileTheProgramRunsStillLeavesItsCopyToTheNextStart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList pictures = {pictureFile(folder, "first.png", 1),
                                  pictureFile(folder, "second.png", 2)};
    const QString temporaryFiles = folder.filePath(QStringLiteral("Temporary Files/"));
    {
        Writer writer(temporaryFiles, pictures, true, true);
        ASSERT_TRUE(waitFor([&] { return !writer.read() || writer.written >= 1; }))
            << "no first copy";
        ASSERT_EQ(writer.written, 1) << "the writer ended";
        // A cleaning tool empties the caches while the program runs; then the user edits
        // and the copy is written again before the program is killed.
        ASSERT_TRUE(QDir(temporaryFiles).removeRecursively());
        writer.edit();
        ASSERT_TRUE(waitFor([&] { return !writer.read() || writer.written >= 3; }));
        ASSERT_TRUE(writer.read()) << "the writer ended";
        writer.kill();
    }
    const QString next = temporaryFiles + QStringLiteral("next/");
    ASSERT_TRUE(QDir().mkpath(next));
    expectOneWholeCopyOffered(temporaryFiles, next);
}
