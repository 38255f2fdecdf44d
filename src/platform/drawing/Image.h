#pragma once

// A picture shared by the graphics that show it (std::shared_ptr<Image>): its drawing size
// in points, its representation (a bitmap, or a vector picture: PDF, EPS or SVG), and the
// bytes it was read from, kept so the original can be written back unchanged.
//
// Images are only made through the factories, always owned by a shared_ptr, so operations
// that may answer "this very image" (the scaling helpers) can hand out the same object.

#include "platform/core/VeltrinPlatformExport.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QImageReader;
class QSvgRenderer;

namespace platform {

class PDFPicture;

class Image;
using ImagePtr = std::shared_ptr<Image>;

// A vector picture made by code rather than read from a file (a barcode's bars and
// caption): drawn straight through the painter wherever its image is drawn, so it stays
// vector in printed and exported output with nothing to read or parse on the way. Shared
// by the images that draw it, so it never changes once made.
class VELTRIN_PLATFORM_EXPORT ImageDrawing
{
public:
    virtual ~ImageDrawing() = default;
    // Draws the whole picture in its own points (origin at its top-left corner, y down)
    // into the painter as it is set up; the painter's state is the caller's to keep.
    virtual void draw(QPainter& painter) const = 0;
};

class VELTRIN_PLATFORM_EXPORT Image : public std::enable_shared_from_this<Image>
{
    struct Key
    {
        explicit Key() = default;
    };

public:
    // What stands behind the picture, so writers can tell a bitmap from a vector original.
    enum class RepresentationKind { None, Bitmap, PDF, EPS, SVG, Drawing };

    // Reads PNG, JPEG, TIFF (BigTIFF too), GIF, BMP or PSD data (a bitmap), or PDF or EPS
    // data (a vector picture, see below). Returns nullptr and a message in *error for
    // empty, unknown, unsupported or damaged bitmap data; never throws. A bitmap is turned
    // upright as its EXIF or TIFF orientation says (its size in points too); its original
    // bytes keep the orientation, so they read back the same.
    // PDF (its first page, at its size in points) is drawn through poppler, once a child of
    // the program has read and drawn it in time (PDFReading.h); EPS (plain or with a DOS
    // binary header) is converted to PDF by the `gs` command, with a time limit, and that PDF
    // then checked the same way. This is the picture's preparation (prepare()), done here
    // when it is not done yet, each distinct picture once per run. A PDF or EPS that cannot
    // be drawn (damaged, too slow to convert, read or draw, encrypted, rejected by gs, no gs)
    // still gives an image: it keeps its bytes and kind, has the size its page or
    // "%%BoundingBox" states when that is known, or none, says why in loadError() and *error,
    // and draws as a marked placeholder saying so on screen and as nothing elsewhere, so a
    // document holding it opens and saves without loss.
    //
    // A bitmap is held at no more than HeldPixels: a larger one is read at a half, a
    // quarter... of its width and height, so that it fits (the JPEG decoder, that of 8-bit
    // PNG and that of PSD shrink as they read, holding little more than the result). A use that
    // needs fewer pixels says how many in `enough` (upright, at least that many across and
    // down): the picture is then read at the smallest such fraction that still gives them.
    // Either way the image keeps its size in points and its original bytes, and
    // isReducedFromData() says so.
    // A picture whose header states more than MostPixels, or more than one decoded picture
    // may take in memory, is refused (a file a few bytes long can state a picture of
    // gigabytes): tooLargeToRead() tells such data apart.
    static ImagePtr fromData(const QByteArray& data, QString* error = nullptr,
                             const QSize& enough = QSize());
    // The same for the contents of a file.
    static ImagePtr fromFile(const QString& path, QString* error = nullptr,
                             const QSize& enough = QSize());
    static constexpr qint64 HeldPixels = 64'000'000;
    static constexpr qint64 MostPixels = 250'000'000;
    // An `enough` for a reader that only needs to know that the picture reads and its size.
    static constexpr QSize SizeOnly{1, 1};
    // The size in points (upright) of the picture in the data, as fromData() gives it, told
    // from its header alone: nothing is decoded, so asking costs the same for a picture of any
    // size. None, with the reason in *error, for data fromData() refuses from its header and
    // lengths (empty, no picture it reads, too large to read, cut short). A PDF or EPS picture
    // is read as fromData() reads it, to be asked once it is prepared.
    static std::optional<QSizeF> statedSize(const QByteArray& data, QString* error = nullptr);
    // The same for the contents of a file.
    static std::optional<QSizeF> statedSizeOfFile(const QString& path, QString* error = nullptr);
    // The pixel size (upright) of the picture in data when it is refused for its size;
    // none for a picture that is not, and for data that holds no picture.
    static std::optional<QSize> tooLargeToRead(const QByteArray& data);
    // The usual extension of files in the format of the data ("png", "jpg", "tif", "gif",
    // "bmp", "pdf", "eps" or "psd"), told from its leading bytes as fromData() tells it;
    // empty for data of any other format.
    static QString fileExtensionForData(const QByteArray& data);
    // Whether the data is a PDF or EPS picture not prepared yet in this run: reading it
    // would start a child or gs and wait for it, up to its time limit.
    static bool needsPreparation(const QByteArray& data);
    // Prepares the picture in the data (nothing for data that needs none), on any thread;
    // reading it afterwards waits for nothing while what was found is kept (a refusal for
    // taking too long, for the rest of the run). Gives up, keeping nothing, once *cancelled
    // is set (checked every few hundredths of a second; the child or gs is stopped). A thread
    // asking for a picture another is preparing waits for that.
    static void prepare(const QByteArray& data, const std::atomic<bool>* cancelled = nullptr);
    // A PDF or EPS picture awaiting its preparation: it keeps the data and its kind, has the
    // size an EPS's "%%BoundingBox" states, else the size given, and draws as a marked
    // placeholder saying so on screen and as nothing elsewhere. Its owner reads the data
    // again once it is prepared.
    static ImagePtr awaitingPreparation(const QByteArray& data, const QSizeF& size = QSizeF());
    // An image holding the bitmap. Without a size, the size in points comes from the
    // bitmap's dots per metre (a QImage made in code carries the screen's default, so
    // give the size when it matters). A null bitmap gives nullptr.
    static ImagePtr fromBitmap(const QImage& bitmap, const QSizeF& size = QSizeF());
    // An image of that size with no representation yet.
    static ImagePtr withSize(const QSizeF& size);
    // A vector picture from SVG text, its size in points the view box's (one user unit a
    // point); nullptr and a message in *error when the text is not a drawable SVG.
    static ImagePtr withSVGData(const QByteArray& data, QString* error = nullptr);
    // A vector picture of that size in points drawn by the drawing (a Drawing kind, with no
    // bytes); nullptr without a drawing or with an empty size.
    static ImagePtr withDrawing(std::shared_ptr<const ImageDrawing> drawing, const QSizeF& size);
    // The program's own picture of that name (":/images/<name>.svg", else ".png"), read
    // on first use and kept for the rest of the run; nullptr when there is none. A
    // vector picture stays vector, so it is crisp at any scale; its size in points is the
    // size its file states. A name may carry a picture extension (".tiff", ".png"), which
    // the lookup drops when no picture has the whole name.
    static ImagePtr imageNamed(const QString& name);
    // The same among the pictures of a library's bundle (":/<bundle>/images/"); an empty
    // bundle means the program's own (see Bundle).
    static ImagePtr imageNamed(const QString& name, const QString& bundle);

    // Identical bytes are held once in the process: the process's copy of bytes equal to
    // these byte for byte, these themselves when none is held yet. Every image read from
    // data holds its bytes so, and the bitmaps decoded from the same bytes at the same
    // pixels are one bitmap shared by the images read (each image still its own, with its
    // own size and retention). Nothing is kept alive by it: bytes no one else holds are let
    // go (see letGoOfData()). Any thread.
    static QByteArray sharedData(const QByteArray& data);
    // Empties `data`, letting go of the process's copy of its bytes when no one else holds
    // them any longer; for holders of an image's bytes (data()) that outlive the image.
    static void letGoOfData(QByteArray& data);

    explicit Image(Key);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    RepresentationKind representationKind() const { return _kind; }
    // Why a vector picture read from data cannot be drawn; empty when it can.
    QString loadError() const { return _loadError; }
    // Whether the picture was refused for taking longer than its time limit to convert, read
    // or draw (rather than for what it holds).
    bool passedItsBound() const { return _passedItsBound; }
    // Whether this is a picture awaiting its preparation (awaitingPreparation()).
    bool isAwaitingPreparation() const { return _awaitingPreparation; }
    // The PDF document a PDF picture draws, or an EPS picture's conversion; empty for
    // other pictures and for vector pictures that cannot be drawn.
    QByteArray pdfData() const;

    // Another image sharing this one's representation (bitmap, vector picture, bytes),
    // with its own size and retention, so it can be resized without changing this one.
    ImagePtr copy() const;

    // The drawing size in points. For a file: pixels × 72 / the resolution it states (a
    // JPEG's JFIF density, else its EXIF resolution), 72 dpi when it states none, or none
    // that makes sense (zero, negative, below 1 dpi). Data shorter than its header
    // promises, or too short to fill the frame it states, is refused rather than read
    // with made-up pixels, and a colour table that does not fit the pixels is made to fit,
    // so every picture that reads can be written. setSize() changes the drawing size only,
    // never pixels.
    QSizeF size() const { return _size; }
    void setSize(const QSizeF& size) { _size = size; }

    // The bitmap's pixel dimensions; 0 without a bitmap.
    int pixelsWide() const { return _bitmap.width(); }
    int pixelsHigh() const { return _bitmap.height(); }
    // Whether the bitmap holds fewer pixels than the picture in its bytes (see fromData()).
    bool isReducedFromData() const { return _reducedFromData; }
    // The bitmap as read (any QImage format), or a null QImage when there is none.
    const QImage& bitmap() const { return _bitmap; }

    // The bytes the image was read from. They are kept with the image (shared with the
    // caller's copy), so retention can be switched on after reading, as owners do when
    // they adopt an image; data() hands them out only while retained. Images made from a
    // bitmap have no original bytes.
    bool dataRetained() const { return _dataRetained; }
    void setDataRetained(bool retained) { _dataRetained = retained; }
    QByteArray data() const { return _dataRetained ? _sourceData : QByteArray(); }

    // Encodings of the bitmap (empty without one). Each records the resolution that
    // maps the pixels onto size(), so reading the result back gives the same size.
    QByteArray TIFFRepresentationUsingLZW() const;
    // The TIFF compressions export offers, by their tag values.
    enum TIFFCompression : int {
        TIFFCompressionNone = 1,
        TIFFCompressionLZW = 5,
        TIFFCompressionPackBits = 32773
    };
    // TIFF with that compression (any other value is LZW): 8-bit RGB, with an alpha
    // channel when the bitmap has one, stating the resolution that maps the pixels onto
    // size().
    QByteArray TIFFRepresentationUsingCompression(int compression) const;
    // PNG states whole dots per metre; the exact resolution goes along in a text chunk of
    // our own, which reading prefers while it agrees with the dots per metre.
    QByteArray pngData() const;
    // compressionFactor from 0.0 (smallest file) to 1.0 (best quality). Empty for a
    // picture of more than 65,500 pixels on a side, which JPEG cannot hold.
    QByteArray jpegData(qreal compressionFactor) const;

    // Draws the part `fromRect` of the picture (in the image's points, y down from its top
    // edge; an empty rect means the whole picture) into `rect` of the current graphics
    // context, upright, with the given composition and opacity. Without a current context
    // or a representation nothing is drawn. Vector pictures stay vector in printed and PDF
    // output; into pixels (the screen, previews, thumbnails, pictures exported) a PDF or EPS
    // is drawn from a bitmap rendered once for the pixel size it is drawn at (at most 64
    // megapixels, scaled up beyond), kept until that size changes: the drawing its
    // preparation found to take no longer than its time limit. In a PDF a bitmap read from a
    // JPEG file is stored as JPEG, any other bitmap without loss.
    void drawInRect(const QRectF& rect, const QRectF& fromRect = QRectF(),
                    QPainter::CompositionMode operation = QPainter::CompositionMode_SourceOver,
                    qreal fraction = 1.0) const;
    // Draws the whole picture at its own size in the context's base coordinates (unscaled
    // and unturned by whatever transform drawing code applied) with its lower-left corner
    // at `point` of the current coordinates, the way handles keep their size at any zoom.
    void compositeToPoint(const QPointF& point, QPainter::CompositionMode operation =
                                                    QPainter::CompositionMode_SourceOver) const;

    // --- Scaling and whole-number helpers ---

    // floor(v + 0.5) for each of x, y, width and height: halves go up, and the right and
    // bottom edges are not rounded themselves.
    static QRectF roundRectToIntegerBoundaries(const QRectF& rect);
    // An image with no representation whose size is rounded the same way.
    static ImagePtr withIntegralSize(const QSizeF& size);

    // The image read from data and scaled as imageScaledToSize() does; nullptr (and the
    // reader's message) when the data is not a picture.
    static ImagePtr imageWithData(const QByteArray& data, const QSizeF& scaledToSize,
                                  bool proportional, bool downscaleOnly, QString* error = nullptr);
    // A copy drawn with smooth interpolation into a whole-point size, 72 dpi. Answers this
    // very image when nothing is to do: downscaleOnly and both sides already within the
    // target, or the target equal to the size. Proportional keeps the aspect ratio with
    // the factor min(target w / w, target h / h); otherwise the picture is stretched. An
    // image with a zero (or negative) side is returned unchanged. nullptr when the
    // bitmap of the new size cannot be allocated.
    ImagePtr imageScaledToSize(const QSizeF& size, bool proportional = false,
                               bool downscaleOnly = false);

    // drawInRect() into the destination rectangle rounded number by number.
    void drawInIntegralRect(const QRectF& rect, const QRectF& fromRect,
                            QPainter::CompositionMode operation, qreal fraction) const;

    // The bitmap, or a null QImage when the image has none.
    QImage bitmapImageRep() const;
    // The bitmap, or else a picture captured by drawing the image at its size (72 dpi,
    // transparent where nothing is drawn). The capture is not kept by the image.
    QImage forcedBitmapImageRep() const;

private:
    QImage encodableBitmap() const;
    // Renders the vector picture (the part fromRect of it) into rect of the painter.
    void drawVectorInRect(QPainter& painter, const QRectF& rect, const QRectF& fromRect) const;
    // The readers beside the bitmap decoders (Image+Vector.cpp, Image+PSD.cpp).
    static ImagePtr fromVectorData(const QByteArray& data, QString* error);
    static ImagePtr fromPSDData(const QByteArray& data, QString* error, const QSize& enough);
    static std::optional<QSize> psdTooLargeToRead(const QByteArray& data);
    static std::optional<QSizeF> psdStatedSize(const QByteArray& data, QString* error);
    // The image decoded from the (shared) data at those pixels before, as a copy sharing its
    // bitmap; nullptr when none is held.
    static ImagePtr sharedDecoding(const QByteArray& data, const QSize& decoded);
    // The image just decoded from its (shared) data at those pixels kept for the next reads
    // of the same, and a copy of it (or of one another thread kept meanwhile) handed out.
    static ImagePtr keptDecoding(const ImagePtr& image, const QSize& decoded);
    ImagePtr handedOutCopy(const std::shared_ptr<const Image>& self) const;
    // Draws the PDF (or converted EPS) picture: from the screen bitmap or as vector.
    void drawPDFInRect(QPainter& painter, bool onScreen, const QRectF& rect,
                       const QRectF& fromRect) const;

    RepresentationKind _kind = RepresentationKind::None;
    QSizeF _size;
    QImage _bitmap;
    QByteArray _sourceData;
    bool _dataRetained = false;
    // Read from JPEG data (or made from such a picture): drawn into a PDF, the bitmap is
    // compressed the JPEG way, as it came; every other bitmap goes in without loss.
    bool _fromLossyData = false;
    bool _reducedFromData = false;
    std::shared_ptr<QSvgRenderer> _vector;
    std::shared_ptr<const ImageDrawing> _drawing;
    // The size the drawing draws in, in its own points: the drawing size the picture was
    // made with, which setSize() leaves as it is.
    QSizeF _drawingSize;
    std::shared_ptr<PDFPicture> _pdf;
    QString _loadError;
    bool _passedItsBound = false;
    bool _awaitingPreparation = false;
    // The image first decoded from the same bytes at the same pixels, whose bitmap this one
    // shares: kept alive while an image sharing it lives (keptDecoding()).
    std::shared_ptr<const Image> _origin;
};

// The mark of a picture that cannot be drawn, or not yet, in rect of the painter: a crossed
// box (red, or grey while `waiting`) with the text in it where there is room for a line,
// drawn in the device's own pixels so it reads at any zoom. A PDF or EPS picture that cannot
// be drawn shows it with its reason on screen.
VELTRIN_PLATFORM_EXPORT void drawPictureMark(QPainter& painter, const QRectF& rect,
                                             const QString& text, bool waiting = false);

// The picture of a file's bytes as every viewer shows it, for previews and thumbnails read
// straight from a file: turned upright as its EXIF or TIFF orientation says. Null when the
// bytes hold no picture Qt reads, and for one Image refuses for its size, told from its
// header before anything is decoded: its pixel size (upright) then goes to *refused, which
// is cleared otherwise.
VELTRIN_PLATFORM_EXPORT QImage uprightPicture(const QByteArray& data,
                                              std::optional<QSize>* refused = nullptr);
VELTRIN_PLATFORM_EXPORT QImage uprightPicture(const QString& path);

// The picture in a PNG file (a resource too), read as PNG only: a reader left to find the
// format asks every image format plugin about a PNG, which loads them all, with their
// libraries. Null when the file holds no readable PNG.
VELTRIN_PLATFORM_EXPORT QImage readPngImage(const QString& path);

// The size the reader's picture states, the file's way round, with positive sides (a BMP of
// rows stored top-down states a negative height); invalid when it states none, or one with
// a side that is not positive: its decoded pixels then give its size.
VELTRIN_PLATFORM_EXPORT QSize statedPictureSize(QImageReader& reader);

// The reader's picture scaled to `size`, given the file's way round as
// QImageReader::setScaledSize() takes it (turned upright afterwards when the reader
// auto-transforms); an empty size reads the picture at its own size. A one-bit picture up to
// 16 megapixels is scaled in full colour, so it keeps its colours, thin lines and
// transparency. Null when the picture cannot be read, and for one that Image refuses for its
// size (Image::tooLargeToRead()).
VELTRIN_PLATFORM_EXPORT QImage readScaledImage(QImageReader& reader, const QSize& size);

} // namespace platform
