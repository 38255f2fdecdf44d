// Address labels for one group of the user's contacts, printed as a user does it: the
// contacts folder holds two groups; File > New and the layout chooser make a sheet of
// address labels with a delivery address; in preview the user clicks one group in the
// contacts list; File > Print… (Ctrl+P) prints into a PDF file through the print panel,
// once as it is and once after File > Printer Calibration… gave the preferred printer an
// offset. The PDFs read back hold that group's people only, moved by the offset. The same
// goes once more through a print queue of a print server of the test's own, whose jobs come
// back as PDF files on the paper the job asked for.

#include "ProgramFixture.h"

#include "DarkPixels.h"
#include "EventLoopWatch.h"
#include "FieldDesign.h"
#include "FileTestSupport.h"
#include "KeyboardSteps.h"
#include "LayoutChooser.h"
#include "PrintServer.h"
#include "SmallDisk.h"
#include "WaitFor.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "graphics/LBTextArea.h"
#include "layouts/LBPageView.h"
#include "merge/LBContactColumns.h"
#include "merge/LBCreateController.h"
#include "merge/LBEnvelopeFeedSheet.h"
#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "merge/LBPrintCalibrationController.h"
#include "platform/core/ContactStore.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/LargeScrollView.h"
#include "platform/ui/PreferencesWindow.h"
#include "platform/ui/PrintConnection.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/Printers.h"
#include "shapes/LBBarcodeImage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OnePrinter : public platform::Printers::Source
{
public:
    QList<platform::Printers::Printer> printers() const override
    {
        return {{QStringLiteral("Office Laser"), QStringLiteral("HP LaserJet")}};
    }
    QList<QPageSize> paperSizes(const QString&) const override { return {}; }
};

// Where each word of the page lies (its first place), in points from the page's top left.
std::map<QString, QPointF> wordPlaces(const Poppler::Page& page)
{
    std::map<QString, QPointF> places;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList())
        places.emplace(box->text(), box->boundingBox().topLeft());
    return places;
}

class ContactsPrintJourney : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        contacts.setPath(platform::ContactStore::defaultFolder());
        contacts.removeRecursively();
        person("Friends", "ann", "Archer", "Ann", "1 Oak Lane");
        person("Friends", "bob", "Baker", "Bob", "2 Elm Road");
        person("Clients", "cara", "Cole", "Cara", "3 Pine Way");
        person("Clients", "dan", "Dunn", "Dan", "4 Birch Close");
        // The windows read the folder as it now is.
        platform::ContactStore::setSharedStore(nullptr);
        platform::Printers::setSource(std::make_shared<OnePrinter>());
        platform::PrintOperation::setPanelHandler([this](QPrinter& printer) {
            ++panelsShown;
            if (printTo.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printTo);
            return true;
        });
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        platform::PrintOperation::setPanelHandler({});
        platform::Printers::setSource(nullptr);
        platform::PrintInfo::forgetSharedPrintInfo();
        for (const char* key : {"Printer Calibration Array", "Preferred Printer", "My Person ID"})
            defaults().removeObjectForKey(QLatin1String(key));
        LayoutChooser::forgetChoices();
        contacts.removeRecursively();
        platform::ContactStore::setSharedStore(nullptr);
    }

    // A card in the group's folder.
    void person(const char* group, const char* file, const char* last, const char* first,
                const char* street) const
    {
        ASSERT_TRUE(contacts.mkpath(QLatin1String(group)));
        QFile card(contacts.filePath(QStringLiteral("%1/%2.vcf").arg(group, file)));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%2;%3;;;\r\n"
                                  "FN:%3 %2\r\nADR;TYPE=home:;;%4;Springfield;IL;62701;USA\r\n"
                                  "END:VCARD\r\n")
                       .arg(QLatin1String(file), QLatin1String(last), QLatin1String(first),
                            QLatin1String(street))
                       .toUtf8());
    }

    // The contacts list the preview shows; nullptr when none is shown.
    LBContactColumns* contactsList() const
    {
        auto* columns = window->window()->findChild<LBContactColumns*>();
        return columns && columns->groupTable()->isVisible() ? columns : nullptr;
    }

    // Clicks the row of that text in the table, with the keys held.
    static void clickRow(QTableView* table, const QString& text,
                         Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QAbstractItemModel* rows = table->model();
        QStringList texts;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            texts << index.data().toString();
            if (texts.last() != text)
                continue;
            QTest::mouseClick(table->viewport(), Qt::LeftButton, keys,
                              table->visualRect(index).center());
            runPostedEvents();
            return;
        }
        FAIL() << "no row " << text.toStdString() << " among "
               << texts.join(QStringLiteral(" | ")).toStdString();
    }

    // File > Preferred Printer opened; nullptr when the window has none.
    QMenu* openPreferredPrinterMenu() const
    {
        window->validateMenus();
        QAction* submenuItem =
            window->menuItemWithSelector(QStringLiteral("preferredPrinterMenu:"));
        if (!submenuItem || !submenuItem->menu())
            return nullptr;
        Q_EMIT submenuItem->menu()->aboutToShow();
        return submenuItem->menu();
    }

    // The item of that text in the menu; nullptr when there is none.
    static QAction* menuItem(const QMenu* menu, const QString& text)
    {
        for (QAction* item : menu->actions())
            if (item->text() == text)
                return item;
        return nullptr;
    }

    // Chooses the printer in File > Preferred Printer, once the menu lists it.
    void choosePreferredPrinter(const QString& name) const
    {
        QMenu* printers = openPreferredPrinterMenu();
        ASSERT_NE(printers, nullptr);
        ASSERT_TRUE(waitFor([&] { return menuItem(printers, name) != nullptr; }))
            << "no printer " << name.toStdString() << " in the menu";
        QAction* item = menuItem(printers, name);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }

    // File > Print… by its keys, the print panel answered with printing into the file.
    std::unique_ptr<Poppler::Document> print(const QString& name)
    {
        printTo = folder.filePath(name);
        const int panelsBefore = panelsShown;
        pressPrintKeys();
        EXPECT_TRUE(waitFor([&] { return panelsShown == panelsBefore + 1; }))
            << "File > Print… showed no print panel";
        return Poppler::Document::load(printTo);
    }

    // Ctrl+P in the window, brought to the front first as the user has it.
    void pressPrintKeys()
    {
        window->window()->activateWindow();
        EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == window->window(); }))
            << "the window did not come to the front";
        QTest::keyClick(window->window(), Qt::Key_P, Qt::ControlModifier);
    }

    // File > New, the chooser clicked through to the project's sheet (the first one whose
    // name begins with the text) and its first design, the address question answered with
    // its first button (which adds the address), then preview with its contacts list.
    LBContactColumns* newAddressedDesignInPreview(const QString& project, const QString& sheet)
    {
        newDocumentFromTheKeys();
        if (HasFatalFailure())
            return nullptr;
        {
            const LayoutChooser chooser(window->window());
            EXPECT_FALSE(chooser.empty()) << "no chooser on the new window";
            if (chooser.empty())
                return nullptr;
            chooser.chooseFirstDesign(project, sheet);
            EXPECT_TRUE(waitFor([&chooser] { return !chooser.sheet()->isVisible(); }))
                << "the chooser stayed open";
        }
        if (HasFatalFailure())
            return nullptr;
        EXPECT_EQ(alerts.messages().filter(QStringLiteral("pre-formatted address")).size(), 1)
            << alerts.messages().join(u'\n').toStdString();
        alerts.clear();
        if (window->mode() != LBWindowController::PreviewMode) {
            EXPECT_TRUE(choose("switchToViewMode:"));
        }
        EXPECT_EQ(window->mode(), LBWindowController::PreviewMode);
        LBContactColumns* list = contactsList();
        EXPECT_NE(list, nullptr) << "no contacts list in preview";
        return list;
    }

    // A sheet of address labels in preview, the Friends group clicked in the contacts
    // list, which chooses both its people.
    void chooseTheFriends()
    {
        LBContactColumns* list =
            newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
        ASSERT_NE(list, nullptr);
        clickRow(list->groupTable(), QStringLiteral("Friends"));
        ASSERT_EQ(list->personTable()->model()->rowCount(), 2);
        auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
        ASSERT_NE(services, nullptr);
        ASSERT_EQ(services->numSelectedPeople(), 2);
    }

    // A new envelope design in preview, the group "Guests" clicked in its contacts list:
    // Gil Grant and Hal Hayes with the cards the test put in the folder or its subfolders.
    // Null, the failure reported, when there is no contacts list.
    LBContactColumns* envelopesForTheGuests()
    {
        person("Guests", "gil", "Grant", "Gil", "7 Hill Road");
        person("Guests", "hal", "Hayes", "Hal", "8 Lake Road");
        platform::ContactStore::setSharedStore(nullptr);
        openDocument();
        LBContactColumns* list =
            newAddressedDesignInPreview(QStringLiteral("Envelopes"), QStringLiteral("Size 10"));
        if (list)
            clickRow(list->groupTable(), QStringLiteral("Guests"));
        return list;
    }

    // File > Printer Calibration…: the printer, shown first, moved that many points right
    // and down, saved.
    void calibrate(const QString& printer, int right, int down)
    {
        ASSERT_TRUE(choose("openPrinterCalibrationSheet:"));
        auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
        ASSERT_NE(services, nullptr);
        // The sheet comes once the printers are listed.
        ASSERT_TRUE(waitFor([services] {
            return services->calibrationController()
                   && services->calibrationController()->calibrationWindow()->isVisible();
        })) << "no calibration sheet";
        LBPrintCalibrationController* calibration = services->calibrationController();
        QDialog* sheet = calibration->calibrationWindow();
        EXPECT_EQ(calibration->printerPopup()->currentText(), printer);
        for (auto [field, value] : {std::pair{calibration->horizontalField(), right},
                                    std::pair{calibration->verticalField(), down}}) {
            field->selectAll();
            QTest::keyClicks(field, QString::number(value));
        }
        QPushButton* save = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(waitFor([sheet] { return !sheet->isVisible(); })) << "the sheet stayed open";
    }

    // One sheet each, every word of the second moved by the offset, within the tolerance.
    static void expectEveryWordMoved(const Poppler::Document& plain, const Poppler::Document& moved,
                                     QPointF offset, double tolerance)
    {
        ASSERT_EQ(plain.numPages(), 1);
        ASSERT_EQ(moved.numPages(), 1);
        const std::map<QString, QPointF> before = wordPlaces(*plain.page(0));
        const std::map<QString, QPointF> after = wordPlaces(*moved.page(0));
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [word, place] : before) {
            ASSERT_TRUE(after.count(word)) << word.toStdString();
            EXPECT_NEAR(after.at(word).x() - place.x(), offset.x(), tolerance)
                << word.toStdString();
            EXPECT_NEAR(after.at(word).y() - place.y(), offset.y(), tolerance)
                << word.toStdString();
        }
    }

    // The driver of the PDF printer queue the print system's package brings.
    const QString cupsPdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

    // Printing to the print server's queues: the system's printers (the server's), the
    // print panel answered with Print as it stands.
    void printToTheSystemsPrinters()
    {
        platform::Printers::setSource(nullptr);
        platform::PrintInfo::forgetSharedPrintInfo();
        platform::PrintOperation::setPanelHandler([this](QPrinter&) {
            ++panelsShown;
            return true;
        });
    }

    // The one alert that the document could not be printed, and its reason.
    QString failureReason()
    {
        EXPECT_TRUE(waitFor([this] { return !alerts.isEmpty(); }, 4 * generousDeadlineMs))
            << "nothing said";
        runPostedEvents();
        EXPECT_EQ(alerts.messages().filter(QStringLiteral("could not be printed")).size(), 1)
            << alerts.messages().join(u'\n').toStdString();
        return alerts.informativeTexts().join(u'\n');
    }

    // File > Print… on an envelope: the sheet that asks how the printer takes it answered
    // with its Print, then the print panel with printing into the file.
    std::unique_ptr<Poppler::Document> printEnvelopes(const QString& name)
    {
        printTo = folder.filePath(name);
        const int panelsBefore = panelsShown;
        pressPrintKeys();
        LBEnvelopeFeedSheet* feed = nullptr;
        EXPECT_TRUE(waitFor([&] {
            feed = window->window()->findChild<LBEnvelopeFeedSheet*>();
            return feed && feed->isVisible();
        })) << "no envelope feed sheet";
        if (!feed || !feed->isVisible())
            return nullptr;
        QPushButton* go = nullptr;
        for (QPushButton* button : feed->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Print"))
                go = button;
        EXPECT_NE(go, nullptr) << "no Print on the feed sheet";
        if (!go)
            return nullptr;
        QTest::mouseClick(go, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return panelsShown == panelsBefore + 1; })) << "no print panel";
        return Poppler::Document::load(printTo);
    }

    // The last names among these that each page of the document holds, a page's names
    // joined by spaces, sorted by the pages' names.
    static QStringList namesByPage(const Poppler::Document& printed, const QStringList& names)
    {
        QStringList pages;
        for (int i = 0; i < printed.numPages(); ++i) {
            const QString text = printed.page(i)->text(QRectF());
            QStringList found;
            for (const QString& name : names)
                if (text.contains(name))
                    found << name;
            pages << found.join(u' ');
        }
        pages.sort();
        return pages;
    }

    QDir contacts;
    QString printTo;
    int panelsShown = 0;
};

} // namespace

// At the launch the contacts folder is read once the first window is on the screen: the
// window comes without waiting for that read and lists the groups and people once it is
// over.
TEST_F(ContactsPrintJourney, TheContactsReadAfterTheLaunchAreListedOnceRead)
{
    platform::ContactStore::setSharedStoreReadInBackground(true);
    const auto readAtOnce =
        qScopeGuard([] { platform::ContactStore::setSharedStoreReadInBackground(false); });
    openDocument();
    // (A design without contact fields keeps the list hidden; it is filled all the same.)
    auto* list = window->window()->findChild<LBContactColumns*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(waitFor([list] { return list->personTable()->model()->rowCount() > 0; }))
        << "no people listed";
    EXPECT_FALSE(platform::ContactStore::sharedStoreIsBeingRead());
    const auto texts = [](QTableView* table) {
        QStringList rows;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            rows << table->model()->index(row, 0).data().toString();
        return rows;
    };
    EXPECT_EQ(texts(list->groupTable()).mid(1),
              QStringList({QStringLiteral("Clients"), QStringLiteral("Friends")}));
    EXPECT_EQ(list->personTable()->model()->rowCount(), 4);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// A contacts file far larger than it looks (a sparse file of 200 GB) is left out of the
// contacts, and the user hears which file it is and its size, once for the contacts read;
// the other people are listed.
TEST_F(ContactsPrintJourney, AContactsFileTooLargeToReadIsNamedWithItsSize)
{
    QFile huge(contacts.filePath(QStringLiteral("Friends/everyone.vcf")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("BEGIN:VCARD\r\n");
    ASSERT_TRUE(huge.resize(200'000'000'000)) << huge.errorString().toStdString();
    huge.close();
    // The contacts read anew (as the program's next start reads them): named again.
    for (const char* read : {"first read", "read again"}) {
        SCOPED_TRACE(read);
        alerts.clear();
        platform::ContactStore::setSharedStore(nullptr);
        openDocument();
        ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "nothing said";
        runPostedEvents();
        EXPECT_EQ(alerts.messages(),
                  QStringList(QStringLiteral(
                      "The contacts file \u201cFriends/everyone.vcf\u201d could not be read.")));
        EXPECT_TRUE(alerts.informativeTexts().join(u'\n').startsWith(
            QStringLiteral("The file \u201ceveryone.vcf\u201d is 200 GB, more than Veltrin reads "
                           "as a contacts file (500 MB).")))
            << alerts.informativeTexts().join(u'\n').toStdString();
        auto* list = window->window()->findChild<LBContactColumns*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->personTable()->model()->rowCount(), 4);
        document->close();
    }
}

// A group folder and a card whose names are Latin-1 bytes, not UTF-8 (made under another
// locale, or unpacked from an old archive), are in the contacts list with everyone else,
// the group under its readable name.
TEST_F(ContactsPrintJourney, ContactsNamedInLatin1AreListed)
{
    const QByteArray folderBytes = QFile::encodeName(contacts.path());
    // Removed by their bytes: the folder's own removal cannot name them.
    const auto removeThem = qScopeGuard([&folderBytes] {
        ::unlink(folderBytes + "/M\xfcller/J\xf6rg.vcf");
        ::rmdir(folderBytes + "/M\xfcller");
        ::unlink(folderBytes + "/Andr\xe9.vcf");
    });
    ASSERT_EQ(::mkdir(folderBytes + "/M\xfcller", 0700), 0);
    for (const auto& [path, uid] :
         {std::pair{folderBytes + "/M\xfcller/J\xf6rg.vcf", QByteArray("jorg")},
          std::pair{folderBytes + "/Andr\xe9.vcf", QByteArray("andre")}}) {
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + uid
                                + ";;;;\r\nADR;TYPE=home:;;5 Ash Row;Springfield;IL;62701;USA\r\n"
                                  "END:VCARD\r\n";
        const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(::write(handle, card.constData(), size_t(card.size())), card.size());
        ::close(handle);
    }
    platform::ContactStore::setSharedStore(nullptr);
    openDocument();
    auto* list = window->window()->findChild<LBContactColumns*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->personTable()->model()->rowCount() == 6; }))
        << list->personTable()->model()->rowCount() << " people listed";
    QStringList groups;
    for (int row = 1; row < list->groupTable()->model()->rowCount(); ++row)
        groups << list->groupTable()->model()->index(row, 0).data().toString();
    EXPECT_EQ(groups, (QStringList{"Clients", "Friends", QStringLiteral("M\u00fcller")}));
    clickRow(list->groupTable(), QStringLiteral("M\u00fcller"));
    EXPECT_EQ(list->personTable()->model()->rowCount(), 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// While the contacts are listed, a card added to a group folder named in Latin-1 bytes, a
// group folder so named brought in whole, and a card added to that one later are in the list
// as soon as the folder has changed.
TEST_F(ContactsPrintJourney, CardsAddedUnderFoldersNamedInLatin1AreListedAsTheyCome)
{
    const QByteArray folderBytes = QFile::encodeName(contacts.path());
    QTemporaryDir elsewhere;
    const QByteArray outside = QFile::encodeName(elsewhere.path()) + "/\xc9quipe";
    const auto removeThem = qScopeGuard([&] {
        for (const QByteArray& folder :
             {folderBytes + "/M\xfcller", folderBytes + "/\xc9quipe", outside})
            removeTreeOfBytes(folder);
    });
    const auto card = [](const QByteArray& path, const QByteArray& uid) {
        const QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + uid
                                + ";;;;\r\nADR;TYPE=home:;;5 Ash Row;Springfield;IL;62701;USA\r\n"
                                  "END:VCARD\r\n";
        const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool written =
            handle >= 0 && ::write(handle, text.constData(), size_t(text.size())) == text.size();
        if (handle >= 0)
            ::close(handle);
        return written;
    };
    ASSERT_EQ(::mkdir(folderBytes + "/M\xfcller", 0700), 0);
    ASSERT_TRUE(card(folderBytes + "/M\xfcller/J\xf6rg.vcf", "jorg"));
    platform::ContactStore::setSharedStore(nullptr);
    openDocument();
    auto* list = window->window()->findChild<LBContactColumns*>();
    ASSERT_NE(list, nullptr);
    const auto listed = [list](int count) {
        return waitFor([&] { return list->personTable()->model()->rowCount() == count; });
    };
    ASSERT_TRUE(listed(5)) << list->personTable()->model()->rowCount() << " people listed";

    ASSERT_TRUE(card(folderBytes + "/M\xfcller/Zo\xe9.vcf", "zoe"));
    EXPECT_TRUE(listed(6)) << "a card added to the group is not listed";
    ASSERT_EQ(::mkdir(outside.constData(), 0700), 0);
    ASSERT_TRUE(card(outside + "/Andr\xe9.vcf", "andre"));
    ASSERT_EQ(::rename(outside.constData(), (folderBytes + "/\xc9quipe").constData()), 0);
    EXPECT_TRUE(listed(7)) << "a group brought in is not listed";
    ASSERT_TRUE(card(folderBytes
                         + "/\xc9quipe/Lo\xef"
                           "c.vcf",
                     "loic"));
    EXPECT_TRUE(listed(8)) << "a card added to the new group is not listed";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
}

// File > Print One Copy prints without a panel: on a computer without a printer nothing can
// come out, and the user is told so rather than left waiting.
TEST_F(ContactsPrintJourney, PrintOneCopyWithoutAPrinterSaysWhyNothingPrinted)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up here: the job would go to it";
    openDocument();
    ASSERT_TRUE(choose("printOneCopy:"));
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "nothing said";
    runPostedEvents();
    ASSERT_EQ(alerts.messages().filter(QStringLiteral("could not be printed")).size(), 1)
        << alerts.messages().join(u'\n').toStdString();
    EXPECT_TRUE(
        alerts.informativeTexts().join(u'\n').contains(QStringLiteral("No printer is set up")))
        << alerts.informativeTexts().join(u'\n').toStdString();
    EXPECT_FALSE(LBDocument::isPrinting());
}

// Printing from design: while the print panel is up the graphics stand at their page
// positions for the job, which the canvas does not draw; it goes on showing the design as it
// was, not an empty window, and draws the page again once the panel is answered.
TEST_F(ContactsPrintJourney, TheDesignStaysOnTheCanvasWhileThePrintPanelIsUp)
{
    openDocument();
    enterDesign();
    ASSERT_TRUE(choose("createTextBoxAction:", 1));
    ASSERT_TRUE(waitFor([this] { return layer().size() == 1; })) << "no text box";
    const QImage before = canvas()->grab().toImage();
    QImage duringPanel;
    platform::PrintOperation::setPanelHandler([&](QPrinter&) {
        ++panelsShown;
        runPostedEvents(); // the canvas draws what the job changed
        duringPanel = canvas()->grab().toImage();
        return false;
    });
    pressPrintKeys();
    ASSERT_TRUE(waitFor([this] { return panelsShown == 1; })) << "no print panel";
    // The same picture; the page's shadow, laid over what lies under the canvas once more,
    // may differ in its last bits.
    const auto sameLook = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))})
                    > 8)
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(sameLook(duringPanel, before)) << "the canvas changed while the panel was up";
    EXPECT_FALSE(LBDocument::isPrinting());
    // The page drawn again (the text box now unselected): not an empty canvas.
    const QImage after = canvas()->grab().toImage();
    bool drawn = false;
    for (int y = 0; y < after.height() && !drawn; y += 4)
        for (int x = 0; x < after.width() && !drawn; x += 4)
            drawn = qAlpha(after.pixel(x, y)) == 255;
    EXPECT_TRUE(drawn) << "the canvas stayed empty after the panel";
}

TEST_F(ContactsPrintJourney, OneGroupPrintsAloneAndTheCalibrationMovesIt)
{
    openDocument();
    ASSERT_NO_FATAL_FAILURE(chooseTheFriends());

    // A print without a calibration for the printer the jobs go to.
    choosePreferredPrinter(QStringLiteral("Office Laser"));
    const std::unique_ptr<Poppler::Document> plain = print(QStringLiteral("Plain.pdf"));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(calibrate(QStringLiteral("Office Laser"), 9, 5));
    const std::unique_ptr<Poppler::Document> moved = print(QStringLiteral("Calibrated.pdf"));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();

    // The Friends and nobody else.
    ASSERT_EQ(plain->numPages(), 1);
    const QString text = plain->page(0)->text(QRectF());
    for (const char* friendName : {"Archer", "Baker", "Oak", "Elm"})
        EXPECT_TRUE(text.contains(QLatin1String(friendName))) << friendName;
    for (const char* client : {"Cole", "Dunn", "Pine", "Birch"})
        EXPECT_FALSE(text.contains(QLatin1String(client))) << client;
    expectEveryWordMoved(*plain, *moved, QPointF(9, 5), 0.05);
}

// The same sheet printed through the print panel to a queue of the print system whose own
// paper is A4: the jobs go out on the sheet's Letter paper, not the printer's, and the
// calibration moves them.
TEST_F(ContactsPrintJourney, OneGroupPrintsOnTheSheetsPaperThroughThePrintSystem)
{
    START_PRINT_SERVER_OR_SKIP(server);
    const QString queue = QStringLiteral("Office_PDF");
    const std::optional<QString> refused = server.addQueue(queue, cupsPdfDriver);
    ASSERT_FALSE(refused) << refused->toStdString();
    // The system's printers, and new documents on the paper of its default printer.
    platform::Printers::setSource(nullptr);
    platform::PrintInfo::forgetSharedPrintInfo();
    const auto forgetPrinter = qScopeGuard([] { platform::PrintInfo::forgetSharedPrintInfo(); });
    // The real panel, answered with Print as it comes up.
    platform::PrintOperation::setPanelHandler({});
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [this] {
        if (auto* panel = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            ++panelsShown;
            panel->accept();
        }
    });
    user.start(20);

    openDocument();
    ASSERT_NO_FATAL_FAILURE(chooseTheFriends());
    const auto printedJob = [&](int jobs) -> std::unique_ptr<Poppler::Document> {
        pressPrintKeys();
        // A job goes through the server's filters and backend: a loaded machine takes its time.
        if (!waitFor([&] { return server.jobFiles().size() >= jobs; }, 4 * generousDeadlineMs)) {
            ADD_FAILURE() << "no job came out of the queue:\n" << server.errorLog().toStdString();
            return nullptr;
        }
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(u'\n').toStdString();
        return Poppler::Document::load(server.jobFiles().at(jobs - 1));
    };
    const std::unique_ptr<Poppler::Document> plain = printedJob(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NO_FATAL_FAILURE(calibrate(queue, 9, 5));
    const std::unique_ptr<Poppler::Document> moved = printedJob(2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(panelsShown, 2);

    for (const Poppler::Document* job : {plain.get(), moved.get()}) {
        ASSERT_GE(job->numPages(), 1);
        const QSizeF paper = job->page(0)->pageSizeF();
        EXPECT_NEAR(paper.width(), 612, 0.5);
        EXPECT_NEAR(paper.height(), 792, 0.5);
    }
    // (The queue's filters turn the job into PostScript of 300 dots an inch, and its words
    // into glyphs that name no letters: each word keeps its place to a dot or so.)
    expectEveryWordMoved(*plain, *moved, QPointF(9, 5), 0.5);
}

// A sheet sent to a queue of the print system that does not print it is not passed over as
// printed: the user hears that the document could not be printed, with the print system's
// own reason, from File > Print… and File > Print One Copy alike. A job that would only
// wait on its queue (a stopped printer, a backend that could not send it) is taken off it,
// and nothing comes out.
TEST_F(ContactsPrintJourney, AJobThePrintSystemRefusesOrCannotPrintIsReportedWithItsReason)
{
    START_PRINT_SERVER_OR_SKIP(server);
    printToTheSystemsPrinters();
    const QString nowhere = QStringLiteral("testpdf:") + server.outputFolder() + "/missing";
    struct Case
    {
        const char* queue;
        QStringList setUp; // a tool and its arguments
        bool oneCopy;      // File > Print One Copy, else File > Print…
        const char* reason;
    } const cases[] = {
        {"Refusing",
         {"cupsreject", "-r", "Moving offices", "Refusing"},
         false,
         "not accepting jobs. The queue\u2019s message: \u201cMoving offices\u201d."},
        {"Paused", {"cupsdisable", "-r", "Out of labels", "Paused"}, true, "Out of labels"},
        {"Failing", {"lpadmin", "-p", "Failing", "-v", nowhere}, false, "cannot be written"},
        {"Giving_Up",
         {"lpadmin", "-p", "Giving_Up", "-v", nowhere, "-o", "printer-error-policy=abort-job"},
         true,
         "cannot be written"},
    };
    openDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        const QString queue = QLatin1String(c.queue);
        const std::optional<QString> refused = server.addQueue(queue, cupsPdfDriver);
        ASSERT_FALSE(refused) << refused->toStdString();
        const std::optional<QString> failed = server.command(c.setUp.first(), c.setUp.mid(1));
        ASSERT_FALSE(failed) << failed->toStdString();
        ASSERT_NO_FATAL_FAILURE(choosePreferredPrinter(queue));
        alerts.clear();
        if (c.oneCopy)
            ASSERT_TRUE(choose("printOneCopy:"));
        else
            pressPrintKeys();
        const QString reason = failureReason();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
        QString waiting;
        ASSERT_FALSE(
            server.command(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &waiting));
        EXPECT_TRUE(waiting.trimmed().isEmpty()) << waiting.toStdString();
        EXPECT_FALSE(LBDocument::isPrinting());
    }
    EXPECT_EQ(panelsShown, 2);
    EXPECT_TRUE(server.jobFiles().isEmpty()) << server.jobFiles().join(u' ').toStdString();
}

// The print server stopped (SIGSTOP) as File > Print… is chosen, or stopped or killed while
// the job waits to print: the window answers all the while, and the user hears the cause in
// plain words: the print panel, which would freeze listing the printers of a server that does
// not answer, is not opened; a server that stopped answering; a server that went away.
TEST_F(ContactsPrintJourney, AStoppedOrVanishedPrintServerIsToldWhileTheWindowAnswers)
{
    const int answerLimit = platform::PrintJob::answerLimitMs();
    const auto restore =
        qScopeGuard([answerLimit] { platform::PrintJob::setAnswerLimitMs(answerLimit); });
    struct Case
    {
        const char* what;
        bool midJob; // the server goes once the job waits to print, else before the command
        void (PrintServer::*end)();
        const char* told;
    } const cases[] = {
        {"stopped before the command", false, &PrintServer::stop,
         "The print server does not answer (it may be stopped, or too busy), so its printers "
         "cannot be listed."},
        {"stopped while the job waits to print", true, &PrintServer::stop,
         "The print server stopped answering while the job on \u201cOffice_PDF\u201d waited to "
         "print: it may not print."},
        {"killed while the job waits to print", true, &PrintServer::kill,
         "The print server went away while the job on \u201cOffice_PDF\u201d waited to print: it "
         "may not print."},
    };
    openDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        START_PRINT_SERVER_OR_SKIP(server);
        printToTheSystemsPrinters();
        platform::PrintJob::setAnswerLimitMs(answerLimit);
        const QString queue = QStringLiteral("Office_PDF");
        const std::optional<QString> refused = server.addQueue(queue, cupsPdfDriver);
        ASSERT_FALSE(refused) << refused->toStdString();
        ASSERT_NO_FATAL_FAILURE(choosePreferredPrinter(queue));
        alerts.clear();
        const int panels = panelsShown;
        if (c.midJob) {
            server.holdPrinting(true);
            pressPrintKeys();
            ASSERT_TRUE(waitFor([&] { return server.jobsBegun() == 1; }, 4 * generousDeadlineMs))
                << server.errorLog().toStdString();
            // (The program hears that the print system has the whole document a moment after
            // the printer begins it, later on a busy machine: the job waits to print once it
            // has.)
            ASSERT_TRUE(waitFor(
                [&] {
                    const QList<QObject*> children = document->children();
                    return std::any_of(children.begin(), children.end(), [](QObject* child) {
                        const auto* job = dynamic_cast<platform::PrintJob*>(child);
                        return job && job->handedOver();
                    });
                },
                4 * generousDeadlineMs))
                << "the program never heard that the print system has the job";
        }
        // (A server that answers, however busy the machine, is not cut short meanwhile.)
        platform::PrintJob::setAnswerLimitMs(2000);
        (server.*c.end)();
        // (Watched once the server is gone: the test's own wait for a killed server to end
        // holds the window's thread, the program's does not.)
        const EventLoopWatch watch([this] { return alerts.isEmpty(); });
        if (!c.midJob)
            pressPrintKeys();
        const QString reason = failureReason();
        // A stopped server is waited for up to the answer limit, all of it with the window
        // answering; a killed one is heard at once.
        if (c.end == &PrintServer::stop) {
            EXPECT_TRUE(watch.answered()) << watch.firingsWhileRunning();
        }
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.told))) << reason.toStdString();
        EXPECT_EQ(panelsShown - panels, c.midJob ? 1 : 0);
        EXPECT_FALSE(LBDocument::isPrinting());
    }
}

// The printers a user is shown are asked for without holding the window up, on every route
// that shows them: File > Preferred Printer, File > Printer Calibration… and a label
// printer's design chosen after File > New (which takes the label printer among them). With
// the print server running they are listed; stopped (SIGSTOP), the window answers while the
// user hears in plain words that the server does not answer, and the menu keeps the printers
// it last listed; running again, they are listed again.
TEST_F(ContactsPrintJourney, EveryRouteListsThePrintersOrTellsAStoppedServerWhileTheWindowAnswers)
{
    START_PRINT_SERVER_OR_SKIP(server);
    printToTheSystemsPrinters();
    const QString office = QStringLiteral("Office_PDF");
    const QString labels = QStringLiteral("Desk_Labels");
    // A label printer of the designs' maker: the PDF queue's driver under its model's name.
    QFile pdfDriver(cupsPdfDriver);
    ASSERT_TRUE(pdfDriver.open(QIODevice::ReadOnly));
    QFile labelDriver(folder.filePath(QStringLiteral("label-printer.ppd")));
    ASSERT_TRUE(labelDriver.open(QIODevice::WriteOnly));
    labelDriver.write(pdfDriver.readAll().replace("Generic CUPS-PDF Printer", "QL-700"));
    labelDriver.close();
    // (The queue added last is the default printer, whose name new documents start with.)
    for (const auto& [queue, driver] :
         {std::pair{labels, labelDriver.fileName()}, std::pair{office, cupsPdfDriver}}) {
        const std::optional<QString> refused = server.addQueue(queue, driver);
        ASSERT_FALSE(refused) << refused->toStdString();
    }
    openDocument();
    const QString notAnswering = platform::Printers::serverDoesNotAnswer();

    QMenu* menu = nullptr;
    const auto calibration = [this]() -> LBPrintCalibrationController* {
        auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
        LBPrintCalibrationController* sheet =
            services ? services->calibrationController() : nullptr;
        return sheet && sheet->calibrationWindow()->isVisible() ? sheet : nullptr;
    };
    const auto toldOnce = [this, &notAnswering](const char* message) {
        const QString told = QLatin1String(message);
        return alerts.messages().count(told) == 1
               && alerts.informativeTexts()
                      .at(alerts.messages().indexOf(told))
                      .startsWith(notAnswering);
    };
    struct Route
    {
        const char* what;
        std::function<void()> prepare; // what the user does before the printers are asked for
        std::function<void()> ask;     // as the user does
        std::function<bool()> listed;  // with the server answering
        std::function<bool()> told;    // with the server stopped
        std::function<void()> done;    // puts away what was shown
    } const routes[] = {
        {"File > Preferred Printer", [] {}, [&] { menu = openPreferredPrinterMenu(); },
         [&] {
             return menu && menuItem(menu, office) && menuItem(menu, labels)
                    && !menuItem(menu, notAnswering);
         },
         [&] {
             QAction* trouble = menu ? menuItem(menu, notAnswering) : nullptr;
             return trouble && !trouble->isEnabled() && menuItem(menu, office);
         },
         [] {}},
        {"File > Printer Calibration…", [] {},
         [&] { ASSERT_TRUE(choose("openPrinterCalibrationSheet:")); },
         [&] { return calibration() && calibration()->printerPopup()->findText(labels) >= 0; },
         [&] { return toldOnce("The printers cannot be calibrated now.") && !calibration(); },
         [&] {
             if (calibration())
                 calibration()->cancelAction();
         }},
        {"a label printer's design from File > New",
         [&] {
             ASSERT_NO_FATAL_FAILURE(newDocumentFromTheKeys());
             const LayoutChooser chooser(window->window());
             chooser.clickProject(QStringLiteral("Labels"));
             chooser.clickButton(QStringLiteral("Continue"));
             ASSERT_EQ(chooser.step(), 1);
             chooser.clickSheetContaining(QStringLiteral("DK-1201"));
             chooser.clickButton(QStringLiteral("Continue"));
             ASSERT_EQ(chooser.step(), 2);
             chooser.clickFirstTemplate();
         },
         [&] { LayoutChooser(window->window()).clickButton(QStringLiteral("Choose")); },
         [&] { return document->printInfo().printerName() == labels; },
         [&] {
             return toldOnce("The label printer could not be chosen.")
                    && document->printInfo().printerName() != labels;
         },
         [] {}},
    };
    for (const char* phase : {"running", "stopped", "running again"}) {
        SCOPED_TRACE(phase);
        const bool stopped = phase == std::string_view("stopped");
        if (stopped)
            server.stop();
        else
            server.resume();
        for (const Route& route : routes) {
            SCOPED_TRACE(route.what);
            ASSERT_NO_FATAL_FAILURE(route.prepare());
            alerts.clear();
            bool asked = false;
            const EventLoopWatch watch([&] { return stopped && asked && !route.told(); });
            ASSERT_NO_FATAL_FAILURE(route.ask());
            asked = true;
            EXPECT_TRUE(waitFor(stopped ? route.told : route.listed))
                << alerts.messages().join(u'\n').toStdString()
                << alerts.informativeTexts().join(u'\n').toStdString();
            if (stopped)
                EXPECT_TRUE(watch.answered()) << watch.firingsWhileRunning();
            else
                EXPECT_TRUE(alerts.messages().filter(QStringLiteral("print")).isEmpty())
                    << alerts.messages().join(u'\n').toStdString();
            route.done();
        }
    }
}

// The print server stops (SIGSTOP) right after it answered the check made before a print and
// before the printers are listed: what Qt then asks it (its printers and its default printer,
// which its printer and its panel ask first) is asked off the window's thread, within the
// answer limit. The window answers meanwhile (what it was sent after the server stopped
// arrives before the user hears anything), and the user hears that the server does not answer.
TEST_F(ContactsPrintJourney, AServerThatStopsRightAfterItsCheckIsToldWhileTheWindowAnswers)
{
    const int answerLimit = platform::PrintJob::answerLimitMs();
    const auto restore = qScopeGuard([answerLimit] {
        platform::PrintJob::setAnswerLimitMs(answerLimit);
        platform::PrintConnection::setServerCheckedHook({});
    });
    START_PRINT_SERVER_OR_SKIP(server);
    printToTheSystemsPrinters();
    const std::optional<QString> refused =
        server.addQueue(QStringLiteral("Office_PDF"), cupsPdfDriver);
    ASSERT_FALSE(refused) << refused->toStdString();
    openDocument();
    const QString notAnswering = platform::Printers::serverDoesNotAnswer();
    QMenu* menu = nullptr;
    struct Route
    {
        const char* what;
        std::function<void()> ask;
        std::function<bool()> told;
    } const routes[] = {
        {"File > Print…", [&] { pressPrintKeys(); },
         [&] {
             return alerts.messages().filter(QStringLiteral("could not be printed")).size() == 1
                    && alerts.informativeTexts().join(u'\n').contains(notAnswering);
         }},
        {"File > Preferred Printer", [&] { menu = openPreferredPrinterMenu(); },
         [&] { return menu && menuItem(menu, notAnswering); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        server.resume();
        // (A server that answers, however busy the machine, is not cut short meanwhile.)
        platform::PrintJob::setAnswerLimitMs(2000);
        alerts.clear();
        bool stopped = false;
        std::optional<bool> toldBeforeDelivery;
        platform::PrintConnection::setServerCheckedHook([&] {
            server.stop();
            stopped = true;
            QMetaObject::invokeMethod(
                qApp, [&] { toldBeforeDelivery = route.told(); }, Qt::QueuedConnection);
        });
        route.ask();
        ASSERT_TRUE(waitFor(route.told, 4 * generousDeadlineMs))
            << alerts.messages().join(u'\n').toStdString()
            << alerts.informativeTexts().join(u'\n').toStdString();
        platform::PrintConnection::setServerCheckedHook({});
        EXPECT_TRUE(stopped);
        ASSERT_TRUE(toldBeforeDelivery.has_value()) << "the window was held";
        EXPECT_FALSE(*toldBeforeDelivery) << "the window was held until the server was given up";
        EXPECT_EQ(panelsShown, 0);
        EXPECT_FALSE(LBDocument::isPrinting());
    }
}

// The print server's spool folder is full: the job's document is refused as it is written,
// and the user hears so with the print system's reason, and nothing is left on the queue.
TEST_F(ContactsPrintJourney, AJobAFullSpoolFolderCannotTakeIsReported)
{
    PrintServer server;
    QString whyNot;
    if (!server.limitSpool(4096, &whyNot) || !server.start(&whyNot))
        GTEST_SKIP() << "no print server with a small spool folder could start here: "
                     << whyNot.toStdString();
    printToTheSystemsPrinters();
    const QString queue = QStringLiteral("Office_PDF");
    const std::optional<QString> refused = server.addQueue(queue, cupsPdfDriver);
    ASSERT_FALSE(refused) << refused->toStdString();
    ASSERT_TRUE(server.fillSpool());
    openDocument();
    ASSERT_NO_FATAL_FAILURE(chooseTheFriends());
    pressPrintKeys();
    const QString reason = failureReason();
    EXPECT_TRUE(reason.contains(QStringLiteral("The print system could not take the job")))
        << reason.toStdString();
    QString waiting;
    ASSERT_FALSE(server.command(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}, &waiting));
    EXPECT_TRUE(waiting.trimmed().isEmpty()) << waiting.toStdString();
    EXPECT_TRUE(server.jobFiles().isEmpty());
    EXPECT_FALSE(LBDocument::isPrinting());
}

// The job is written into the temporary folder before it goes to the print system: with no
// room left there, the job is not sent cut short (nothing reaches the queue) and the user
// hears why.
TEST_F(ContactsPrintJourney, AJobTheTemporaryFolderHasNoRoomForIsReportedAndNotSent)
{
    START_PRINT_SERVER_OR_SKIP(server);
    SmallDisk temporary(64);
    if (!temporary.isMounted())
        GTEST_SKIP() << temporary.whyNot().toStdString();
    printToTheSystemsPrinters();
    const QString queue = QStringLiteral("Office_PDF");
    const std::optional<QString> refused = server.addQueue(queue, cupsPdfDriver);
    ASSERT_FALSE(refused) << refused->toStdString();
    openDocument();
    ASSERT_NO_FATAL_FAILURE(chooseTheFriends());
    ASSERT_TRUE(temporary.fillLeaving(0));
    const std::optional<QByteArray> previous =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restore = qScopeGuard([&previous] {
        if (previous)
            qputenv("TMPDIR", *previous);
        else
            qunsetenv("TMPDIR");
    });
    pressPrintKeys();
    const QString reason = failureReason();
    EXPECT_TRUE(reason.contains(QStringLiteral("No space left on device"))) << reason.toStdString();
    // No job at all, not even one that failed on the queue.
    QString jobs;
    ASSERT_FALSE(server.command(
        QStringLiteral("lpstat"),
        {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue}, &jobs));
    EXPECT_TRUE(jobs.trimmed().isEmpty()) << jobs.toStdString();
    EXPECT_FALSE(LBDocument::isPrinting());
}

// A person whose address is longer than the block that stands for it in design (a
// company, two street lines, a city, a postcode and a country) prints whole on the label
// made with the chooser's delivery address: every word within the first label, none cut
// off at the top or bottom of the box.
TEST_F(ContactsPrintJourney, ALongAddressPrintsWholeOnItsLabel)
{
    ASSERT_TRUE(contacts.mkpath(QStringLiteral("Abroad")));
    QFile card(contacts.filePath(QStringLiteral("Abroad/oliver.vcf")));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:oliver\r\nN:Brownlow;Oliver;;;\r\n"
               "FN:Oliver Brownlow\r\nORG:Northwind Traders\r\n"
               "ADR;TYPE=home:;;Flat 2\\n10 Kingsway Road;Manchester;;M1 1AA;United Kingdom\r\n"
               "END:VCARD\r\n");
    card.close();
    platform::ContactStore::setSharedStore(nullptr);
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
    ASSERT_NE(list, nullptr);
    clickRow(list->groupTable(), QStringLiteral("Abroad"));
    const std::unique_ptr<Poppler::Document> pdf = print(QStringLiteral("Long.pdf"));
    ASSERT_NE(pdf, nullptr);
    ASSERT_GE(pdf->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = pdf->page(0);
    // The sheet's first label: 0.1875 in from the left, 0.5 in from the top, 2.625 × 1 in.
    const QRectF label(13.5, 36, 189, 72);
    QStringList words;
    for (const std::unique_ptr<Poppler::TextBox>& box : page->textList()) {
        if (box->boundingBox().top() > 720)
            continue; // the page's number and date at its foot
        words << box->text();
        EXPECT_TRUE(label.contains(box->boundingBox()))
            << box->text().toStdString() << " lies outside the label";
    }
    for (const char* word : {"Oliver", "Brownlow", "Northwind", "Flat", "Kingsway", "Manchester"})
        EXPECT_TRUE(words.contains(QLatin1String(word))) << word;
}

// A POSTNET barcode of each person's postal code, beside the address on 5160 labels: the
// design shows the code of the person whose label the user last clicked in preview (the
// first person at first), as wide as it prints, and marks how far a longer code reaches.
TEST_F(ContactsPrintJourney, TheDesignShowsTheBarcodeOfThePersonChosenInPreview)
{
    ASSERT_TRUE(contacts.mkpath(QStringLiteral("Couriers")));
    for (const auto& [file, name, zip] :
         {std::tuple{"amy", "Adams;Amy", "62701-1234"}, std::tuple{"ben", "Bell;Ben", "62702"}}) {
        QFile card(contacts.filePath(QStringLiteral("Couriers/%1.vcf").arg(QLatin1String(file))));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%2;;;\r\n"
                                  "ADR;TYPE=home:;;1 Main St;Springfield;IL;%3;USA\r\n"
                                  "END:VCARD\r\n")
                       .arg(QLatin1String(file), QLatin1String(name), QLatin1String(zip))
                       .toUtf8());
    }
    platform::ContactStore::setSharedStore(nullptr);
    std::unique_ptr<LBDocument> design =
        designWithRecordsBarcode(LBPOSTNETBarcode, {{DimensionInfo::labelWidth, 189},
                                                    {DimensionInfo::labelHeight, 72},
                                                    {DimensionInfo::numRows, 10},
                                                    {DimensionInfo::numColumns, 3},
                                                    {DimensionInfo::topMargin, 36},
                                                    {DimensionInfo::leftMargin, 13.5},
                                                    {DimensionInfo::hLabelSpace, 9},
                                                    {DimensionInfo::vLabelSpace, 0}});
    static_cast<LBBarcodeImage&>(*design->graphicsOnPage(0)->value(1).first())
        .setBarcodeDataSource(LBBarcodeImage::ContactCodeField);
    openDocument(design.get());
    LBContactColumns* list = nullptr;
    ASSERT_TRUE(waitFor([&] { return (list = contactsList()) != nullptr; }))
        << "no contacts list in preview";
    clickRow(list->groupTable(), QStringLiteral("Couriers"));

    const auto postnetWidth = [](const char* code) {
        auto barcode = LBBarcodeImage::withBarcodeType(LBPOSTNETBarcode);
        barcode->setBarcodeDataString(QLatin1String(code));
        return barcode->barcodeImageSize().width();
    };
    struct Shown
    {
        const char* who;
        qint64 clickedLabel; // 0: none
        double width;
        bool marksWider;
    };
    for (const Shown& shown : {Shown{"Amy, the first", 0, postnetWidth("627011234"), false},
                               Shown{"Ben, clicked", 2, postnetWidth("62702"), true}}) {
        SCOPED_TRACE(shown.who);
        if (window->mode() != LBWindowController::PreviewMode) {
            ASSERT_TRUE(choose("switchToViewMode:"));
        }
        if (shown.clickedLabel > 0) {
            ASSERT_TRUE(steps::clickLabelInPreview(*window, shown.clickedLabel));
        }
        ASSERT_NO_FATAL_FAILURE(enterDesign());
        ASSERT_TRUE(choose("zoomToActualSize:"));
        ASSERT_TRUE(choose("zoomIn:"));
        ASSERT_TRUE(choose("deselectAll:"));
        const double z = canvas()->zoomFactor();
        const QImage picture = canvas()->grab().toImage();
        const QRectF frame = layer().first()->bounds();
        const QRect bars = darkPixelsBox(
            picture, QRectF(frame.topLeft() * z, QSizeF(180, 60) * z).toAlignedRect());
        ASSERT_FALSE(bars.isEmpty()) << "no bars on the canvas";
        EXPECT_NEAR(bars.width(), shown.width * z, z + 2.0);
        const int y = bars.center().y();
        const int longReach = int((frame.left() + postnetWidth("627011234")) * z);
        EXPECT_EQ(inWidestRecordMark(picture, QPoint((bars.right() + longReach) / 2, y)),
                  shown.marksWider);
    }
}

// An envelope made with its address fields prints the user's whole return address in its
// top-left corner: every line on the envelope, the city line unbroken.
TEST_F(ContactsPrintJourney, AnEnvelopePrintsTheWholeReturnAddressInItsCorner)
{
    defaults().setObject(QStringLiteral("dan"), QStringLiteral("My Person ID"));
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Envelopes"), QStringLiteral("Size 10"));
    ASSERT_NE(list, nullptr);
    clickRow(list->personTable(), QStringLiteral("Ann Archer"));

    // File > Print…: an envelope first asks how the printer takes it; its Print goes on to
    // the print panel.
    const std::unique_ptr<Poppler::Document> printed =
        printEnvelopes(QStringLiteral("Envelope.pdf"));
    ASSERT_NE(printed, nullptr);
    ASSERT_GE(printed->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = printed->page(0);
    const QSizeF size = page->pageSizeF();
    // The words of the envelope's top-left corner, by line (ligatures as their letters).
    std::map<int, QStringList> lines;
    for (const std::unique_ptr<Poppler::TextBox>& word : page->textList()) {
        const QRectF box = word->boundingBox();
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(box)) << word->text().toStdString();
        if (box.right() < size.width() / 3 && box.bottom() < size.height() / 3)
            lines[qRound(box.top())].append(word->text().normalized(QString::NormalizationForm_KC));
    }
    QStringList corner;
    for (const auto& [top, words] : lines)
        corner.append(words.join(u' '));
    EXPECT_EQ(corner, QStringList({QStringLiteral("Dan Dunn"), QStringLiteral("4 Birch Close"),
                                   QStringLiteral("Springfield IL 62701"), QStringLiteral("USA")}))
        << corner.join(QStringLiteral(" | ")).toStdString();
}

// Each row of the contacts list shows the icon of its kind (a group, a person) 2 points in
// from its left edge and in the middle of its height, whole and once, its name after it.
TEST_F(ContactsPrintJourney, EachContactRowShowsItsIconBeforeItsName)
{
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
    ASSERT_NE(list, nullptr);
    // One person chosen: the others' rows show as rows do.
    clickRow(list->personTable(), QStringLiteral("Bob Baker"));
    struct Row
    {
        QTableView* table;
        const char* name;
        const char* icon;
    };
    for (const Row& row : {Row{list->groupTable(), "Friends", "group"},
                           Row{list->personTable(), "Ann Archer", "person"}}) {
        SCOPED_TRACE(row.name);
        const QModelIndexList found =
            row.table->model()->match(row.table->model()->index(0, 0), Qt::DisplayRole,
                                      QLatin1String(row.name), 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        ASSERT_FALSE(row.table->selectionModel()->isSelected(found[0]));
        const QRect cell = row.table->visualRect(found[0]);
        const QImage shown = row.table->viewport()->grab().toImage();
        const QColor background = shown.pixelColor(cell.right() - 2, cell.center().y());

        // The icon as it is drawn at its size, over the row's background.
        const QSizeF size(14, 14);
        QImage icon(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        icon.fill(background);
        {
            QPainter painter(&icon);
            platform::GraphicsContext context(&painter, true);
            platform::GraphicsContext::Scope scope(context);
            const auto picture = platform::Image::imageNamed(QLatin1String(row.icon));
            ASSERT_NE(picture, nullptr);
            picture->drawInRect(QRectF(QPointF(0, 0), size));
        }
        const QPoint at(cell.x() + 2, cell.y() + int(std::ceil((cell.height() - 14) / 2.0)));
        int differing = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor want = icon.pixelColor(x, y);
                const QColor got = shown.pixelColor(at + QPoint(x, y));
                differing += std::abs(want.red() - got.red()) + std::abs(want.green() - got.green())
                                 + std::abs(want.blue() - got.blue())
                             > 60;
            }
        EXPECT_LE(differing, 4) << "of the icon's 196 pixels";
        // The name after it, beyond the icon and 3 points.
        int nameLeft = cell.right();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(shown.pixel(x, y)) < 90)
                    nameLeft = std::min(nameLeft, x);
        EXPECT_GE(nameLeft, cell.x() + 2 + 14 + 3) << "the name runs into the icon";
        EXPECT_LT(nameLeft, cell.x() + 60) << "no name after the icon";
    }
}

// In preview, the live-address badge in the corner of the envelope's return address lies
// under its text: every letter of "Dan Dunn" shows on the screen with the badge as without
// it (the badge's white arrow once hid the first letter on every envelope).
TEST_F(ContactsPrintJourney, TheReturnAddressShowsEveryLetterOverItsBadge)
{
    defaults().setObject(QStringLiteral("dan"), QStringLiteral("My Person ID"));
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Envelopes"), QStringLiteral("Size 10"));
    ASSERT_NE(list, nullptr);
    clickRow(list->personTable(), QStringLiteral("Ann Archer"));
    auto* preview = dynamic_cast<LBCreateController*>(window->createController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(window->textIsLocked());
    QCheckBox* live = preview->liveAddressCheckbox();
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->isChecked());
    std::shared_ptr<LBTextArea> returnAddress;
    for (const LBDocument::Layer& layer : *document->graphicsOnPage(0))
        for (const LBGraphicPtr& graphic : layer)
            if (auto box = std::dynamic_pointer_cast<LBTextArea>(graphic);
                box && box->textBoxType() == LBTextArea::ReturnAddressBox)
                returnAddress = box;
    ASSERT_NE(returnAddress, nullptr);
    ASSERT_TRUE(returnAddress->drawsAddressPopup());

    // The box's top-left corner on the screen, the badge's and a little more.
    const double z = preview->zoomFactor();
    const QPointF sheet = preview->sheetRect(0).topLeft();
    const QPointF corner = sheet + returnAddress->bounds().topLeft() * z;
    const QPoint onPageView = preview->pageView()->mapFrom(
        preview->scrollView()->viewport(),
        (corner - preview->scrollView()->documentVisibleRect().topLeft()).toPoint());
    const QRect shown(onPageView, QSize(int(std::ceil(60 * z)), int(std::ceil(30 * z))));
    const auto cornerOnScreen = [&] {
        runPostedEvents();
        return preview->pageView()->grab(shown).toImage();
    };
    const auto ink = [](const QImage& image) {
        QList<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 80)
                    points << QPoint(x, y);
        return points;
    };
    // (The sheets are drawn a moment after the person was clicked.)
    QImage withBadge;
    ASSERT_TRUE(waitFor([&] { return !ink(withBadge = cornerOnScreen()).isEmpty(); }))
        << "the return address shows nothing";

    // The badge turned off with its check box: the letters alone.
    QTest::mouseClick(live, Qt::LeftButton);
    ASSERT_FALSE(live->isChecked());
    ASSERT_FALSE(returnAddress->drawsAddressPopup());
    QImage letters;
    ASSERT_TRUE(waitFor([&] { return (letters = cornerOnScreen()) != withBadge; }))
        << "the badge did not go";
    const QList<QPoint> inked = ink(letters);
    ASSERT_GT(inked.size(), 20) << "no letters in the corner";
    int hidden = 0;
    for (const QPoint& point : inked)
        hidden += qGray(withBadge.pixel(point)) >= 128;
    EXPECT_EQ(hidden, 0) << "of " << inked.size() << " pixels of the letters";
}

// The people the user chose in preview stay chosen when the list is made again: after
// Preferences > Me > This Is Me, and after a card is added to the contacts folder (which
// puts a new person above them). The sheet printed then holds the same people.
TEST_F(ContactsPrintJourney, ThePeopleChosenStayChosenWhenTheContactsChange)
{
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
    ASSERT_NE(list, nullptr);
    clickRow(list->groupTable(), QStringLiteral("Clients"));
    clickRow(list->groupTable(), QStringLiteral("All"));
    clickRow(list->personTable(), QStringLiteral("Ann Archer"));
    clickRow(list->personTable(), QStringLiteral("Dan Dunn"), Qt::ControlModifier);
    auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
    ASSERT_NE(services, nullptr);
    const auto chosen = [&] {
        QStringList names;
        for (const QModelIndex& row : list->personTable()->selectionModel()->selectedRows())
            names << row.data().toString();
        names.sort();
        return names.join(QStringLiteral(", "));
    };
    const QString annAndDan = QStringLiteral("Ann Archer, Dan Dunn");
    ASSERT_EQ(chosen(), annAndDan);

    // File > Preferences…, the Me pane: Bob's card is the user's own.
    ASSERT_TRUE(choose("showPreferences:"));
    platform::PreferencesWindow* preferences = nullptr;
    ASSERT_TRUE(waitFor([&] { return (preferences = app->preferencesWindow()) != nullptr; }))
        << "no preferences window";
    ASSERT_TRUE(preferences->selectPaneNamed(QStringLiteral("MePrefs")));
    QWidget* pane = preferences->pane(QStringLiteral("MePrefs"))->mainView();
    auto* cards = pane->findChild<QListView*>();
    ASSERT_NE(cards, nullptr);
    const QModelIndexList bob =
        cards->model()->match(cards->model()->index(0, 0), Qt::DisplayRole,
                              QStringLiteral("Bob Baker"), 1, Qt::MatchExactly);
    ASSERT_EQ(bob.size(), 1);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(bob[0]).center());
    QPushButton* thisIsMe = nullptr;
    for (QPushButton* button : pane->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("This Is Me"))
            thisIsMe = button;
    ASSERT_NE(thisIsMe, nullptr);
    QTest::mouseClick(thisIsMe, Qt::LeftButton);
    runPostedEvents();
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("My Person ID")), QStringLiteral("bob"));
    preferences->close();
    EXPECT_EQ(chosen(), annAndDan);
    EXPECT_EQ(services->selectedCountText(), QStringLiteral("2 people selected"));

    // A new card in the folder, first in the list.
    person("Friends", "al", "Abbott", "Al", "5 Ash Street");
    ASSERT_TRUE(waitFor([list] { return list->personTable()->model()->rowCount() >= 5; }))
        << "the new card is not listed";
    ASSERT_EQ(list->personTable()->model()->rowCount(), 5);
    EXPECT_EQ(chosen(), annAndDan);

    const std::unique_ptr<Poppler::Document> printed = print(QStringLiteral("Chosen.pdf"));
    ASSERT_NE(printed, nullptr);
    ASSERT_EQ(printed->numPages(), 1);
    const QString text = printed->page(0)->text(QRectF());
    for (const char* name : {"Archer", "Dunn"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    for (const char* name : {"Abbott", "Baker", "Cole"})
        EXPECT_FALSE(text.contains(QLatin1String(name))) << name;
}

// A wedding's envelopes for one group of the contacts: the folder "Guests" holds cards of
// its own and the subfolders "Family" and "Colleagues". Clicking "Guests" in the contacts
// list chooses all its people, the subfolders' members and its own, not its first
// subfolder; a search typed into the toolbar's field and cleared again leaves them chosen.
// Each of them prints on an envelope of its own, and nobody else does.
TEST_F(ContactsPrintJourney, AGroupPrintsItsSubgroupsPeopleAndItsOwnAndAClearedSearchKeepsThem)
{
    person("Guests/Family", "fay", "Fisher", "Fay", "9 Mill Lane");
    person("Guests/Family", "flo", "Ford", "Flo", "10 Moor Lane");
    person("Guests/Colleagues", "cal", "Cross", "Cal", "11 Park Row");
    person("Guests/Colleagues", "kit", "Kemp", "Kit", "12 Quay Row");
    LBContactColumns* list = envelopesForTheGuests();
    ASSERT_NE(list, nullptr);
    auto* services = dynamic_cast<LBMergeServices*>(window->mergeServices());
    ASSERT_NE(services, nullptr);
    // The subfolders are listed above the group's own people.
    QAbstractItemModel* rows = list->personTable()->model();
    ASSERT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Colleagues"));
    EXPECT_EQ(rows->index(1, 0).data().toString(), QStringLiteral("Family"));

    const QStringList everyone{"Archer", "Baker",  "Cole", "Dunn",  "Grant",
                               "Hayes",  "Fisher", "Ford", "Cross", "Kemp"};
    const QStringList guests{"Cross", "Fisher", "Ford", "Grant", "Hayes", "Kemp"};
    QLineEdit* search = window->searchField();
    ASSERT_NE(search, nullptr);
    for (const char* when : {"chosen", "after a search was cleared"}) {
        SCOPED_TRACE(when);
        if (when != std::string_view("chosen")) {
            search->setFocus();
            QTest::keyClicks(search, QStringLiteral("hay"));
            QTest::keyClick(search, Qt::Key_Return);
            ASSERT_EQ(rows->rowCount(), 3);
            QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(search, Qt::Key_Backspace);
            ASSERT_EQ(rows->rowCount(), 4);
        }
        EXPECT_EQ(window->selectedPeopleCount()->text().toStdString(), "6 people selected");
        const std::unique_ptr<Poppler::Document> printed =
            printEnvelopes(QStringLiteral("Guests.pdf"));
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(namesByPage(*printed, everyone).join(QStringLiteral(" | ")).toStdString(),
                  guests.join(QStringLiteral(" | ")).toStdString());
    }
}

// A group clicked again after one of its people was clicked chooses all its people again,
// though its row was highlighted all along: each of them prints on an envelope of its own.
TEST_F(ContactsPrintJourney, ClickingTheChosenGroupAgainChoosesAllItsPeople)
{
    person("Guests", "ivy", "Irwin", "Ivy", "9 Mill Lane");
    LBContactColumns* list = envelopesForTheGuests();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(window->selectedPeopleCount()->text().toStdString(), "3 people selected");
    clickRow(list->personTable(), QStringLiteral("Hal Hayes"));
    ASSERT_EQ(window->selectedPeopleCount()->text().toStdString(), "1 person selected");

    clickRow(list->groupTable(), QStringLiteral("Guests"));
    EXPECT_EQ(window->selectedPeopleCount()->text().toStdString(), "3 people selected");
    EXPECT_TRUE(list->personTable()->selectionModel()->selectedRows().isEmpty());
    const std::unique_ptr<Poppler::Document> printed = printEnvelopes(QStringLiteral("Guests.pdf"));
    ASSERT_NE(printed, nullptr);
    const QStringList guests{"Grant", "Hayes", "Irwin"};
    EXPECT_EQ(namesByPage(*printed, guests + QStringList{"Archer", "Baker", "Cole", "Dunn"})
                  .join(QStringLiteral(" | "))
                  .toStdString(),
              guests.join(QStringLiteral(" | ")).toStdString());
}

// A guest with a home and a work address: in preview, a click on the badge of the address
// box of the guest's label opens the address menu, which marks no choice yet, and Work
// Address chosen in it changes the label on the screen, in File > Print… and in File >
// Export…; the menu marks it from then on. The document saved, closed and opened again
// still prints the work address; the other guest keeps the home address throughout.
TEST_F(ContactsPrintJourney, TheAddressChosenFromTheBadgeIsShownPrintedExportedAndKept)
{
    ASSERT_TRUE(contacts.mkpath(QStringLiteral("Guests")));
    {
        QFile card(contacts.filePath(QStringLiteral("Guests/gil.vcf")));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:gil\r\nN:Grant;Gil;;;\r\nFN:Gil Grant\r\n"
                   "ADR;TYPE=home:;;7 Hill Road;Springfield;IL;62701;USA\r\n"
                   "ADR;TYPE=work:;;1 Mill Street;Shelbyville;IL;62565;USA\r\nEND:VCARD\r\n");
    }
    person("Guests", "hal", "Hayes", "Hal", "8 Lake Road");
    platform::ContactStore::setSharedStore(nullptr);
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
    ASSERT_NE(list, nullptr);
    clickRow(list->groupTable(), QStringLiteral("Guests"));
    ASSERT_EQ(window->selectedPeopleCount()->text().toStdString(), "2 people selected");
    auto* preview = dynamic_cast<LBCreateController*>(window->createController());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(window->textIsLocked());
    ASSERT_TRUE(preview->liveAddressCheckbox()->isChecked());

    // Gil's label is the sheet's first (Grant before Hayes); its address box's top-left
    // corner carries the badge. Where a point of the sheets lies on the page view:
    std::shared_ptr<LBTextArea> address;
    for (const LBDocument::Layer& layer : *document->graphicsOnPage(0))
        for (const LBGraphicPtr& graphic : layer)
            if (auto box = std::dynamic_pointer_cast<LBTextArea>(graphic);
                box && box->textBoxType() == LBTextArea::DeliveryAddressBox)
                address = box;
    ASSERT_NE(address, nullptr);
    const auto onPageView = [preview](QPointF sheets) {
        return preview->pageView()->mapFrom(
            preview->scrollView()->viewport(),
            (sheets - preview->scrollView()->documentVisibleRect().topLeft()).toPoint());
    };
    const QVariantMap& layout = document->dimensionInfo();
    const double z = preview->zoomFactor();
    const QPointF label = preview->sheetRect(0).topLeft()
                          + QPointF(DimensionInfo::real(layout, DimensionInfo::leftMargin),
                                    DimensionInfo::real(layout, DimensionInfo::topMargin))
                                * z;
    const QRect shownLabel(onPageView(label),
                           (QSizeF(DimensionInfo::real(layout, DimensionInfo::labelWidth),
                                   DimensionInfo::real(layout, DimensionInfo::labelHeight))
                            * z)
                               .toSize());
    const auto labelOnScreen = [&] {
        runPostedEvents();
        return preview->pageView()->grab(shownLabel).toImage();
    };
    // The badge clicked: the menu it opens, with the marked item's title ("" for none).
    const auto openBadgeMenu = [&](QString* marked) -> QMenu* {
        QTest::mouseClick(preview->pageView(), Qt::LeftButton, {},
                          onPageView(label + (address->bounds().topLeft() + QPointF(5, 5)) * z));
        QMenu* menu = nullptr;
        EXPECT_TRUE(waitFor([&] {
            menu = preview->addressMenuButton() ? preview->addressMenuButton()->findChild<QMenu*>()
                                                : nullptr;
            return menu && menu->isVisible();
        })) << "the badge opened no menu";
        marked->clear();
        for (QAction* item : menu ? menu->actions() : QList<QAction*>())
            if (item->isChecked())
                *marked += item->text();
        return menu;
    };
    // (The sheets are drawn a moment after the group was clicked.)
    const auto inked = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    QImage homeShown;
    ASSERT_TRUE(waitFor([&] { return inked(homeShown = labelOnScreen()); }))
        << "the label shows nothing";
    QString marked;
    QMenu* menu = openBadgeMenu(&marked);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(marked.toStdString(), "");
    QAction* work = nullptr;
    for (QAction* item : menu->actions())
        if (item->text() == QStringLiteral("Work Address"))
            work = item;
    ASSERT_NE(work, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(work).center());
    ASSERT_TRUE(waitFor([preview] { return preview->addressMenuButton() == nullptr; }))
        << "the menu stayed";
    EXPECT_TRUE(waitFor([&] { return labelOnScreen() != homeShown; }))
        << "the label on the screen did not change";
    menu = openBadgeMenu(&marked);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(marked.toStdString(), "Work Address");
    menu->close();
    ASSERT_TRUE(waitFor([preview] { return preview->addressMenuButton() == nullptr; }));

    // Each label's text, in the order of the labels, as a PDF gives it back.
    const auto expectWorkForGilOnly = [](const std::unique_ptr<Poppler::Document>& pdf) {
        ASSERT_NE(pdf, nullptr);
        ASSERT_GE(pdf->numPages(), 1);
        const QString text = pdf->page(0)->text(QRectF()).simplified();
        for (const char* shown : {"1 Mill Street", "Shelbyville", "8 Lake Road"})
            EXPECT_TRUE(text.contains(QLatin1String(shown)))
                << shown << " not in: " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("7 Hill Road"))) << text.toStdString();
    };
    {
        SCOPED_TRACE("printed");
        expectWorkForGilOnly(print(QStringLiteral("Printed.pdf")));
    }
    const auto exportSheets = [this](const char* name) {
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_NE(panel, nullptr) << "File > Export… showed no panel";
        if (!panel)
            return std::unique_ptr<Poppler::Document>();
        panel->sizeMatrix()->button(1)->click();
        answerPanel(panel, folder.filePath(QLatin1String(name)));
        return Poppler::Document::load(folder.filePath(QLatin1String(name)));
    };
    {
        SCOPED_TRACE("exported");
        expectWorkForGilOnly(exportSheets("Exported.pdf"));
    }

    // File > Save, the document closed and opened again, the group clicked again.
    const QString saved = folder.filePath(QStringLiteral("Guests.quarnlb"));
    auto* savePanel = panelFromKeys<QFileDialog>(window->window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_NE(savePanel, nullptr) << "File > Save showed no panel";
    answerPanel(savePanel, saved);
    ASSERT_TRUE(waitFor([this] { return !document->isDocumentEdited(); })) << "not saved";
    document->close();
    runPostedEvents();
    document = dynamic_cast<LBDocument*>(
        platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
            saved));
    ASSERT_NE(document, nullptr);
    runPostedEvents();
    window = dynamic_cast<LBWindowController*>(document->windowControllers().value(0));
    ASSERT_NE(window, nullptr);
    list = contactsList();
    ASSERT_NE(list, nullptr);
    clickRow(list->groupTable(), QStringLiteral("Guests"));
    {
        SCOPED_TRACE("exported after the document was opened again");
        expectWorkForGilOnly(exportSheets("Reopened.pdf"));
    }
}

// Address labels for people of four countries, each card written as its country writes
// names: the name prints in the card's order (family name first where the card's formatted
// name puts it first) and the address in its country's layout. (The tests' fonts, the same on
// every machine, have none for Chinese and Japanese: those letters print as no text the PDF
// can give back, so their labels are checked by their other words.)
TEST_F(ContactsPrintJourney, NamesAndAddressesPrintInTheOrderOfTheirCardAndCountry)
{
    struct Card
    {
        const char* file;
        const char* lines;   // N, FN and ADR
        QStringList printed; // the label's lines, as far as the PDF holds their words
    } const cards[] = {
        {"taro",
         "N:山田;太郎;;;\r\nFN:山田 "
         "太郎\r\nADR;TYPE=home:;;丸の内1-1;千代田区;東京都;100-0005;Japan",
         {"Japan", "100-0005", "1-1"}},
        {"ming",
         "N:王;小明;;;\r\nFN:王小明\r\nADR;TYPE=home:;;建国路1号;朝阳区;北京市;100020;China",
         {"China", "100020", "1"}},
        {"janos",
         "N:Nagy;János;;;\r\nFN:Nagy János\r\nADR;TYPE=home:;;Fő utca 1.;Budapest;;1011;Hungary",
         {"Nagy János", "Fő utca 1.", "Budapest 1011", "Hungary"}},
        {"john",
         "N:Smith;John;;;\r\nFN:John Smith\r\nADR;TYPE=home:;;1 High Street;London;;SW1A "
         "1AA;United Kingdom",
         {"John Smith", "1 High Street", "London", "SW1A 1AA", "United Kingdom"}},
    };
    ASSERT_TRUE(contacts.mkpath(QStringLiteral("World")));
    for (const Card& c : cards) {
        QFile file(contacts.filePath(QStringLiteral("World/%1.vcf").arg(QLatin1String(c.file))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + c.file + "\r\n" + c.lines
                   + "\r\nEND:VCARD\r\n");
    }
    platform::ContactStore::setSharedStore(nullptr);
    openDocument();
    LBContactColumns* list =
        newAddressedDesignInPreview(QStringLiteral("Labels"), QStringLiteral("5160"));
    ASSERT_NE(list, nullptr);
    clickRow(list->groupTable(), QStringLiteral("World"));
    const std::unique_ptr<Poppler::Document> printed = print(QStringLiteral("World.pdf"));
    ASSERT_NE(printed, nullptr);
    ASSERT_EQ(printed->numPages(), 1);

    // The lines of each label by its words: the sheet's labels are 2.625 × 1 in, three
    // across, 0.1875 in from the left and 0.5 in from the top, 0.125 in apart.
    std::map<std::pair<int, int>, std::map<int, QStringList>> labels;
    for (const std::unique_ptr<Poppler::TextBox>& word : printed->page(0)->textList()) {
        const QRectF box = word->boundingBox();
        if (box.top() > 720)
            continue; // the page's number and date at its foot
        const std::pair<int, int> label{int((box.center().y() - 36) / 72),
                                        int((box.center().x() - 13.5) / 198)};
        labels[label][qRound(box.top())].append(word->text());
    }
    QStringList labelTexts;
    for (const auto& [place, lines] : labels) {
        QStringList text;
        for (const auto& [top, words] : lines)
            text << words.join(u' ');
        labelTexts << text.join(QStringLiteral(" / "));
    }
    for (const Card& c : cards)
        EXPECT_TRUE(labelTexts.contains(c.printed.join(QStringLiteral(" / "))))
            << c.file << " not among:\n"
            << labelTexts.join(u'\n').toStdString();
}
