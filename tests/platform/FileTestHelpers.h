#pragma once
#include <sys/resource.h>

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/EError.h"
#include "platform/TBitmap.h"
#include "platform/uSafeSave.h"

// Small tools shared by the file format tests.
namespace filetest {

using Bytes = std::vector<std::uint8_t>;

// The message a failing action throws, or "(no error)".
inline std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ETessarel& e) {
        return e.what();
    }
    return "(no error)";
}

inline std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh directory, removed with everything in it at the end of the test.
class TTempDir {
public:
    // The file `name` inside it, joined as text: QDir would take a name
    // beginning with a colon for a resource and return it alone.
    std::string Path(const std::string& name) const
    {
        const std::string folder = dir_.path().toStdString();
        return name.empty() ? folder : folder + "/" + name;
    }

private:
    QTemporaryDir dir_;
};

// While alive, relative names are taken from `folder`.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::string& folder) : old_(QDir::currentPath())
    {
        QDir::setCurrent(QString::fromStdString(folder));
    }
    ~TWorkingFolder() { QDir::setCurrent(old_); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    QString old_;
};

// While alive, no file of this process can grow beyond `bytes`: the simplest
// way to make a write fail part-way, also for a user (root) whom permissions
// do not stop.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// While alive, every save (or only those whose path ends in `only`) counts
// its steps (open, each write, commit) from 0 and fails at step `failAt`,
// as the file system would fail it; -1 fails none and only counts.
class TFailingSaves {
public:
    explicit TFailingSaves(int failAt = -1, std::string only = {}) : failAt_(failAt), only_(std::move(only))
    {
        SetSaveFaultForTesting([this](const std::string& path, TSaveStep step, int) {
            if (path.size() < only_.size() || path.compare(path.size() - only_.size(), only_.size(), only_) != 0)
                return false;
            steps_.push_back(step);
            return int(steps_.size()) - 1 == failAt_;
        });
    }
    ~TFailingSaves() { SetSaveFaultForTesting({}); }
    TFailingSaves(const TFailingSaves&) = delete;
    TFailingSaves& operator=(const TFailingSaves&) = delete;

    const std::vector<TSaveStep>& Steps() const { return steps_; }

private:
    int failAt_;
    std::string only_;
    std::vector<TSaveStep> steps_;
};

// The names of the files in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// Little-endian byte assembly for hand-made fixtures.
class TBytes {
public:
    TBytes& U8(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes_.push_back(std::uint8_t(v));
        return *this;
    }
    TBytes& U16(std::uint32_t v) { return U8({int(v & 255), int((v >> 8) & 255)}); }
    TBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TBytes& I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    TBytes& Zeros(std::size_t count)
    {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    TBytes& Append(const std::vector<std::uint8_t>& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const std::vector<std::uint8_t>& Get() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Pictures drawn as ASCII art, one character a pixel, top row first.
inline const std::map<char, TColor32>& ArtColours()
{
    static const std::map<char, TColor32> colours = {
        {'.', 0x000000}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}, {'w', 0xFFFFFF}, {'y', 0xFFFF00},
    };
    return colours;
}

// A 24-bit picture drawn from ASCII art.
inline TBitmap Draw(const std::vector<std::string>& art)
{
    TBitmap b(int(art[0].size()), int(art.size()), 24);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetPixelRGB(x, y, ArtColours().at(art[std::size_t(y)][std::size_t(x)]));
    return b;
}

// The picture as ASCII art; '?' for a colour without a character.
inline std::vector<std::string> Art(const TBitmap& b)
{
    std::vector<std::string> out;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            char c = '?';
            for (const auto& [key, colour] : ArtColours())
                if (colour == b.PixelRGB(x, y))
                    c = key;
            row += c;
        }
        out.push_back(row);
    }
    return out;
}

// Same size, pixel format and pixel bytes.
inline bool SameBytes(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitsPerPixel() != b.BitsPerPixel())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Stride())) != 0)
            return false;
    return true;
}

// Same size and the same colour at every pixel, whatever the pixel format.
inline bool SamePixelRGB(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelRGB(x, y) != b.PixelRGB(x, y))
                return false;
    return true;
}

} // namespace filetest
