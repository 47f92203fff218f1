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
#include <utility>

#include "platform/EError.h"

namespace {

TSaveFault& SaveFault()
{
    static TSaveFault fault;
    return fault;
}

bool Fails(const std::string& path, TSaveStep step, int write = 0)
{
    return SaveFault() && SaveFault()(path, step, write);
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
    SaveFault() = std::move(fault);
}

void RemoveStaleSaveFiles(const std::string& path)
{
    const QFileInfo target(QString::fromStdString(path));
    const QString name = target.fileName();
    if (name.isEmpty())
        return;
    QDir dir = target.absoluteDir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (IsTemporaryNameOf(entry, name))
            RemoveIfAbandoned(QFile::encodeName(dir.filePath(entry)));
}

void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    RemoveStaleSaveFiles(path);
    QSaveFile file(QString::fromStdString(path));
    // Unbuffered: with a write buffer, a failure of the last flush (disk
    // full, file too large) is not reported and commit() would put a
    // truncated file in place of the old one.
    if (Fails(path, TSaveStep::Open) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseError("Cannot create file " + path);
    // Held until the file is renamed or the process dies, so that another
    // instance cleaning up beside the target leaves this save alone.
    ::flock(file.handle(), LOCK_EX | LOCK_NB);
    std::size_t done = 0;
    for (int write = 0; done < bytes.size(); ++write) {
        const std::size_t size = std::min(SaveWriteSize, bytes.size() - done);
        const qint64 written =
            Fails(path, TSaveStep::Write, write) ? -1 : file.write(reinterpret_cast<const char*>(bytes.data() + done), qint64(size));
        if (written <= 0 || file.error() != QFileDevice::NoError) {
            file.cancelWriting();
            RaiseError("Cannot create file " + path);
        }
        done += std::size_t(written);
    }
    // A commit that fails takes the temporary file away, like a cancelled
    // one.
    if (Fails(path, TSaveStep::Commit))
        file.cancelWriting();
    if (!file.commit())
        RaiseError("Cannot create file " + path);
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    const QString name = QString::fromStdString(path);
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
