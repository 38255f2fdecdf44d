#include "platform/core/MappedBytes.h"

#include "platform/core/FileAccess.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// The mappings by where their bytes start, for readers that hold only the bytes.
struct Mappings
{
    std::mutex lock;
    std::map<const char*, const MappedBytes*> byStart;
};

// Never destroyed: bytes may still be let go after the end of main().
Mappings& mappings()
{
    static auto* all = new Mappings;
    return *all;
}

size_t pageSize()
{
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

size_t inPages(size_t length)
{
    return (length + pageSize() - 1) / pageSize() * pageSize();
}

// Tells the log once a run why large bytes stay in memory: nothing the user does fails for
// it, they merely take memory.
void tellNotHeld(const QString& reason)
{
    static std::atomic_bool told = false;
    if (!told.exchange(true))
        qWarning().noquote() << QStringLiteral("Large picture bytes are kept in memory: no file "
                                               "can be made for them in \"%1\" (%2).")
                                    .arg(shownPath(MappedBytes::folder()), reason);
}

// The QByteArray's header sits right before the mapped file's bytes, where Qt's own
// allocation would put it: its arithmetic on a header and its data (the room before and
// after the bytes, when a change copies them) then holds as for any QByteArray of exactly
// this capacity.
using ByteData = QTypedArrayData<char>;
static_assert(sizeof(ByteData) == sizeof(QArrayData));

char* dataAfter(QArrayData* header)
{
    return ByteData::dataStart(header, alignof(ByteData::AlignmentDummy));
}

} // namespace

QString MappedBytes::folder()
{
    // The program's own in the cache folder, as Qt's CacheLocation names it (the cache folder
    // is on disk; the temporary folder is often in memory).
    QString folder = userFolder(UserFolder::Cache);
    if (const QString maker = QCoreApplication::organizationName(); !maker.isEmpty())
        folder += u'/' + maker;
    return folder + u'/' + QCoreApplication::applicationName();
}

std::unique_ptr<MappedBytes> MappedBytes::hold(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    const QString where = folder();
    QString reason;
    if (!makeFolders(where)) {
        tellNotHeld(QStringLiteral("the folder cannot be made"));
        return nullptr;
    }
    const int file = openUnnamedFile(where, &reason);
    if (file < 0) {
        tellNotHeld(reason);
        return nullptr;
    }
    // The bytes and a byte 0 after them, which a QByteArray's data has.
    const size_t fileLength = size_t(bytes.size()) + 1;
    const bool written = FileWrapper::writeAll(file, bytes.data(), bytes.size())
                         && FileWrapper::writeAll(file, "", 1);
    if (!written) {
        tellNotHeld(systemErrorText(errno));
        ::close(file);
        return nullptr;
    }
    // A page of memory for the header, the file right after it.
    const size_t length = pageSize() + inPages(fileLength);
    void* mapping =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* mapped = mapping == MAP_FAILED
                       ? MAP_FAILED
                       : ::mmap(static_cast<char*>(mapping) + pageSize(), fileLength, PROT_READ,
                                MAP_SHARED | MAP_FIXED, file, 0);
    const int code = errno;
    ::close(file); // the mapping keeps the file
    if (mapped == MAP_FAILED) {
        if (mapping != MAP_FAILED)
            ::munmap(mapping, length);
        tellNotHeld(systemErrorText(code));
        return nullptr;
    }

    std::unique_ptr<MappedBytes> held(new MappedBytes);
    held->_mapping = static_cast<char*>(mapping);
    held->_mappingLength = length;
    held->_data = static_cast<char*>(mapped);
    held->_size = bytes.size();
    held->_header = new (held->_data - sizeof(ByteData)) ByteData;
    Q_ASSERT(dataAfter(held->_header) == held->_data);
    // The store's own reference: Qt never frees the header, which is no allocation of its.
    held->_header->ref_.storeRelaxed(1);
    held->_header->flags = QArrayData::ArrayOptionDefault;
    held->_header->alloc = bytes.size();

    Mappings& all = mappings();
    std::lock_guard guard(all.lock);
    all.byStart.emplace(held->_data, held.get());
    return held;
}

MappedBytes::~MappedBytes()
{
    {
        Mappings& all = mappings();
        std::lock_guard guard(all.lock);
        all.byStart.erase(_data);
    }
    // A QByteArray still holding the bytes would read unmapped memory: it keeps them.
    Q_ASSERT(holders() == 0);
    if (holders() == 0)
        ::munmap(_mapping, _mappingLength);
}

QByteArray MappedBytes::bytes() const
{
    _header->ref();
    return QByteArray(QByteArray::DataPointer(static_cast<ByteData*>(_header), _data, _size));
}

int MappedBytes::holders() const
{
    return _header->ref_.loadAcquire() - 1;
}

void MappedBytes::letPagesGo() const
{
    // A read-only mapping of a file gives the same bytes back from the file.
    ::madvise(_data, inPages(size_t(_size) + 1), MADV_DONTNEED);
}

void MappedBytes::letPagesGo(const QByteArray& bytes)
{
    if (bytes.size() < SmallestHeld)
        return;
    Mappings& all = mappings();
    std::lock_guard guard(all.lock);
    const auto at = all.byStart.find(bytes.constData());
    if (at != all.byStart.end())
        at->second->letPagesGo();
}

bool MappedBytes::isInFile(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    Mappings& all = mappings();
    std::lock_guard guard(all.lock);
    return all.byStart.count(bytes.constData()) > 0;
}

} // namespace platform
