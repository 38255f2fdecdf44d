#pragma once

// Qt texts in test failure messages as text rather than as bytes. GoogleTest finds these
// printers by argument-dependent lookup (Qt's classes live in the global namespace). Every
// test file has them without including this: the test programs' build includes it first.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
