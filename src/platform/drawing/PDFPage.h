#pragma once

// The first page of a PDF document, as the PDF library reads and draws it. That library,
// with the dozen libraries it brings, is a module of its own (pdf/PopplerPage.cpp), loaded
// when the first PDF picture is read rather than with the program: most sessions draw none,
// and loading it would cost every start several milliseconds.

#include "platform/core/VeltrinPlatformExport.h"

#include <QImage>
#include <QSizeF>

#include <atomic>
#include <memory>

class QByteArray;
class QPainter;

namespace platform {

class VELTRIN_PLATFORM_EXPORT PDFPage
{
public:
    // Why a PDF holds no page to draw.
    enum class Fault { None, Damaged, Locked, NoPage, NoSize, ModuleMissing };

    virtual ~PDFPage() = default;
    // In points.
    virtual QSizeF size() const = 0;
    // A bitmap of the page at the resolutions given, for the screen. Drawing stops, leaving
    // the bitmap unfinished, once `stop` is set.
    virtual QImage renderToImage(double dpiX, double dpiY,
                                 const std::atomic<bool>* stop = nullptr) = 0;
    // The page drawn as vector in points (72 dpi), through the painter.
    virtual void renderToPainter(QPainter* painter) = 0;
};

// The first page of the data, or null with the fault that keeps it from being drawn.
// Loads the module at its first call; safe from any thread.
VELTRIN_PLATFORM_EXPORT std::unique_ptr<PDFPage> readPDFPage(const QByteArray& data,
                                                             PDFPage::Fault* fault);

} // namespace platform

// The module's one entry point, found by this name when it is loaded.
using VeltrinReadPDFPageFunction = platform::PDFPage* (*)(const QByteArray& data,
                                                          platform::PDFPage::Fault* fault);
#define VELTRIN_READ_PDF_PAGE_SYMBOL "veltrinReadPDFPage"
