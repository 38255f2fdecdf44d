/*
 * Each step here is a filter made by name, given its inputs and run through apply(); run() and
 * runOver() both end in outputLettingGo(), which reads the output, clears the filter's three image
 * inputs and logs a failure. runOver() hands the picture to the filter first and, when the output
 * is null, takes it back from the filter's input.
 */
#include "graphics/ImageFilterSteps.h"

#include "platform/imaging/ImageFilter.h"

#include <QDebug>

using platform::FilterImage;

namespace filtersteps {

namespace {

// The filter's output; afterwards it lets go of its pictures, and a failure is logged. A
// filter that failed hands back its input image in `failedInput` when asked.
FilterImage outputLettingGo(platform::ImageFilter& filter, FilterImage* failedInput = nullptr)
{
    const FilterImage output = filter.outputImage();
    // On failure the input image is read back before the loop below clears it; this is how
    // runOver() recovers its picture.
    if (output.isNull() && failedInput)
        *failedInput = filter.valueForKey(kInputImage).value<FilterImage>();
    // Only keys that hold a value are cleared, and these three image keys are the ones that keep
    // pictures.
    for (const QString& key : {kInputImage, kInputBackgroundImage, kInputMaskImage}) {
        if (filter.valueForKey(key).isValid())
            filter.setValue(QVariant(), key);
    }
    if (output.isNull())
        qWarning().noquote() << QStringLiteral("Image filter \"%1\" failed").arg(filter.name());
    return output;
}

} // namespace

FilterImage run(platform::ImageFilter& filter)
{
    return outputLettingGo(filter);
}

FilterImage runOver(platform::ImageFilter& filter, FilterImage&& picture)
{
    filter.handOver(picture, kInputImage);
    // The caller's picture stops holding the pixels, since the filter may write over them only
    // when nothing else holds them.
    picture = FilterImage();
    // A filter writes over its input only once it cannot fail any longer: one that failed
    // still holds it.
    FilterImage input;
    const FilterImage output = outputLettingGo(filter, &input);
    // The input recovered on failure may itself be null if the filter held none.
    return output.isNull() ? input : output;
}

FilterImage apply(const QString& name, std::initializer_list<std::pair<QString, QVariant>> inputs)
{
    const std::shared_ptr<platform::ImageFilter> filter =
        platform::ImageFilter::filterWithName(name);
    // An unknown name gives the null image and its own log line, before any input is set.
    if (!filter) {
        qWarning().noquote() << QStringLiteral("No image filter is named \"%1\"").arg(name);
        return {};
    }
    // Inputs are set in list order, so a key given twice keeps its last value.
    for (const auto& [key, value] : inputs)
        filter->setValue(value, key);
    return run(*filter);
}

FilterImage transformed(const FilterImage& image, const QTransform& transform)
{
    return apply(QStringLiteral("CIAffineTransform"),
                 {{kInputImage, imageValue(image)}, {kInputTransform, transform}});
}

FilterImage scaled(const FilterImage& image, double scale, double aspectRatio)
{
    return apply(
        QStringLiteral("CILanczosScaleTransform"),
        {{kInputImage, imageValue(image)}, {kInputScale, scale}, {kInputAspectRatio, aspectRatio}});
}

FilterImage blurred(const FilterImage& image, double radius)
{
    return apply(QStringLiteral("CIGaussianBlur"),
                 {{kInputImage, imageValue(image)}, {kInputRadius, radius}});
}

FilterImage blurred(const FilterImage& image, double radius, const QRect& region)
{
    // A null region such as QRect() blurs the whole image.
    if (region.isNull())
        return blurred(image, radius);
    return apply(QStringLiteral("CIGaussianBlur"), {{kInputImage, imageValue(image)},
                                                    {kInputRadius, radius},
                                                    {QStringLiteral("inputRegion"), region}});
}

} // namespace filtersteps
