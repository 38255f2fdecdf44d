#pragma once

// Shared pieces of the package tests: a fixture with a folder for packages and pictures,
// picture files of each kind, image graphics placed on a file, and what a package holds
// on disk (every file with its bytes) to compare before and after.

#include "DocumentTestSupport.h"
#include "FileTestSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include "platform/core/Error.h"
#include "platform/core/PropertyList.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "shapes/LBImage.h"
#include "shapes/ShapeClasses.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMap>

// A document whose save panel the test answers: `panel` gets the proposed path and returns
// the chosen one (null: cancelled).
class PanelDocument : public LBDocument
{
public:
    void runSavePanel(const QString& proposedPath,
                      std::function<void(const QString&)> didEnd) override
    {
        proposals.append(proposedPath);
        didEnd(panel ? panel(proposedPath) : QString());
    }

    std::function<QString(const QString&)> panel;
    QStringList proposals;
};

class PackageTest : public DocumentTest
{
protected:
    PackageTest() { registerShapeClasses(); }

    QString path(const QString& name) const { return _files.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return QFileInfo(file).absoluteFilePath();
    }

    // An encoded picture of w x h pixels at 72 dpi (a gradient, so encoders cannot cheat).
    static QByteArray picture(int width, int height, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(image);
        return bytes;
    }

    // A photo as a camera writes one: a JPEG of a quality of its own, with a comment, which
    // no encoder of ours writes again from its pixels.
    static QByteArray cameraJpeg(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(37);
        writer.setText(QStringLiteral("Description"), QStringLiteral("Camera 7, frame 0412"));
        writer.write(image);
        return bytes;
    }

    // An image graphic of the given size showing the file, in the current page's layer 1,
    // once the document has prepared its picture (a PDF or EPS picture new to the run, which
    // an EPS leaves converted to PDF). Prepared here, an EPS stays as it is, as documents
    // of before held one.
    std::shared_ptr<LBImage> placeImage(const QString& file, const QRectF& bounds, qint64 layer = 1,
                                        PictureReading pictures = PictureReading::LeftToTheDocument)
    {
        auto image = std::make_shared<LBImage>();
        image->setBoundsNoOtherChanges(bounds);
        document->insertGraphic(image, 0, layer);
        image->setImageFilePath(file, true, false, LBGraphic::FillImageType, pictures);
        EXPECT_TRUE(waitFor([&] {
            const platform::ImagePtr picture = image->imageOfType(LBGraphic::FillImageType);
            return !picture || !picture->isAwaitingPreparation();
        })) << "never prepared: "
            << file.toStdString();
        return image;
    }

    // Saves the document as a new package (Save As); the alerts say why when it fails.
    bool saveAs(const QString& package)
    {
        platform::Error error;
        const bool saved = document->saveToFile(package, LBDocument::LabelDocumentType,
                                                platform::Document::SaveAsOperation, &error);
        EXPECT_TRUE(saved) << error.description.toStdString();
        return saved;
    }

    // The package read into a new document (and the deferred calls of reading run).
    std::unique_ptr<LBDocument> open(const QString& package, platform::Error* error = nullptr)
    {
        auto opened =
            LBDocument::initWithContentsOfFile(package, LBDocument::LabelDocumentType, error);
        QCoreApplication::processEvents();
        return opened;
    }

    // The document dictionary of a package.
    static QVariantMap contentsOf(const QString& package)
    {
        QFile file(QDir(package).filePath(QStringLiteral("Contents.quarnd")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto value = platform::PropertyList::fromText(file.readAll());
        return value ? value->toMap() : QVariantMap();
    }

    // The names of the picture members (everything but the fixed entries).
    static QStringList membersOf(const QString& package)
    {
        QStringList members = QDir(package).entryList(QDir::Files);
        for (const char* fixed : {"Contents.quarnd", "Preview.jpg", "Preview120.jpg", "Spotlight"})
            members.removeAll(QString::fromLatin1(fixed));
        return members;
    }

    // Alerts are answered, and remembered.
    RecordedAlerts alerts;
    // Each alert's message and informative text, as "message|informative text".
    QStringList alertTexts() const { return alerts.messagesAndInformativeTexts(); }

private:
    QTemporaryDir _files;
};
