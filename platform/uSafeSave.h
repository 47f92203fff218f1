#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <QString>

#include "platform/uPageBuffer.h"

// Whole-file input and output. Paths are UTF-8.

// Writes the bytes beside the target and renames them into place only once
// they are complete, so a failure never leaves a half-written or missing
// file: the old file stays as it was and "Cannot create file <path>" is
// thrown. Temporary files that earlier saves of the same file left behind
// when the program died are removed first (RemoveStaleSaveFiles).
void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
// The same for a file made of pieces that lie apart in memory, such as the
// headers of a picture followed by its rows: they are written one after
// another as if they were one buffer, so a large picture is never gathered
// whole a second time.
void SaveFileAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);

// Files that belong together (a description and the picture it names): each
// is written whole to its temporary file before the first is renamed into
// place, then they are renamed in the order given. A failure while writing
// leaves every old file as it was; only a failing rename, once the bytes
// are all on disk, can leave the files before it new and the rest old.
// Failures read "Cannot create file <path>" with the file that failed.
struct TFileToSave {
    std::string Path;
    std::span<const std::uint8_t> Bytes;
};
void SaveFilesAtomically(std::span<const TFileToSave> files);

// A save writes its bytes to a temporary file beside the target, holding a
// lock on it until it is renamed into place. Where the file system allows,
// Qt keeps that file unnamed, and a program killed part-way leaves nothing;
// elsewhere it is "<file name>.XXXXXX" (six letters, digits, '-' or '_')
// and stays behind. This removes every such file of `path` that no running
// save holds, and nothing else: only regular files of the current user
// whose name is exactly the target's name, a dot and six of those
// characters. Failures are ignored; the files are only litter.
void RemoveStaleSaveFiles(const std::string& path);

// For a tool that saves many files into one folder (the batch tool's slice):
// while one lives, RemoveStaleSaveFiles for a file of `folder` consults one
// listing of the folder taken when it was made, instead of listing the
// folder again for every file. What killed saves left behind is in that
// listing; a save of ours that is running holds its own temporary file.
class TSaveFolderListing {
public:
    explicit TSaveFolderListing(const std::string& folder);
    ~TSaveFolderListing();
    TSaveFolderListing(const TSaveFolderListing&) = delete;
    TSaveFolderListing& operator=(const TSaveFolderListing&) = delete;

private:
    QString folder_;
};

// The steps of a save, in order: the temporary file is opened, the bytes go
// out in writes of at most SaveWriteSize bytes (numbered from 0), and the
// file is committed (flushed to disk and renamed over the target).
enum class TSaveStep { Open, Write, Commit };
constexpr std::size_t SaveWriteSize = std::size_t(1) << 16;

// A test seam: while set, every save asks it before each step, giving the
// target's path, the step and the write's number (0 for the other steps);
// true makes that step fail as the file system would make it fail. Saves on
// any thread ask it, one at a time. The program never sets one.
using TSaveFault = std::function<bool(const std::string& path, TSaveStep step, int write)>;
void SetSaveFaultForTesting(TSaveFault fault);

// The whole content of a file. A file that cannot be opened (missing, a
// directory, no permission) throws "Cannot open file <path>"; a failure while
// reading throws "Stream read error".
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// A file's content for a reader that decodes it and lets it go, such as a
// picture's: the buffer is never cleared by the program, and a large one
// comes as fresh huge pages, so the bytes are touched once, by the read.
class TFileBytes {
public:
    TFileBytes() = default;
    std::span<const std::uint8_t> Bytes() const { return {buffer_.data(), size_}; }
    operator std::span<const std::uint8_t>() const { return Bytes(); }
    std::size_t size() const { return size_; }

private:
    friend TFileBytes ReadFileContent(const std::string& path);
    TPageBuffer buffer_;
    std::size_t size_ = 0;
};
// Failures as for ReadFileBytes.
TFileBytes ReadFileContent(const std::string& path);
