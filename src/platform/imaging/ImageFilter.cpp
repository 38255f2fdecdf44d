/*
 * Looks up filter definitions by name, builds ImageFilter objects from them (or hands the name to
 * a replaceable factory), and gives kernels typed readers over the input values. A filter keeps
 * its inputs in a map keyed by input name, which setValue and handOver fill. outputImage runs the
 * kernel, and the kernel reads its inputs through image(), number(), point() and the other
 * readers. Each reader sets the shared _failed flag on a missing or mistyped value, and
 * outputImage gives the null image when that flag is set. Thread count, band work and buffer reuse
 * pass straight through to the kernels module.
 */
#include "platform/imaging/ImageFilter.h"

#include "platform/imaging/FilterKernels.h"
#include "platform/imaging/FilterRegistry.h"

#include <QColor>
#include <QDebug>
#include <QHash>

#include <cmath>

namespace platform {

namespace {

const QHash<QString, filters::Definition>& definitions()
{
    // Built once, on first use, from every group of definitions; a later definition with a name
    // already present replaces the earlier one, since insert overwrites.
    static const QHash<QString, filters::Definition> byName = [] {
        filters::Definitions all;
        filters::addColourFilters(all);
        filters::addBlurFilters(all);
        filters::addDistortionFilters(all);
        filters::addStylizeFilters(all);
        filters::addGeneratorFilters(all);
        filters::addGeometryFilters(all);
        filters::addCompositingFilters(all);
        QHash<QString, filters::Definition> table;
        for (const filters::Definition& definition : all)
            table.insert(definition.name, definition);
        return table;
    }();
    return byName;
}

// A function-local static, so the factory exists before the first setFactory or filterWithName
// call whatever the order of static initialisation.
ImageFilter::Factory& factory()
{
    static ImageFilter::Factory current;
    return current;
}

} // namespace

std::shared_ptr<ImageFilter> ImageFilter::filterWithName(const QString& name)
{
    // A non-empty factory answers every name, including names with no definition.
    if (factory())
        return factory()(name);
    const auto found = definitions().constFind(name);
    if (found == definitions().constEnd())
        return nullptr;
    return std::make_shared<ImageFilter>(found->name, found->inputs, found->kernel);
}

QStringList ImageFilter::filterNames()
{
    // QHash keys come in no fixed order, so they are sorted for a stable listing.
    QStringList names = definitions().keys();
    names.sort();
    return names;
}

void ImageFilter::setFactory(Factory f)
{
    factory() = std::move(f);
}

void ImageFilter::setMaximumThreadCount(int count)
{
    kernels::setThreadCount(count);
}

void ImageFilter::forEachBand(int count, const std::function<void(int begin, int end)>& work)
{
    kernels::forEachBand(count, work);
}

ImageFilter::BufferReuse::BufferReuse()
{
    kernels::beginBufferReuse();
}

ImageFilter::BufferReuse::~BufferReuse()
{
    kernels::endBufferReuse();
}

ImageFilter::ImageFilter(QString name, QList<Input> inputs, Kernel kernel)
    : _name(std::move(name)), _inputs(std::move(inputs)), _kernel(kernel)
{
    setDefaults();
}

QStringList ImageFilter::inputKeys() const
{
    QStringList keys;
    for (const Input& input : _inputs)
        keys.append(input.key);
    return keys;
}

void ImageFilter::setDefaults()
{
    for (const Input& input : _inputs) {
        // An input that already holds an image and has no default keeps its image. Every other
        // input goes back to its default, which may be an invalid QVariant meaning unset.
        const bool holdsImage =
            _values.value(input.key).metaType() == QMetaType::fromType<FilterImage>();
        if (input.defaultValue.isValid() || !holdsImage)
            _values.insert(input.key, input.defaultValue);
    }
}

void ImageFilter::setValue(const QVariant& value, const QString& forKey)
{
    for (const Input& input : _inputs) {
        if (input.key == forKey) {
            _values.insert(forKey, value);
            // A plain set cancels an earlier handover of the same key, so those pixels are never
            // written over.
            _handedOver.removeAll(forKey);
            return;
        }
    }
    qWarning().noquote() << QStringLiteral("%1 has no input \"%2\"").arg(_name, forKey);
}

void ImageFilter::handOver(const FilterImage& image, const QString& forKey)
{
    setValue(QVariant::fromValue(image), forKey);
    // For a key the filter lacks, setValue only warns, so the key is not marked as handed over.
    if (_values.contains(forKey))
        _handedOver.append(forKey);
}

QImage ImageFilter::pixelsToWriteOver(const QString& key, FilterImage& image) const
{
    if (!_handedOver.contains(key) || image.isNull() || image.isInfinite())
        return {};
    // Every holder here let go of but one: the pixels are the kernel's alone when that one
    // is the only holder left.
    QVariant held = _values.take(key);
    QImage pixels = image.pixels();
    const QPoint origin = image.origin();
    image = FilterImage();
    held = QVariant();
    // Detached: this QImage is the only holder, so the kernel may write into it, and the input
    // stays out of the map.
    if (pixels.isDetached())
        return pixels;
    // Held elsewhere too: read, never written.
    image = FilterImage(pixels, origin);
    _values.insert(key, QVariant::fromValue(image));
    return {};
}

FilterImage ImageFilter::outputImage() const
{
    // Cleared for each evaluation so that an earlier failure does not carry over; the readers
    // below set it.
    _failed = false;
    if (!_kernel)
        return {};
    const FilterImage output = _kernel(*this);
    // A finite output with an empty extent counts as failure; infinite outputs have no finite
    // extent and pass.
    if (_failed || (!output.isInfinite() && output.extent().isEmpty()))
        return {};
    return output;
}

FilterImage ImageFilter::image(const QString& key, bool required) const
{
    const QVariant value = _values.value(key);
    if (value.metaType() == QMetaType::fromType<FilterImage>()) {
        const FilterImage image = value.value<FilterImage>();
        // A null image is accepted only for an optional input.
        if (!image.isNull() || !required)
            return image;
    } else if (!required && !value.isValid()) {
        return {};
    }
    _failed = true;
    return {};
}

double ImageFilter::number(const QString& key) const
{
    const QVariant value = _values.value(key);
    bool ok = false;
    // Any variant QVariant can convert to double is accepted; NaN and infinities fail.
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        _failed = true;
        return 0.0;
    }
    return number;
}

QPointF ImageFilter::point(const QString& key) const
{
    const QVariant value = _values.value(key);
    // Integer points are accepted and widened to QPointF.
    if (value.metaType() == QMetaType::fromType<QPointF>()
        || value.metaType() == QMetaType::fromType<QPoint>()) {
        const QPointF point = value.toPointF();
        if (std::isfinite(point.x()) && std::isfinite(point.y()))
            return point;
    }
    _failed = true;
    return {};
}

QColor ImageFilter::color(const QString& key) const
{
    const QVariant value = _values.value(key);
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        const QColor color = value.value<QColor>();
        if (color.isValid())
            return color;
    }
    _failed = true;
    return {};
}

QTransform ImageFilter::transform(const QString& key) const
{
    const QVariant value = _values.value(key);
    // Only a QTransform is accepted; its values are not checked here.
    if (value.metaType() == QMetaType::fromType<QTransform>())
        return value.value<QTransform>();
    _failed = true;
    return {};
}

QRectF ImageFilter::rect(const QString& key) const
{
    const QVariant value = _values.value(key);
    // Either rectangle type is accepted and converted to QRectF.
    if (value.metaType() == QMetaType::fromType<QRectF>()
        || value.metaType() == QMetaType::fromType<QRect>())
        return value.toRectF();
    _failed = true;
    return {};
}

} // namespace platform
