#include "platform/drawing/Barcode.h"

#include "platform/core/TextForms.h"
#include "platform/drawing/BoundedCache.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QVarLengthArray>

#include <zint.h>

#include <charconv>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// The library draws two vector units a module at scale 1.
constexpr qreal kUnitsPerModule = 2.0;

bool isPostal(Barcode::Symbology symbology)
{
    switch (symbology) {
    case Barcode::Symbology::POSTNET:
    case Barcode::Symbology::PLANET:
    case Barcode::Symbology::RoyalMail:
    case Barcode::Symbology::JapanPost: return true;
    default: return false;
    }
}

// Numbers go into the SVG through std::to_chars: rounded as QString::number rounds them, at
// a fraction of the cost (its big-number arithmetic was a third of a barcode's making).
void appendNumber(QByteArray& out, qreal value, std::chars_format format, int precision)
{
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, double(value), format, precision);
    out.append(buffer, written.ptr - buffer);
}

// A bar's or the picture's measure, to twelve significant digits.
void appendNumber(QByteArray& out, qreal value)
{
    appendNumber(out, value, std::chars_format::general, 12);
}

// A coordinate of a caption's outline: a hundredth of a point is finer than any output.
void appendShortNumber(QByteArray& out, qreal value)
{
    appendNumber(out, value, std::chars_format::fixed, 2);
}

// A whole measure as it is written out (to twelve significant digits), read back.
qreal asWritten(qreal value)
{
    QByteArray written;
    appendNumber(written, value);
    double rounded = value;
    std::from_chars(written.constData(), written.constData() + written.size(), rounded);
    return rounded;
}

// A glyph of a caption: its outline, shared by every caption that has the glyph at that
// size, where its origin stands in the picture, and the glyph in the caption's font at the
// caption's size.
struct CaptionGlyph
{
    QPainterPath outline;
    QPointF at;
    quint32 index = 0;
    float size = 0;
};

// The captions' font, the glyphs' outlines and advances, and the font at each size captions
// are drawn at as text: shared by every thread (barcodes are encoded on any), behind one
// lock.
QMutex& captionFontMutex()
{
    static QMutex mutex;
    return mutex;
}

// The font the captions name; invalid without a GUI application. Under the lock.
const QRawFont& captionFace()
{
    static const QRawFont face = [] {
        QFont font(QStringLiteral("Helvetica"));
        font.setStyleHint(QFont::SansSerif);
        return QRawFont::fromFont(font);
    }();
    return face;
}

// The font at the size, in the picture's points; invalid without one. Under the lock.
QRawFont captionFontOfSize(float size)
{
    static QHash<float, QRawFont> sized;
    if (const auto it = sized.constFind(size); it != sized.cend())
        return *it;
    QRawFont raw = captionFace();
    if (raw.isValid())
        raw.setPixelSize(size);
    // Captions come at a few sizes.
    if (sized.size() > 64)
        sized.clear();
    sized.insert(size, raw);
    return raw;
}

// The caption's glyphs: those of the font the caption names, at its size in the picture's
// points, placed by its anchor (1 start, 2 end, else middle) on the baseline. A picture
// keeps where its glyphs stand, each glyph's outline made once and shared, and its caption's
// outline is made where it is drawn: made with every picture, it was most of a barcode's
// encoding and of its memory, and the check before a print or an export encodes every
// record's barcode ahead, drawing none. Nothing without a font (no GUI application).
void addCaption(QList<CaptionGlyph>& caption, const QString& text, qreal x, qreal y, qreal size,
                int anchor)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QMutexLocker locker(&captionFontMutex());
    if (!captionFace().isValid())
        return;
    // Captions are digits and capitals at a few sizes: each glyph's outline and advance is
    // made once.
    struct Glyph
    {
        QPainterPath outline;
        qreal advance = 0;
        quint32 index = 0;
    };
    static QHash<QPair<char16_t, qreal>, Glyph> glyphs;
    QRawFont raw;
    QVarLengthArray<Glyph, 32> laid;
    qreal width = 0;
    for (const QChar ch : text) {
        const QPair<char16_t, qreal> key(ch.unicode(), size);
        auto it = glyphs.find(key);
        if (it == glyphs.end()) {
            if (!raw.isValid())
                raw = captionFontOfSize(float(size));
            const QList<quint32> index = raw.glyphIndexesForString(QString(ch));
            Glyph glyph;
            if (!index.isEmpty()) {
                glyph.index = index.first();
                glyph.outline = raw.pathForGlyph(glyph.index);
                // A glyph's contours overlap where its strokes cross.
                glyph.outline.setFillRule(Qt::WindingFill);
                glyph.advance = raw.advancesForGlyphIndexes(index).value(0).x();
            }
            // (The captions made keep the outlines they share.)
            if (glyphs.size() > 4096)
                glyphs.clear();
            it = glyphs.insert(key, glyph);
        }
        laid.append(*it);
        width += it->advance;
    }
    qreal pen = anchor == 1 ? x : anchor == 2 ? x - width : x - width / 2.0;
    for (const Glyph& glyph : laid) {
        if (!glyph.outline.isEmpty())
            caption.append(CaptionGlyph{glyph.outline, QPointF(pen, y), glyph.index, float(size)});
        pen += glyph.advance;
    }
}

struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// How much the drawings kept take at most, and how long one unused is kept.
constexpr qint64 kKeptBytes = 8 * 1024 * 1024;
constexpr qint64 kKeptAgeMs = 10 * 60 * 1000;

} // namespace

// A bar as the library gives it, in its own units. A drawing may be held for every record of
// a large merge: kept so, a bar takes half the room it takes in points, and turns into the
// same points whenever it is drawn.
struct LibraryBar
{
    float x;
    float y;
    float width;
    float height;
};

// What the library made of a symbology and a text: its verdict and, when it encoded, the
// bars and the caption's glyphs. Made once, then only shared.
class BarcodeDrawing : public ImageDrawing
{
public:
    int errorCode = 0;
    QString errorText;
    QSizeF size;
    int modules = 0;
    // Points in a library unit.
    qreal unit = 1.0;
    QList<LibraryBar> bars;
    QList<CaptionGlyph> caption;

    QRectF bar(const LibraryBar& b) const
    {
        return QRectF(b.x * unit, b.y * unit, b.width * unit, b.height * unit);
    }

    // The bars in the picture's points, made the first time they are asked for: drawing
    // needs none kept.
    const QList<QRectF>& rects() const
    {
        std::call_once(_rectsMade, [this] {
            _rects.reserve(bars.size());
            for (const LibraryBar& b : bars)
                _rects.append(bar(b));
        });
        return _rects;
    }

    void draw(QPainter& painter) const override
    {
        // Filled the way an SVG renderer fills shapes: smoothed edges, black, no outline.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QVarLengthArray<QRectF, 128> inPoints;
        inPoints.reserve(bars.size());
        for (const LibraryBar& b : bars)
            inPoints.append(bar(b));
        painter.drawRects(inPoints.constData(), int(inPoints.size()));
        if (caption.isEmpty())
            return;
        // Into a PDF (an export, or a job for a printer) the caption goes as text of the
        // font, which the file embeds once: its outline made a page of labels many times
        // heavier, to write and to compress, than the same labels' bars and addresses.
        // Pixels take the outline, as they always had it.
        const QPaintEngine* engine = painter.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Pdf || !drawCaptionAsText(painter))
            painter.drawPath(captionOutline());
    }

    // The caption as runs of glyphs of one size, in black; false (nothing drawn) without the
    // font.
    bool drawCaptionAsText(QPainter& painter) const
    {
        QVarLengthArray<QRawFont, 2> fonts;
        {
            const QMutexLocker locker(&captionFontMutex());
            for (qsizetype i = 0; i < caption.size(); ++i)
                if (i == 0 || caption[i].size != caption[i - 1].size)
                    fonts.append(captionFontOfSize(caption[i].size));
        }
        for (const QRawFont& font : fonts)
            if (!font.isValid())
                return false;
        // Text takes the pen's colour.
        painter.setPen(Qt::black);
        QVarLengthArray<quint32, 32> indexes;
        QVarLengthArray<QPointF, 32> positions;
        qsizetype run = 0;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            indexes.append(caption[i].index);
            positions.append(caption[i].at);
            if (i + 1 < caption.size() && caption[i + 1].size == caption[i].size)
                continue;
            QGlyphRun glyphs;
            glyphs.setRawFont(fonts[run++]);
            glyphs.setRawData(indexes.constData(), positions.constData(), int(indexes.size()));
            painter.drawGlyphRun(QPointF(), glyphs);
            indexes.clear();
            positions.clear();
        }
        painter.setPen(Qt::NoPen);
        return true;
    }

    // The caption as one outline in the picture's points, each point to the hundredth of a
    // point, as a file of the picture holds it: made where it is drawn, so that a picture
    // keeps no more than where its glyphs stand.
    QPainterPath captionOutline() const
    {
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        int elements = 0;
        for (const CaptionGlyph& glyph : caption)
            elements += glyph.outline.elementCount();
        outline.reserve(elements);
        for (const CaptionGlyph& glyph : caption) {
            const QPainterPath& path = glyph.outline;
            const auto at = [&path, &glyph](int i) {
                const QPainterPath::Element e = path.elementAt(i);
                return QPointF(roundedToHundredths(e.x + glyph.at.x()),
                               roundedToHundredths(e.y + glyph.at.y()));
            };
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (e.isMoveTo()) {
                    outline.moveTo(at(i));
                } else if (e.isLineTo()) {
                    outline.lineTo(at(i));
                } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                    outline.cubicTo(at(i), at(i + 1), at(i + 2));
                    i += 2;
                }
            }
        }
        return outline;
    }

    // (The glyphs' outlines are shared by every caption that has them.)
    qint64 bytes() const
    {
        return qint64(sizeof(*this)) + bars.size() * qint64(sizeof(LibraryBar))
               + caption.size() * qint64(sizeof(CaptionGlyph)) + errorText.size() * 2;
    }

private:
    mutable std::once_flag _rectsMade;
    mutable QList<QRectF> _rects;
};

namespace {

// The library's drawing of the text (already what the symbology is given), or its reason
// for not making one.
std::shared_ptr<BarcodeDrawing> encode(Barcode::Symbology symbology, const QString& dataString,
                                       bool* keep)
{
    auto drawing = std::make_shared<BarcodeDrawing>();
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        *keep = false;
        drawing->errorCode = ZINT_ERROR_MEMORY;
        drawing->errorText = QStringLiteral("The barcode library could not start.");
        return drawing;
    }
    *keep = true;
    symbol->symbology = int(symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 1.0f;
    if (isPostal(symbology))
        symbol->output_options |= COMPLIANT_HEIGHT;
    const QByteArray text = dataString.toUtf8();
    int& errorCode = drawing->errorCode;
    errorCode = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
    if (errorCode < Barcode::kFirstError) {
        const int drawn = ZBarcode_Buffer_Vector(symbol.get(), 0);
        if (drawn >= Barcode::kFirstError || drawn > errorCode)
            errorCode = drawn;
    }
    drawing->errorText = QString::fromUtf8(symbol->errtxt);
    if (errorCode >= Barcode::kFirstError || !symbol->vector) {
        if (drawing->errorText.isEmpty())
            drawing->errorText = QStringLiteral("The text cannot be encoded.");
        return drawing;
    }

    // The library's vector units, turned into points.
    const qreal k = Barcode::moduleWidth(symbology) / kUnitsPerModule;
    const zint_vector& vector = *symbol->vector;
    // The picture's size as the SVG picture gave it, so a graphic sized by its barcode keeps
    // the bounds it was saved with.
    drawing->size = QSizeF(asWritten(vector.width * k), asWritten(vector.height * k));
    if (drawing->size.isEmpty()) {
        errorCode = ZINT_ERROR_ENCODING_PROBLEM;
        drawing->errorText = QStringLiteral("The barcode's picture could not be made.");
        return drawing;
    }
    drawing->unit = k;
    qsizetype bars = 0;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        ++bars;
    drawing->bars.reserve(bars);
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        drawing->bars.append(LibraryBar{r->x, r->y, r->width, r->height});
    qsizetype glyphs = 0;
    for (const zint_vector_string* s = vector.strings; s; s = s->next)
        glyphs += s->length;
    drawing->caption.reserve(glyphs);
    for (const zint_vector_string* s = vector.strings; s; s = s->next)
        addCaption(drawing->caption, QString::fromUtf8(reinterpret_cast<const char*>(s->text)),
                   s->x * k, s->y * k, s->fsize * k, s->halign);
    drawing->modules = symbol->width;
    return drawing;
}

// The drawing of the symbology and text: the one kept, else encoded now and kept.
std::shared_ptr<const BarcodeDrawing> drawingFor(Barcode::Symbology symbology,
                                                 const QString& dataString)
{
    static QMutex mutex;
    static BoundedCache<std::shared_ptr<const BarcodeDrawing>> kept(
        kKeptBytes, kKeptAgeMs,
        [](const std::shared_ptr<const BarcodeDrawing>& drawing) { return drawing->bytes(); });
    const QByteArray key = QByteArray::number(int(symbology)) + ':' + dataString.toUtf8();
    {
        const QMutexLocker locker(&mutex);
        if (std::optional<std::shared_ptr<const BarcodeDrawing>> found = kept.find(key))
            return *found;
    }
    bool keep = false;
    std::shared_ptr<const BarcodeDrawing> made = encode(symbology, dataString, &keep);
    if (keep) {
        const QMutexLocker locker(&mutex);
        kept.insert(key, made);
    }
    return made;
}

} // namespace

qreal Barcode::moduleWidth(Symbology symbology)
{
    return isPostal(symbology) ? 72.0 / 44.0 : 1.0;
}

Barcode::Barcode(Symbology symbology) : _symbology(symbology)
{}

Barcode::~Barcode() = default;

std::unique_ptr<Barcode> Barcode::barcodeWithBarcodeID(Symbology symbology,
                                                       const QString& dataString)
{
    std::unique_ptr<Barcode> barcode(new Barcode(symbology));
    barcode->setDataString(dataString);
    return barcode;
}

void Barcode::setDataString(const QString& dataString)
{
    _dataString = dataString;
    _picture.reset();
    _drawing.reset();
    _modules = 0;

    std::shared_ptr<const BarcodeDrawing> drawing = drawingFor(_symbology, dataString);
    _errorCode = drawing->errorCode;
    _errorText = drawing->errorText;
    if (_errorCode >= kFirstError)
        return;
    _picture = Image::withDrawing(drawing, drawing->size);
    if (!_picture)
        return;
    _modules = drawing->modules;
    _drawing = std::move(drawing);
}

const QList<QRectF>& Barcode::bars() const
{
    static const QList<QRectF> none;
    return _drawing ? _drawing->rects() : none;
}

qint64 Barcode::pictureBytes() const
{
    return _drawing ? _drawing->bytes() : 0;
}

QByteArray Barcode::svgData() const
{
    if (!_drawing)
        return QByteArray();
    const qreal width = _drawing->size.width();
    const qreal height = _drawing->size.height();
    QByteArray svg;
    const QPainterPath caption = _drawing->captionOutline();
    svg.reserve(256 + 80 * _drawing->bars.size() + 14 * caption.elementCount());
    svg += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")";
    appendNumber(svg, width);
    svg += R"(" height=")";
    appendNumber(svg, height);
    svg += R"(" viewBox="0 0 )";
    appendNumber(svg, width);
    svg += ' ';
    appendNumber(svg, height);
    svg += R"("><g fill="#000000">)";
    for (const QRectF& bar : _drawing->rects()) {
        svg += R"(<rect x=")";
        appendNumber(svg, bar.x());
        svg += R"(" y=")";
        appendNumber(svg, bar.y());
        svg += R"(" width=")";
        appendNumber(svg, bar.width());
        svg += R"(" height=")";
        appendNumber(svg, bar.height());
        svg += R"("/>)";
    }
    if (!caption.isEmpty()) {
        svg += R"(<path d=")";
        const auto point = [&svg](char command, const QPainterPath::Element& e) {
            svg += command;
            appendShortNumber(svg, e.x);
            svg += ' ';
            appendShortNumber(svg, e.y);
        };
        for (int i = 0; i < caption.elementCount(); ++i) {
            const QPainterPath::Element e = caption.elementAt(i);
            if (e.isMoveTo()) {
                point('M', e);
            } else if (e.isLineTo()) {
                point('L', e);
            } else if (e.isCurveTo() && i + 2 < caption.elementCount()) {
                point('C', e);
                point(' ', caption.elementAt(i + 1));
                point(' ', caption.elementAt(i + 2));
                i += 2;
            }
        }
        svg += R"("/>)";
    }
    svg += "</g></svg>";
    return svg;
}

} // namespace platform
