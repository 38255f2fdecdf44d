#include "document/LBDocumentWriting.h"

#include "document/LBDocument.h"
#include "graphics/LBProcessState.h"
#include "platform/core/Error.h"
#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/PiecewiseWriting.h"
#include "platform/core/Replacement.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using platform::Error;

namespace {

// Archive bytes spelled out and written a piece of about this size at a time.
constexpr qsizetype PieceBytes = 1 << 20;

// An estimate of the bytes of the records in the contents: each string's archive entry
// (about a hundred bytes and the text) spelled as data (two digits a byte and a space in
// nine).
qint64 estimatedBytes(const QStringList& records)
{
    qint64 bytes = 0;
    for (const QString& record : records)
        bytes += (record.size() + 110) * 9 / 4;
    return bytes;
}

} // namespace

std::unique_ptr<LBDocumentWriting> LBDocumentWriting::forDocument(LBDocument& document)
{
    qint64 columns = 0;
    const QStringList records = document.importTextArrayAndColumnCount(&columns);
    if (records.isEmpty() || estimatedBytes(records) < WrittenAsideBytes)
        return nullptr;
    std::unique_ptr<LBDocumentWriting> writing(new LBDocumentWriting);
    writing->_name = document.displayName();
    writing->_records = records;
    // A mark no text holds by chance stands for the records' archive.
    QByteArray mark(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(mark.data()), 4);
    writing->_mark = mark;
    writing->_text = document.documentDataWithRecords(mark);
    platform::DataTextWriter spelled;
    QByteArray markText;
    spelled.begin(markText);
    spelled.append(mark, markText);
    spelled.finish(markText);
    writing->_markAt = writing->_text.indexOf(markText);
    writing->_markSize = markText.size();
    if (writing->_markAt < 0 || writing->_text.indexOf(markText, writing->_markAt + 1) >= 0)
        return nullptr;
    writing->_file =
        QDir(LBProcessState::temporaryFolderPath())
            .filePath(QStringLiteral("Contents-%1.quarnd")
                          .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    return writing;
}

LBDocumentWriting::~LBDocumentWriting()
{
    // (The package saved holds the contents by a link or a copy of its own.)
    if (!_file.isEmpty())
        platform::removeFile(_file);
}

QString LBDocumentWriting::progressMessage() const
{
    return platform::LocalizedString(QStringLiteral("Writing the records of \u201c%1\u201d\u2026"),
                                     QStringLiteral("DialogStrings"))
        .arg(_name);
}

bool LBDocumentWriting::write(platform::WorkProgress& progress, Error* error)
{
    // A new file as every file of a save is, readable by this user alone until the save
    // puts it in place (an unfinished one goes with the device).
    platform::NewFileDevice file(_file);
    const auto failed = [&](const QString& reason) {
        return Error::fail(error, platform::FileErrorDomain, QFileDevice::WriteError,
                           QStringLiteral("The records of \u201c%1\u201d cannot be written to "
                                          "\u201c%2\u201d: %3")
                               .arg(_name, platform::shownPath(_file), reason));
    };
    const auto stopped = [&] {
        return Error::fail(error, platform::CancelledErrorDomain, 0,
                           QStringLiteral("The saving of \"%1\" was cancelled.").arg(_name));
    };
    if (!file.create())
        return failed(file.errorString());

    QByteArray text = _text.left(_markAt);
    platform::ArchivedStringListWriter archive;
    platform::DataTextWriter spelled;
    spelled.begin(text);
    QByteArray archived;
    const qsizetype count = _records.size();
    for (qsizetype i = 0; i < count; ++i) {
        archive.append(_records.at(i), archived);
        if (archived.size() < PieceBytes && i + 1 < count)
            continue;
        if (progress.isCancelled())
            return stopped();
        spelled.append(archived, text);
        archived.clear();
        // (A failure is kept for finish(); the rest is not written.)
        if (file.write(text) < 0)
            return failed(file.errorString());
        text.clear();
        progress.setFraction(double(i + 1) / double(count));
    }
    archive.finish(archived);
    spelled.append(archived, text);
    spelled.finish(text);
    text += _text.mid(_markAt + _markSize);
    file.write(text);
    if (!file.finish())
        return failed(file.errorString());
    _written = true;
    progress.setFraction(1.0);
    return true;
}

QString LBDocumentWriting::contentsFileFor(LBDocument& document) const
{
    if (!_written)
        return QString();
    qint64 columns = 0;
    const QStringList records = document.importTextArrayAndColumnCount(&columns);
    // Written from the very records, and nothing else of the document changed since.
    if (records.constData() != _records.constData() || records.size() != _records.size())
        return QString();
    if (document.documentDataWithRecords(_mark) != _text)
        return QString();
    return _file;
}

void LBDocumentWriting::contentsFileTaken() const
{
    // (Linked, the package's member is the same file: it keeps one name, the package's,
    // and takes what the member it replaces had.)
    _written = false;
    platform::removeFile(_file);
}
