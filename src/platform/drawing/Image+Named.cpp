// The program's own named pictures (handles, badges, stock art) and drawing a picture at
// its own size wherever the current transform has moved the drawing.

#include "platform/drawing/Image.h"

#include "platform/core/FileAccess.h"
#include "platform/drawing/GraphicsContext.h"

#include <QHash>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace platform {

namespace {

// A vector picture drawn at its own size into pixels is copied from a rendering of it made
// once for the scale of the device and the place within a pixel it lands at, in 64ths of
// a pixel: rendering the picture anew each time was most of drawing the handles of many
// graphics. The renderings are few and small (a handle is 8 points wide); they are kept
// for the thread's life, up to a bound.
constexpr int kPhaseSteps = 64;
constexpr qsizetype kMostRenderings = 16384;
constexpr qreal kMargin = 2.0; // points

struct RenderingKey
{
    const void* image;
    QSizeF size;
    qreal scaleX;
    qreal scaleY;
    int phaseX;
    int phaseY;
    int hints; // the painter's render hints, which the rendering is drawn with

    bool operator==(const RenderingKey&) const = default;
};

size_t qHash(const RenderingKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.image, key.size.width(), key.size.height(), key.scaleX, key.scaleY,
                      key.phaseX, key.phaseY, key.hints);
}

struct Rendering
{
    std::weak_ptr<const Image> image; // the entry stands only for the image it was made of
    QImage pixels;
};

QHash<RenderingKey, Rendering>& renderings()
{
    thread_local QHash<RenderingKey, Rendering> kept;
    return kept;
}

// The whole device pixel at or before v, and v's place within it in 64ths (a place of 64
// is the next pixel's 0).
std::pair<qint64, int> pixelAndPhase(qreal v)
{
    qint64 pixel = qint64(std::floor(v));
    int phase = int(std::lround((v - qreal(pixel)) * kPhaseSteps));
    if (phase == kPhaseSteps) {
        ++pixel;
        phase = 0;
    }
    return {pixel, phase};
}

} // namespace

ImagePtr Image::imageNamed(const QString& name)
{
    return imageNamed(name, QString());
}

ImagePtr Image::imageNamed(const QString& name, const QString& bundle)
{
    // Read once, kept for the run; a name that is not found is not looked up again.
    static QHash<QString, ImagePtr> named;
    const QString key = bundle + u'/' + name;
    const auto found = named.constFind(key);
    if (found != named.constEnd())
        return found.value();

    const QString folder =
        bundle.isEmpty() ? QStringLiteral(":/images/") : QStringLiteral(":/%1/images/").arg(bundle);
    const auto read = [&](const QString& stem) -> ImagePtr {
        if (stem.isEmpty())
            return nullptr;
        if (const QByteArray svg = readFile(folder + stem + QStringLiteral(".svg"));
            !svg.isNull()) {
            auto renderer = std::make_shared<QSvgRenderer>(svg);
            if (renderer->isValid()) {
                auto image = std::make_shared<Image>(Key{});
                image->_kind = RepresentationKind::SVG;
                image->_size = renderer->viewBoxF().size();
                // The size the file states, when it states one apart from its view box.
                const QSize stated = renderer->defaultSize();
                if (stated.isValid())
                    image->_size = QSizeF(stated);
                image->_vector = std::move(renderer);
                return image;
            }
        }
        if (itemExists(folder + stem + QStringLiteral(".png")))
            return fromFile(folder + stem + QStringLiteral(".png"));
        return nullptr;
    };
    ImagePtr image = read(name);
    static const QRegularExpression extension(QStringLiteral("\\.(tiff?|png|jpe?g|svg|pdf)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (!image && name.contains(extension))
        image = read(QString(name).remove(extension));
    named.insert(key, image);
    return image;
}

void Image::drawVectorInRect(QPainter& painter, const QRectF& rect, const QRectF& fromRect) const
{
    if ((!_vector && !_drawing) || _size.isEmpty())
        return;
    if (_drawing) {
        // The part shown (the whole picture by default) mapped onto rect, clipped to it
        // when it is only a part. The part is in the picture's points, which a picture
        // sized anew (setSize) no longer shares with its drawing: it is taken into the
        // drawing's own.
        const qreal sx = _drawingSize.width() / _size.width();
        const qreal sy = _drawingSize.height() / _size.height();
        const QRectF part = fromRect.isEmpty()
                                ? QRectF(QPointF(0, 0), _drawingSize)
                                : QRectF(fromRect.x() * sx, fromRect.y() * sy,
                                         fromRect.width() * sx, fromRect.height() * sy);
        painter.save();
        if (!fromRect.isEmpty())
            painter.setClipRect(rect, Qt::IntersectClip);
        painter.translate(rect.topLeft());
        painter.scale(rect.width() / part.width(), rect.height() / part.height());
        painter.translate(-part.topLeft());
        _drawing->draw(painter);
        painter.restore();
        return;
    }
    if (fromRect.isEmpty()) {
        _vector->render(&painter, rect);
        return;
    }
    // Only a part: render the whole picture scaled so that part lands on rect, clipped.
    const qreal sx = rect.width() / fromRect.width();
    const qreal sy = rect.height() / fromRect.height();
    const QRectF whole(rect.x() - fromRect.x() * sx, rect.y() - fromRect.y() * sy,
                       _size.width() * sx, _size.height() * sy);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    _vector->render(&painter, whole);
    painter.restore();
}

void Image::compositeToPoint(const QPointF& point, QPainter::CompositionMode operation) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || !context->painter() || !context->painter()->isActive())
        return;
    QPainter* painter = context->painter();

    // The point in base coordinates, then the world transform that makes drawing
    // coordinates base coordinates: device = world × view, wanted device = base map.
    const QTransform base = context->baseTransform();
    bool invertible = false;
    const QTransform deviceToBase = base.inverted(&invertible);
    if (!invertible)
        return;
    const QPointF at = deviceToBase.map(painter->deviceTransform().map(point));

    // The lower-left corner at the point: the picture extends upwards on the page.
    const QRectF rect(at.x(), at.y() - _size.height(), _size.width(), _size.height());
    context->saveGraphicsState();
    painter->setWorldTransform(QTransform());
    const QTransform view = painter->deviceTransform();
    // Into pixels, unturned, a vector picture is copied from its rendering; any other
    // device (a PDF, a printer) is given the picture itself.
    const QPaintEngine* engine = painter->paintEngine();
    if (_kind == RepresentationKind::SVG && _vector && !_pdf
        && operation == QPainter::CompositionMode_SourceOver && engine
        && engine->type() == QPaintEngine::Raster && base.type() <= QTransform::TxScale
        && base.m11() > 0.0 && base.m22() > 0.0 && view.isInvertible()) {
        const QRectF onDevice = base.mapRect(rect);
        const auto [left, phaseX] = pixelAndPhase(onDevice.left());
        const auto [top, phaseY] = pixelAndPhase(onDevice.top());
        const RenderingKey key{
            this, _size, base.m11(), base.m22(), phaseX, phaseY, int(painter->renderHints())};
        // Room around the picture's box for what its strokes draw beyond it.
        const QPoint margin(int(std::ceil(kMargin * base.m11())),
                            int(std::ceil(kMargin * base.m22())));
        QHash<RenderingKey, Rendering>& kept = renderings();
        auto found = kept.find(key);
        if (found == kept.end() || found->image.lock().get() != this) {
            if (kept.size() >= kMostRenderings)
                kept.clear();
            const QPointF offset(margin.x() + qreal(phaseX) / kPhaseSteps,
                                 margin.y() + qreal(phaseY) / kPhaseSteps);
            const QSizeF pixelSize(_size.width() * base.m11(), _size.height() * base.m22());
            QImage pixels(int(std::ceil(offset.x() + pixelSize.width() - 1e-9)) + margin.x(),
                          int(std::ceil(offset.y() + pixelSize.height() - 1e-9)) + margin.y(),
                          QImage::Format_ARGB32_Premultiplied);
            pixels.fill(Qt::transparent);
            if (!pixels.isNull()) {
                QPainter rendering(&pixels);
                rendering.setRenderHints(painter->renderHints());
                drawVectorInRect(rendering, QRectF(offset, pixelSize), QRectF());
            }
            found = kept.insert(key, Rendering{weak_from_this(), pixels});
        }
        painter->setWorldTransform(view.inverted());
        painter->setCompositionMode(operation);
        painter->drawImage(QPointF(qreal(left - margin.x()), qreal(top - margin.y())),
                           found->pixels);
        context->restoreGraphicsState();
        return;
    }
    painter->setWorldTransform(base * view.inverted());
    drawInRect(rect, QRectF(), operation, 1.0);
    context->restoreGraphicsState();
}

} // namespace platform
