#include "platform/drawing/Barcode.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>

#include <zint.h>

#include <charconv>
#include <memory>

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

// The caption's outline as SVG path data: the glyphs of the font the caption names, at its
// size in the picture's points, placed by its anchor (1 start, 2 end, else middle) on the
// baseline. Drawn as a shape, a caption costs what its bars cost: through the SVG
// renderer, text into a PDF costs many times more, a label at a time. Empty without a
// font (no GUI application).
QByteArray captionOutline(const QString& text, qreal x, qreal y, qreal size, int anchor)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QByteArray();
    static const QRawFont face = [] {
        QFont font(QStringLiteral("Helvetica"));
        font.setStyleHint(QFont::SansSerif);
        return QRawFont::fromFont(font);
    }();
    if (!face.isValid())
        return QByteArray();
    // Captions are digits and capitals at a few sizes: each glyph's outline and advance is
    // made once.
    struct Glyph
    {
        QPainterPath outline;
        qreal advance = 0;
    };
    static QHash<QPair<char16_t, qreal>, Glyph> glyphs;
    QRawFont raw;
    qreal width = 0;
    QList<Glyph> laid;
    for (const QChar ch : text) {
        const QPair<char16_t, qreal> key(ch.unicode(), size);
        auto it = glyphs.find(key);
        if (it == glyphs.end()) {
            if (!raw.isValid()) {
                raw = face;
                raw.setPixelSize(size);
            }
            const QList<quint32> index = raw.glyphIndexesForString(QString(ch));
            Glyph glyph;
            if (!index.isEmpty()) {
                glyph.outline = raw.pathForGlyph(index.first());
                glyph.advance = raw.advancesForGlyphIndexes(index).value(0).x();
            }
            if (glyphs.size() > 4096)
                glyphs.clear();
            it = glyphs.insert(key, glyph);
        }
        laid.append(*it);
        width += it->advance;
    }
    qreal pen = anchor == 1 ? x : anchor == 2 ? x - width : x - width / 2.0;
    QPainterPath path;
    for (const Glyph& glyph : laid) {
        path.addPath(glyph.outline.translated(pen, y));
        pen += glyph.advance;
    }
    QByteArray d;
    d.reserve(path.elementCount() * 14);
    const auto point = [&d](char command, const QPainterPath::Element& e) {
        if (command)
            d += command;
        else
            d += ' ';
        appendShortNumber(d, e.x);
        d += ' ';
        appendShortNumber(d, e.y);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            point('M', e);
        } else if (e.isLineTo()) {
            point('L', e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            point('C', e);
            point(0, path.elementAt(i + 1));
            point(0, path.elementAt(i + 2));
            i += 2;
        }
    }
    return d;
}

struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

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
    _bars.clear();
    _modules = 0;
    _errorText.clear();

    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        _errorCode = ZINT_ERROR_MEMORY;
        _errorText = QStringLiteral("The barcode library could not start.");
        return;
    }
    symbol->symbology = int(_symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 1.0f;
    if (isPostal(_symbology))
        symbol->output_options |= COMPLIANT_HEIGHT;
    const QByteArray text = dataString.toUtf8();
    _errorCode = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
    if (_errorCode < kFirstError) {
        const int drawn = ZBarcode_Buffer_Vector(symbol.get(), 0);
        if (drawn >= kFirstError || drawn > _errorCode)
            _errorCode = drawn;
    }
    _errorText = QString::fromUtf8(symbol->errtxt);
    if (_errorCode >= kFirstError || !symbol->vector) {
        if (_errorText.isEmpty())
            _errorText = QStringLiteral("The text cannot be encoded.");
        return;
    }

    // The library's vector units, turned into points, as SVG the picture draws from.
    const qreal k = moduleWidth(_symbology) / kUnitsPerModule;
    const zint_vector& vector = *symbol->vector;
    const qreal width = vector.width * k;
    const qreal height = vector.height * k;
    QByteArray svg;
    svg.reserve(256 + 80 * 64);
    svg += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")";
    appendNumber(svg, width);
    svg += R"(" height=")";
    appendNumber(svg, height);
    svg += R"(" viewBox="0 0 )";
    appendNumber(svg, width);
    svg += ' ';
    appendNumber(svg, height);
    svg += R"("><g fill="#000000">)";
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next) {
        const QRectF bar(r->x * k, r->y * k, r->width * k, r->height * k);
        _bars.append(bar);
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
    for (const zint_vector_string* s = vector.strings; s; s = s->next) {
        const QString caption = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
        const QByteArray outline =
            captionOutline(caption, s->x * k, s->y * k, s->fsize * k, s->halign);
        if (!outline.isEmpty()) {
            svg += R"(<path d=")";
            svg += outline;
            svg += R"("/>)";
            continue;
        }
        svg += R"(<text x=")";
        appendNumber(svg, s->x * k);
        svg += R"(" y=")";
        appendNumber(svg, s->y * k);
        svg += R"(" font-family="Helvetica" font-size=")";
        appendNumber(svg, s->fsize * k);
        svg += R"(" text-anchor=")";
        svg += s->halign == 1 ? "start" : s->halign == 2 ? "end" : "middle";
        svg += R"(">)";
        svg += caption.toHtmlEscaped().toUtf8();
        svg += "</text>";
    }
    svg += "</g></svg>";
    _modules = symbol->width;
    _picture = Image::withSVGData(svg);
    if (!_picture) {
        _errorCode = ZINT_ERROR_ENCODING_PROBLEM;
        _errorText = QStringLiteral("The barcode's picture could not be made.");
        _bars.clear();
    }
}

} // namespace platform
