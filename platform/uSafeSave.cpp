#include "platform/uSafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/EError.h"

void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    QSaveFile file(QString::fromStdString(path));
    // Unbuffered: with a write buffer, a failure of the last flush (disk
    // full, file too large) is not reported and commit() would put a
    // truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseError("Cannot create file " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const qint64 written =
            file.write(reinterpret_cast<const char*>(bytes.data() + done), qint64(bytes.size() - done));
        if (written <= 0 || file.error() != QFileDevice::NoError) {
            file.cancelWriting();
            RaiseError("Cannot create file " + path);
        }
        done += std::size_t(written);
    }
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
