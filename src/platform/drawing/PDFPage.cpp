/*
 * Looks up the PDF module's entry point the first time a page is read and hands each reading to
 * it; while the module cannot be loaded, every reading fails with ModuleMissing.
 */
#include "platform/drawing/PDFPage.h"

#include "platform/core/Module.h"

#include <QByteArray>
#include <QDebug>

#include <mutex>

namespace platform {

namespace {

VeltrinReadPDFPageFunction moduleEntry()
{
    static VeltrinReadPDFPageFunction entry = nullptr;
    static std::once_flag loaded;
    // Threads reading at once wait for a single load; a failed load is warned of once and never
    // retried.
    std::call_once(loaded, [] {
        QString error;
        entry = reinterpret_cast<VeltrinReadPDFPageFunction>(moduleFunction(
            QStringLiteral("libVeltrinPDF.so"), VELTRIN_READ_PDF_PAGE_SYMBOL, &error));
        if (!entry)
            qWarning().noquote() << "PDF pictures cannot be read:" << error;
    });
    return entry;
}

} // namespace

std::unique_ptr<PDFPage> readPDFPage(const QByteArray& data, PDFPage::Fault* fault)
{
    const VeltrinReadPDFPageFunction entry = moduleEntry();
    if (!entry) {
        *fault = PDFPage::Fault::ModuleMissing;
        return nullptr;
    }
    // Owns the page the module allocated.
    return std::unique_ptr<PDFPage>(entry(data, fault));
}

} // namespace platform
