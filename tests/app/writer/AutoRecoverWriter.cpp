// A program that writes one document's AutoRecover copy over and over, as a running program
// does on its timer, until it is killed: the tests stop it at every moment of a write and
// look at what the next start finds.
//
//   autorecover_writer <Temporary Files folder> <picture> <picture> [--no-exchange]
//                      [--edit-when-told]
//
// It takes its own folder there, places the two pictures in a document and says
// "copy <path>" on its output, then "written <n>" after each copy. With --no-exchange its
// file system cannot exchange two names in one step, so each copy is put in place by two
// renames. With --edit-when-told it waits after the first copy for a line on its input,
// then makes a working file (as an edit that brings in a picture does) before it goes on.

#include "app/RunningProgramFolder.h"
#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/FileOperations.h"
#include "shapes/LBImage.h"
#include "shapes/ShapeClasses.h"

#include <QApplication>
#include <QFileInfo>
#include <QRectF>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 4)
        return 2;
    const QStringList options = QCoreApplication::arguments().mid(4);
    if (options.contains(QStringLiteral("--no-exchange"))) {
        platform::FileOperationHooks hooks;
        hooks.exchange = [](const QString&, const QString&) { return false; };
        platform::setFileOperationHooks(hooks);
    }
    registerShapeClasses();
    LBProcessState::setTemporaryFolder(
        std::make_unique<RunningProgramFolder>(QString::fromLocal8Bit(argv[1])));

    LBDocument document;
    for (int i = 0; i < 2; ++i) {
        auto image = std::make_shared<LBImage>();
        image->setBoundsNoOtherChanges(QRectF(20, 20 + 200 * i, 180, 180));
        document.insertGraphic(image, 0, 1);
        image->setImageFilePath(QFileInfo(QString::fromLocal8Bit(argv[2 + i])).absoluteFilePath(),
                                true, false, LBGraphic::FillImageType);
    }
    std::printf("copy %s\n", qPrintable(document.temporaryFilePath()));
    std::fflush(stdout);
    for (long long written = 1;; ++written) {
        if (!document.saveTemporaryFile())
            return 1;
        std::printf("written %lld\n", written);
        std::fflush(stdout);
        if (written == 1 && options.contains(QStringLiteral("--edit-when-told"))) {
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 1;
            if (LBDocument::newTemporaryFilePath(QStringLiteral("png")).isEmpty())
                return 1;
        }
    }
}
