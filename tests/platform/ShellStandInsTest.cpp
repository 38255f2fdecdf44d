// The window stand-ins the application shell and the kit libraries use: preferences
// window, image buttons, the image-text cell, truncation, moving list elements, opening
// addresses.
#include "platform/core/Collections.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CompImageButton.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ImageTextCell.h"
#include "platform/ui/OpenUrl.h"
#include "platform/ui/PreferencesWindow.h"

#include "RecordedAlerts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Shared record of pane callbacks in the order they happen, so the test can check both the order
// and how often each pane is loaded.
struct PaneLog
{
    QStringList calls;
};

// Pane that appends "<name> load", "<name> didLoad" and "<name> willSelect" to the shared log.
// Only a reference to the log is held, so the log must outlive the pane.
class CountingPane : public platform::PreferencePane
{
public:
    CountingPane(PaneLog& log, QString name) : _log(log), _name(std::move(name)) {}
    QWidget* loadMainView() override
    {
        _log.calls << _name + QStringLiteral(" load");
        auto* view = new QLabel(_name);
        view->setMinimumHeight(120);
        return view;
    }
    void mainViewDidLoad() override { _log.calls << _name + QStringLiteral(" didLoad"); }
    void willSelect() override { _log.calls << _name + QStringLiteral(" willSelect"); }

private:
    PaneLog& _log;
    QString _name;
};

// Solid-colour picture for buttons and cells, so a pixel check anywhere inside it sees exactly
// this colour. The default 20x10 is the size hint the button test expects.
QImage filled(QColor color, QSize size = QSize(20, 10))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Paints the widget and its children onto a transparent image. Pixels the widget leaves alone keep
// alpha 0, and half-opaque drawing reads as alpha near 0.5.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(PreferencesWindow, ShowsPanesInDisplayOrderAndLoadsEachOnce)
{
    PaneLog log;
    platform::PreferencesWindow window(420);
    // Panes come only from the factory, which the window calls when a pane is first needed. The
    // icon name matches nothing, so the toolbar works without pictures.
    const auto add = [&](const char* identifier, const char* label) {
        window.addPreferencePaneNamed(
            QLatin1String(identifier),
            [&log, identifier] {
                return std::make_unique<CountingPane>(log, QLatin1String(identifier));
            },
            QStringLiteral("NoSuchIcon"), QLatin1String(label), QLatin1String(label));
    };
    add("GeneralPrefs", "General");
    add("MePrefs", "Me");
    add("DisplayPrefs", "Appearance");
    // Two known panes and an unknown one are listed. The result drops "Unknown" and appends the
    // unlisted MePrefs, so the buttons read General, Appearance, Me.
    window.setDisplayOrder({QStringLiteral("GeneralPrefs"), QStringLiteral("DisplayPrefs"),
                            QStringLiteral("Unknown")});
    // "%@" is replaced by the selected pane's label, so showing with GeneralPrefs selected gives
    // "General Preferences".
    window.setWindowTitleFormat(QStringLiteral("%@ Preferences"));
    EXPECT_EQ(window.displayOrder(),
              QStringList({QStringLiteral("GeneralPrefs"), QStringLiteral("DisplayPrefs"),
                           QStringLiteral("MePrefs")}));
    QStringList buttons;
    for (QAction* action : window.toolbar()->actions())
        buttons << action->text();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("General"), QStringLiteral("Appearance"),
                                    QStringLiteral("Me")}));
    EXPECT_TRUE(log.calls.isEmpty()); // nothing made before it is shown

    // Showing selects the first pane in display order, which loads it at that point.
    window.showWindow();
    EXPECT_EQ(window.selectedPaneName(), QStringLiteral("GeneralPrefs"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("General Preferences"));
    EXPECT_EQ(window.width(), 420);
    ASSERT_TRUE(window.selectPaneNamed(QStringLiteral("MePrefs")));
    ASSERT_TRUE(window.selectPaneNamed(QStringLiteral("GeneralPrefs")));
    // Toolbar actions follow display order, so index 2 is the Me button.
    window.toolbar()->actions().at(2)->trigger();
    EXPECT_EQ(window.selectedPaneName(), QStringLiteral("MePrefs"));
    // An unknown name returns false and leaves the selection unchanged.
    EXPECT_FALSE(window.selectPaneNamed(QStringLiteral("Unknown")));
    EXPECT_EQ(window.selectedPaneName(), QStringLiteral("MePrefs"));
    // Each pane logs load and didLoad once, on its first selection, and later selections log only
    // willSelect. DisplayPrefs is never selected, so it is never made and pane() returns null for
    // it.
    EXPECT_EQ(log.calls,
              QStringList({"GeneralPrefs load", "GeneralPrefs didLoad", "GeneralPrefs willSelect",
                           "MePrefs load", "MePrefs didLoad", "MePrefs willSelect",
                           "GeneralPrefs willSelect", "MePrefs willSelect"}));
    EXPECT_EQ(window.pane(QStringLiteral("DisplayPrefs")), nullptr);
    EXPECT_NE(window.pane(QStringLiteral("MePrefs"))->mainView(), nullptr);
    EXPECT_EQ(window.width(), 420);
}

TEST(ImageButtons, DrawThePressedPictureWhileDownAndHalfOpaqueWhenDisabled)
{
    platform::ImageButton button;
    // The second picture is the pressed one, and the size hint comes from the normal picture.
    button.setNormalImage(filled(Qt::red), filled(Qt::blue));
    EXPECT_EQ(button.sizeHint(), QSize(20, 10));
    button.resize(20, 10);
    EXPECT_EQ(render(button).pixelColor(5, 5), QColor(Qt::red));
    button.setDown(true);
    EXPECT_EQ(render(button).pixelColor(5, 5), QColor(Qt::blue));
    button.setDown(false);
    button.setEnabled(false);
    // A disabled button draws at half opacity over the transparent background, so alpha lands
    // within 0.01 of 0.5.
    EXPECT_NEAR(render(button).pixelColor(5, 5).alphaF(), 0.5, 0.01);

    // Without a pressed picture the normal one stays while down.
    button.setNormalImage(filled(Qt::green), QImage());
    button.setDown(true);
    // The chosen picture is read directly, without rendering.
    EXPECT_EQ(button.currentImage().pixelColor(0, 0), QColor(Qt::green));
}

TEST(ImageButtons, CompositeButtonDrawsItsTitleInItsColour)
{
    platform::CompImageButton button;
    // White background with no pressed picture. The test counts red pixels along row 15, the
    // middle of the 30-pixel height, and expects more than 4, while corner (1,1) keeps the
    // background white.
    button.setNormalImage(filled(Qt::white, QSize(80, 30)), QImage());
    button.setText(QStringLiteral("██"));
    button.setTitleColor(Qt::red);
    button.resize(80, 30);
    const QImage image = render(button);
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += image.pixelColor(x, 15) == QColor(Qt::red);
    EXPECT_GT(red, 4);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

TEST(ImageTextCell, PutsTheImageInASquareAtTheLeftAndTheTextAfterIt)
{
    const QRect cell(10, 20, 200, 30);
    // For cell (10,20,200,30) the square is inset by 3: x=13, y=23, side 30-6=24. The text starts
    // 3 past the square, at 13+24+3=40.
    EXPECT_EQ(platform::ImageTextCell::imageRect(cell), QRect(13, 23, 24, 24));
    EXPECT_EQ(platform::ImageTextCell::textRect(cell).left(), 13 + 24 + 3);

    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Kit"));
    item->setData(filled(Qt::blue, QSize(40, 40)), Qt::DecorationRole);
    model.appendRow(item);
    platform::ImageTextCell delegate;
    QStyleOptionViewItem option;
    // With a 120x30 rect the square is (3,3,24,24), so (15,15) lies inside the 40x40 blue picture
    // as drawn. (110,2) sits in the top margin and stays white.
    option.rect = QRect(0, 0, 120, 30);
    option.font = QFont();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette.setColor(QPalette::Text, Qt::black);
    QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(110, 2), QColor(Qt::white));
    // The row must be tall enough for the picture square and the text.
    EXPECT_GE(delegate.sizeHint(option, model.index(0, 0)).height(), 22);
}

TEST(TruncateWithEllipsis, ShortensAtTheEndToFitTheWidth)
{
    const platform::AttributedString text(QStringLiteral("A rather long title of a kit"));
    // The untruncated width is the reference for each limit below.
    const qreal full = text.size().width();
    // A limit wider than the text returns the text unchanged.
    EXPECT_EQ(text.truncateWithEllipsisToWidth(full + 1), text);
    const platform::AttributedString half = text.truncateWithEllipsisToWidth(full / 2);
    EXPECT_TRUE(half.string().endsWith(QChar(0x2026)));
    EXPECT_LE(half.size().width(), full / 2);
    // Truncation keeps a prefix of the original and ends it with U+2026.
    EXPECT_TRUE(text.string().startsWith(half.string().chopped(1)));
    // One more character would not fit.
    const QString kept = half.string().chopped(1);
    // Rebuilding with one more original character plus the ellipsis must exceed the limit. That
    // shows the kept prefix is the longest that fits.
    const platform::AttributedString longer(text.string().left(kept.size() + 1) + QChar(0x2026));
    EXPECT_GT(longer.size().width(), full / 2);
    // A zero width still yields the lone ellipsis, not an empty string.
    EXPECT_EQ(text.truncateWithEllipsisToWidth(0).string(), QString(QChar(0x2026)));
}

TEST(MoveObjectAtIndex, MovesWithinTheListAndToItsEnd)
{
    struct Case
    {
        qsizetype from, to;
        QList<int> expected;
    };
    // Each case moves one element of 0,1,2,3. From 0 to 2 gives 1,2,0,3, and to 4 (the size) moves
    // the element to the end. From 4, or to 5, is out of range and leaves the list as it was.
    const QList<Case> cases = {
        {0, 2, {1, 2, 0, 3}}, {3, 0, {3, 0, 1, 2}}, {1, 4, {0, 2, 3, 1}},
        {1, 1, {0, 1, 2, 3}}, {4, 0, {0, 1, 2, 3}}, {0, 5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        QList<int> list = {0, 1, 2, 3};
        platform::moveObjectAtIndex(list, c.from, c.to);
        EXPECT_EQ(list, c.expected) << c.from << " -> " << c.to;
    }
}

namespace {

// Receives addresses that QDesktopServices routes to the slot named "take". Q_OBJECT and the moc
// include at the end make that slot callable by name.
class UrlTaker : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> taken;
public Q_SLOTS:
    void take(const QUrl& url) { taken << url; }
};

} // namespace

TEST(OpenUrl, SaysWhyNothingOpenedAndWhatToOpenByHand)
{
    // The test platform has no browser and no viewer, as a system without them.
    RecordedAlerts said;
    struct Case
    {
        QUrl url;
        const char* message;
        QString shown;
    };
    // One web address and one local file. The message text differs by kind, and the informative
    // text carries the web address as is or the file path in curly quotes.
    const Case cases[] = {
        {QUrl(QStringLiteral("https://example.com/kits")), "The page could not be opened.",
         QStringLiteral("https://example.com/kits")},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/guide.pdf")), "The file could not be opened.",
         QStringLiteral("\u201c/tmp/guide.pdf\u201d")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so every failed openUrl must record exactly one alert.
        said.clear();
        EXPECT_FALSE(platform::openUrl(c.url));
        ASSERT_EQ(said.size(), 1) << c.message;
        EXPECT_EQ(said[0].messageText, QString::fromLatin1(c.message));
        EXPECT_TRUE(said[0].informativeText.contains(c.shown))
            << said[0].informativeText.toStdString();
    }
    // A program that takes the address: it opens, and nothing is said.
    UrlTaker taker;
    // The https handler sends openUrl to taker.take. It is unset right afterwards so later tests
    // see no handler.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &taker, "take");
    said.clear();
    EXPECT_TRUE(platform::openUrl(QUrl(QStringLiteral("https://example.com/kits"))));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_TRUE(said.isEmpty());
    EXPECT_EQ(taker.taken.size(), 1);
}

#include "ShellStandInsTest.moc"
