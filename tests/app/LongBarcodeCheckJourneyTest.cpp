// The check of a large merge's barcodes before Print… and Export…, as a user meets it: the
// records are checked as an operation of the program, its progress on the window with Cancel,
// the window answering meanwhile; then the barcodes that would not come out whole are told
// as for a small merge. Cancel, closing the window and Quit stop the check, and then nothing
// is printed or exported and nothing is said.

#include "EventLoopWatch.h"
#include "FieldDesign.h"
#include "KeyboardSteps.h"
#include "LongOperationJourney.h"
#include "ProgramSteps.h"

#include "document/DimensionInfo.h"
#include "document/LBDocument.h"
#include "merge/BarcodePictureCache.h"
#include "merge/LBExportPanel.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Error.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/ProgressWindow.h"
#include "shapes/LBBarcodeImage.h"
#include "window/LBWindowController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::ProgressWindow;

// Records just past those checked at once, every 130th no Code 128 (not Latin-1 text).
constexpr qint64 checkedRecords = LBMergeServices::LongBarcodeCheck + 20;
constexpr qint64 everyBadRecord = 130;

class BarcodeCheckJourney : public LongOperationJourney
{
protected:
    void SetUp() override
    {
        LongOperationJourney::SetUp();
        // Code 128 filled from the first imported column, on 3.5 × 1 in labels.
        const std::unique_ptr<LBDocument> design = designWithRecordsBarcode(
            LBCode128Barcode, {{DimensionInfo::labelWidth, 252}, {DimensionInfo::labelHeight, 72}});
        QStringList records;
        for (qint64 r = 1; r <= checkedRecords; ++r)
            records << (r % everyBadRecord == 0 ? QStringLiteral("\u540d\u672d-%1").arg(r)
                                                : QStringLiteral("LAB-%1").arg(r));
        design->setImportTextArray(records, 1);
        ASSERT_NO_FATAL_FAILURE(saveDesign(*design, QStringLiteral("Tubes")));
        platform::PrintOperation::setPanelHandler([this](QPrinter&) {
            ++printPanels;
            return false;
        });
        // The check's steps held while the test says so.
        LBMergeServices::setBarcodeCheckGate([this] { return !holdingCheck; });
        ASSERT_NO_FATAL_FAILURE(launchWithLabels());
    }

    void TearDown() override
    {
        LBMergeServices::setBarcodeCheckGate({});
        platform::PrintOperation::setPanelHandler({});
        LongOperationJourney::TearDown();
    }

    // Print… from the menu, or File > Export… by its keys with every sheet as a PDF file.
    void startCommand(bool print)
    {
        if (print) {
            ASSERT_TRUE(steps::choose(*window, "prePrintAction:"));
            return;
        }
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr) << "File > Export… showed no panel";
        panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
        panel->sizeMatrix()->button(1)->click();
        ASSERT_TRUE(steps::answerPanel(panel, pdf));
    }

    bool checking() const { return started > ended; }

    int printPanels = 0;
    bool holdingCheck = false;
};

} // namespace

TEST_F(BarcodeCheckJourney, ALargeMergeIsCheckedWithProgressThenToldOrCancelled)
{
    struct Case
    {
        const char* what;
        bool print;
        bool cancel; // the check's own Cancel
        int answer;  // the alert's button
    };
    const Case cases[] = {
        {"Print…, then Print Anyway", true, false, platform::Alert::SecondButtonReturn},
        {"Export…, then Cancel in the alert", false, false, platform::Alert::FirstButtonReturn},
        {"Print…, the check cancelled", true, true, platform::Alert::SecondButtonReturn},
        {"Export…, the check cancelled", false, true, platform::Alert::SecondButtonReturn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holdingCheck = true;
        started = ended = printPanels = 0;
        progressHost = nullptr;
        alerts.clear();
        alerts.answerEvery(platform::Alert::Response{c.answer, false});
        EventLoopWatch watch([this] { return checking(); });
        ASSERT_NO_FATAL_FAILURE(startCommand(c.print));
        ASSERT_EQ(started, 1) << "no progress for the check";
        EXPECT_EQ(progressHost, window->window());
        EXPECT_EQ(progressMessage,
                  QStringLiteral("Checking the barcodes of %1 records\u2026").arg(checkedRecords));
        // A second command while it runs starts nothing, and says why.
        (void)steps::choose(*window, "prePrintAction:");
        EXPECT_EQ(started, 1);
        EXPECT_EQ(alerts.messages(),
                  QStringList{"The barcodes of \u201cTubes.quarnlb\u201d are being checked."});
        alerts.clear();
        if (c.cancel) {
            QPushButton* cancel = steps::progressCancelButton(window->window());
            ASSERT_NE(cancel, nullptr) << "no Cancel on the window";
            cancel->click();
        } else {
            ASSERT_TRUE(waitFor([&watch] { return watch.answered(); }))
                << "the window did not answer while the records were checked";
        }
        holdingCheck = false;
        ASSERT_TRUE(waitFor([this] { return !checking(); })) << "the check did not end";
        runPostedEvents();
        if (c.cancel) {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(' ').toStdString();
            EXPECT_EQ(printPanels, 0);
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first().messageText,
                  QStringLiteral("Some labels would not get a readable barcode."));
        const QString why = alerts.first().informativeText;
        EXPECT_TRUE(why.contains(
            QStringLiteral("The Code 128 barcode from \u201cImport 1\u201d cannot be made from the "
                           "text of %1 of %2 records: record %3 (\u201c\u540d\u672d-%3\u201d), ")
                .arg(checkedRecords / everyBadRecord)
                .arg(checkedRecords)
                .arg(everyBadRecord)))
            << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("past the edge"))) << why.toStdString();
        EXPECT_EQ(alerts.first().buttons.value(1),
                  c.print ? QStringLiteral("Print Anyway") : QStringLiteral("Export Anyway"));
        if (c.print) {
            EXPECT_TRUE(waitFor([this] { return printPanels == 1; })) << "no print panel";
        } else {
            EXPECT_FALSE(QFileInfo::exists(pdf)) << "exported after Cancel";
        }
    }
}

TEST_F(BarcodeCheckJourney, ClosingTheWindowOrQuittingStopsTheCheck)
{
    for (const char* stop : {"performClose:", "terminate:"}) {
        SCOPED_TRACE(stop);
        // Opened again after its window closed.
        if (!window) {
            ASSERT_NO_FATAL_FAILURE(reopenLabels());
        }
        started = ended = printPanels = 0;
        alerts.clear();
        holdingCheck = true;
        ASSERT_NO_FATAL_FAILURE(startCommand(true));
        ASSERT_TRUE(checking()) << "the check did not run as an operation";
        ASSERT_TRUE(steps::choose(*window, stop));
        window = nullptr;
        ASSERT_TRUE(waitFor([this] { return !checking(); })) << "the check did not stop";
        runPostedEvents();
        EXPECT_TRUE(documents().documents().isEmpty());
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join(' ').toStdString();
        EXPECT_EQ(printPanels, 0);
    }
    EXPECT_TRUE(controller->isTerminating());
}

TEST_F(BarcodeCheckJourney, ALargeExportEncodesEachRecordsBarcodeOnce)
{
    struct Case
    {
        const char* what;
        QStringList records; // none: the fixture's
    };
    // Codes of 45 characters, the caption mostly "@", a glyph of many curves: more of them
    // than a check keeps for the job when each picture held the outline of its caption.
    QStringList longCodes;
    for (qint64 r = 1; r <= 1800; ++r)
        longCodes << QString(40, u'@') + QStringLiteral("-%1").arg(r, 4, 10, QLatin1Char('0'));
    const Case cases[] = {
        {"more records than the pictures a sheet's cache holds", {}},
        {"long codes", longCodes},
    };
    static_assert(checkedRecords > BarcodePictureCache::Capacity);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 records = checkedRecords;
        if (!c.records.isEmpty()) {
            const std::unique_ptr<LBDocument> design =
                designWithRecordsBarcode(LBCode128Barcode, {{DimensionInfo::labelWidth, 252},
                                                            {DimensionInfo::labelHeight, 72}});
            design->setImportTextArray(c.records, 1);
            records = c.records.size();
            ASSERT_NO_FATAL_FAILURE(saveDesign(*design, QStringLiteral("Codes")));
            ASSERT_NO_FATAL_FAILURE(reopenLabels());
        }
        // Exported from View > Design, once the design shows the barcode and how far the
        // widest record's reaches.
        ASSERT_TRUE(steps::choose(*window, "switchToDesignMode:"));
        ASSERT_TRUE(waitFor([this] { return window->mode() == LBWindowController::DesignMode; }));
        (void)window->window()->grab();
        ASSERT_TRUE(waitFor([this] { return !services()->scanningForWidestBarcodes(); }))
            << "the design did not finish looking through the records";
        BarcodePictureCache::resetEncodeCount();
        alerts.clear();
        alerts.answerEvery(platform::Alert::Response{platform::Alert::SecondButtonReturn, false});
        QFile::remove(pdf); // the case before exported it
        ASSERT_NO_FATAL_FAILURE(startCommand(false));
        // Checking and exporting 1,800 codes of 45 characters is long work for a sanitized
        // build on a busy two-core machine: it is given the time of several.
        ASSERT_TRUE(waitFor(
            [this] {
                return QFileInfo::exists(pdf) && !checking() && !services()->isExportingSheets();
            },
            6 * generousDeadlineMs))
            << "the sheets were not exported";
        // The records that make no barcode, or whose barcodes are wider than the labels.
        ASSERT_EQ(alerts.size(), 1)
            << "the records' barcodes that would not come out were not told";
        EXPECT_EQ(BarcodePictureCache::encodeCount(), records);
    }
}

// The barcode or its records changed while the records are checked (the window's own
// commands wait for the check; the inspector's Undo, another window's choice of records do
// not): the alert speaks of the barcode and the records as they are when it shows, checked
// again, not of what was checked before.
TEST_F(BarcodeCheckJourney, WhatChangesWhileTheRecordsAreCheckedIsCheckedAgain)
{
    struct Case
    {
        const char* what;
        // Before Print…, and while its records are checked.
        std::function<void(LBDocument&, LBBarcodeImage&)> before;
        std::function<void(LBDocument&, LBBarcodeImage&)> meanwhile;
        qint64 records; // as the alert counts them
    };
    const Case cases[] = {
        {"the barcode moved past the label's edge, the move undone as the inspector's Undo "
         "does",
         [](LBDocument& doc, LBBarcodeImage& barcode) {
             doc.undoManager()->beginUndoGrouping();
             barcode.setBounds(barcode.bounds().translated(220, 0));
             doc.undoManager()->endUndoGrouping();
         },
         [](LBDocument& doc, LBBarcodeImage&) { doc.undoManager()->undo(); }, checkedRecords},
        {"fewer records in place of the records", [](LBDocument&, LBBarcodeImage&) {},
         [](LBDocument& doc, LBBarcodeImage&) {
             qint64 columns = 0;
             doc.setImportTextArray(doc.importTextArrayAndColumnCount(&columns).mid(0, 300), 1);
         },
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(reopenLabels());
        auto* doc = dynamic_cast<LBDocument*>(window->document());
        ASSERT_NE(doc, nullptr);
        const auto barcode =
            std::dynamic_pointer_cast<LBBarcodeImage>(doc->graphicsOnPage(0)->value(1).value(0));
        ASSERT_NE(barcode, nullptr);
        c.before(*doc, *barcode);

        holdingCheck = true;
        started = ended = printPanels = 0;
        alerts.clear();
        alerts.answerEvery(platform::Alert::FirstButtonReturn);
        ASSERT_NO_FATAL_FAILURE(startCommand(true));
        ASSERT_TRUE(checking()) << "the check did not run as an operation";
        c.meanwhile(*doc, *barcode);
        holdingCheck = false;
        ASSERT_TRUE(waitFor([this] { return !checking() && !alerts.isEmpty(); }))
            << "the check did not end";
        runPostedEvents();
        ASSERT_EQ(alerts.size(), 1) << alerts.messages().join(u'\n').toStdString();
        // What is there: the barcode on the label, and the records that make none.
        const QString why = alerts.first().informativeText;
        EXPECT_FALSE(why.contains(QStringLiteral("past the edge"))) << why.toStdString();
        EXPECT_TRUE(why.startsWith(
            QStringLiteral("The Code 128 barcode from \u201cImport 1\u201d cannot be made from "
                           "the text of %1 of %2 records: record %3 (\u201c\u540d\u672d-%3\u201d)")
                .arg(c.records / everyBadRecord)
                .arg(c.records)
                .arg(everyBadRecord)))
            << why.toStdString();
        EXPECT_EQ(printPanels, 0) << "printed after Cancel";
    }
}
