// Copy, cut and paste through the clipboard (the offscreen platform keeps one in the
// process): the paste cascade, pasted graphics kept on the page, groups, picture files
// duplicated once, the types offered, and bad data.

#include "CanvasTestSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include "graphics/LBProcessState.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "shapes/LBImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// The name under which graphics are declared and stored on the general pasteboard. The copy test
// expects it to be the first type offered, with the system clipboard then carrying an
// application/x-quarn-print-line format.
const QString kPrintLine = QStringLiteral("Quarn Print Line");

// Fixture whose helpers put graphics on the general pasteboard as another source would, decode
// them back, read the origins of the frontmost graphics, and delete picture duplicates a test
// hands over.
class CanvasPasteboard : public CanvasTest
{
protected:
    // Deletes every path passed to forgetDuplicate once the test body is done, including paths
    // whose checks failed.
    ~CanvasPasteboard() override
    {
        for (const QString& path : _duplicates)
            QFile::remove(path);
    }

    // Graphics put on the clipboard by someone else (another window or program).
    static void putOnClipboard(const QList<LBGraphicPtr>& graphics)
    {
        // Only the print line type is declared, and it is declared before setData. The paste test
        // below shows such contents land at their own place on the first paste, unlike a copy made
        // by the canvas.
        platform::Pasteboard& pasteboard = platform::Pasteboard::generalPasteboard();
        pasteboard.declareTypes({kPrintLine});
        pasteboard.setData(LBDocument::dataForGraphics(graphics), kPrintLine);
    }
    // The graphics the clipboard holds.
    static QList<LBGraphicPtr> clipboardGraphics()
    {
        // Reads the general pasteboard through the same decoder the canvas uses. The copy tests
        // use it to inspect what a copy wrote, without pasting.
        return *LBGraphicView::graphicsFromPasteboard(platform::Pasteboard::generalPasteboard());
    }
    // Index 0 of layer 1 is the front: add puts graphics at the back, and each paste's result is
    // read from first(). The list is therefore the newest pastes first.
    QList<QPointF> frontOrigins(qsizetype count) const
    {
        QList<QPointF> origins;
        for (qsizetype i = 0; i < count; ++i)
            origins.append(document->pageGraphics().at(1).at(i)->bounds().topLeft());
        return origins;
    }
    // Registers a path for the destructor to remove.
    void forgetDuplicate(const QString& path) { _duplicates.append(path); }

private:
    QStringList _duplicates;
};

} // namespace

// A copy of the graphic at (100, 100) is pasted three times. Each paste lands 10 further down and
// right, at 110, 120, then 130. Afterwards only the newest paste is selected, and the layer holds
// the original plus three copies.
TEST_F(CanvasPasteboard, RepeatedPastesCascade)
{
    auto original = add("original", QRectF(100, 100, 40, 30));
    canvas->selectGraphic(original);
    canvas->copy(nullptr);
    for (const QPointF expected : {QPointF(110, 110), QPointF(120, 120), QPointF(130, 130)}) {
        canvas->paste(nullptr);
        EXPECT_EQ(document->pageGraphics().at(1).first()->bounds(),
                  QRectF(expected, QSizeF(40, 30)));
        EXPECT_EQ(canvas->selectedGraphics(true).size(), 1);
        EXPECT_EQ(undoName(), undoStrings("Paste"));
    }
    EXPECT_EQ(document->pageGraphics().at(1).size(), 4);
}

TEST_F(CanvasPasteboard, CutThenPastePutsTheGraphicBack)
{
    auto original = add("original", QRectF(100, 100, 40, 30));
    canvas->selectGraphic(original);
    // The cut empties the layer, so the pastes below start from an empty page.
    canvas->cut(nullptr);
    EXPECT_TRUE(document->pageGraphics().at(1).isEmpty());
    EXPECT_EQ(undoName(), undoStrings("Cut"));
    canvas->paste(nullptr);
    canvas->paste(nullptr);
    // Front first: the second paste is at (110, 110) and the first at (100, 100). After a cut, the
    // first paste puts the graphic back where it was, and only later pastes are offset.
    EXPECT_EQ(frontOrigins(2), QList<QPointF>({QPointF(110, 110), QPointF(100, 100)}));
}

TEST_F(CanvasPasteboard, ContentsFromElsewhereArePastedAtTheirPlaceFirst)
{
    // Copied elsewhere at (50, 60): the first paste keeps (50, 60) and the second goes to (60,
    // 70).
    putOnClipboard({filledRectangle(QRectF(50, 60, 40, 30))});
    canvas->paste(nullptr);
    canvas->paste(nullptr);
    EXPECT_EQ(frontOrigins(2), QList<QPointF>({QPointF(60, 70), QPointF(50, 60)}));

    // Selecting between pastes does not restart the cascade; new contents do.
    canvas->clearSelection();
    // The cascade goes on from the last paste: (70, 80).
    canvas->paste(nullptr);
    EXPECT_EQ(frontOrigins(1).first(), QPointF(70, 80));
    // Putting the same data on the clipboard again counts as new contents, so the paste returns to
    // (50, 60).
    putOnClipboard({filledRectangle(QRectF(50, 60, 40, 30))});
    canvas->paste(nullptr);
    EXPECT_EQ(frontOrigins(1).first(), QPointF(50, 60));
}

TEST_F(CanvasPasteboard, PastedGraphicsStayOnThePage)
{
    struct Case
    {
        QRectF stored;
        QPointF pasted;
    };
    // The page is (0, 0, 612, 792).
    const Case cases[] = {
        {QRectF(590, 10, 100, 40), QPointF(512, 10)},   {QRectF(-80, 10, 60, 40), QPointF(0, 10)},
        {QRectF(300, 780, 40, 100), QPointF(300, 692)}, {QRectF(300, -90, 40, 60), QPointF(300, 0)},
        {QRectF(560, 700, 60, 40), QPointF(560, 700)}, // reaches in far enough: stays
    };
    // The page is 612 wide and 792 high. A rectangle over the right edge (590 + 100 = 690) is
    // pulled left to 612 - 100 = 512. One below the bottom (780 + 100) is pulled up to 792 - 100 =
    // 692. Negative origins go to 0. The last case ends 8 past the right edge (560 + 60 = 620) and
    // is not moved.
    for (const Case& c : cases) {
        // The stored x labels a failing case; the two vertical cases share 300.
        SCOPED_TRACE(c.stored.x());
        putOnClipboard({filledRectangle(c.stored)});
        canvas->paste(nullptr);
        EXPECT_EQ(frontOrigins(1).first(), c.pasted);
    }
}

TEST_F(CanvasPasteboard, AGroupIsPastedWholeAndSelected)
{
    auto parent = add("parent", QRectF(100, 100, 20, 20));
    auto member = add("member", QRectF(130, 100, 20, 20));
    for (const auto& g : {parent, member}) {
        // Both graphics get the group flag and the same group rectangle. The parent's child count
        // of 1 makes it head a group of one member.
        g->setIsGrouped(true);
        g->setGroupBounds(QRectF(100, 100, 50, 20));
    }
    parent->setGroupedChildrenCount(1);
    canvas->selectGraphic(member);
    // Only the member is selected, yet the whole group is copied.
    canvas->copy(nullptr);
    canvas->paste(nullptr);
    const LBDocument::Layer& layer = document->pageGraphics().at(1);
    // The two originals plus the two pasted graphics.
    ASSERT_EQ(layer.size(), 4);
    EXPECT_EQ(layer.at(0)->groupedChildrenCount(), 1);
    // The group is pasted 10 down and right. The parent leads at the front (110, 110), the member
    // follows at (140, 110), and the shared group rectangle moves by the same amount.
    EXPECT_EQ(layer.at(0)->bounds(), QRectF(110, 110, 20, 20));
    EXPECT_EQ(layer.at(1)->bounds(), QRectF(140, 110, 20, 20));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(layer.at(i)->groupBounds(), QRectF(110, 110, 50, 20));
    EXPECT_EQ(canvas->selectedGraphics(true), layer.mid(0, 2));
}

TEST_F(CanvasPasteboard, TypesOfferedAndTheClipboardRoundTrip)
{
    auto a = add("a", QRectF(100, 100, 40, 30));
    auto b = add("b", QRectF(200, 100, 40, 30));
    platform::Pasteboard& general = platform::Pasteboard::generalPasteboard();
    canvas->selectGraphic(a);
    canvas->copy(nullptr);
    EXPECT_EQ(general.types(), QStringList({kPrintLine, platform::TIFFPboardType}));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-quarn-print-line")));
    EXPECT_FALSE(QImage::fromData(data->data(QStringLiteral("image/tiff"))).isNull());

    // selectGraphic adds b to the selection, as the two copied graphics show.
    canvas->selectGraphic(b);
    canvas->copy(nullptr);
    EXPECT_EQ(general.types(), QStringList({kPrintLine}));
    const QList<LBGraphicPtr> copied = clipboardGraphics();
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied.at(0)->bounds(), a->bounds()); // page at the origin

    // Locked graphics are not copied: nothing selected to copy leaves the clipboard alone.
    a->setLocked(true);
    b->setLocked(true);
    canvas->copy(nullptr);
    EXPECT_EQ(clipboardGraphics().size(), 2);
}

TEST_F(CanvasPasteboard, GraphicsSharingAPictureFileShareOneDuplicate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.png"));
    QImage bitmap(4, 4, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    ASSERT_TRUE(bitmap.save(path));
    QList<LBGraphicPtr> images;
    // Two images at x 50 and 110 use the same PNG as their fill. Both end up selected.
    for (int i = 0; i < 2; ++i) {
        auto image = std::make_shared<LBImage>();
        image->setBounds(QRectF(50 + 60 * i, 50, 40, 40));
        image->setDocument(document.get());
        image->setImageFilePath(path, true, false, LBGraphic::FillImageType);
        // Undo registration is off while inserting, so the setup leaves no undo step.
        undo()->disableUndoRegistration();
        document->insertGraphic(image, 0, 1);
        undo()->enableUndoRegistration();
        canvas->selectGraphic(image);
        images.append(image);
    }
    // The document's own record of the picture path, compared after the copy.
    const QString source = document->imageFilePathForGraphic(*images.first());
    ASSERT_FALSE(source.isEmpty());

    canvas->copy(nullptr);
    const QList<LBGraphicPtr> copied = clipboardGraphics();
    ASSERT_EQ(copied.size(), 2);
    const QString first = copied.at(0)->imageFilePathOfType(LBGraphic::FillImageType);
    // Registered before the checks so the duplicate is deleted whatever they find.
    forgetDuplicate(first);
    // One duplicate for both graphics, not one per graphic.
    EXPECT_EQ(copied.at(1)->imageFilePathOfType(LBGraphic::FillImageType), first);
    EXPECT_NE(first, source);
    // In the program's working folder, never in the temporary folder every user shares.
    EXPECT_EQ(QFileInfo(first).dir(), QDir(LBProcessState::temporaryFolderPath()));
    EXPECT_TRUE(QFileInfo::exists(first));
    // The graphics on the page keep their own file.
    EXPECT_EQ(document->imageFilePathForGraphic(*images.first()), source);
}

// A picture named in Latin-1 bytes is duplicated for the clipboard under its own name, and the
// pasted graphic shows it.
TEST_F(CanvasPasteboard, APictureNamedInLatin1IsDuplicatedAndPasted)
{
    QTemporaryDir folder;
    QImage bitmap(4, 4, QImage::Format_ARGB32);
    bitmap.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(bitmap.save(&buffer, "PNG"));
    // The file name is built from native bytes, so the 0xE9 byte reaches the file system as it
    // stands.
    const QString path =
        platform::pathFromNative(QFile::encodeName(folder.path()) + "/caf\xe9.png");
    // Declared after folder, so it runs before the folder is removed, also on an early ASSERT
    // return.
    const auto removed = qScopeGuard([&path] { platform::removeFile(path); });
    {
        // The inner block closes the file before the image reads it.
        const std::unique_ptr<QFile> written = platform::openFile(path, QIODevice::WriteOnly);
        ASSERT_TRUE(written && written->write(png) == png.size());
    }
    auto image = std::make_shared<LBImage>();
    image->setBounds(QRectF(50, 50, 40, 40));
    image->setDocument(document.get());
    image->setImageFilePath(path, true, false, LBGraphic::FillImageType);
    undo()->disableUndoRegistration();
    document->insertGraphic(image, 0, 1);
    undo()->enableUndoRegistration();
    canvas->selectGraphic(image);

    canvas->copy(nullptr);
    const QList<LBGraphicPtr> copied = clipboardGraphics();
    ASSERT_EQ(copied.size(), 1);
    const QString duplicate = copied.first()->imageFilePathOfType(LBGraphic::FillImageType);
    const auto duplicateRemoved = qScopeGuard([&duplicate] { platform::removeFile(duplicate); });
    EXPECT_NE(duplicate, path);
    // shownFileName gives the raw byte as the escape text backslash-xE9.
    EXPECT_EQ(platform::shownFileName(duplicate), QStringLiteral("caf\\xE9.png"));
    EXPECT_EQ(platform::readFile(duplicate), png);

    canvas->paste(nullptr);
    // The paste may finish later, so the test polls until the layer has two graphics.
    ASSERT_TRUE(waitFor([&] { return document->pageGraphics().at(1).size() == 2; }));
    const LBGraphicPtr pasted = document->pageGraphics().at(1).first();
    EXPECT_NE(pasted, image);
    // A distinct graphic whose fill picture loaded from the duplicate.
    EXPECT_NE(pasted->imageOfType(LBGraphic::FillImageType), nullptr);
}

// Graphics that cannot be read (damaged, cut short, of a later version) change nothing, and
// the user hears why.
TEST_F(CanvasPasteboard, UnreadableGraphicsChangeNothingAndAreTold)
{
    add("old", QRectF(10, 10, 10, 10));
    platform::Pasteboard& general = platform::Pasteboard::generalPasteboard();
    // Three inputs: an unterminated list, a list rather than a dictionary, and a graphics list
    // whose only entry names class LBHologram.
    for (const QByteArray& data : {QByteArray("( not a dictionary"), QByteArray("(1, 2)"),
                                   QByteArray("{GraphicsList = ({Class = LBHologram;});}")}) {
        SCOPED_TRACE(data.constData());
        // Recorded afresh for each input, so each case's messages stand alone.
        const RecordedAlerts alerts;
        general.declareTypes({kPrintLine});
        general.setData(data, kPrintLine);
        // Cleared so that canUndo afterwards shows the failed paste added no step.
        undo()->removeAllActions();
        canvas->paste(nullptr);
        EXPECT_EQ(layer(), QStringList({"old"}));
        closeStep();
        EXPECT_FALSE(undo()->canUndo());
        EXPECT_EQ(alerts.messages(),
                  QStringList{QStringLiteral("What was copied cannot be read.")});
    }
}

// Graphics of which some cannot be read (of a later version, damaged): the others are
// pasted, as one step, and the user hears how many were left out, whether the paste was
// read at once or at length.
TEST_F(CanvasPasteboard, GraphicsPartlyReadArePastedAndTheRestIsTold)
{
    QByteArray data = LBDocument::dataForGraphics({filledRectangle(QRectF(50, 60, 40, 30))});
    const QRegularExpression list(QStringLiteral("GraphicsList\\s*=\\s*\\("));
    const QRegularExpressionMatch at = list.match(QString::fromUtf8(data));
    ASSERT_TRUE(at.hasMatch()) << data.constData();
    // Two LBHologram entries go just after the opening of GraphicsList. The list then holds two
    // unreadable entries and one readable rectangle.
    data.insert(at.capturedEnd(), "{Class = LBHologram;}, {Class = LBHologram;}, ");
    // Runs with the default threshold and with 1 byte. At 1 byte any data counts as long, so the
    // paste takes the long path. A progress delay of 0 removes the wait before progress shows.
    for (const qint64 longPasteBytes : {LBGraphicView::LongPasteBytes, qint64(1)}) {
        SCOPED_TRACE(longPasteBytes);
        canvas->setLongPasteBytes(longPasteBytes);
        canvas->setLongPasteProgressDelay(0);
        const RecordedAlerts alerts;
        platform::Pasteboard& general = platform::Pasteboard::generalPasteboard();
        general.declareTypes({kPrintLine});
        general.setData(data, kPrintLine);
        undo()->removeAllActions();
        const qsizetype before = document->pageGraphics().at(1).size();
        canvas->paste(nullptr);
        // The alert comes only once reading ends, which on the long path is after paste returns.
        ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "nothing was told";
        // Only the one readable rectangle is added.
        EXPECT_EQ(document->pageGraphics().at(1).size(), before + 1);
        closeStep();
        EXPECT_EQ(undoName(), undoStrings("Paste"));
        EXPECT_EQ(alerts.messages(),
                  QStringList{QStringLiteral("Some of what was copied cannot be read.")});
        // The count of left-out graphics matches the two inserted entries.
        EXPECT_TRUE(
            alerts.informativeTexts().value(0).startsWith(QStringLiteral("2 of the graphics")))
            << alerts.informativeTexts().value(0).toStdString();
    }
}
