// A scroll view over a document larger than a widget may be: every part reachable by the
// bars and the keys, the origin exact where a program scrolls to, the document view no
// larger than what shows.

#include "platform/ui/LargeScrollView.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A view of 300 x 200 with bars that show whenever they are needed.
struct Frame
{
    Frame()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(300, 200);
        view.setDocumentView(document);
        view.show();
    }
    platform::LargeScrollView view;
    QWidget* document = new QWidget;
};

} // namespace

TEST(LargeScrollView, EveryPartOfADocumentOfAnySizeCanBeReached)
{
    struct Case
    {
        const char* name;
        double height;
        double step; // document pixels a step of the bar stands for
    };
    const Case cases[] = {
        {"a document a widget could hold", 50'000.0, 1.0},
        {"taller than a widget may be", 40'000'000.0, 1.0},
        {"past the range of the bar's integers", 1.7e10, 16.0},
    };
    for (const Case& c : cases) {
        Frame frame;
        QScrollBar* bar = frame.view.verticalScrollBar();
        frame.view.setDocumentSize(QSizeF(1000, c.height));
        const double shown = frame.view.viewport()->height();
        EXPECT_DOUBLE_EQ(frame.view.verticalStep(), c.step) << c.name;
        EXPECT_LE(bar->maximum(), 1 << 30) << c.name;
        // The document view covers what shows, no more.
        EXPECT_EQ(frame.document->size(), frame.view.viewport()->size()) << c.name;

        // The bar dragged to its end shows the document's very end.
        bar->setValue(bar->maximum());
        EXPECT_DOUBLE_EQ(frame.view.documentVisibleRect().bottom(), c.height) << c.name;
        // Back up a page and down one: a page a step, and the end again.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_NEAR(frame.view.visibleOrigin().y(), c.height - 2 * shown, 2 * c.step) << c.name;
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_DOUBLE_EQ(frame.view.documentVisibleRect().bottom(), c.height) << c.name;

        // A program scrolls to a pixel, whatever the bar's steps; the bar follows.
        frame.view.scrollToPoint(QPointF(3, c.height - 1000.6));
        EXPECT_EQ(frame.view.visibleOrigin(), QPointF(3, c.height - 1001)) << c.name;
        EXPECT_EQ(bar->value(), int(std::round((c.height - 1001) / c.step))) << c.name;
        frame.view.scrollToPoint(QPointF(-50, 2 * c.height)); // as far as the document goes
        EXPECT_EQ(frame.view.visibleOrigin(), QPointF(0, c.height - shown)) << c.name;
    }
}

TEST(LargeScrollView, KeysScrollALineAPageAndToEitherEnd)
{
    Frame frame;
    frame.view.setDocumentSize(QSizeF(300, 1e9));
    const double shown = frame.view.viewport()->height();
    QSignalSpy moved(&frame.view, &platform::LargeScrollView::boundsDidChange);
    struct Press
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double top; // the visible top after it
    };
    const Press presses[] = {
        {"End", Qt::Key_End, Qt::NoModifier, 1e9 - shown},
        {"Home", Qt::Key_Home, Qt::NoModifier, 0},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1e9 - shown},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 1e9 - 2 * shown},
        {"Up", Qt::Key_Up, Qt::NoModifier, 1e9 - 2 * shown - 20},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, shown},
    };
    for (const Press& p : presses) {
        QTest::keyClick(&frame.view, p.key, p.modifiers);
        EXPECT_DOUBLE_EQ(frame.view.visibleOrigin().y(), p.top) << p.name;
    }
    EXPECT_EQ(moved.count(), qsizetype(std::size(presses)));
}
