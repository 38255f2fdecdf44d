#include "document/LBDocumentReading.h"

#include "document/LBDocument.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/PiecewiseReading.h"
#include "platform/core/Strings.h"
#include "platform/core/WorkProgress.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

using platform::Error;
using platform::FileBound;

namespace {

QString dialogString(const QString& key)
{
    return platform::LocalizedString(key, QStringLiteral("DialogStrings"));
}

QString quoted(const QString& name)
{
    return QStringLiteral("\u201c%1\u201d").arg(name);
}

// Why the package at the path cannot be listed, in the system's words where it has them: a
// path the system cannot follow (a loop of links, one longer than it takes) is told as
// such, not as a file that is no folder.
QString whyNoPackage(const QString& path, const QString& name)
{
    const QByteArray native = platform::nativeFromPath(path);
    const auto unreachable = [&name](int code) {
        return code == ENOENT || code == ENOTDIR
                   ? QStringLiteral("\"%1\" does not exist.").arg(name)
                   : QStringLiteral("\"%1\" cannot be reached: %2.")
                         .arg(name, platform::systemErrorText(code));
    };
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        return unreachable(errno);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("\"%1\" is not a document package: it is no folder.").arg(name);
    char* real = ::realpath(native.constData(), nullptr);
    if (!real)
        return unreachable(errno);
    std::free(real);
    if (::access(native.constData(), R_OK) != 0) {
        const int code = errno;
        return QStringLiteral("The document package \"%1\" cannot be read: %2.")
            .arg(name, platform::systemErrorText(code));
    }
    return QStringLiteral("The document package \"%1\" cannot be read.").arg(name);
}

} // namespace

bool LBDocumentReading::isSavedPackage(const QString& path, const QString& type)
{
    struct stat package = {};
    struct stat contents = {};
    return LBDocument::isDocumentType(type)
           && ::lstat(platform::nativeFromPath(path).constData(), &package) == 0
           && S_ISDIR(package.st_mode)
           && ::lstat(platform::nativeFromPath(path + u'/' + ContentsName).constData(), &contents)
                  == 0
           && S_ISREG(contents.st_mode) && contents.st_size > 0;
}

LBDocumentReading::LBDocumentReading(const QString& path, const QString& type,
                                     const FileBound& bound)
    : _path(path), _name(QFileInfo(path).fileName()), _type(type), _bound(bound)
{
    if (!LBDocument::isDocumentType(type)) {
        fail(nullptr, LBDocument::UnknownTypeError,
             QStringLiteral("\"%1\" is not a type of document this program reads.").arg(type));
        return;
    }
    _package = platform::FileWrapper::directoryWithPath(path);
    if (!_package) {
        fail(nullptr, LBDocument::NotAPackageError, whyNoPackage(path, _name));
        return;
    }
    const platform::FileWrapper* contents = _package->fileWrapper(ContentsName);
    if (!contents || !contents->isRegularFile() || contents->path().isEmpty()) {
        fail(nullptr, LBDocument::NoContentsError,
             QStringLiteral("The document package \"%1\" holds no file \"%2\".")
                 .arg(_name, ContentsName));
        return;
    }
    // Opened once, here; what is checked and read is what was opened, whatever is put in
    // its place meanwhile.
    QString reason;
    if (!platform::openOutsideFile(_contents, contents->path(),
                                   FileBound{std::numeric_limits<qint64>::max(), ""}, &reason)) {
        fail(nullptr, LBDocument::NoContentsError, reason);
        return;
    }
    const qint64 size = _contents.size();
    _inPieces = size >= ReadInPiecesBytes;
    // Read in pieces, the records take memory in proportion to their bytes: a file larger
    // than the computer's memory could never be held.
    if (_inPieces && size > machineMemoryBytes()) {
        _inPieces = false;
        fail(nullptr, LBDocument::NoContentsError,
             QStringLiteral("The file %1 is %2, more than Veltrin reads as a document's contents "
                            "on this computer (%3, its memory).")
                 .arg(quoted(ContentsName), platform::readableFileSize(size),
                      platform::readableFileSize(machineMemoryBytes())));
    }
}

qint64 LBDocumentReading::machineMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * qint64(pageSize)
                                     : std::numeric_limits<qint64>::max();
}

LBDocumentReading::~LBDocumentReading() = default;

bool LBDocumentReading::fail(Error* error, int code, const QString& description)
{
    _failure = Error{LBDocumentErrorDomain, code, description};
    if (error)
        *error = _failure;
    return false;
}

QString LBDocumentReading::progressMessage() const
{
    return dialogString(QStringLiteral("Reading the records of \u201c%1\u201d\u2026")).arg(_name);
}

bool LBDocumentReading::read(platform::WorkProgress& progress, Error* error)
{
    if (!_failure.description.isEmpty()) {
        if (error)
            *error = _failure;
        return false;
    }
    try {
        if (_inPieces) {
            if (!readInPieces(progress, error))
                return false;
        } else {
            QString reason;
            std::optional<QByteArray> whole =
                platform::readOutsideFile(_contents, ContentsName, _bound, &reason);
            if (!whole)
                return fail(error, LBDocument::NoContentsError, reason);
            _text = std::move(*whole);
        }
    } catch (const std::bad_alloc&) {
        _text.clear();
        _records.reset();
        return fail(error, LBDocument::NoContentsError,
                    QStringLiteral("There is not enough memory to read the file %1 (%2).")
                        .arg(quoted(ContentsName), platform::readableFileSize(_contents.size())));
    }
    _contents.close();
    // An empty file is a damaged document, never an empty one: saving that would lose the
    // design.
    if (_text.trimmed().isEmpty())
        return fail(error, LBDocument::NoContentsError,
                    QStringLiteral("The file \"%1\" of the document package \"%2\" is empty.")
                        .arg(ContentsName, _name));
    // The package as it was read, its files' bytes digested here (on the open's worker for
    // a large package) rather than on the window's thread when the document takes its file.
    _stamp = platform::ItemStamp::ofItem(_path, platform::ItemStamp::Bytes::Digested);
    _read = true;
    return true;
}

bool LBDocumentReading::readInPieces(platform::WorkProgress& progress, Error* error)
{
    const auto cannotRead = [this, error] {
        return fail(error, LBDocument::NoContentsError,
                    QStringLiteral("The file %1 cannot be read: %2.")
                        .arg(quoted(ContentsName), _contents.errorString()));
    };
    const auto notAPropertyList = [this, error](const QString& reason) {
        return fail(error, LBDocument::NotAPropertyListError,
                    QStringLiteral("The graphics list is not a property list: %1").arg(reason));
    };
    const auto stopped = [this, error] {
        return Error::fail(error, platform::CancelledErrorDomain, 0,
                           QStringLiteral("The opening of \"%1\" was cancelled.").arg(_name));
    };
    const qint64 size = _contents.size();
    platform::ArchivedStringListReader records;
    platform::PropertyListDataSplitter splitter(
        RecordsKey, [&records](QByteArrayView bytes) { return records.read(bytes); });
    // The rest is never more than the file, nor than the bound it is held to.
    splitter.reserveRest(std::min(size, _bound.bytes));
    // Each piece is read straight into the rest's block, where the splitter keeps what is
    // no record: the text is copied once, by the read. The pieces of the size the file had
    // when opened fit the block reserved for it; only a file grown since grows the block.
    constexpr qint64 PieceBytes = 1 << 20;
    qint64 done = 0;
    bool refused = false;
    for (;;) {
        if (progress.isCancelled())
            return stopped();
        const qint64 left = size - done;
        if (left <= 0 && _contents.atEnd())
            break;
        const qint64 want = left > 0 ? std::min(PieceBytes, left) : PieceBytes;
        const qint64 read = _contents.read(splitter.room(want), want);
        if (read < 0)
            return cannotRead();
        if (read == 0)
            break;
        if (!splitter.readRoom(read)) {
            if (!splitter.error().isEmpty())
                return notAPropertyList(splitter.error());
            refused = true;
            break;
        }
        // The records are bounded by the memory they take; the rest is read whole later.
        if (splitter.restSize() > _bound.bytes)
            return fail(error, LBDocument::NoContentsError,
                        QStringLiteral("The file %1 is more than Veltrin reads as %2 (%3).")
                            .arg(quoted(ContentsName), QString::fromUtf8(_bound.kind),
                                 platform::readableFileSize(_bound.bytes)));
        done += read;
        progress.setFraction(size > 0 ? std::min(1.0, double(done) / double(size)) : 1.0);
    }
    if (!refused && !splitter.finish())
        return notAPropertyList(splitter.error());
    const int values = splitter.valuesHandedOn();
    std::optional<QStringList> strings = values == 1 && !refused ? records.finish() : std::nullopt;
    if (values > 0 && !strings) {
        // Records of another form (or repeated) are read the way any text is, whole.
        splitter.takeRest();
        QString reason;
        if (progress.isCancelled())
            return stopped();
        std::optional<QByteArray> whole;
        if (_contents.seek(0))
            whole = platform::readOutsideFile(_contents, ContentsName, _bound, &reason);
        else
            reason = _contents.errorString();
        if (!whole)
            return fail(error, LBDocument::NoContentsError, reason);
        _text = std::move(*whole);
        return true;
    }
    _text = splitter.takeRest();
    _records = std::move(strings);
    progress.setFraction(1.0);
    return true;
}

std::unique_ptr<platform::Document> LBDocumentReading::makeDocument(Error* error)
{
    auto document = std::make_unique<LBDocument>();
    document->setOpenedExistingFile(true);
    if (!loadInto(*document, error))
        return nullptr;
    document->setFileNameAndStamp(QFileInfo(_path).absoluteFilePath(), _stamp);
    document->setFileType(_type);
    document->setAddsQuarnLabelControls(true);
    return document;
}

bool LBDocumentReading::loadInto(LBDocument& document, Error* error)
{
    if (!_read) {
        if (error)
            *error =
                _failure.description.isEmpty()
                    ? Error{LBDocumentErrorDomain, LBDocument::NoContentsError,
                            QStringLiteral("The document package \"%1\" was not read.").arg(_name)}
                    : _failure;
        return false;
    }
    _read = false;
    return document.readFromPackage(*_package, std::exchange(_text, QByteArray()),
                                    std::exchange(_records, std::nullopt), _type, error);
}
