#pragma once

// The reading of a document package, in the two steps the document controller runs
// (platform::DocumentReading):
// - made on the main thread for one package: the package listed and its
//   "Contents.quarnd" opened once, without waiting on it (a FIFO put in its place is
//   refused, never waited for); what was opened is what is read;
// - read(): the contents, safe on a worker thread. Contents of ReadInPiecesBytes or more (a
//   large merge's records) are read a piece at a time, the records' bytes parsed into
//   strings as they come and the rest of the text kept; only that rest is held to the bound
//   of a document's contents, so every document the program writes opens again, however
//   many records it holds, as far as the computer's memory goes (a file larger than that
//   memory is refused at once). Smaller contents are read whole within the bound. The
//   reading stops between pieces once it is cancelled;
// - makeDocument() or loadInto(): on the main thread, the document dictionary loaded (the
//   records read apart go straight into the record list) and the package's pictures.
// A package that is not a folder, lacks a regular "Contents.quarnd", or whose contents
// cannot be read fails with the reason, and no document is touched.

#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/OutsideFile.h"
#include "platform/ui/DocumentController.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class LBDocument;

class LBDocumentReading : public platform::DocumentReading
{
public:
    // Contents of this size or more are read in pieces, on a worker thread when opened.
    static constexpr qint64 ReadInPiecesBytes = 2'000'000;
    // The package's member holding the document dictionary, and the dictionary's key of
    // the records.
    static inline const QString ContentsName = QStringLiteral("Contents.quarnd");
    static inline const QString RecordsKey = QStringLiteral("ImportTextArray");

    // The package at the path as the type; `bound` is the most of the contents read whole
    // (a test lowers it).
    LBDocumentReading(const QString& path, const QString& type,
                      const platform::FileBound& bound = platform::FileBound::DocumentContents);
    ~LBDocumentReading() override;

    // The most contents read in pieces may be: the computer's memory.
    static qint64 machineMemoryBytes();
    // Whether the item is a package of the type as a save writes it: a folder (not a link)
    // holding a regular, non-empty contents file.
    static bool isSavedPackage(const QString& path, const QString& type);

    bool isLong() const override { return _inPieces; }
    QString progressMessage() const override;
    bool read(platform::WorkProgress& progress, platform::Error* error) override;
    // A new document opened from the package (it names the file and shows the label
    // controls).
    std::unique_ptr<platform::Document> makeDocument(platform::Error* error) override;
    // After read(): the package loaded into the document (a revert, a template); false and
    // the reason with the document left as it was.
    bool loadInto(LBDocument& document, platform::Error* error);

private:
    bool fail(platform::Error* error, int code, const QString& description);
    bool readInPieces(platform::WorkProgress& progress, platform::Error* error);

    QString _path;
    QString _name;
    QString _type;
    platform::FileBound _bound;
    std::optional<platform::FileWrapper> _package;
    QFile _contents;
    bool _inPieces = false;
    // Whether read() succeeded and what it read is still to be loaded.
    bool _read = false;
    // Why the package cannot be read, found while it was opened.
    platform::Error _failure;
    // What read() read: the dictionary's text, and the records when read apart from it.
    QByteArray _text;
    std::optional<QStringList> _records;
    // The package when read() read it, its files digested.
    platform::ItemStamp _stamp;
};
