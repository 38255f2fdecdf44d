// The PDF module: the first page of a PDF document read and drawn through poppler. Built
// as a library of its own and loaded at the first PDF picture (platform/drawing/PDFPage.h).

#include "platform/drawing/PDFPage.h"

#include <QByteArray>
#include <QPainter>
#include <QVariant>

#include <poppler-qt6.h>

#include <atomic>
#include <mutex>

namespace {

class PopplerPage final : public platform::PDFPage
{
public:
    PopplerPage(std::unique_ptr<Poppler::Document> document, std::unique_ptr<Poppler::Page> page)
        : _document(std::move(document)), _page(std::move(page))
    {}

    QSizeF size() const override { return _page->pageSizeF(); }

    QImage renderToImage(double dpiX, double dpiY, const std::atomic<bool>* stop) override
    {
        _document->setRenderBackend(Poppler::Document::SplashBackend);
        if (!stop)
            return _page->renderToImage(dpiX, dpiY);
        // Poppler asks between the page's operators whether to go on.
        const auto stopped = [](const QVariant& flag) {
            return reinterpret_cast<const std::atomic<bool>*>(flag.value<quintptr>())->load();
        };
        return _page->renderToImage(dpiX, dpiY, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr,
                                    nullptr, stopped,
                                    QVariant::fromValue(reinterpret_cast<quintptr>(stop)));
    }

    void renderToPainter(QPainter* painter) override
    {
        _document->setRenderBackend(Poppler::Document::QPainterBackend);
        _page->renderToPainter(painter, 72.0, 72.0);
    }

private:
    std::unique_ptr<Poppler::Document> _document;
    std::unique_ptr<Poppler::Page> _page;
};

} // namespace

extern "C" Q_DECL_EXPORT platform::PDFPage* veltrinReadPDFPage(const QByteArray& data,
                                                               platform::PDFPage::Fault* fault)
{
    using Fault = platform::PDFPage::Fault;
    // Poppler reports each fault it meets on the standard error stream, one line each and
    // thousands for a damaged file, which costs more than the reading; the caller tells the
    // user what is wrong.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    });
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    *fault = !document             ? Fault::Damaged
             : document->isLocked() ? Fault::Locked
             : document->numPages() < 1 ? Fault::NoPage
                                        : Fault::None;
    if (*fault != Fault::None)
        return nullptr;
    std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) {
        *fault = Fault::NoPage;
        return nullptr;
    }
    const QSizeF size = page->pageSizeF();
    if (!(size.width() > 0.0) || !(size.height() > 0.0)) {
        *fault = Fault::NoSize;
        return nullptr;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::IgnorePaperColor);
    return new PopplerPage(std::move(document), std::move(page));
}
