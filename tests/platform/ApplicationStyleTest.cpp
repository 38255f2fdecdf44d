// The program's style: the icons it reads itself, the PNG reader they go through, and labels
// and tool tips showing plain text.

#include "platform/ui/ApplicationStyle.h"
#include "platform/drawing/Image.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

using platform::ApplicationStyle;

TEST(ApplicationStyle, GivesTheIconsItReadsItselfAtEverySize)
{
    ApplicationStyle style;
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_LineEditClearButton}) {
        const QIcon icon = style.standardIcon(which, nullptr, nullptr);
        ASSERT_FALSE(icon.isNull()) << which;
        EXPECT_GE(icon.availableSizes().size(), 2) << which;
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << which;
    }
    // Any other icon is its base style's.
    EXPECT_FALSE(style.standardIcon(QStyle::SP_ArrowUp, nullptr, nullptr).isNull());
}

TEST(ApplicationStyle, ReadPngImageReadsPngsOnly)
{
    QTemporaryDir dir;
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("a.png"));
    const QString jpeg = dir.filePath(QStringLiteral("b.png")); // JPEG bytes under a PNG name
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(picture.save(jpeg, "JPEG"));
    const QImage read = platform::readPngImage(png);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(platform::readPngImage(jpeg).isNull());
    EXPECT_TRUE(platform::readPngImage(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

// A label, tool tips among them, shows a name that looks like markup as it is; a label
// made to show rich text still does.
TEST(ApplicationStyle, LabelsAndToolTipsShowPlainTextUnlessMadeRich)
{
    const QString before = QApplication::style()->name();
    ApplicationStyle::install();
    const auto restore = qScopeGuard([&before] { QApplication::setStyle(before); });
    const QString name = QStringLiteral("Budget <u>2027</u> <a href=\"prices.html\">Offer</a>");
    QWidget window;
    window.resize(200, 100);
    auto* plain = new QLabel(name, &window);
    auto* rich = new QLabel(QStringLiteral("<b>Templates</b>"), &window);
    rich->setTextFormat(Qt::RichText);
    window.show();
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);

    QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), name, &window);
    const QLabel* tip = nullptr;
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (shown->inherits("QTipLabel") && shown->isVisible())
            tip = qobject_cast<QLabel*>(shown);
    ASSERT_NE(tip, nullptr) << "no tool tip";
    EXPECT_EQ(tip->text(), name);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    QToolTip::hideText();
}
