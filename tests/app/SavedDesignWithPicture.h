#pragma once

// A design holding one picture of a file beside it ("Logo.png"), saved in `folder` under
// `name` as the program saves a document: for tests of what the program does with a saved
// design and its package.

#include "document/LBDocument.h"
#include "graphics/LBGraphic.h"
#include "platform/core/Error.h"
#include "shapes/LBImage.h"

#include <QDir>
#include <QImage>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// The design's path in `path`.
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
