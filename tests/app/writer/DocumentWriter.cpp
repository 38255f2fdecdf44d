// A program that opens a saved document, places a picture on its first page and saves it
// there, as another program (or another copy of this one) does while a test has the same
// document open.
//
//   document_writer <document> <picture>
//
// It exits 0 once the document is saved, else 1 with the reason on its error output.

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "shapes/LBImage.h"
#include "shapes/ShapeClasses.h"

#include <QApplication>
#include <QFileInfo>
#include <QRectF>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3)
        return 2;
    registerShapeClasses();
    // Working files of its own, as another program has.
    QTemporaryDir working;
    LBProcessState::setTemporaryFolderPath(working.path() + QLatin1Char('/'));

    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    platform::Error error;
    std::unique_ptr<LBDocument> document =
        LBDocument::initWithContentsOfFile(path, LBDocument::LabelDocumentType, &error);
    if (document) {
        auto image = std::make_shared<LBImage>();
        image->setBoundsNoOtherChanges(QRectF(20, 20, 100, 80));
        document->insertGraphic(image, 0, 1);
        image->setImageFilePath(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), true,
                                false, LBGraphic::FillImageType);
        if (document->saveToFile(path, LBDocument::LabelDocumentType,
                                 platform::Document::SaveOperation, &error))
            return 0;
    }
    std::fprintf(stderr, "%s\n", qPrintable(error.description));
    return 1;
}
