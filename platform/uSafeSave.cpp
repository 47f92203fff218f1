#include "platform/uSafeSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/EError.h"
#include "platform/uFilePaths.h"

namespace {

// Saves run on more than one thread (the recovery copy has one of its
// own): the hook is set, cleared and called under one lock, so a test's hook
// never runs while it is being replaced.
struct TSaveFaultHook {
    std::mutex lock;
    TSaveFault fault;
};

TSaveFaultHook& SaveFault()
{
    static TSaveFaultHook hook;
    return hook;
}

bool Fails(const std::string& path, TSaveStep step, int write = 0)
{
    TSaveFaultHook& hook = SaveFault();
    const std::lock_guard guard(hook.lock);
    return hook.fault && hook.fault(path, step, write);
}

// The characters QSaveFile puts in place of the six X of its temporary
// name.
bool IsTemporaryNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_';
}

bool IsTemporaryNameOf(const QString& candidate, const QString& target)
{
    constexpr qsizetype Random = 6;
    if (candidate.size() != target.size() + 1 + Random || !candidate.startsWith(target) ||
        candidate[target.size()] != u'.')
        return false;
    for (qsizetype i = target.size() + 1; i < candidate.size(); ++i)
        if (!IsTemporaryNameChar(candidate[i]))
            return false;
    return true;
}

// Removes the file when it is a regular file of ours that no live save
// holds. The lock is taken on what was opened and the name is checked to
// still be that file, so a file swapped in meanwhile is left alone.
void RemoveIfAbandoned(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(name.constData());
    ::close(fd);
}

} // namespace

void SetSaveFaultForTesting(TSaveFault fault)
{
    TSaveFaultHook& hook = SaveFault();
    const std::lock_guard guard(hook.lock);
    hook.fault = std::move(fault);
}

namespace {

// The names of a folder's files that look like temporary files, by the name
// of the file each would belong to ("a.png" for "a.png.Xy12_z").
using TStaleNames = std::unordered_map<QString, std::vector<QString>>;

struct TFolderListings {
    std::mutex lock;
    std::unordered_map<QString, std::shared_ptr<const TStaleNames>> byFolder;
};

TFolderListings& FolderListings()
{
    static TFolderListings listings;
    return listings;
}

// Unsorted, and only names: a folder of many files is listed quickly.
QStringList FileNamesIn(const QDir& dir)
{
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace

TSaveFolderListing::TSaveFolderListing(const std::string& folder)
    : folder_(QDir(PlainFilePath(folder)).absolutePath())
{
    auto names = std::make_shared<TStaleNames>();
    constexpr qsizetype Suffix = 7; // a dot and six characters
    for (const QString& entry : FileNamesIn(QDir(folder_))) {
        if (entry.size() <= Suffix)
            continue;
        const QString target = entry.left(entry.size() - Suffix);
        if (IsTemporaryNameOf(entry, target))
            (*names)[target].push_back(entry);
    }
    const std::lock_guard guard(FolderListings().lock);
    FolderListings().byFolder[folder_] = std::move(names);
}

TSaveFolderListing::~TSaveFolderListing()
{
    const std::lock_guard guard(FolderListings().lock);
    FolderListings().byFolder.erase(folder_);
}

void RemoveStaleSaveFiles(const std::string& path)
{
    const QFileInfo target(PlainFilePath(path));
    const QString name = target.fileName();
    if (name.isEmpty())
        return;
    const QDir dir = target.absoluteDir();
    std::shared_ptr<const TStaleNames> listed;
    {
        const std::lock_guard guard(FolderListings().lock);
        const auto found = FolderListings().byFolder.find(dir.absolutePath());
        if (found != FolderListings().byFolder.end())
            listed = found->second;
    }
    if (listed) {
        const auto found = listed->find(name);
        if (found != listed->end())
            for (const QString& entry : found->second)
                RemoveIfAbandoned(QFile::encodeName(dir.filePath(entry)));
        return;
    }
    for (const QString& entry : FileNamesIn(dir))
        if (IsTemporaryNameOf(entry, name))
            RemoveIfAbandoned(QFile::encodeName(dir.filePath(entry)));
}

void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::span<const std::uint8_t> whole[] = {bytes};
    SaveFileAtomically(path, whole);
}

namespace {

// Writes the pieces into a temporary file beside `path` and leaves it
// uncommitted: the target is not touched yet.
std::unique_ptr<QSaveFile> WriteUncommitted(const std::string& path,
                                            std::span<const std::span<const std::uint8_t>> pieces)
{
    // A device, a pipe or a socket under the name is not a file to replace:
    // renaming over it would put a regular file in place of /dev/null, say.
    const QFileInfo target(PlainFilePath(path));
    if (target.exists() && !target.isFile())
        RaiseError("Cannot create file " + path);
    RemoveStaleSaveFiles(path);
    auto saved = std::make_unique<QSaveFile>(PlainFilePath(path));
    QSaveFile& file = *saved;
    // Unbuffered: with a write buffer, a failure of the last flush (disk
    // full, file too large) is not reported and commit() would put a
    // truncated file in place of the old one.
    if (Fails(path, TSaveStep::Open) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseError("Cannot create file " + path);
    // Held until the file is renamed or the process dies, so that another
    // instance cleaning up beside the target leaves this save alone.
    ::flock(file.handle(), LOCK_EX | LOCK_NB);
    // Every write but the last is SaveWriteSize bytes wherever the pieces
    // break. One that lies within a single piece goes out from it directly;
    // one that spans pieces (the rows of a small picture) is gathered first.
    std::vector<std::uint8_t> gathered;
    std::size_t piece = 0, at = 0;
    const auto nextBytes = [&] {
        while (piece < pieces.size() && at == pieces[piece].size()) {
            ++piece;
            at = 0;
        }
    };
    for (int write = 0;; ++write) {
        nextBytes();
        if (piece == pieces.size())
            break;
        std::span<const std::uint8_t> block;
        if (pieces[piece].size() - at >= SaveWriteSize) {
            block = pieces[piece].subspan(at, SaveWriteSize);
            at += SaveWriteSize;
        } else {
            gathered.clear();
            for (; piece < pieces.size() && gathered.size() < SaveWriteSize; nextBytes()) {
                const std::size_t take = std::min(SaveWriteSize - gathered.size(), pieces[piece].size() - at);
                gathered.insert(gathered.end(), pieces[piece].begin() + std::ptrdiff_t(at),
                                pieces[piece].begin() + std::ptrdiff_t(at + take));
                at += take;
            }
            block = gathered;
        }
        const bool fail = Fails(path, TSaveStep::Write, write);
        for (std::size_t done = 0; done < block.size();) {
            const qint64 written =
                fail ? -1 : file.write(reinterpret_cast<const char*>(block.data() + done), qint64(block.size() - done));
            if (written <= 0 || file.error() != QFileDevice::NoError) {
                file.cancelWriting();
                RaiseError("Cannot create file " + path);
            }
            done += std::size_t(written);
        }
    }
    return saved;
}

void Commit(const std::string& path, QSaveFile& file)
{
    // A commit that fails takes the temporary file away, like a cancelled
    // one.
    if (Fails(path, TSaveStep::Commit))
        file.cancelWriting();
    if (!file.commit())
        RaiseError("Cannot create file " + path);
}

} // namespace

void SaveFileAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces)
{
    Commit(path, *WriteUncommitted(path, pieces));
}

void SaveFilesAtomically(std::span<const TFileToSave> files)
{
    // Every file is written whole before the first is renamed into place; a
    // failure until then drops the temporary files made so far (QSaveFile
    // removes an uncommitted one when it goes).
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const TFileToSave& file : files) {
        const std::span<const std::uint8_t> whole[] = {file.Bytes};
        written.push_back(WriteUncommitted(file.Path, whole));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        Commit(files[i].Path, *written[i]);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    const QString name = PlainFilePath(path);
    QFile file(name);
    if (QFileInfo(name).isDir() || !file.open(QIODevice::ReadOnly))
        RaiseError("Cannot open file " + path);
    // Read by chunks rather than trusting the size: the file may change or
    // report no size at all. The spare chunk keeps the last read from
    // reallocating the whole buffer.
    constexpr qint64 Chunk = qint64(1) << 22;
    std::vector<std::uint8_t> bytes;
    if (!file.isSequential() && file.size() > 0)
        bytes.reserve(std::size_t(file.size() + Chunk));
    for (;;) {
        const std::size_t old = bytes.size();
        bytes.resize(old + std::size_t(Chunk));
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data() + old), Chunk);
        if (got < 0)
            RaiseError("Stream read error");
        bytes.resize(old + std::size_t(got));
        if (got == 0)
            break;
    }
    return bytes;
}

TFileBytes ReadFileContent(const std::string& path)
{
    const QString name = PlainFilePath(path);
    QFile file(name);
    if (QFileInfo(name).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        RaiseError("Cannot open file " + path);
    // The size the file reports is a first guess: it may change while it is
    // read, or report none at all. One byte of room beyond it shows at the
    // first read whether the file ended where its size said.
    constexpr std::size_t Least = std::size_t(1) << 16;
    const qint64 reported = file.isSequential() ? 0 : file.size();
    TFileBytes content;
    content.buffer_ = TPageBuffer(std::max(Least, std::size_t(std::max<qint64>(reported, 0)) + 1));
    for (;;) {
        if (content.size_ == content.buffer_.size()) {
            TPageBuffer grown(2 * content.buffer_.size());
            std::memcpy(grown.data(), content.buffer_.data(), content.size_);
            content.buffer_ = std::move(grown);
        }
        const qint64 got = file.read(reinterpret_cast<char*>(content.buffer_.data() + content.size_),
                                     qint64(content.buffer_.size() - content.size_));
        if (got < 0)
            RaiseError("Stream read error");
        if (got == 0)
            break;
        content.size_ += std::size_t(got);
    }
    return content;
}
