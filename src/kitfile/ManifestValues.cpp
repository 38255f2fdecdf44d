/*
 * Reads manifest values strictly by their stored type, so a value of another type comes back
 * unset, and quotes names for messages.
 */
#include "kitfile/ManifestValues.h"

#include "platform/core/FileNames.h"
#include "platform/core/TextForms.h"

#include <QLocale>
#include <QVariantList>

#include <cmath>

namespace kitfile {

QString stringValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return QString();
    // An empty text is a value too: readers may hand it over as a null QString.
    const QString text = value.toString();
    // For example, a null QString becomes "", so an empty text still reads as set, unlike a value
    // of another type.
    return text.isNull() ? QStringLiteral("") : text;
}

std::optional<QStringList> stringListValue(const QVariant& value)
{
    // A generic list counts only when every item is a string; a single item of another type makes
    // the whole list unset.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

QVariant numberValue(const QVariant& value)
{
    const int type = value.typeId();
    // Integers of every width become qint64, and a real that is infinite or NaN counts as unset.
    if (platform::isIntegerType(type))
        return QVariant(value.toLongLong());
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double real = value.toDouble();
        return std::isfinite(real) ? QVariant(real) : QVariant();
    }
    if (type != QMetaType::QString)
        return QVariant();
    // Text is trimmed and parsed in the C locale, so "." is the decimal point whatever the user's
    // settings. A whole number is tried first: "42" gives qint64 42, while "1e3" and " 3.5 " fall
    // through to the real.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 whole = QLocale::c().toLongLong(text, &ok);
    if (ok)
        return QVariant(whole);
    const double real = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(real) ? QVariant(real) : QVariant();
}

void insertIfSet(QVariantMap& map, const QString& key, const QString& value)
{
    // A text that is empty but not null is still written; only a null one is left out.
    if (!value.isNull())
        map.insert(key, value);
}

QString quoted(const QString& text)
{
    // (A file's name is shown with the bytes that are not text as "\xNN".)
    return QStringLiteral("\u201c%1\u201d").arg(platform::shownPath(text));
}

} // namespace kitfile
