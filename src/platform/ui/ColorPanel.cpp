#include "platform/ui/ColorPanel.h"

#include "platform/core/Strings.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>

namespace platform {

namespace {

bool alphaShown = false;
QPointer<QColorDialog> panel;
QPointer<QLabel> notice;

constexpr qsizetype longestNotation = 7; // "#" and six digits

// The hex field's rule: what is typed without a "#" gets one in front, so that the panel
// reads "3A7BD5" as it reads "#3A7BD5"; any character is taken (the panel says what is no
// colour) up to the longest notation.
class HexNotationValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        if (!input.isEmpty() && !input.startsWith(u'#')) {
            input.prepend(u'#');
            ++position;
        }
        return input.size() <= longestNotation ? Acceptable : Invalid;
    }
};

bool isHexDigits(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

QColorDialog* ColorPanel::sharedColorPanel()
{
    if (!panel) {
        panel = new QColorDialog;
        panel->setOption(QColorDialog::NoButtons);
        panel->setOption(QColorDialog::ShowAlphaChannel, alphaShown);
        if (QLineEdit* field = hexField()) {
            field->setValidator(new HexNotationValidator(field));
            QObject::connect(field, &QLineEdit::textEdited, panel.data(),
                             [] { checkHexField(false); });
        }
        notice = new QLabel(panel.data());
        notice->setObjectName(QStringLiteral("hexFieldNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->hide();
        if (QLayout* layout = panel->layout())
            layout->addWidget(notice);
    }
    return panel;
}

bool ColorPanel::showsAlpha()
{
    return alphaShown;
}

void ColorPanel::setShowsAlpha(bool shows)
{
    alphaShown = shows;
    if (panel)
        panel->setOption(QColorDialog::ShowAlphaChannel, shows);
}

QLineEdit* ColorPanel::hexField()
{
    if (!panel)
        return nullptr;
    // The one line edit of its own: the others belong to the panel's number fields.
    for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
        if (!qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            return field;
    }
    return nullptr;
}

bool ColorPanel::isBeingTypedIn()
{
    const QWidget* focus = QApplication::focusWidget();
    return panel && focus && panel->isAncestorOf(focus)
           && (qobject_cast<const QLineEdit*>(focus)
               || qobject_cast<const QAbstractSpinBox*>(focus));
}

bool ColorPanel::holdsUnfinishedHexColor()
{
    const QLineEdit* field = hexField();
    if (!field || !field->hasFocus())
        return false;
    QString digits = field->text();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Six digits are a whole colour; a longer notation is not offered.
    return digits.size() < 6;
}

QColor ColorPanel::hexFieldColor()
{
    const QLineEdit* field = hexField();
    if (!field)
        return QColor();
    QStringView digits(field->text());
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if ((digits.size() != 3 && digits.size() != 6) || !isHexDigits(digits))
        return QColor();
    return QColor::fromString(QStringLiteral("#") + digits.toString());
}

void ColorPanel::checkHexField(bool finished)
{
    const QLineEdit* field = hexField();
    if (!field || !notice)
        return;
    const QString text = field->text();
    QStringView digits(text);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    // Letters that are no digits make no colour whatever follows; a short notation may yet
    // grow, and is told about once the typing ends.
    const bool noColour =
        !hexFieldColor().isValid() && (!isHexDigits(digits) || (finished && !text.isEmpty()));
    if (!noColour) {
        notice->clear();
        notice->hide();
        return;
    }
    QString message = LocalizedString(
        QStringLiteral("\"%@\" is not a colour. Type three or six hexadecimal digits (0-9, A-F), "
                       "with or without # in front, such as #F80 or 3A7BD5."),
        QStringLiteral("DialogStrings"));
    message.replace(QLatin1String("%@"), text);
    notice->setText(message);
    notice->show();
}

QString ColorPanel::hexFieldNotice()
{
    return notice && !notice->isHidden() ? notice->text() : QString();
}

} // namespace platform
