#include "platform/drawing/PDFPage.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// The module's file beside this library's own (both are built and installed into one
// folder); empty when this library's folder is unknown, so that no module is looked for
// anywhere else.
QString modulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&readPDFPage), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath()
           + QStringLiteral("/libVeltrinPDF.so");
}

VeltrinReadPDFPageFunction moduleEntry()
{
    static VeltrinReadPDFPageFunction entry = nullptr;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        const QString path = modulePath();
        if (path.isEmpty()) {
            qWarning().noquote() << "PDF pictures cannot be read: the program's folder is unknown";
            return;
        }
        QLibrary module(path);
        entry = reinterpret_cast<VeltrinReadPDFPageFunction>(
            module.resolve(VELTRIN_READ_PDF_PAGE_SYMBOL));
        if (!entry)
            qWarning().noquote() << "PDF pictures cannot be read:" << module.errorString();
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
    return std::unique_ptr<PDFPage>(entry(data, fault));
}

} // namespace platform
