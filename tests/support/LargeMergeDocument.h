#pragma once

// A document package of a large merge, written by the program's own writer as a user's
// save writes it: a design whose records are `count` imported records of three columns
// (a number, a name, a street), stored in the document. Generated where a test or a
// benchmark needs one, at the size it needs, instead of a large file kept in the sources.

#include "document/LBDocument.h"
#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

// The records, column after column, record after record.
inline QStringList largeMergeRecords(qint64 count)
{
    QStringList texts;
    texts.reserve(count * 3);
    for (qint64 r = 0; r < count; ++r) {
        texts << QString::number(100000 + r) << QStringLiteral("Jordan Example %1").arg(r)
              << QStringLiteral("%1 Market Street, Springfield").arg(r % 997 + 1);
    }
    return texts;
}

// Writes the package at the path (a copy, without previews); false and the reason when the
// writing fails.
inline bool writeLargeMergeDocument(const QString& path, qint64 count, QString* error = nullptr)
{
    LBDocument document;
    document.setMakesPreviews(false);
    document.setImportTextArray(largeMergeRecords(count), 3);
    platform::Error failure;
    if (document.saveToFile(path, LBDocument::LabelDocumentType,
                            platform::Document::SaveToOperation, &failure))
        return true;
    if (error)
        *error = failure.description;
    return false;
}
