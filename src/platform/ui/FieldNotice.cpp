/*
 * Keeps at most one notice label per window, found by object name among the window's direct
 * children and made on the first show(). show() records which field the label speaks of, places it
 * and has the field watched; watching, set up once per field, takes the notice back when the field
 * hides or its text is edited. hide() and text() act only when the label's field is the one given,
 * while hideInWindow() clears it whatever field it speaks of.
 */
#include "platform/ui/FieldNotice.h"

#include "platform/core/Strings.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace platform {

namespace {

const char* const noticeName = "fieldNotice";
// A dynamic property marks a field already watched, so repeated show() calls add no second filter
// or connection.
const char* const watchedProperty = "platformFieldNoticeWatched";

// The window's notice: which field it speaks of, and how it follows that field.
class NoticeLabel : public QLabel
{
public:
    explicit NoticeLabel(QWidget* window) : QLabel(window)
    {
        setObjectName(QLatin1String(noticeName));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFrameShape(QFrame::Box);
        setMargin(3);
        setAutoFillBackground(true);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Null once the field is deleted, so a destroyed field never matches.
    QPointer<QWidget> field;
};

NoticeLabel* noticeOf(const QWidget* window, bool make)
{
    if (!window)
        return nullptr;
    // Direct children only, so a notice belonging to a window nested below this one is not taken
    // for this window's.
    auto* label =
        window->findChild<NoticeLabel*>(QLatin1String(noticeName), Qt::FindDirectChildrenOnly);
    if (!label && make)
        label = new NoticeLabel(const_cast<QWidget*>(window));
    return label;
}

// Takes the notice back when the field it speaks of is typed in or hidden.
class FieldWatcher : public QObject
{
public:
    // Parented to the field, so it goes when the field does.
    explicit FieldWatcher(QWidget* field) : QObject(field), _field(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _field && event->type() == QEvent::Hide)
            FieldNotice::hide(_field);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* _field;
};

void watch(QWidget* field)
{
    if (field->property(watchedProperty).toBool())
        return;
    field->setProperty(watchedProperty, true);
    field->installEventFilter(new FieldWatcher(field));
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    // A combo box's typing comes from its line edit; one with no line edit is only watched for
    // hiding.
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    if (edit)
        QObject::connect(edit, &QLineEdit::textEdited, field,
                         [field] { FieldNotice::hide(field); });
}

} // namespace

void FieldNotice::show(QWidget* field, const QString& message)
{
    if (!field)
        return;
    QWidget* window = field->window();
    NoticeLabel* label = noticeOf(window, true);
    watch(field);
    label->field = field;
    label->setText(message);

    // Under the field, as wide as the window allows, over what lies there.
    const QRect at(field->mapTo(window, QPoint(0, 0)), field->size());
    // Example: a 600 px window and a 100 px field give 220; a 150 px window gives 142; a 40 px
    // window gives 40 even though that overflows.
    const int width = std::max(std::min(window->width() - 8, std::max(field->width(), 220)), 40);
    label->setFixedWidth(width);
    // The larger of the wrapped text's height and the size hint's, so the label never comes out
    // shorter than its hint.
    const int height = std::max(label->heightForWidth(width), label->sizeHint().height());
    label->setFixedHeight(height);
    // Keeps 4 px in from both edges; the inner max keeps clamp's upper bound no lower than 4 when
    // the window is too narrow, as std::clamp requires.
    const int x = std::clamp(at.left(), 4, std::max(4, window->width() - width - 4));
    int y = at.bottom() + 3;
    // Moves above only when the notice would reach within 2 px of the bottom and fits above;
    // otherwise it stays below, even if cut off.
    if (y + height > window->height() - 2 && at.top() - height - 3 >= 0)
        y = at.top() - height - 3;
    label->move(x, y);
    label->show();
    label->raise();
}

void FieldNotice::hide(QWidget* field)
{
    NoticeLabel* label = field ? noticeOf(field->window(), false) : nullptr;
    // A notice about another field is left as it is.
    if (label && label->field == field) {
        label->hide();
        label->field = nullptr;
    }
}

void FieldNotice::hideInWindow(QWidget* window)
{
    if (NoticeLabel* label = noticeOf(window, false)) {
        label->hide();
        label->field = nullptr;
    }
}

QString FieldNotice::numberMessage(const QString& what, const QString& typed, const QString& lowest,
                                   const QString& highest, Bound lowestIs, Bound highestIs,
                                   bool whole)
{
    const auto string = [](const char* key) {
        return LocalizedString(QLatin1String(key), QStringLiteral("DialogStrings"));
    };
    const bool above = lowestIs == Bound::Excluded;
    const bool below = highestIs == Bound::Excluded;
    // Indexed as [whole][above][below]: for a number with an excluded lowest and included highest
    // this picks "type a number above %1 and up to %2.".
    const char* const forms[2][2][2] = {
        {{"type a number from %1 to %2.", "type a number from %1 and below %2."},
         {"type a number above %1 and up to %2.", "type a number above %1 and below %2."}},
        {{"type a whole number from %1 to %2.", "type a whole number from %1 and below %2."},
         {"type a whole number above %1 and up to %2.",
          "type a whole number above %1 and below %2."}}};
    const QString range = string(forms[whole][above][below]).arg(lowest, highest);
    // Text of only whitespace counts as empty.
    if (typed.trimmed().isEmpty())
        return string("The %1 cannot be empty: %2").arg(what, range);
    return string("The %1 cannot be \"%2\": %3").arg(what, typed, range);
}

QString FieldNotice::text(const QWidget* field)
{
    const NoticeLabel* label = field ? noticeOf(field->window(), false) : nullptr;
    // A hidden notice, or one about another field, gives an empty string.
    return label && !label->isHidden() && label->field == field ? label->text() : QString();
}

} // namespace platform
