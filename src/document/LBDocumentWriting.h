#pragma once

// The long part of saving a document whose contents are large (a large merge's records),
// done before the save itself as an operation of the document controller
// (platform::DocumentWriting):
// - made on the main thread for one save: the document's contents' text taken with a mark
//   standing for the records, and the records (shared, not copied);
// - write(): on a worker thread, the whole "Contents.quarnd" written into a file of the
//   program's working folder, the records archived and spelled out a piece at a time, in
//   the very bytes the whole writer gives, and put on the disk; it stops between pieces
//   once it is cancelled;
// - the save that follows takes that file as the package's "Contents.quarnd" (a link where
//   the file system allows it, the file's own name then removed, so that the member is a
//   file of the package alone and takes what the member it replaces had) as long as the
//   document still is what was written, and writes its contents itself otherwise.
// The file is readable by this user alone until the save puts it in place, and goes with
// the writing.

#include "platform/ui/Document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class LBDocument;

class LBDocumentWriting : public platform::DocumentWriting
{
public:
    // Contents estimated at this size or more are written aside.
    static constexpr qint64 WrittenAsideBytes = 2'000'000;

    // The writing of the document's contents, when they are large enough to be written
    // aside; nullptr otherwise.
    static std::unique_ptr<LBDocumentWriting> forDocument(LBDocument& document);
    ~LBDocumentWriting() override;

    QString progressMessage() const override;
    bool write(platform::WorkProgress& progress, platform::Error* error) override;

    // After write(): the file holding the document's contents, while the document is still
    // what was written; empty otherwise.
    QString contentsFileFor(LBDocument& document) const;
    // The package saved holds the file now (a link to it, or a copy): its name here goes,
    // and contentsFileFor() gives nothing from now on.
    void contentsFileTaken() const;
    // What the document keeps of the writing: gone with it.
    std::weak_ptr<const LBDocumentWriting*> handle() const { return _handle; }

private:
    LBDocumentWriting() = default;

    QString _name;
    // The contents' text with the mark (data no records' archive is) in the records' place,
    // and where the mark's text is.
    QByteArray _mark;
    QByteArray _text;
    qsizetype _markAt = 0;
    qsizetype _markSize = 0;
    QStringList _records;
    QString _file;
    // Set by the worker once the file is whole (a save may ask while it writes); cleared
    // once a save took it.
    mutable std::atomic<bool> _written = false;
    std::shared_ptr<const LBDocumentWriting*> _handle =
        std::make_shared<const LBDocumentWriting*>(this);
};
