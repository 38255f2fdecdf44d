// Drops from other programs onto the design, the way they come: the program's window on an
// X display, another program (another client of the display: a file manager, a text editor,
// a browser) dragging a picture file, a text or a web address over the page and letting go.
// What can be placed is placed where it was let go, as one undoable step; what cannot is
// refused, to the other program and to the user. So is what another program holds on the
// clipboard, pasted.

#include "ProgramFixture.h"

#include "EventLoopWatch.h"
#include "OtherProgramClipboard.h"
#include "OtherProgramDrag.h"
#include "ProgressSheet.h"
#include "graphics/LBTextArea.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/ClipboardReading.h"
#include "platform/ui/OtherProgramDrop.h"
#include "platform/ui/Pasteboard.h"
#include "shapes/LBRectangle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

class DropsFromOtherPrograms : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display of the tests' own (Xvfb)";
    }

    // A label document in design, empty or holding the graphic, its window shown on the
    // display.
    void openDesign(const LBGraphicPtr& graphic = nullptr)
    {
        LBDocument design;
        if (graphic) {
            design.undoManager()->beginUndoGrouping();
            design.insertGraphic(graphic, 0, 1);
            design.undoManager()->endUndoGrouping();
        }
        openDocument(&design);
        enterDesign();
        QWidget* shown = window->window();
        shown->show();
        ASSERT_TRUE(waitFor([shown] {
            return shown->windowHandle() && shown->windowHandle()->isExposed();
        })) << "the window did not show on the display";
    }

    // Where a point of the page lies on the display.
    QPoint onDisplay(const QPointF& onPage) const
    {
        return canvas()->mapToGlobal(canvas()->convertToWidget(onPage).toPoint());
    }

    // Another program drags the offers over the page from one point to another, letting go
    // there; the window's answer once the drag is over. `meanwhile` is done as the drag's
    // end is waited for.
    OtherProgramDrag::Answer
    dragOntoPage(const QList<OtherProgramDrag::Offer>& offers, const QPointF& from,
                 const QPointF& to,
                 OtherProgramDrag::Handing handing = OtherProgramDrag::Handing::Whole,
                 const std::function<void()>& meanwhile = {})
    {
        // In over the window's menu bar, as a drag from another window comes, then on over
        // the page as a hand moves it: a step at a time, the last ones a pixel apart.
        const QWidget* shown = window->window();
        const QPoint menuBar = shown->mapToGlobal(QPoint(shown->width() / 2, 5));
        const QPoint start = onDisplay(from);
        const QPoint end = onDisplay(to);
        OtherProgramDrag drag(
            shown->winId(),
            {menuBar, start, (start + end) / 2, end - QPoint(2, 0), end - QPoint(1, 0), end},
            offers, "XdndActionCopy", handing);
        EXPECT_TRUE(drag.connected());
        EXPECT_TRUE(waitFor([&drag, &meanwhile] {
            if (meanwhile)
                meanwhile();
            return drag.answer().ended;
        })) << "the drag did not end";
        return drag.answer();
    }

    bool undoEnabled() const
    {
        window->validateMenus();
        const QAction* undo = window->menuItemWithSelector(QStringLiteral("undo:"));
        return undo && undo->isEnabled();
    }

    // Picture files as a file manager drags them: their URLs, and their paths as text.
    static QList<OtherProgramDrag::Offer> fileOffers(const QStringList& paths)
    {
        QByteArray urls;
        QByteArray text;
        for (const QString& path : paths) {
            // As a file manager offers a name: its own bytes, whether text or not.
            urls += platform::fileUrl(path).toEncoded() + "\r\n";
            text += (text.isEmpty() ? "" : "\n") + platform::nativeFromPath(path);
        }
        return {{"text/uri-list", urls},
                {"UTF8_STRING", text},
                {"text/plain;charset=utf-8", text},
                {"text/plain", text}};
    }
    static QList<OtherProgramDrag::Offer> fileOffers(const QString& path)
    {
        return fileOffers(QStringList{path});
    }
};

} // namespace

// A picture file, a text and a link out of a web page let go over an empty label: the
// picture centred where it was let go, the text (the link's address) in a new box whose
// corner is there; each its own step of Edit > Undo, which takes it away again.
TEST_F(DropsFromOtherPrograms, WhatTheyCarryIsPlacedWhereItIsLetGo)
{
    openDesign();
    ASSERT_TRUE(layer().isEmpty());
    ASSERT_FALSE(undoEnabled());
    const QString picture = pictureFile("Photo.png", QSize(40, 30), Qt::darkGreen);
    const QByteArray link = "https://example.org/labels/";
    const struct
    {
        const char* dropped;
        QList<OtherProgramDrag::Offer> offers;
        QString text; // null: a picture
    } cases[] = {
        {"a picture file", fileOffers(picture), {}},
        {"a text",
         {{"UTF8_STRING", "Hello from outside"}, {"text/plain", "Hello from outside"}},
         "Hello from outside"},
        {"a link out of a web page",
         {{"text/uri-list", link + "\r\n"},
          {"text/html", "<a href=\"" + link + "\">Labels</a>"},
          {"text/plain", link}},
         QString::fromLatin1(link)},
    };
    const QPointF at(90, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        const OtherProgramDrag::Answer answer = dragOntoPage(c.offers, QPointF(20, 20), at);
        EXPECT_TRUE(answer.acceptedOver);
        EXPECT_TRUE(answer.finished);
        EXPECT_TRUE(answer.taken);
        EXPECT_EQ(answer.actionTaken, "XdndActionCopy");
        ASSERT_TRUE(waitFor([this] { return layer().size() == 1; })) << "nothing was placed";
        // (Where it was let go within the screen's pixel there.)
        const double pixel = 1.0 / canvas()->zoomFactor();
        const LBGraphicPtr placed = layer().first();
        QPointF landed;
        if (c.text.isNull()) {
            ASSERT_NE(dynamic_cast<const LBImage*>(placed.get()), nullptr);
            landed = placed->bounds().center();
        } else {
            const auto* box = dynamic_cast<const LBTextArea*>(placed.get());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->contents(), nullptr);
            EXPECT_EQ(box->contents()->string(), c.text);
            landed = box->bounds().topLeft();
        }
        EXPECT_NEAR(landed.x(), at.x(), pixel);
        EXPECT_NEAR(landed.y(), at.y(), pixel);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join('\n').toStdString();
        ASSERT_TRUE(undoEnabled());
        ASSERT_TRUE(choose("undo:"));
        EXPECT_TRUE(layer().isEmpty());
    }
}

// What cannot be placed, let go over the page: a file that is no picture, a web address
// alone. Nothing is placed, the other program hears that the drop was not taken, and the
// user is told why.
TEST_F(DropsFromOtherPrograms, WhatCannotBePlacedIsRefusedAndTold)
{
    openDesign();
    const QString notes = textFile("Notes.txt", "not a picture");
    const struct
    {
        const char* dropped;
        QList<OtherProgramDrag::Offer> offers;
        QStringList told;
    } cases[] = {
        {"a file that is no picture",
         fileOffers(notes),
         {"The file “Notes.txt” cannot be imported.", ""}},
        {"a web address alone",
         {{"text/uri-list", "https://example.org/photo.png\r\n"}},
         {"The dropped address cannot be placed.",
          "“https://example.org/photo.png” is no file on this computer. Save what it leads to, "
          "and place the saved file."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        alerts.clear();
        const OtherProgramDrag::Answer answer =
            dragOntoPage(c.offers, QPointF(20, 20), QPointF(90, 40));
        EXPECT_TRUE(answer.finished);
        EXPECT_FALSE(answer.taken);
        ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the user was not told";
        EXPECT_EQ(alerts.first().messageText, c.told.first());
        if (!c.told.last().isEmpty()) {
            EXPECT_EQ(alerts.first().informativeText, c.told.last());
        }
        EXPECT_TRUE(layer().isEmpty());
        EXPECT_FALSE(undoEnabled());
    }
}

// Over a text box, as over the address of a new label, the box's editor opens while the drag
// passes, so that a text lands in the box's text; a picture is still placed where it is let
// go, as one undoable step, and leaves the box's text as it was.
TEST_F(DropsFromOtherPrograms, OverATextBoxPicturesArePlacedAndTextJoinsItsText)
{
    {
        auto box = std::make_shared<LBTextArea>();
        box->setContents(QStringLiteral("First Last"));
        box->setBounds(QRectF(40, 20, 160, 60));
        openDesign(box);
    }
    ASSERT_EQ(layer().size(), 1);
    const auto* address = dynamic_cast<const LBTextArea*>(layer().first().get());
    ASSERT_NE(address, nullptr);
    const QString picture = pictureFile("Photo.png", QSize(40, 30), Qt::darkGreen);
    const QByteArray url = QUrl::fromLocalFile(picture).toEncoded();
    // A browser's picture of a page on this computer: its address under the browser's own
    // type for addresses (UTF-16, the title on a line of its own), and as text.
    const QString mozUrl = QString::fromLatin1(url) + QStringLiteral("\nPhoto.png");
    const QByteArray utf16(reinterpret_cast<const char*>(mozUrl.utf16()), mozUrl.size() * 2);
    const struct
    {
        const char* dropped;
        QList<OtherProgramDrag::Offer> offers;
        QString text; // null: a picture
    } cases[] = {
        {"a picture file from a file manager", fileOffers(picture), {}},
        {"a picture out of a web page",
         {{"text/x-moz-url", utf16},
          {"UTF8_STRING", url},
          {"text/plain", url},
          {"text/html", "<img src=\"" + url + "\">"}},
         {}},
        {"a text", {{"UTF8_STRING", " and more"}, {"text/plain", " and more"}}, " and more"},
    };
    // Right of the box's first line, where a text joins its end.
    const QPointF at = address->bounds().topRight() + QPointF(-10, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        const OtherProgramDrag::Answer answer = dragOntoPage(c.offers, QPointF(20, 20), at);
        EXPECT_TRUE(answer.taken);
        if (c.text.isNull()) {
            EXPECT_EQ(address->contents()->string(), QStringLiteral("First Last"));
            ASSERT_TRUE(waitFor([this] { return layer().size() == 2; })) << "nothing was placed";
            const LBGraphicPtr placed = layer().first();
            ASSERT_NE(dynamic_cast<const LBImage*>(placed.get()), nullptr);
            const double pixel = 1.0 / canvas()->zoomFactor();
            EXPECT_NEAR(placed->bounds().center().x(), at.x(), pixel);
            EXPECT_NEAR(placed->bounds().center().y(), at.y(), pixel);
            ASSERT_TRUE(undoEnabled());
            ASSERT_TRUE(choose("undo:"));
            EXPECT_EQ(layer().size(), 1);
        } else {
            ASSERT_TRUE(waitFor([&] {
                return address->contents()->string() == QStringLiteral("First Last") + c.text;
            })) << address->contents()->string().toStdString();
            EXPECT_EQ(layer().size(), 1);
        }
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join('\n').toStdString();
    }
}

// A program that does not hand over what it drags as a drop takes it: one that hangs, one
// killed while handing it over, one offering more than a paste reads, one handing over
// nothing. What the drop uses is asked for once, the window goes on answering while it is
// awaited (no longer than a paste waits for the clipboard, and not at all once the program
// is gone) and shows the wait with Cancel, the user is told why nothing came (not when the
// user cancelled), the other program (if still there) that the drop was not taken, and the
// design and its undo are as they were.
TEST_F(DropsFromOtherPrograms, WhatAProgramDoesNotHandOverIsToldAndHoldsNothingUp)
{
    using Handing = OtherProgramDrag::Handing;
    openDesign();
    const int answerLimit = platform::ClipboardReading::answerLimitMs();
    const qint64 largestAnswer = platform::ClipboardReading::largestAnswerBytes();
    const auto limitsBack = qScopeGuard([answerLimit, largestAnswer] {
        platform::ClipboardReading::setAnswerLimitMs(answerLimit);
        platform::ClipboardReading::setLargestAnswerBytes(largestAnswer);
    });
    const QString picture = pictureFile("Photo.png", QSize(40, 30), Qt::darkGreen);
    const QByteArray text(4000, 'x');
    const struct
    {
        const char* program;
        QList<OtherProgramDrag::Offer> offers;
        Handing handing;
        int answerLimitMs;
        qint64 largestAnswer;
        QByteArray asked;
        QString told; // null: the wait is cancelled on its progress
    } cases[] = {
        {"one that hangs", fileOffers(picture), Handing::Never, 1000, largestAnswer,
         "text/uri-list", QStringLiteral("The program the drop came from does not answer.")},
        // Far beyond the test's patience: the end is the user's Cancel.
        {"one that hangs, its wait cancelled", fileOffers(picture), Handing::Never, 10 * 60 * 1000,
         largestAnswer, "text/uri-list", QString()},
        // Far beyond the test's patience: the end is told by the program's going.
        {"one killed while handing it over", fileOffers(picture), Handing::EndsHalfway,
         10 * 60 * 1000, largestAnswer, "text/uri-list",
         QStringLiteral("What was dropped came cut short.")},
        {"one offering more than a paste reads",
         {{"UTF8_STRING", text}},
         Handing::Whole,
         1000,
         text.size() - 1,
         "UTF8_STRING",
         QStringLiteral("What was dropped is too large to place.")},
        {"one handing over nothing",
         {{"text/uri-list", ""}},
         Handing::Whole,
         1000,
         largestAnswer,
         "text/uri-list",
         QStringLiteral("The drop brought nothing to place.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        alerts.clear();
        platform::ClipboardReading::setAnswerLimitMs(c.answerLimitMs);
        platform::ClipboardReading::setLargestAnswerBytes(c.largestAnswer);
        LBGraphicView* view = canvas();
        EventLoopWatch watch([view] { return platform::OtherProgramDrop::isReading(view); });
        bool cancelled = false;
        const OtherProgramDrag::Answer answer =
            dragOntoPage(c.offers, QPointF(20, 20), QPointF(90, 40), c.handing, [&] {
                QPushButton* cancel = steps::progressCancelButton(window->window());
                if (c.told.isNull() && cancel && !std::exchange(cancelled, true))
                    cancel->click();
            });
        if (c.told.isNull()) {
            EXPECT_TRUE(cancelled) << "the wait showed no progress";
            EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join('\n').toStdString();
        } else if (!waitFor([this] { return !alerts.isEmpty(); })) {
            ADD_FAILURE() << "the user was not told";
            continue;
        } else {
            EXPECT_EQ(alerts.messages(), QStringList{c.told});
        }
        EXPECT_EQ(answer.asked, QList<QByteArray>{c.asked});
        if (c.handing == Handing::Never) {
            EXPECT_TRUE(watch.answered()) << "the window waited for the other program";
        }
        if (c.handing != Handing::EndsHalfway) {
            EXPECT_TRUE(answer.finished);
            EXPECT_FALSE(answer.taken);
        }
        EXPECT_FALSE(platform::OtherProgramDrop::isReading(view));
        EXPECT_TRUE(layer().isEmpty());
        EXPECT_FALSE(undoEnabled());
    }
}

// Many picture files let go over the page: they are read while the window goes on
// answering, with a progress sheet. Its Cancel places none of them; let go, every one is
// placed centred on its point of the cascade, the last in front and selected, as one step
// that Edit > Undo takes back.
TEST_F(DropsFromOtherPrograms, ManyFilesArePlacedWhileTheWindowAnswersAndCancelPlacesNone)
{
    openDesign();
    LBGraphicView* view = canvas();
    view->setPlacingFilesProgressDelay(0);
    const auto unhooked = qScopeGuard([view] { view->setPlacingFilesHook({}); });
    constexpr int count = 300;
    QStringList pictures;
    for (int i = 0; i < count; ++i)
        pictures.append(
            pictureFile(qPrintable(QStringLiteral("Photo %1.png").arg(i)), QSize(4, 2), Qt::red));
    // One name is a user's bytes that are not UTF-8 ("\xe9t\xe9" in Latin-1): placed as any.
    const QString latin1 =
        platform::pathFromNative(QFile::encodeName(folder.path()) + "/Photo \xe9t\xe9.png");
    ASSERT_TRUE(platform::renameItem(pictures.last(), latin1));
    pictures.last() = latin1;
    const QPointF at(90, 40);
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "let go");
        // The worker holds before the first file until the placing is cancelled.
        if (cancelled)
            view->setPlacingFilesHook([](const std::atomic<bool>& stop) { stop.wait(false); });
        else
            view->setPlacingFilesHook({});
        EventLoopWatch watch([view] { return view->isPlacingFiles(); });
        const OtherProgramDrag::Answer answer =
            dragOntoPage(fileOffers(pictures), QPointF(20, 20), at);
        EXPECT_TRUE(answer.taken);
        if (cancelled) {
            ASSERT_TRUE(waitFor([this] {
                return steps::progressCancelButton(window->window()) != nullptr;
            })) << "no progress sheet";
            ASSERT_TRUE(waitFor([&watch] { return watch.answered(); }))
                << "the window waited for the files";
            EXPECT_TRUE(layer().isEmpty());
            steps::progressCancelButton(window->window())->click();
        }
        ASSERT_TRUE(waitFor([view] { return !view->isPlacingFiles(); })) << "it did not end";
        EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join('\n').toStdString();
        if (cancelled) {
            EXPECT_TRUE(layer().isEmpty());
            EXPECT_FALSE(undoEnabled());
            continue;
        }
        const QList<LBGraphicPtr> placed = layer();
        ASSERT_EQ(placed.size(), count);
        const double pixel = 1.0 / canvas()->zoomFactor();
        for (int i = 0; i < count; ++i) {
            // Front to back: the last file first.
            const QPointF centre = placed.at(count - 1 - i)->bounds().center();
            EXPECT_NEAR(centre.x(), at.x() + 10.0 * i, pixel) << i;
            EXPECT_NEAR(centre.y(), at.y() + 10.0 * i, pixel) << i;
        }
        EXPECT_EQ(view->selectedGraphics(true), QList<LBGraphicPtr>{placed.first()});
        ASSERT_TRUE(undoEnabled());
        ASSERT_TRUE(choose("undo:"));
        EXPECT_TRUE(layer().isEmpty());
    }
}

// This program's own graphics, copied or dragged in another program that holds them under
// their type, that cannot be read: cut short, damaged, or of a later version (of a kind this
// one does not know). Pasted by Edit > Paste or its keys, or dropped on the page, the user is
// told why nothing came, the other program hears the drop was not taken, and the design and
// its undo are as they were; the same whole are placed; of those partly readable, the others
// are placed and the user hears how many were not.
TEST_F(DropsFromOtherPrograms, GraphicsThatCannotBeReadAreToldAndOnlyTheOthersArePlaced)
{
    openDesign();
    QList<LBGraphicPtr> rectangles;
    for (int i = 0; i < 2; ++i) {
        auto rectangle = std::make_shared<LBRectangle>();
        rectangle->setBoundsNoOtherChanges(QRectF(40 + 60 * i, 50, 40, 30));
        rectangles.append(rectangle);
    }
    const QByteArray whole = LBDocument::dataForGraphics(rectangles);
    const QByteArray type = platform::mimeTypeForPasteboardType(LBPrintLinePboardType).toLatin1();
    const QByteArray hologram = "{Class = LBHologram; Bounds = \"{{40, 50}, {40, 30}}\";}";
    QByteArray partly = whole;
    partly.insert(partly.indexOf('(') + 1, hologram + ", ");
    const struct
    {
        const char* copied;
        QByteArray data;
        qsizetype placed;
    } cases[] = {
        {"whole", whole, 2},
        {"partly of a later version", partly, 2},
        {"cut short", whole.left(whole.size() / 2), 0},
        {"damaged", QByteArray(whole).replace('{', '\x01'), 0},
        {"of a later version", "{GraphicsList = (" + hologram + ");}", 0},
    };
    enum class Route { Menu, Keys, Drop };
    for (const auto& c : cases) {
        for (const Route route : {Route::Menu, Route::Keys, Route::Drop}) {
            SCOPED_TRACE(std::string(c.copied)
                         + (route == Route::Menu   ? ", Edit > Paste"
                            : route == Route::Keys ? ", its keys"
                                                   : ", dropped"));
            alerts.clear();
            if (route == Route::Drop) {
                const OtherProgramDrag::Answer answer =
                    dragOntoPage({{type, c.data}}, QPointF(20, 20), QPointF(90, 40));
                EXPECT_EQ(answer.taken, c.placed > 0);
            } else {
                const OtherProgramClipboard other({{type, c.data}});
                ASSERT_TRUE(other.owns());
                if (route == Route::Menu) {
                    ASSERT_TRUE(choose("paste:"));
                } else {
                    window->window()->activateWindow();
                    ASSERT_TRUE(waitFor(
                        [this] { return QApplication::activeWindow() == window->window(); }));
                    QTest::keyClick(window->window(), Qt::Key_V, Qt::ControlModifier);
                }
                ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty() || !layer().isEmpty(); }))
                    << "the paste did not end";
                EXPECT_EQ(other.asked(), QList<QByteArray>{type});
            }
            if (c.placed > 0) {
                ASSERT_TRUE(waitFor([this] { return layer().size() == 2; }))
                    << layer().size() << " graphics placed";
                if (c.data == whole) {
                    EXPECT_TRUE(alerts.isEmpty()) << alerts.messages().join('\n').toStdString();
                } else {
                    ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); }))
                        << "the user was not told";
                    EXPECT_EQ(alerts.messages(),
                              QStringList{route == Route::Drop
                                              ? "Some of what was dropped cannot be read."
                                              : "Some of what was copied cannot be read."});
                    EXPECT_TRUE(alerts.first().informativeText.startsWith(
                        QLatin1String("One of the graphics")))
                        << alerts.first().informativeText.toStdString();
                }
                ASSERT_TRUE(choose("undo:"));
                EXPECT_TRUE(layer().isEmpty());
                continue;
            }
            ASSERT_TRUE(waitFor([this] { return !alerts.isEmpty(); })) << "the user was not told";
            EXPECT_EQ(alerts.messages(),
                      QStringList{route == Route::Drop ? "What was dropped cannot be read."
                                                       : "What was copied cannot be read."});
            EXPECT_TRUE(alerts.first().informativeText.contains(
                QLatin1String("damaged or cut short, or come from a later version")))
                << alerts.first().informativeText.toStdString();
            EXPECT_TRUE(layer().isEmpty());
            EXPECT_FALSE(undoEnabled());
        }
    }
}
