#pragma once

// What the tests of the writer programs share: the program as a child working on a saved
// design until it is killed, and the next start looking at what it left.

#include "document/LBDocument.h"
#include "graphics/LBGraphic.h"
#include "platform/core/Error.h"
#include "shapes/LBImage.h"

#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A design holding one picture of a file beside it ("Logo.png"), saved in `folder` under
// `name` as the program saves a document; its path in `path`.
inline ::testing::AssertionResult saveDesignWithPicture(const QDir& folder, const QString& name,
                                                        QString* path)
{
    QImage pixels(120, 90, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    const QString picture = folder.filePath(QStringLiteral("Logo.png"));
    if (!pixels.save(picture))
        return ::testing::AssertionFailure() << "the picture could not be written";
    LBDocument design;
    auto image = std::make_shared<LBImage>();
    image->setBoundsNoOtherChanges(QRectF(20, 20, 120, 90));
    design.insertGraphic(image, 0, 1);
    image->setImageFilePath(picture, true, false, LBGraphic::FillImageType);
    *path = folder.filePath(name);
    platform::Error error;
    if (!design.saveToFile(*path, LBDocument::LabelDocumentType,
                           platform::Document::SaveToOperation, &error))
        return ::testing::AssertionFailure() << error.description.toStdString();
    return ::testing::AssertionSuccess();
}

// The child's environment: settings of its own, in `own`, and no report of leaks (a process
// killed in the middle of its work holds what it was working with).
inline QProcessEnvironment writerEnvironment(const QDir& own)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.insert(QLatin1String(name), own.filePath(QLatin1String(name)));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":detect_leaks=0"));
    return environment;
}
