// The print panel as the user meets it: the real panel, accepted as it comes up, keeps the
// paper and orientation of the print settings, envelopes included, on a printer of the
// print system too, unless the user chooses another paper in the printer's properties. A
// PDF file is written whole or not at all.

#include "platform/ui/PrintOperation.h"

#include "platform/drawing/GraphicsContext.h"

#include "PrintServer.h"
#include "SmallDisk.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class OnePage : public platform::PrintableView
{
public:
    explicit OnePage(qint64 pages = 1) : _pages(pages) {}
    bool knowsPageRange(const QString&, qint64* first, qint64* count) override
    {
        *first = 1;
        *count = _pages;
        return true;
    }
    QRectF rectForPage(qint64) override { return {}; }
    void drawPage(const QRectF&) override {}

private:
    const qint64 _pages;
};

// The number of pages a PDF file states.
int pageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression count(
        QStringLiteral(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))"));
    const QRegularExpressionMatch m = count.match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The size of the first page a PDF file states, in points.
QSizeF mediaBox(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox \[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The user at the print panel: `answer` is given the panel each time it is up, until the
// returned timer goes (it answers by accepting or rejecting the panel).
std::unique_ptr<QTimer> answerPrintPanel(const std::function<void(QPrintDialog*)>& answer)
{
    auto user = std::make_unique<QTimer>();
    QObject::connect(user.get(), &QTimer::timeout, [answer] {
        if (auto* panel = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            answer(panel);
    });
    user->start(20);
    return user;
}

} // namespace

TEST(PrintOperation, ThePrintPanelKeepsThePaperAndOrientationOfTheSettings)
{
    using platform::PrintInfo;
    QTemporaryDir folder;
    struct Case
    {
        const char* what;
        QSizeF paper;
        const char* key; // the printer's name for it
        PrintInfo::Orientation orientation;
        QSizeF page;
    } const cases[] = {
        {"envelope #10", {297, 684}, "Env10", PrintInfo::Landscape, {684, 297}},
        {"Letter across", {612, 792}, "Letter", PrintInfo::Landscape, {792, 612}},
        {"A4", {595, 842}, "A4", PrintInfo::Portrait, {595, 842}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintInfo settings;
        settings.setPaperSize(c.paper);
        settings.setPaperName(QLatin1String(c.key));
        settings.setOrientation(c.orientation);
        settings.setJobDisposition(PrintInfo::Save);
        const QString path = folder.filePath(QLatin1String(c.what) + QStringLiteral(".pdf"));
        settings.setJobSavingPath(path);
        OnePage view;
        platform::PrintOperation operation(view, settings);
        operation.setShowsPrintPanel(true);
        // The user presses Print as the panel comes up.
        bool panelShown = false;
        const auto user = answerPrintPanel([&](QPrintDialog* panel) {
            panelShown = true;
            panel->accept();
        });
        ASSERT_EQ(operation.run(), platform::PrintOperation::Result::Printed)
            << operation.errorString().toStdString();
        EXPECT_TRUE(panelShown);
        EXPECT_EQ(mediaBox(path), c.page);
    }
}

// A print queue whose own paper is A4 (the driver of the print system's PDF printer): the
// panel accepted as it comes up prints on the settings' Letter; after Properties… with A4
// chosen and OK, on A4.
TEST(PrintOperation, APrintQueueTakesTheSettingsPaperUnlessTheUserChoosesAnother)
{
    START_PRINT_SERVER_OR_SKIP(server);
    const std::optional<QString> refused = server.addQueue(
        QStringLiteral("Office_PDF"), QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
    ASSERT_FALSE(refused) << refused->toStdString();

    struct Case
    {
        const char* what;
        const char* chosen; // the paper chosen in the properties; none: not opened
        QSizeF page;
    } const cases[] = {
        {"as the panel comes up", nullptr, {612, 792}},
        {"A4 chosen in the properties", "A4", {595, 842}},
    };
    int jobs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PrintInfo settings;
        settings.setPaperSize({612, 792});
        settings.setPaperName(QStringLiteral("Letter"));
        OnePage view;
        platform::PrintOperation operation(view, settings);
        operation.setShowsPrintPanel(true);
        bool propertiesOpened = false;
        bool paperChosen = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (auto* panel = qobject_cast<QPrintDialog*>(window)) {
                auto* properties = panel->findChild<QPushButton*>(QStringLiteral("properties"));
                if (c.chosen && !propertiesOpened && properties) {
                    propertiesOpened = true;
                    // (Later, as a click of its own: the properties window runs until it
                    // is answered, and this timer does not fire again within itself.)
                    QTimer::singleShot(0, properties, &QPushButton::click);
                } else {
                    panel->accept();
                }
            } else if (auto* properties = qobject_cast<QDialog*>(window)) {
                // (The program sets the paper in Qt's own chooser, found by its name: a Qt
                // that names it otherwise fails here, not silently in the user's hands.)
                auto* papers = properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                if (!papers) {
                    ADD_FAILURE() << "the printer properties have no paper chooser "
                                     "\"pageSizeCombo\"";
                    properties->reject();
                    return;
                }
                // The properties open on the settings' paper, not the printer's own.
                EXPECT_EQ(papers->currentText(), QStringLiteral("US Letter"));
                const int index = papers->findText(QLatin1String(c.chosen));
                paperChosen = index >= 0;
                papers->setCurrentIndex(index);
                window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            }
        });
        user.start(20);
        ASSERT_EQ(operation.run(), platform::PrintOperation::Result::Printed)
            << operation.errorString().toStdString();
        EXPECT_EQ(paperChosen, c.chosen != nullptr);
        ++jobs;
        // The job goes through the server's filters: a loaded machine takes its time.
        ASSERT_TRUE(
            waitFor([&] { return server.jobFiles().size() >= jobs; }, 4 * generousDeadlineMs))
            << "no job came out of the queue:\n"
            << server.errorLog().toStdString();
        EXPECT_EQ(mediaBox(server.jobFiles().at(jobs - 1)), c.page);
    }
}

// What the user chooses among the panel's own options goes to the print system with the
// job: of two pages, the odd ones only come out.
TEST(PrintOperation, ThePanelsOptionsGoToThePrintSystemWithTheJob)
{
    START_PRINT_SERVER_OR_SKIP(server);
    const std::optional<QString> refused = server.addQueue(
        QStringLiteral("Office_PDF"), QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
    ASSERT_FALSE(refused) << refused->toStdString();
    OnePage view(2);
    platform::PrintOperation operation(view, platform::PrintInfo());
    operation.setShowsPrintPanel(true);
    bool chosen = false;
    const auto user = answerPrintPanel([&](QPrintDialog* panel) {
        auto* pages = panel->findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
        const int odd = pages ? pages->findText(QStringLiteral("Odd Pages")) : -1;
        chosen = odd >= 0;
        if (chosen)
            pages->setCurrentIndex(odd);
        panel->accept();
    });
    ASSERT_EQ(operation.run(), platform::PrintOperation::Result::Printed)
        << operation.errorString().toStdString();
    ASSERT_TRUE(chosen) << "the panel has no page set chooser with \"Odd Pages\"";
    ASSERT_TRUE(waitFor([&] { return !server.jobFiles().isEmpty(); }, 4 * generousDeadlineMs))
        << "no job came out of the queue:\n"
        << server.errorLog().toStdString();
    EXPECT_EQ(pageCount(server.jobFiles().first()), 1);
}

// A PDF job onto a disk without room for it fails with the system's reason, the file
// there before as it was and nothing beside it; with room, it replaces that file whole.
TEST(PrintOperation, APdfFileIsWrittenWholeOrNotAtAll)
{
    SmallDisk disk(400);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    // A page of noise, which a PDF cannot make small.
    class NoisePage : public OnePage
    {
    public:
        void drawPage(const QRectF&) override
        {
            QImage noise(300, 300, QImage::Format_RGB32);
            QRandomGenerator random(3);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, random.generate() | 0xff000000u);
            platform::GraphicsContext::current()->painter()->drawImage(QRectF(0, 0, 300, 300),
                                                                       noise);
        }
    };
    const QString path = disk.path(QStringLiteral("Sheet.pdf"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    platform::PrintInfo settings;
    settings.setJobDisposition(platform::PrintInfo::Save);
    settings.setJobSavingPath(path);
    const auto entries = [&disk] {
        return QDir(disk.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const qint64 room : {qint64(0), qint64(32 * 1024), qint64(1) << 30}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(disk.fillLeaving(room));
        const QStringList before = entries();
        NoisePage view;
        platform::PrintOperation operation(view, settings);
        operation.setShowsPrintPanel(false);
        const auto result = operation.run();
        EXPECT_EQ(entries(), before);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (room < (1 << 30)) {
            EXPECT_EQ(result, platform::PrintOperation::Result::Failed);
            EXPECT_EQ(operation.errorString(),
                      QStringLiteral("The file \"%1\" cannot be written: No space left on device")
                          .arg(path));
            EXPECT_EQ(file.readAll(), "old");
        } else {
            EXPECT_EQ(result, platform::PrintOperation::Result::Printed)
                << operation.errorString().toStdString();
            const QByteArray pdf = file.readAll();
            EXPECT_TRUE(pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF"));
            EXPECT_GT(pdf.size(), 300 * 300 * 3);
        }
    }
}
