// Saving a design the ways a user does (Ctrl+S, File > Save As…) when its files moved under
// it: a placed picture's file deleted, the document's package renamed, another open
// document chosen as the place, the document opened through a link. AutoRecover is off, so
// no copy of it holds the pictures: only what the window holds can. Names as long as the
// file system allows save, keep their AutoRecover copy and export. What the user set on a
// document or an exported file (its mode, group, attributes) stays when it is saved over;
// what another program saved in the document is replaced only when the user says so.

#include "ProgramFixture.h"

#include "FileAttributes.h"
#include "FileTestSupport.h"
#include "KeyboardSteps.h"
#include "WaitFor.h"
#include "merge/LBExportPanel.h"
#include "platform/core/FileOperations.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <iostream>

namespace {

class Saving : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        defaults().setInteger(0, QStringLiteral("AutoRecover Save Interval"));
        // Alerts answered in turn from `answers` (the first button once they run out).
        platform::Alert::setResponder([this](const platform::Alert& alert, QWidget*) {
            alerts << alert.messageText;
            informativeTexts << alert.informativeText;
            platform::Alert::Response response;
            if (!answers.isEmpty())
                response.returnCode = answers.takeFirst();
            return response;
        });
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        defaults().removeObjectForKey(QStringLiteral("AutoRecover Save Interval"));
    }

    // Insert > Image File… with the file chosen in its panel: the picture placed and
    // selected.
    void placePicture(const QString& file)
    {
        const qsizetype before = layer().size();
        ASSERT_TRUE(choose("importAction:"));
        QFileDialog* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        answerPanel(panel, file);
        ASSERT_EQ(layer().size(), before + 1) << "no picture placed";
    }

    // Ctrl+S typed into the window, where the keyboard's focus is.
    void saveByTheKeys()
    {
        window->window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window->window(); }));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window->window(), Qt::Key_S, Qt::ControlModifier);
    }

    // Edit > Select All and a nudge to the right with the arrow key: the document edited.
    void nudge()
    {
        ASSERT_TRUE(choose("selectAll:"));
        canvas()->setFocus();
        QTest::keyClick(canvas(), Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return document->isDocumentEdited(); }))
            << "the nudge changed nothing";
    }

    // The document at the path (a second window when another is open) made the current one.
    void openAlso(const QString& path)
    {
        auto* opened =
            platform::DocumentController::sharedDocumentController().openDocumentWithContentsOfFile(
                path);
        document = dynamic_cast<LBDocument*>(opened);
        ASSERT_NE(document, nullptr);
        window = dynamic_cast<LBWindowController*>(document->windowControllers().value(0));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitFor([&] { return window->window()->isVisible(); }));
    }

    // A new empty document saved at the path.
    static void saveEmptyDocument(const QString& path)
    {
        LBDocument fresh;
        platform::Error error;
        ASSERT_TRUE(fresh.saveToFile(path, LBDocument::LabelDocumentType,
                                     platform::Document::SaveToOperation, &error))
            << error.description.toStdString();
    }

    // The picture stored for the package's one image, as the package is opened again;
    // null when it has none.
    static QImage savedPicture(const QString& package)
    {
        const std::unique_ptr<LBDocument> saved =
            LBDocument::initWithContentsOfFile(package, LBDocument::LabelDocumentType);
        if (!saved)
            return QImage();
        const QList<LBGraphicPtr> graphics = saved->graphicsOnPage(0)->value(1);
        if (graphics.size() != 1 || !graphics.first()->imageOfType(LBGraphic::FillImageType))
            return QImage();
        return QImage(graphics.first()->imageFilePathOfType(LBGraphic::FillImageType));
    }

    void closeEverything()
    {
        platform::DocumentController::sharedDocumentController().closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document = nullptr;
        window = nullptr;
    }

    QStringList informativeTexts;
    QList<int> answers;
};

const char* const noLongerThere =
    "The document \u201cLabels.quarnlb\u201d is no longer where it was.";
const char* const changedByAnother = "The document \u201cLabels.quarnlb\u201d was changed by "
                                     "another application since it was opened.";

// Makes the file, or the folder and everything in it, this user's alone, of another group,
// with a user attribute and an access list, each where the system lets it; what it could
// not set is printed.
void makePrivate(const QString& item)
{
    QStringList entries{item};
    QDirIterator it(item, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    QString noGroup;
    const gid_t group = otherGroup(&noGroup);
    QStringList notSet;
    if (!noGroup.isEmpty())
        notSet << noGroup;
    for (const QString& entry : std::as_const(entries)) {
        const QFileInfo info(entry);
        if (info.isSymLink())
            continue;
        EXPECT_EQ(::chmod(QFile::encodeName(entry).constData(), info.isDir() ? 0700 : 0600), 0);
        if (noGroup.isEmpty()) {
            EXPECT_EQ(setGroup(entry, group), QString());
        }
        for (const QString& whyNot :
             {setUserAttribute(entry, "user.note", "private"), setAccessList(entry)}) {
            if (!whyNot.isEmpty() && !notSet.contains(whyNot))
                notSet << whyNot;
        }
    }
    if (!notSet.isEmpty())
        std::cout << "[ SKIPPED  ] in part: " << notSet.join("; ").toStdString() << '\n';
}

} // namespace

TEST_F(Saving, APlacedPictureWhoseFileWasDeletedIsSavedWhole)
{
    // A small picture, and a photo the window shows downsampled: both are saved as placed.
    struct Case
    {
        const char* name;
        QSize pixels;
    };
    for (const Case& c : {Case{"Logo.png", QSize(40, 30)}, Case{"Photo.png", QSize(3000, 2000)}}) {
        SCOPED_TRACE(c.name);
        openDocument();
        enterDesign();
        const QString file = pictureFile(c.name, c.pixels, Qt::red);
        placePicture(file);
        ASSERT_TRUE(QFile::remove(file));
        saveByTheKeys();

        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        EXPECT_FALSE(document->isDocumentEdited());
        const QImage saved = savedPicture(document->fileName());
        ASSERT_FALSE(saved.isNull()) << "the picture was left out";
        EXPECT_EQ(saved.size(), c.pixels);
        EXPECT_EQ(saved.pixelColor(c.pixels.width() / 2, c.pixels.height() / 2), QColor(Qt::red));
        closeEverything();
    }
}

TEST_F(Saving, ASaveWhosePackageWasRenamedAsksWhereTheDocumentGoes)
{
    struct Case
    {
        const char* answer;
        int button;
    };
    for (const Case& c : {Case{"Cancel", platform::Alert::ThirdButtonReturn},
                          Case{"Save", platform::Alert::SecondButtonReturn},
                          Case{"Save As…", platform::Alert::FirstButtonReturn}}) {
        SCOPED_TRACE(c.answer);
        openDocument();
        enterDesign();
        placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
        saveByTheKeys();
        ASSERT_FALSE(document->isDocumentEdited());
        const QString package = document->fileName();
        const QString renamed = folder.filePath(QStringLiteral("Renamed.quarnlb"));
        ASSERT_TRUE(QDir().rename(package, renamed));
        const QMap<QString, QByteArray> moved = treeOf(renamed);
        nudge();

        answers = {c.button};
        saveByTheKeys();
        ASSERT_EQ(alerts, QStringList{noLongerThere});
        EXPECT_TRUE(informativeTexts.first().startsWith(
            QStringLiteral("\u201c%1\u201d was moved").arg(QDir::toNativeSeparators(package))))
            << informativeTexts.first().toStdString();
        QString saved;
        if (c.button == platform::Alert::FirstButtonReturn) {
            auto* panel = openPanel();
            ASSERT_NE(panel, nullptr) << "Save As… showed no panel";
            saved = folder.filePath(QStringLiteral("Elsewhere.quarnlb"));
            answerPanel(panel, saved);
        } else if (c.button == platform::Alert::SecondButtonReturn) {
            saved = package;
        }
        if (saved.isNull()) {
            EXPECT_FALSE(QFileInfo::exists(package)) << "made again unasked";
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_TRUE(window->window()->isWindowModified());
        } else {
            EXPECT_EQ(document->fileName(), saved);
            EXPECT_FALSE(document->isDocumentEdited());
            const QImage picture = savedPicture(saved);
            ASSERT_FALSE(picture.isNull()) << "saved without its picture";
            EXPECT_EQ(picture.pixelColor(20, 15), QColor(Qt::red));
        }
        EXPECT_EQ(treeOf(renamed), moved) << "the renamed package was touched";
        closeEverything();
        ASSERT_TRUE(QDir(renamed).removeRecursively());
        QDir(package).removeRecursively();
        alerts.clear();
        informativeTexts.clear();
    }
}

TEST_F(Saving, APictureTheWindowDoesNotHoldWholeFailsTheSaveByName)
{
    // A photo under an object mask, saved: opened again, the window shows its downsampled
    // copy, which the mask changes for good, and the photo itself is only in the package.
    LBDocument design;
    auto photo = std::make_shared<LBImage>();
    photo->setBoundsNoOtherChanges(QRectF(0, 0, 60, 40));
    design.insertGraphic(photo, 0, 1);
    photo->setImageFilePath(pictureFile("Photo.png", QSize(600, 400)), true, false,
                            LBGraphic::FillImageType);
    photo->setImageFilePath(pictureFile("Mask.png", QSize(600, 400), Qt::gray), true, false,
                            LBGraphic::ObjectMaskType);
    openDocument(&design);
    enterDesign();
    ASSERT_EQ(layer().size(), 1);
    ASSERT_TRUE(layer().first()->imageWasDownsampled());
    const QString member = QFileInfo(layer().first()->imageFilePathOfType(0)).fileName();
    const QString package = document->fileName();
    const QString renamed = folder.filePath(QStringLiteral("Renamed.quarnlb"));
    ASSERT_TRUE(QDir().rename(package, renamed));
    nudge();
    const QMap<QString, QByteArray> before = treeOf(folder.path());

    answers = {platform::Alert::SecondButtonReturn}; // Save, where it was
    saveByTheKeys();
    ASSERT_EQ(alerts, (QStringList{noLongerThere,
                                   "The document \u201cLabels.quarnlb\u201d could not be saved."}));
    EXPECT_TRUE(informativeTexts.last().startsWith(
        QStringLiteral("The picture \"%1\" cannot be saved").arg(member)))
        << informativeTexts.last().toStdString();
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(window->window()->isWindowModified());
    // Nothing made, nothing left over.
    EXPECT_EQ(treeOf(folder.path()), before);
}

TEST_F(Saving, SaveAsOntoADocumentOpenInAnotherWindowIsRefused)
{
    openDocument();
    const QString taken = document->fileName();
    const QMap<QString, QByteArray> before = treeOf(taken);
    const QString other = folder.filePath(QStringLiteral("Other.quarnlb"));
    saveEmptyDocument(other);
    openAlso(other);
    const QString link = folder.filePath(QStringLiteral("Link.quarnlb"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Labels.quarnlb"), link));

    // Chosen by its name, and through a link that leads to it.
    for (const QString& chosen : {taken, link}) {
        SCOPED_TRACE(chosen.toStdString());
        alerts.clear();
        ASSERT_TRUE(choose("saveDocumentAs:"));
        auto* panel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(panel, nullptr);
        panel->setReplaceQuestion([](const QString&) { return true; }); // Replace
        answerPanel(panel, chosen);
        EXPECT_EQ(alerts, QStringList{QStringLiteral("\u201c%1\u201d is open in another window.")
                                          .arg(QFileInfo(chosen).fileName())});
        EXPECT_EQ(treeOf(taken), before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(document->fileName(), other);
    }
}

TEST_F(Saving, ASaveThroughALinkReplacesTheDocumentItLeadsTo)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("real")));
    const QString real = folder.filePath(QStringLiteral("real/Labels.quarnlb"));
    saveEmptyDocument(real);
    const QString link = folder.filePath(QStringLiteral("Labels.quarnlb"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/Labels.quarnlb"), link));
    openAlso(link);
    enterDesign();
    const QString file = pictureFile("Logo.png", QSize(40, 30), Qt::red);
    placePicture(file);
    saveByTheKeys();

    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->fileName(), link);
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_FALSE(savedPicture(real).isNull());
    // Nothing beside the link or the document but what was there.
    EXPECT_EQ(QDir(folder.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"Labels.quarnlb", "Logo.png", "real"}));
    EXPECT_EQ(QDir(folder.filePath("real"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"Labels.quarnlb"});
}

// A document named with up to the longest name the file system allows (255 bytes) is saved
// by Ctrl+S and File > Save As…, keeps an AutoRecover copy and exports beside itself, with
// nothing left behind.
TEST_F(Saving, TheLongestNamesSaveRecoverAndExport)
{
    defaults().setInteger(1, QStringLiteral("AutoRecover Save Interval"));
    LBDocument::setAutoRecoverMinuteLength(5);
    const auto restore = qScopeGuard([] { LBDocument::setAutoRecoverMinuteLength(60 * 1000); });
    const QString picture = pictureFile("Logo.png", QSize(40, 30), Qt::red);
    // "<start> xxx….quarnlb" of that many bytes.
    const auto nameOf = [](const char* start, int bytes) {
        QByteArray name(start);
        name += QByteArray(bytes - name.size() - 8, 'x') + ".quarnlb";
        return name;
    };
    for (const int bytes : {200, 250, 255}) {
        SCOPED_TRACE(bytes);
        const QByteArray name = nameOf("Labels ", bytes);
        openDocument(nullptr, name.constData());
        enterDesign();
        placePicture(picture);
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(document->temporaryFilePath()); }))
            << "no AutoRecover copy";
        saveByTheKeys();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_FALSE(savedPicture(document->fileName()).isNull());

        const QString other = folder.filePath(QString::fromLatin1(nameOf("Other ", bytes)));
        ASSERT_TRUE(choose("saveDocumentAs:"));
        auto* savePanel = openPanel<platform::DocumentFileDialog>();
        ASSERT_NE(savePanel, nullptr);
        answerPanel(savePanel, other);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        EXPECT_EQ(document->fileName(), other);
        EXPECT_FALSE(savedPicture(other).isNull());

        // Exported under the name the panel proposes, the document's.
        auto* exportPanel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(exportPanel, nullptr);
        const QString exported = QFileInfo(exportPanel->selectedFiles().value(0)).fileName();
        EXPECT_EQ(QFileInfo(exported).completeBaseName(), QFileInfo(other).completeBaseName());
        answerPanel(exportPanel, folder.filePath(exported));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        closeEverything();

        QStringList expected = {QString::fromLatin1(name), QFileInfo(other).fileName(), exported,
                                QStringLiteral("Logo.png")};
        expected.sort();
        EXPECT_EQ(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            expected);
        for (const QString& made : expected.filter(QStringLiteral("xxx")))
            ASSERT_TRUE(platform::removeItem(folder.filePath(made)));
    }
}

// A document the user made private (or gave another group, a user attribute, an access
// list) keeps all of it, every member its own, when File > Save replaces it; so does a
// file File > Export… saves over, named or through a link to it.
TEST_F(Saving, WhatTheUserSetOnADocumentOrAnExportStaysWhenItIsSavedOver)
{
    openDocument();
    enterDesign();
    placePicture(pictureFile("Logo.png", QSize(40, 30), Qt::red));
    saveByTheKeys();
    const QString package = document->fileName();
    makePrivate(package);
    const QMap<QString, FileAttributes> before = attributeTreeOf(package);
    // (An access list shows its mask in the group's bits.)
    ASSERT_EQ(before.value(QString()).mode & 07707, 0700u);
    ASSERT_EQ(before.value("Contents.quarnd").mode & 07707, 0600u);
    nudge();
    saveByTheKeys();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(attributeTreeOf(package), before);

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Private")));
    const QString exported = folder.filePath(QStringLiteral("Private/Labels.pdf"));
    QFile old(exported);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    makePrivate(exported);
    const QString link = folder.filePath(QStringLiteral("Labels.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Private/Labels.pdf"), link));
    for (const QString& chosen : {exported, link}) {
        SCOPED_TRACE(chosen.toStdString());
        const FileAttributes was = attributesOf(exported);
        const ino_t replaced = inodeOf(exported);
        auto* panel =
            panelFromKeys<LBExportPanel>(window->window(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(panel, nullptr);
        panel->formatPopup()->setCurrentIndex(LBExportPanel::PDF);
        Q_EMIT panel->formatPopup()->activated(LBExportPanel::PDF);
        panel->setOption(QFileDialog::DontConfirmOverwrite); // the user chose Replace
        answerPanel(panel, chosen);
        ASSERT_TRUE(waitFor([&] { return inodeOf(exported) != replaced; })) << "not exported";
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        EXPECT_TRUE(bytesOf(exported).startsWith("%PDF"));
        EXPECT_EQ(attributesOf(exported), was);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced";
    }
}

// Another program (a second one, which places a red picture in the document and saves it)
// changed the document's package while this window has it open with a blue picture placed:
// File > Save asks before replacing what it saved. Cancel leaves its save as it is, Save
// Anyway replaces it, Save As… saves the document under the name given in its panel and
// leaves their save as it is; the AutoRecover copies written meanwhile never touch it.
TEST_F(Saving, WhatAnotherProgramSavedIsReplacedOnlyWhenTheUserSaysSo)
{
    defaults().setInteger(1, QStringLiteral("AutoRecover Save Interval"));
    LBDocument::setAutoRecoverMinuteLength(5);
    const auto restore = qScopeGuard([] { LBDocument::setAutoRecoverMinuteLength(60 * 1000); });
    const QString theirPicture = pictureFile("Red.png", QSize(40, 30), Qt::red);
    const QString ourPicture = pictureFile("Blue.png", QSize(40, 30), Qt::blue);
    struct Case
    {
        const char* answer;
        int button;
        bool bySaveAs; // File > Save As… onto the document's own file, else Ctrl+S
    };
    const Case cases[] = {
        {"Cancel", platform::Alert::ThirdButtonReturn, false},
        {"Save Anyway", platform::Alert::SecondButtonReturn, false},
        {"Save As…", platform::Alert::FirstButtonReturn, false},
        {"Save As onto its own file, then Cancel", platform::Alert::ThirdButtonReturn, true},
        {"Save As onto its own file, then Save Anyway", platform::Alert::SecondButtonReturn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        openDocument();
        enterDesign();
        placePicture(ourPicture);
        const QString package = document->fileName();

        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // (Its leaks at exit are the system libraries', which only the tests' own list
        // of them excuses.)
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                               + QStringLiteral(":detect_leaks=0"));
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QStringLiteral(VELTRIN_DOCUMENT_WRITER), {package, theirPicture});
        ASSERT_TRUE(other.waitForFinished(180'000)) << "the other program did not end";
        ASSERT_EQ(other.exitCode(), 0) << "the other program did not save";
        const QMap<QString, QByteArray> theirs = treeOf(package);
        ASSERT_EQ(savedPicture(package).pixelColor(20, 15), QColor(Qt::red));
        nudge();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(document->temporaryFilePath()); }))
            << "no AutoRecover copy";

        answers = {c.button};
        // Save As…: the panel the question opens is answered with a new name, typed into
        // it before its folder has loaded, as a quick user does.
        QString ours;
        bool panelShown = false;
        if (c.button == platform::Alert::FirstButtonReturn) {
            ours = folder.filePath(QStringLiteral("Mine.quarnlb"));
            platform::DocumentFileDialog::setResponder([&](platform::DocumentFileDialog& panel) {
                panelShown = true;
                panel.setDirectory(QFileInfo(ours).absolutePath());
                panel.selectFile(QFileInfo(ours).fileName());
                panel.accept();
            });
        }
        const auto noResponder =
            qScopeGuard([] { platform::DocumentFileDialog::setResponder(nullptr); });
        if (c.bySaveAs) {
            ASSERT_TRUE(choose("saveDocumentAs:"));
            auto* panel = openPanel<platform::DocumentFileDialog>();
            ASSERT_NE(panel, nullptr);
            panel->setReplaceQuestion([](const QString&) { return true; }); // Replace
            answerPanel(panel, package);
        } else {
            saveByTheKeys();
        }
        ASSERT_EQ(alerts, QStringList{changedByAnother});
        EXPECT_TRUE(informativeTexts.first().contains(QDir::toNativeSeparators(package)))
            << informativeTexts.first().toStdString();
        if (c.button == platform::Alert::FirstButtonReturn) {
            ASSERT_TRUE(panelShown) << "Save As… showed no panel";
            ASSERT_TRUE(waitFor([&] { return document->fileName() == ours; })) << "not saved";
        } else if (c.button == platform::Alert::SecondButtonReturn) {
            ours = package;
        }
        if (ours != package) {
            EXPECT_EQ(treeOf(package), theirs) << "their save was replaced unasked";
        }
        if (ours.isNull()) {
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            EXPECT_EQ(document->fileName(), ours);
            EXPECT_FALSE(document->isDocumentEdited());
            EXPECT_EQ(savedPicture(ours).pixelColor(20, 15), QColor(Qt::blue));
            // Saved by this window since: saved again without a question.
            nudge();
            saveByTheKeys();
            EXPECT_EQ(alerts.size(), 1) << alerts.join(u'\n').toStdString();
            EXPECT_FALSE(document->isDocumentEdited());
        }
        closeEverything();
        for (const QString& made : {package, ours})
            ASSERT_TRUE(made.isNull() || platform::removeItem(made));
        alerts.clear();
        informativeTexts.clear();
    }
}
