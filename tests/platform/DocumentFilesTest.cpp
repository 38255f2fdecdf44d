// Documents and their files: file wrappers, saves that swap a new file in beside the old
// one, Save As and revert with their alerts, and the file dialog that takes packages as
// documents.

#include "FileTestSupport.h"
#include "RecordedAlerts.h"
#include "WaitFor.h"

#include "platform/core/Error.h"
#include "platform/core/FileOperations.h"
#include "platform/core/FileWrapper.h"
#include "platform/core/Replacement.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/DocumentFileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Document;
using platform::Error;
using platform::FileBound;
using platform::FileWrapper;

namespace {

QStringList entriesOf(const QString& folder)
{
    QStringList entries;
    for (const QString& entry : treeOf(folder).keys())
        entries.append(entry.endsWith('/') ? entry.chopped(1) : entry);
    entries.sort();
    return entries;
}

// A note's name of exactly `bytes` bytes on the disk, of two-byte letters where it can be,
// so that a save's sibling's shortened name must end on a whole letter.
QString noteNameOfBytes(int bytes, const char* start)
{
    QString name = QString::fromUtf8(start);
    const auto size = [&name] { return QFile::encodeName(name + ".note").size(); };
    while (size() + 2 <= bytes)
        name += QChar(0xe9);
    while (size() < bytes)
        name += u'x';
    return name + ".note";
}

// A document of one text, saved as a folder holding "text"; its writing can be made to fail
// halfway, and its save panel is answered by the test.
class NoteDocument : public Document
{
public:
    bool readFromFile(const QString& path, const QString& type, Error* error) override
    {
        const std::optional<FileWrapper> folder = FileWrapper::directoryWithPath(path, error);
        const FileWrapper* file = folder ? folder->fileWrapper(QStringLiteral("text")) : nullptr;
        const std::optional<QByteArray> bytes =
            file ? file->regularFileContents(FileBound::DocumentContents, error) : std::nullopt;
        if (!bytes)
            return Error::fail(error, QStringLiteral("Notes"), 1, QStringLiteral("No text."));
        text = *bytes;
        readType = type;
        return true;
    }
    bool writeToFile(const QString& path, const QString& type, SaveOperationType operation,
                     Error* error) override
    {
        savingPaths.append(savingPath());
        writtenPaths.append(path);
        writtenTypes.append(type);
        Q_UNUSED(operation);
        FileWrapper folder = FileWrapper::directory();
        folder.addFileWrapper(QStringLiteral("text"), FileWrapper::regularFileWithContents(text));
        if (!folder.writeToPath(path, error))
            return false;
        if (failAfterWriting)
            return Error::fail(error, QStringLiteral("Notes"), 2, QStringLiteral("Disk full."));
        return true;
    }
    QString fileNameExtensionForType(const QString& type) const override
    {
        return type == QLatin1String("Note") ? QStringLiteral("note") : QString();
    }
    void runSavePanel(const QString& proposedPath,
                      std::function<void(const QString&)> didEnd) override
    {
        proposals.append(proposedPath);
        didEnd(answer);
    }
    void change() { updateChangeCount(ChangeDone); }

    QByteArray text;
    QString readType;
    bool failAfterWriting = false;
    QString answer;
    QStringList proposals;
    QStringList savingPaths;
    QStringList writtenPaths;
    QStringList writtenTypes;
};

// What another program does to a note: saves its own text into it.
void saveAsAnotherProgram(const QString& note, const QByteArray& text)
{
    QFile file(note + "/text");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// A note read again in the two steps of a long reading; another program may save it while
// it reads.
class NoteReading : public platform::DocumentReading
{
public:
    NoteReading(const QString& path, std::function<void()> meanwhile)
        : _path(path), _meanwhile(std::move(meanwhile))
    {}
    bool read(platform::WorkProgress&, Error* error) override
    {
        const QByteArray before = bytesOf(_path + "/text");
        if (_meanwhile)
            _meanwhile();
        text = before;
        return before.isEmpty() ? Error::fail(error, QStringLiteral("Notes"), 1, "No text.") : true;
    }
    std::unique_ptr<Document> makeDocument(Error*) override { return nullptr; }
    QByteArray text;

private:
    QString _path;
    std::function<void()> _meanwhile;
};

class RereadNoteDocument : public NoteDocument
{
public:
    std::unique_ptr<platform::DocumentReading> beginReverting(const QString& path,
                                                              const QString&) override
    {
        return std::make_unique<NoteReading>(path, meanwhile);
    }
    bool revertWithReading(platform::DocumentReading& reading, Error*) override
    {
        text = static_cast<NoteReading&>(reading).text;
        updateChangeCount(ChangeCleared);
        return true;
    }
    std::function<void()> meanwhile;
};

class DocumentFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return _folder.filePath(name); }

    // A folder "<name>/text" holding the text, made by hand.
    void writeNote(const QString& name, const QByteArray& text) const
    {
        ASSERT_TRUE(QDir().mkpath(path(name)));
        QFile file(path(name + "/text"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The alerts shown, as "message|informative text".
    QStringList alerts() const { return _alerts.messagesAndInformativeTexts(); }

private:
    RecordedAlerts _alerts;
    QTemporaryDir _folder;
};

} // namespace

TEST_F(DocumentFiles, FileWrappersWriteAndReadFolders)
{
    const QString source = path("source.txt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("source");
    file.close();

    FileWrapper folder = FileWrapper::directory();
    folder.addFileWrapper("bytes", FileWrapper::regularFileWithContents("bytes"));
    folder.addFileWrapper("copied", FileWrapper::regularFileWithPath(source));
    folder.addFileWrapper("linked", FileWrapper::regularFileWithPath(source, true));
    FileWrapper inner = FileWrapper::directory();
    inner.addFileWrapper("link", FileWrapper::symbolicLinkWithDestination("../bytes"));
    folder.addFileWrapper("inner", inner);
    Error error;
    ASSERT_TRUE(folder.writeToPath(path("out"), &error)) << error.description.toStdString();
    EXPECT_EQ(bytesOf(path("out/bytes")), "bytes");
    EXPECT_EQ(bytesOf(path("out/copied")), "source");
    EXPECT_NE(inodeOf(path("out/copied")), inodeOf(source));
    EXPECT_EQ(inodeOf(path("out/linked")), inodeOf(source));
    EXPECT_EQ(QFileInfo(path("out/inner/link")).symLinkTarget(),
              QFileInfo(path("out/bytes")).absoluteFilePath());
    // Written files are not overwritten.
    EXPECT_FALSE(FileWrapper::regularFileWithContents("x").writeToPath(path("out/bytes"), &error));
    EXPECT_EQ(error.domain, platform::FileErrorDomain);
    EXPECT_TRUE(error.description.contains("bytes"));

    // Read back: files (not read yet), folders, links to files of the folder; links leading
    // out are left out.
    ASSERT_TRUE(QFile::link(source, path("out/outside")));
    ASSERT_TRUE(QFile::link("bytes", path("out/alias")));
    ASSERT_TRUE(QFile::link("missing", path("out/dangling")));
    const std::optional<FileWrapper> read = FileWrapper::directoryWithPath(path("out"), &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fileWrappers().keys(),
              (QStringList{"alias", "bytes", "copied", "inner", "linked"}));
    EXPECT_TRUE(read->fileWrapper("inner")->isDirectory());
    EXPECT_EQ(read->fileWrapper("alias")->regularFileContents(FileBound::Picture),
              QByteArray("bytes"));
    EXPECT_TRUE(read->fileWrapper("copied")->regularFileStartsWith("sour"));
    EXPECT_FALSE(read->fileWrapper("inner")->regularFileContents(FileBound::Picture, &error));
    QFile::remove(path("out/bytes"));
    EXPECT_FALSE(read->fileWrapper("bytes")->regularFileContents(FileBound::Picture, &error));
    EXPECT_TRUE(error.description.contains("bytes"));
    EXPECT_FALSE(FileWrapper::directoryWithPath(source, &error));
    EXPECT_FALSE(FileWrapper::directoryWithPath(path("none"), &error));

    for (const char* name : {"a", "a.b", "~x"})
        EXPECT_TRUE(FileWrapper::isSinglePathComponent(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "/"})
        EXPECT_FALSE(FileWrapper::isSinglePathComponent(name)) << name;
}

// A package's files are stamped right after they are written, by digests taken of their
// bytes as they were written (small ones at once, large ones beside the write); the stamp
// must still tell a file only touched from one whose bytes another program changed, even
// one that set the file's time of modification back.
TEST_F(DocumentFiles, AStampOfWrittenFilesTellsATouchFromNewBytes)
{
    const struct
    {
        const char* name;
        qsizetype size;
    } files[] = {
        {"small", 100}, {"large", 3 << 20}, {"beyond", platform::ItemStamp::DigestedBytes + 1}};
    FileWrapper folder = FileWrapper::directory();
    for (const auto& file : files) {
        QByteArray bytes(file.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 131 + i / 4099);
        folder.addFileWrapper(file.name, FileWrapper::regularFileWithContents(bytes));
    }
    Error error;
    ASSERT_TRUE(folder.writeToPath(path("written"), &error)) << error.description.toStdString();
    const platform::ItemStamp stamp =
        platform::ItemStamp::ofItem(path("written"), platform::ItemStamp::Bytes::Digested);
    ASSERT_TRUE(stamp.stillHolds(path("written")));

    // The file too large to be digested comes last: any change of its time is a change.
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const bool digested = file.size <= platform::ItemStamp::DigestedBytes;
        const QByteArray name = QFile::encodeName(path(QStringLiteral("written/") + file.name));
        const auto rewrite = [&name, &file](char byte) {
            const int descriptor = ::open(name.constData(), O_WRONLY);
            ASSERT_GE(descriptor, 0);
            ASSERT_EQ(::pwrite(descriptor, &byte, 1, file.size / 2), 1);
            ::close(descriptor);
        };
        const char was = char((file.size / 2) * 131 + (file.size / 2) / 4099);
        // Another byte in its place, its time of modification then set back to what it
        // was: the bytes changed all the same.
        const auto rewriteKeepingTimes = [&name, &rewrite](char byte) {
            struct stat before = {};
            ASSERT_EQ(::stat(name.constData(), &before), 0);
            rewrite(byte);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        };
        rewriteKeepingTimes(char(was + 1));
        EXPECT_FALSE(stamp.stillHolds(path("written")));
        rewriteKeepingTimes(was);
        EXPECT_EQ(stamp.stillHolds(path("written")), digested);
        // Touched: a later time of change, the same bytes.
        const timespec later[2] = {{time(nullptr) + 60, 0}, {time(nullptr) + 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), later, 0), 0);
        EXPECT_EQ(stamp.stillHolds(path("written")), digested);
        // Another byte in its place, then the one it held again.
        rewrite(char(was + 1));
        EXPECT_FALSE(stamp.stillHolds(path("written")));
        rewrite(was);
        EXPECT_EQ(stamp.stillHolds(path("written")), digested);
    }
}

// A member folder or link of a stamped folder is what it holds: a change of its mode or
// owner (which changes its time of change) is none, an entry added to it or another target
// is.
TEST_F(DocumentFiles, AStampTellsWhatAMemberFolderOrLinkHoldsFromItsMode)
{
    FileWrapper folder = FileWrapper::directory();
    FileWrapper inner = FileWrapper::directory();
    inner.addFileWrapper("file", FileWrapper::regularFileWithContents("bytes"));
    folder.addFileWrapper("inner", inner);
    folder.addFileWrapper("link", FileWrapper::symbolicLinkWithDestination("inner/file"));
    Error error;
    ASSERT_TRUE(folder.writeToPath(path("stamped"), &error)) << error.description.toStdString();
    const platform::ItemStamp stamp =
        platform::ItemStamp::ofItem(path("stamped"), platform::ItemStamp::Bytes::Digested);
    const QByteArray inside = QFile::encodeName(path("stamped/inner"));
    ASSERT_EQ(::chmod(inside.constData(), 0700), 0);
    ASSERT_EQ(
        ::lchown(QFile::encodeName(path("stamped/link")).constData(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(stamp.stillHolds(path("stamped")));
    writeNote("stamped/inner/added", "added");
    EXPECT_FALSE(stamp.stillHolds(path("stamped")));
    ASSERT_TRUE(QDir(path("stamped/inner/added")).removeRecursively());
    EXPECT_TRUE(stamp.stillHolds(path("stamped")));
    ASSERT_TRUE(QFile::remove(path("stamped/link")));
    ASSERT_TRUE(QFile::link("inner", path("stamped/link")));
    EXPECT_FALSE(stamp.stillHolds(path("stamped")));
}

TEST_F(DocumentFiles, ASaveSwapsTheNewFileInAndAFailedOneLeavesTheOld)
{
    NoteDocument document;
    document.text = "first";
    const QString file = path("Notes.note");
    Error error;
    ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error));
    EXPECT_EQ(document.fileName(), file);
    EXPECT_EQ(document.fileType(), "Note");
    // Written beside the file, then put in its place.
    ASSERT_EQ(document.savingPaths.size(), 1);
    EXPECT_EQ(document.savingPaths.first(), file);
    EXPECT_EQ(bytesOf(file + "/text"), "first");

    document.text = "second";
    document.change();
    EXPECT_TRUE(document.isDocumentEdited());
    document.saveDocument();
    EXPECT_EQ(bytesOf(file + "/text"), "second");
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(entriesOf(path("")), (QStringList{"Notes.note", "Notes.note/text"}));

    // Failing after writing: the old file as it was, nothing left over, still edited.
    document.text = "third";
    document.change();
    document.failAfterWriting = true;
    document.saveDocument();
    EXPECT_EQ(bytesOf(file + "/text"), "second");
    EXPECT_EQ(entriesOf(path("")), (QStringList{"Notes.note", "Notes.note/text"}));
    EXPECT_TRUE(document.isDocumentEdited());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first(),
              "The document \u201cNotes.note\u201d could not be saved.|Disk full.");
    document.failAfterWriting = false;

    // Save To: a copy; the document keeps its file, type and edited state.
    ASSERT_TRUE(document.saveToFile(path("Copy.note"), "Note", Document::SaveToOperation, &error));
    EXPECT_EQ(bytesOf(path("Copy.note/text")), "third");
    EXPECT_EQ(document.fileName(), file);
    EXPECT_TRUE(document.isDocumentEdited());

    // Revert: read again.
    document.revertDocumentToSaved();
    EXPECT_EQ(document.text, "second");
    EXPECT_EQ(document.readType, "Note");
    EXPECT_FALSE(document.isDocumentEdited());
    QDir(file).removeRecursively();
    document.revertDocumentToSaved();
    EXPECT_EQ(alerts().size(), 2);
    EXPECT_TRUE(
        alerts().last().startsWith("The document \u201cNotes.note\u201d could not be reverted."));
}

TEST_F(DocumentFiles, RevertTakesInAnotherProgramsSaveButNotOneMadeWhileItReads)
{
    RereadNoteDocument document;
    document.text = "ours";
    const QString file = path("Notes.note");
    Error error;
    ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error));
    EXPECT_FALSE(document.fileWasChangedByAnotherProgram());

    saveAsAnotherProgram(file, "theirs");
    EXPECT_TRUE(document.fileWasChangedByAnotherProgram());
    // Read again, their text is what the document has: nothing of theirs to ask about.
    document.revertDocumentToSaved();
    EXPECT_EQ(document.text, "theirs");
    EXPECT_FALSE(document.fileWasChangedByAnotherProgram());

    // Saved again while the reading runs: what it read is not what is there.
    document.meanwhile = [&file] { saveAsAnotherProgram(file, "theirs, later"); };
    document.revertDocumentToSaved();
    EXPECT_EQ(document.text, "theirs");
    EXPECT_TRUE(document.fileWasChangedByAnotherProgram());
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

TEST_F(DocumentFiles, ASaveReplacesOnlyItsOwnFileAndLeavesNothingBehind)
{
    // A document of the user's whose name is the saved one's with "~", and hidden files
    // that look like a save's siblings but are not.
    writeNote("Notes~.note", "mine");
    writeNote(".Notes.note~", "hidden");
    writeNote(".Notes.note-1", "hidden too");
    const QMap<QString, QByteArray> others = treeOf(path(""));

    // In one step where the file system exchanges names; in two where it cannot.
    const auto restore = qScopeGuard([] { platform::setFileOperationHooks({}); });
    for (const bool exchanges : {true, false}) {
        SCOPED_TRACE(exchanges ? "exchange" : "two renames");
        QStringList exchanged;
        platform::FileOperationHooks hooks;
        if (!exchanges) {
            hooks.exchange = [&](const QString& a, const QString& b) {
                // The new file is complete, on the disk, when it takes the old one's place.
                // (Other replacements of the process meanwhile, settings written on their
                // worker, are no part of it.)
                if (QDir::cleanPath(b) == QDir::cleanPath(path("Notes.note")))
                    exchanged << bytesOf(a + "/text") + " for " + bytesOf(b + "/text");
                return false;
            };
        }
        platform::setFileOperationHooks(hooks);
        NoteDocument document;
        const QString file = path("Notes.note");
        for (const char* text : {"first", "second", "third"}) {
            document.text = text;
            Error error;
            ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error))
                << error.description.toStdString();
            EXPECT_EQ(bytesOf(file + "/text"), text);
        }
        platform::setFileOperationHooks({});
        if (!exchanges) {
            EXPECT_EQ(exchanged, (QStringList{"second for first", "third for second"}));
        }
        QMap<QString, QByteArray> expected = others;
        expected.insert("Notes.note/", {});
        expected.insert("Notes.note/text", "third");
        EXPECT_EQ(treeOf(path("")), expected);
        ASSERT_TRUE(QDir(file).removeRecursively());
    }
}

// A save cut short at each of its steps, as a killed program's is, is mended when the file
// is opened again: from what the save noted it made, not from names; so too beside the file
// a link leads to (the link kept), and under the longest names the file system allows (the
// complete copy keeps the name in a private folder of its own). Files of the user's that
// merely have the form of a save's hidden siblings stay as they are.
TEST_F(DocumentFiles, AnInterruptedSaveIsMendedWhenTheFileIsOpenedAgain)
{
    auto& controller = platform::DocumentController::sharedDocumentController();
    platform::DocumentController::DocumentTypes types;
    types.extensions = {"note"};
    types.typeForExtension = [](const QString& e) { return e == "note" ? "Note" : QString(); };
    types.read = [](const QString& p, const QString& type, Error* error) {
        auto document = std::make_unique<NoteDocument>();
        return document->readFromFile(p, type, error) ? std::move(document) : nullptr;
    };
    controller.setDocumentTypes(types);
    QTemporaryDir notes;
    platform::setReplacementNotesFolder(notes.path());
    // (Put back however the test ends: the tests after it meet the system's own.)
    const auto restore = qScopeGuard([&controller] {
        platform::setFileOperationHooks({});
        platform::setReplacementNotesFolder(QString());
        controller.setDocumentTypes({});
    });
    struct Case
    {
        const char* what;
        QString name;
        bool linked; // "Notes.note" a link to the file in "real"
        const char* step;
        bool exchanges;
        const char* before; // the file there before the save; none: a first save
        const char* opened;
    };
    const QString notesName = QStringLiteral("Notes.note");
    const Case cases[] = {
        {"written", notesName, false, "written", true, "old", "old"},
        {"complete", notesName, false, "complete", true, "old", "old"},
        {"exchanged", notesName, false, "exchanged", true, "old", "new"},
        {"aside", notesName, false, "aside", false, "old", "new"},
        {"complete, a first save", notesName, false, "complete", true, nullptr, "new"},
        {"complete, through a link to nothing yet", notesName, true, "complete", true, nullptr,
         "new"},
        {"aside, a name of 200 bytes", noteNameOfBytes(200, "Notes "), false, "aside", false, "old",
         "new"},
        {"aside, a name of 250 bytes", noteNameOfBytes(250, "Notes "), false, "aside", false, "old",
         "new"},
        {"aside, a name of 255 bytes", noteNameOfBytes(255, "Notes "), false, "aside", false, "old",
         "new"},
    };
    const QStringList usersOwn = {".Notes.note-backup", ".Notes.note~mine00", "Notes~.note"};
    for (const QString& name : usersOwn)
        writeNote(name, "mine");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the file is, and what its folder holds besides.
        const QString file = c.linked ? QStringLiteral("real/") + c.name : c.name;
        const QString folder = QFileInfo(path(file)).absolutePath();
        QStringList others;
        if (c.linked) {
            ASSERT_TRUE(QDir().mkpath(path("real")));
            ASSERT_TRUE(QFile::link(file, path(c.name)));
        } else {
            for (const QString& name : usersOwn)
                others << name << name + "/text";
        }
        if (c.before)
            writeNote(file, c.before);
        platform::FileOperationHooks hooks;
        hooks.cutShort = [&c](const QString& step) { return step == QLatin1String(c.step); };
        if (!c.exchanges)
            hooks.exchange = [](const QString&, const QString&) { return false; };
        platform::setFileOperationHooks(hooks);
        NoteDocument cut;
        cut.text = "new";
        Error error;
        EXPECT_FALSE(cut.saveToFile(path(c.name), "Note", Document::SaveToOperation, &error));
        platform::setFileOperationHooks({});
        // (Moved aside, the old file has left its place; exchanged, the new one has taken it.)
        const std::string_view step(c.step);
        EXPECT_EQ(QFileInfo::exists(path(file)),
                  step == "exchanged" || (c.before && step != "aside"));
        EXPECT_GT(entriesOf(folder).size(), others.size() + (c.before ? 2 : 0))
            << "nothing was left beside the file";

        Document* opened = controller.openDocumentWithContentsOfFile(path(c.name), &error);
        EXPECT_NE(opened, nullptr) << error.description.toStdString();
        if (opened) {
            EXPECT_EQ(static_cast<NoteDocument*>(opened)->text, c.opened);
        }
        QStringList expected = others;
        expected << QFileInfo(file).fileName() << QFileInfo(file).fileName() + "/text";
        expected.sort();
        EXPECT_EQ(entriesOf(folder), expected);
        EXPECT_EQ(QFileInfo(path(c.name)).isSymLink(), c.linked);
        EXPECT_TRUE(QDir(notes.path()).isEmpty());
        controller.closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(QDir(path(file)).removeRecursively());
        if (c.linked) {
            ASSERT_TRUE(QFile::remove(path(c.name)));
            ASSERT_TRUE(QDir(path("real")).removeRecursively());
        }
    }
    for (const QString& name : usersOwn)
        EXPECT_EQ(bytesOf(path(name + "/text")), "mine") << name.toStdString();
}

TEST_F(DocumentFiles, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    const auto link = [&](const char* target, const char* name) {
        ASSERT_TRUE(QFile::link(QString::fromLatin1(target), path(name)));
    };
    const Case cases[] = {
        {"a link into another folder",
         [&] {
             writeNote("real/Notes.note", "old");
             link("real/Notes.note", "Notes.note");
         }},
        {"a chain of links",
         [&] {
             writeNote("real/Notes.note", "old");
             link("Notes.note", "real/Middle.note");
             link("real/Middle.note", "Notes.note");
         }},
        {"a link to nothing yet",
         [&] {
             ASSERT_TRUE(QDir().mkpath(path("real")));
             link("real/Notes.note", "Notes.note");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QMap<QString, QByteArray> links = treeOf(path(""));
        NoteDocument document;
        document.text = "new";
        Error error;
        ASSERT_TRUE(
            document.saveToFile(path("Notes.note"), "Note", Document::SaveAsOperation, &error))
            << error.description.toStdString();
        EXPECT_EQ(document.fileName(), path("Notes.note"));
        EXPECT_EQ(document.savingPaths, QStringList{path("real/Notes.note")});
        // The links as they were; the file they lead to replaced, nothing left beside it.
        QMap<QString, QByteArray> expected;
        for (auto entry = links.cbegin(); entry != links.cend(); ++entry) {
            if (entry.value().startsWith("-> "))
                expected.insert(entry.key(), entry.value());
        }
        expected.insert("real/", {});
        expected.insert("real/Notes.note/", {});
        expected.insert("real/Notes.note/text", "new");
        EXPECT_EQ(treeOf(path("")), expected);
        ASSERT_TRUE(QDir(path("real")).removeRecursively());
        ASSERT_TRUE(QFile::remove(path("Notes.note")));
    }

    // Links that lead round in a circle: the reason, nothing written. (A save cut short
    // through a link is mended with the others interrupted.)
    link("Loop.note", "Notes.note");
    link("Notes.note", "Loop.note");
    NoteDocument looped;
    Error error;
    EXPECT_FALSE(looped.saveToFile(path("Notes.note"), "Note", Document::SaveAsOperation, &error));
    EXPECT_TRUE(error.description.startsWith("The links of \"")) << error.description.toStdString();
    EXPECT_TRUE(looped.savingPaths.isEmpty());
}

// Every name the file system allows saves, however long: the hidden siblings a save writes
// stay within the file system's limit on names, and a save cut short is mended as for any
// other name.
TEST_F(DocumentFiles, TheLongestNamesSaveAndAreMended)
{
    for (const int bytes : {200, 250, 255}) {
        SCOPED_TRACE(bytes);
        const QString file = path(noteNameOfBytes(bytes, "Notes "));
        const QString copy = path(noteNameOfBytes(bytes, "Copy "));
        ASSERT_EQ(QFile::encodeName(QFileInfo(file).fileName()).size(), bytes);
        NoteDocument document;
        document.text = "first";
        Error error;
        ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error))
            << error.description.toStdString();
        document.text = "second";
        document.change();
        document.saveDocument();
        ASSERT_TRUE(document.saveToFile(copy, "Note", Document::SaveToOperation, &error))
            << error.description.toStdString();
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
        EXPECT_FALSE(document.isDocumentEdited());
        EXPECT_EQ(bytesOf(file + "/text"), "second");
        EXPECT_EQ(bytesOf(copy + "/text"), "second");
        // Each written beside its place, hidden, and gone once in place.
        ASSERT_EQ(document.writtenPaths.size(), 3);
        for (const QString& written : std::as_const(document.writtenPaths)) {
            EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(file).absolutePath());
            EXPECT_TRUE(QFileInfo(written).fileName().startsWith(u'.'));
        }
        EXPECT_NE(QFileInfo(document.writtenPaths[0]).fileName().chopped(6),
                  QFileInfo(document.writtenPaths[2]).fileName().chopped(6));
        QStringList saved = {QFileInfo(file).fileName(), QFileInfo(file).fileName() + "/text",
                             QFileInfo(copy).fileName(), QFileInfo(copy).fileName() + "/text"};
        saved.sort();
        EXPECT_EQ(entriesOf(path("")), saved) << "something left beside them";

        // A stale complete copy beside the file goes, the file stays, from a folder of the
        // program's own. (A save of such a name cut short is mended with the others
        // interrupted.)
        QString aside = QFileInfo(document.writtenPaths[1]).fileName();
        aside[aside.size() - 7] = u'~';
        writeNote(aside, "stale");
        Document::recoverInterruptedSaves(path(""));
        EXPECT_EQ(bytesOf(file + "/text"), "second");
        EXPECT_FALSE(QFileInfo::exists(path(aside)));
        ASSERT_TRUE(QDir(file).removeRecursively());
        ASSERT_TRUE(QDir(copy).removeRecursively());
    }
}

TEST_F(DocumentFiles, AFullDiskIsReportedWithTheSystemsReason)
{
    NoteDocument document;
    document.text = "first";
    const QString file = path("Notes.note");
    Error error;
    ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error));

    // A disk with room for a few bytes: the system writes what fits (a short count, no
    // error), then the next write fails as a full device does.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    size_t room = 3;
    const auto restore = qScopeGuard([] { platform::FileWrapper::setWriteHook({}); });
    platform::FileWrapper::setWriteHook([&](int descriptor, const char* data, size_t size) {
        if (room == 0)
            return long(::write(full, data, size));
        const long written = long(::write(descriptor, data, std::min(size, room)));
        room -= size_t(written);
        return written;
    });
    document.text = "second";
    document.change();
    document.saveDocument();
    // A copy of a file (a member of the package) fails the same way.
    writeNote("source", "bytes");
    room = 2;
    EXPECT_FALSE(
        FileWrapper::regularFileWithPath(path("source/text")).writeToPath(path("copy"), &error));
    platform::FileWrapper::setWriteHook({});
    ::close(full);

    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().startsWith(
        "The document \u201cNotes.note\u201d could not be saved.|The file \""))
        << alerts().first().toStdString();
    EXPECT_TRUE(alerts().first().endsWith("/text\" cannot be written: No space left on device"))
        << alerts().first().toStdString();
    EXPECT_TRUE(error.description.endsWith("No space left on device"))
        << error.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("copy")));
    EXPECT_EQ(bytesOf(file + "/text"), "first");
    EXPECT_EQ(entriesOf(path("")),
              (QStringList{"Notes.note", "Notes.note/text", "source", "source/text"}));
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(DocumentFiles, SaveAsProposesTheTypesExtensionAndSavesWhereChosen)
{
    NoteDocument document;
    document.setFileType("Note");
    // Untitled: Save runs Save As, proposing "Untitled" in the documents folder (the home
    // folder while there is none).
    bool saved = true;
    document.saveDocumentWithDelegate([&](bool s) { saved = s; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(document.proposals,
              QStringList{QDir(platform::documentsFolder()).filePath("Untitled.note")});
    EXPECT_TRUE(document.fileName().isNull());

    document.answer = path("Chosen.note");
    document.saveDocumentWithDelegate([&](bool s) { saved = s; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(document.fileName(), path("Chosen.note"));
    document.proposals.clear();
    document.setFileName(path("Old.txt"));
    document.answer = QString();
    document.saveDocumentAs();
    EXPECT_EQ(document.proposals, QStringList{path("Old.note")});
    EXPECT_EQ(document.fileName(), path("Old.txt"));
    EXPECT_EQ(document.displayName(), "Old.txt");
}

// A panel opens in the folder it is given, else where the user last chose something in any
// panel: saving into a folder makes the next open panel start there.
// Another program saved the note since: Save asks, and Save As… opens the save panel (the
// real one, answered through its test seam) where the note goes under a new name; what the
// other program saved stays as it is.
TEST_F(DocumentFiles, SaveAsAnsweringTheQuestionAboutAnotherProgramsSaveKeepsTheirs)
{
    // The document's own save panel, not a stand-in.
    class PanelNoteDocument : public NoteDocument
    {
    public:
        void runSavePanel(const QString& proposedPath,
                          std::function<void(const QString&)> didEnd) override
        {
            Document::runSavePanel(proposedPath, std::move(didEnd));
        }
    };
    PanelNoteDocument document;
    document.text = "ours";
    const QString file = path("Notes.note");
    Error error;
    ASSERT_TRUE(document.saveToFile(file, "Note", Document::SaveAsOperation, &error));
    saveAsAnotherProgram(file, "theirs");
    document.change();

    bool panelShown = false;
    platform::DocumentFileDialog::setResponder([&](platform::DocumentFileDialog& panel) {
        panelShown = true;
        panel.setDirectory(path(""));
        panel.selectFile(QStringLiteral("Mine"));
        panel.accept();
    });
    std::optional<bool> saved;
    // Save: the question, answered Save As… (its first button).
    document.saveDocumentWithDelegate([&](bool s) { saved = s; });
    platform::DocumentFileDialog::setResponder(nullptr);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first().contains("was changed by another application"))
        << alerts().first().toStdString();
    EXPECT_TRUE(panelShown) << "Save As… showed no panel";
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(document.fileName(), path("Mine.note"));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(bytesOf(path("Mine.note/text")), "ours");
    EXPECT_EQ(bytesOf(file + "/text"), "theirs");
}

TEST_F(DocumentFiles, PanelsOpenWhereTheUserLastChose)
{
    ASSERT_TRUE(QDir().mkpath(path("Given")));
    ASSERT_TRUE(QDir().mkpath(path("Chosen")));
    QFileDialog save;
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    platform::openInUsersFolder(&save, path("Given"));
    EXPECT_EQ(save.directory(), QDir(path("Given")));
    save.selectFile(path("Chosen/Card.note"));
    static_cast<QDialog&>(save).accept(); // as its Save button does

    QFileDialog open;
    open.setOption(QFileDialog::DontUseNativeDialog);
    platform::openInUsersFolder(&open);
    EXPECT_EQ(open.directory(), QDir(path("Chosen")));
    QFileDialog given;
    platform::openInUsersFolder(&given, path("Given"));
    EXPECT_EQ(given.directory(), QDir(path("Given")));
}

TEST_F(DocumentFiles, TheFileDialogTakesPackagesAsDocuments)
{
    for (const char* folder : {"Card.quarnlb", "Plain", "Plain/Inner.quarnlb"})
        ASSERT_TRUE(QDir().mkpath(path(folder)));

    platform::DocumentFileDialog open(nullptr, platform::DocumentFileDialog::Open,
                                      {"quarnlb", "quarnev"});
    EXPECT_TRUE(open.isDocumentPackage(path("Card.quarnlb")));
    EXPECT_FALSE(open.isDocumentPackage(path("Plain")));
    EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
    // Shown with a document's icon, where the style tells files and folders apart.
    const auto look = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    const QFileIconProvider plain;
    const QImage fileIcon = look(plain.icon(QAbstractFileIconProvider::File));
    const QImage folderIcon = look(plain.icon(QAbstractFileIconProvider::Folder));
    EXPECT_EQ(look(open.iconProvider()->icon(QFileInfo(path("Card.quarnlb")))), fileIcon);
    if (fileIcon != folderIcon) {
        EXPECT_EQ(look(open.iconProvider()->icon(QFileInfo(path("Plain")))), folderIcon);
    }
    // And listed as one.
    EXPECT_EQ(open.iconProvider()->type(QFileInfo(path("Card.quarnlb"))), "Document");
    EXPECT_EQ(open.iconProvider()->type(QFileInfo(path("Plain"))),
              plain.type(QFileInfo(path("Plain"))));
    // Its name typed and Open: chosen, not browsed into.
    open.setDirectory(path(""));
    open.selectFile("Card.quarnlb");
    open.accept();
    EXPECT_EQ(open.result(), QDialog::Accepted);
    EXPECT_EQ(open.selectedDocumentPaths(), QStringList{path("Card.quarnlb")});

    // A plain folder is browsed into; a package entered there (double-click) is chosen.
    platform::DocumentFileDialog browse(nullptr, platform::DocumentFileDialog::Open, {"quarnlb"});
    browse.setDirectory(path(""));
    browse.selectFile("Plain");
    browse.accept();
    EXPECT_NE(browse.result(), QDialog::Accepted);
    EXPECT_EQ(QDir(browse.directory()).absolutePath(), QDir(path("Plain")).absolutePath());
    Q_EMIT browse.directoryEntered(path("Plain/Inner.quarnlb"));
    EXPECT_EQ(browse.result(), QDialog::Accepted);
    EXPECT_EQ(browse.selectedDocumentPaths(), QStringList{path("Plain/Inner.quarnlb")});

    // Saving: the type's extension, and a question before replacing a document.
    QStringList asked;
    bool replace = false;
    platform::DocumentFileDialog save(nullptr, platform::DocumentFileDialog::Save, {"quarnlb"});
    save.setReplaceQuestion([&](const QString& p) {
        asked.append(p);
        return replace;
    });
    save.setDirectory(path(""));
    save.selectFile("Card");
    static_cast<QDialog&>(save).accept(); // as its Save button does
    EXPECT_EQ(asked, QStringList{path("Card.quarnlb")});
    EXPECT_NE(save.result(), QDialog::Accepted);
    replace = true;
    Q_EMIT save.directoryEntered(path("Card.quarnlb"));
    EXPECT_EQ(save.result(), QDialog::Accepted);
    EXPECT_EQ(save.selectedDocumentPaths(), QStringList{path("Card.quarnlb")});

    platform::DocumentFileDialog fresh(nullptr, platform::DocumentFileDialog::Save, {"quarnlb"});
    fresh.setReplaceQuestion([&](const QString& p) {
        asked.append(p);
        return false;
    });
    fresh.setDirectory(path(""));
    fresh.selectFile("New.txt");
    fresh.accept();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_EQ(fresh.selectedDocumentPaths(), QStringList{path("New.txt.quarnlb")});
    EXPECT_EQ(asked.size(), 2) << "nothing to replace, nothing asked";
}

// The save panel's button says what it does: Save over a document (typed or clicked in
// the list, once the folder has loaded), which it saves over after asking; Open only over a
// plain folder, which it browses into.
TEST_F(DocumentFiles, TheSavePanelsButtonSaysSaveOverADocument)
{
    for (const char* folder : {"Card.quarnlb", "Plain"})
        ASSERT_TRUE(QDir().mkpath(path(folder)));
    platform::DocumentFileDialog save(nullptr, platform::DocumentFileDialog::Save, {"quarnlb"});
    save.setDirectory(path(""));
    save.show();
    auto* list = save.findChild<QListView*>(QStringLiteral("listView"));
    auto* field = save.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = save.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(list && field && buttons);
    QPushButton* button = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(button, nullptr);
    // The row showing the name in the list, once the folder has loaded.
    const auto row = [list](const QString& name) {
        QAbstractItemModel* model = list->model();
        for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
            const QModelIndex index = model->index(r, 0, list->rootIndex());
            if (model->data(index).toString() == name)
                return index;
        }
        return QModelIndex();
    };
    ASSERT_TRUE(waitFor([&] { return row("Card.quarnlb").isValid() && row("Plain").isValid(); }))
        << "the folder did not load";
    const auto label = [button] { return button->text().remove(u'&'); };

    struct Case
    {
        const char* what;
        const char* name;
        bool clicked; // else typed
        const char* label;
    };
    for (const Case& c : {Case{"a folder clicked", "Plain", true, "Open"},
                          Case{"a document typed", "Card.quarnlb", false, "Save"},
                          Case{"a new name typed", "New", false, "Save"},
                          Case{"a document clicked", "Card.quarnlb", true, "Save"}}) {
        SCOPED_TRACE(c.what);
        field->clear();
        if (c.clicked) {
            const QModelIndex index = row(QLatin1String(c.name));
            ASSERT_TRUE(index.isValid());
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            EXPECT_EQ(save.selectedFiles(), QStringList{path(c.name)});
        } else {
            QTest::keyClicks(field, QLatin1String(c.name));
        }
        EXPECT_EQ(label(), QLatin1String(c.label));
    }
}

TEST_F(DocumentFiles, TheSavePanelAsksOnItselfBeforeReplacingAndNamesTheFileAsItIs)
{
    const QString name = QStringLiteral("Budget <b>2027<b> & co.quarnlb");
    writeNote(name, "kept");
    platform::DocumentFileDialog save(nullptr, platform::DocumentFileDialog::Save, {"quarnlb"});
    struct Case
    {
        int answer;
        bool replaces;
    };
    for (const Case c : {Case{platform::Alert::SecondButtonReturn, false},
                         Case{platform::Alert::FirstButtonReturn, true}}) {
        SCOPED_TRACE(c.answer);
        RecordedAlerts asked(platform::Alert::Response{c.answer, false});
        save.setDirectory(path(""));
        save.selectFile(QStringLiteral("Budget <b>2027<b> & co"));
        static_cast<QDialog&>(save).accept(); // as its Save button does
        EXPECT_EQ(asked.messages(),
                  QStringList{QStringLiteral("\u201c%1\u201d already exists. Do you want "
                                             "to replace it?")
                                  .arg(name)});
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.shown()[0].window, &save);
        EXPECT_EQ(asked.shown()[0].alert.buttons,
                  (QStringList{QStringLiteral("Replace"), QStringLiteral("Cancel")}));
        EXPECT_EQ(save.result() == QDialog::Accepted, c.replaces);
        EXPECT_EQ(save.selectedDocumentPaths(),
                  c.replaces ? QStringList{path(name)} : QStringList());
    }
}

TEST_F(DocumentFiles, WhatTheOpenDialogChoseIsKnownWhenItIsAccepted)
{
    // A plain file (no package), as a picture chosen by name: the choice is there when the
    // dialog announces its acceptance, which is when its users read it.
    ASSERT_TRUE(QFile(path("picture.png")).open(QIODevice::WriteOnly));
    platform::DocumentFileDialog open(nullptr, platform::DocumentFileDialog::Open, {"quarnlb"});
    QStringList announced;
    QObject::connect(&open, &QDialog::accepted, [&] { announced = open.selectedDocumentPaths(); });
    open.setDirectory(path(""));
    open.selectFile("picture.png");
    open.accept();
    EXPECT_EQ(announced, QStringList{path("picture.png")});

    // Answered by a test's responder instead of the user; one that leaves the dialog
    // open cancels it.
    QList<int> results;
    platform::DocumentFileDialog::setResponder([](platform::DocumentFileDialog& dialog) {
        if (dialog.acceptMode() == QFileDialog::AcceptOpen) {
            dialog.selectFile("picture.png");
            dialog.accept();
        }
    });
    for (auto mode : {platform::DocumentFileDialog::Open, platform::DocumentFileDialog::Save}) {
        platform::DocumentFileDialog dialog(nullptr, mode, {"quarnlb"});
        dialog.setDirectory(path(""));
        QObject::connect(&dialog, &QDialog::finished, [&](int result) { results << result; });
        dialog.begin();
        EXPECT_FALSE(dialog.isVisible());
    }
    platform::DocumentFileDialog::setResponder(nullptr);
    EXPECT_EQ(results, QList<int>({QDialog::Accepted, QDialog::Rejected}));
}

TEST_F(DocumentFiles, OtherPanelsShowDocumentsAsDocumentsAndStayOutOfThem)
{
    ASSERT_TRUE(QDir().mkpath(path("Card.quarnlb/QuickLook")));
    ASSERT_TRUE(QDir().mkpath(path("Plain")));
    // A picture panel, where a user double-clicks a saved document or types its name.
    QFileDialog panel;
    panel.setFileMode(QFileDialog::ExistingFiles);
    platform::keepOutOfDocuments(&panel, {"quarnlb"});
    EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(panel.iconProvider()->type(QFileInfo(path("Card.quarnlb"))), "Document");
    const QString here = QFileInfo(path("")).absoluteFilePath();
    panel.setDirectory(here);
    panel.selectFile("Card.quarnlb");
    QMetaObject::invokeMethod(&panel, "accept");
    QCoreApplication::processEvents();
    EXPECT_EQ(QFileInfo(panel.directory().absolutePath()).absoluteFilePath(), here);
    EXPECT_NE(panel.result(), QDialog::Accepted);
    // A plain folder is still browsed into.
    panel.setDirectory(path("Plain"));
    EXPECT_EQ(panel.directory().absolutePath(), QFileInfo(path("Plain")).absoluteFilePath());
}

TEST(AlertCancelButton, EscapeChoosesIt)
{
    platform::Alert::setResponder(nullptr);
    QWidget window;
    platform::Alert alert;
    alert.buttons = {"New File...", "Cancel", "Replace Old File"};
    alert.cancelButton = 1;
    int code = 0;
    alert.beginSheetModalForWindow(
        &window, [&](const platform::Alert::Response& response) { code = response.returnCode; });
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&code] { return code != 0; })) << "the alert did not answer";
    EXPECT_EQ(code, platform::Alert::SecondButtonReturn);
}
