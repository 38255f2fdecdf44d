/*
 * Both directions of the menu escape work on a copy, and sentence trims, capitalises the first
 * letter and adds a full stop only when the text does not already end in one of . ! ? or an
 * ellipsis.
 */
#include "platform/ui/ShownText.h"

namespace platform {

QString titleForMenuItem(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString textOfMenuItem(const QString& title)
{
    QString text;
    text.reserve(title.size());
    // "&D" gives "D" and "R&&D" gives "R&D": at an "&" the index skips to the next character,
    // which is then appended, and a lone "&" at the very end ends the loop with nothing added.
    for (qsizetype i = 0; i < title.size(); ++i) {
        // "&&" is one "&"; a lone "&" marks the key and shows nothing.
        if (title.at(i) == QLatin1Char('&') && ++i == title.size())
            break;
        text.append(title.at(i));
    }
    return text;
}

QString titleForWindow(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString sentence(const QString& reason)
{
    QString said = reason.trimmed();
    if (said.isEmpty())
        return said;
    said[0] = said.at(0).toUpper();
    if (!said.endsWith(u'.') && !said.endsWith(u'!') && !said.endsWith(u'?')
        && !said.endsWith(u'\u2026'))
        said += u'.';
    return said;
}

} // namespace platform
