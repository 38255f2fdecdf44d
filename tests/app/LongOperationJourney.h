#pragma once

// The program started with a saved design of a merge, for the journeys through the long
// operations of its window (the check of its barcodes, the export of its sheets): the
// progress windows watched as they come, say what they say, and go.

#include "LaunchFixture.h"

#include "document/LBDocument.h"
#include "merge/LBMergeServices.h"
#include "platform/core/Error.h"
#include "platform/ui/ProgressWindow.h"
#include "window/LBWindowController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class LongOperationJourney : public LaunchFixture
{
protected:
    void SetUp() override
    {
        LaunchFixture::SetUp();
        using platform::ProgressWindow;
        ProgressWindow::setMonitor(
            [this](const ProgressWindow& shown, ProgressWindow::Change change) {
                if (change == ProgressWindow::Change::Started) {
                    ++started;
                    progressHost = shown.documentWindow();
                } else if (change == ProgressWindow::Change::Message) {
                    progressMessage = shown.message();
                } else if (change == ProgressWindow::Change::Ended) {
                    ++ended;
                }
            });
    }

    void TearDown() override
    {
        platform::ProgressWindow::setMonitor(nullptr);
        LaunchFixture::TearDown();
    }

    // The design saved in the test's folder as "<name>.quarnlb" (`labels`), its export to
    // be "<name>.pdf" (`pdf`).
    void saveDesign(LBDocument& design, const QString& name)
    {
        labels = folder.filePath(name + QStringLiteral(".quarnlb"));
        pdf = folder.filePath(name + QStringLiteral(".pdf"));
        platform::Error error;
        ASSERT_TRUE(design.saveToFile(labels, LBDocument::LabelDocumentType,
                                      platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }

    // The program started with the design open in its window.
    void launchWithLabels()
    {
        launch({labels});
        ASSERT_NO_FATAL_FAILURE(findWindow());
    }

    // The labels opened again, in a window of their own.
    void reopenLabels()
    {
        documents().closeAllDocuments();
        documents().openDocumentWithContentsOfFile(labels);
        runPostedEvents();
        ASSERT_NO_FATAL_FAILURE(findWindow());
    }

    void findWindow()
    {
        platform::Document* opened = documents().documentForFileName(labels);
        ASSERT_NE(opened, nullptr);
        window = dynamic_cast<LBWindowController*>(opened->windowControllers().value(0));
        ASSERT_NE(window, nullptr);
    }

    LBMergeServices* services() const
    {
        return window ? dynamic_cast<LBMergeServices*>(window->mergeServices()) : nullptr;
    }

    QTemporaryDir folder;
    QString labels;
    QString pdf;
    LBWindowController* window = nullptr;
    // The progress windows started and ended, the window the last one was a sheet of, and
    // what it said last.
    int started = 0;
    int ended = 0;
    QWidget* progressHost = nullptr;
    QString progressMessage;
};
