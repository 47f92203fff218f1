/*
 * Times saving and opening a 4096 x 4096 tileset as BMP, .sets and PNG through WriteTilesetPicture
 * and ReadTilesetPicture, then sets open and save beside a plain read, or a plain write plus
 * fsync, of the same file. Every case draws on one lazily built picture and one shared temporary
 * directory, so the picture is built once per process and cases that pass the same name reuse one
 * file. Throughput counts in-memory pixel bytes (stride times height), except the save comparison,
 * which counts the encoded file's size.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/TTilesetDocument.h"
#include "platform/TBitmap.h"
#include "tileset/formats/uFileFormats.h"

namespace {

// 4096 is a multiple of 16, so each row and column holds 256 whole cells.
constexpr int Side = 4096;

// A 4096 x 4096 32-bit tileset of 16 x 16 cells, each a small gradient, so
// that PNG has realistic work rather than a flat colour.
const TBitmap& BigTileset()
{
    // The static local is built on the first call, which every benchmark makes before its timed
    // loop, so building it is never timed.
    static const TBitmap picture = [] {
        TBitmap b(Side, Side, 32);
        for (int y = 0; y < Side; ++y) {
            std::uint8_t* p = b.ScanLine(y);
            for (int x = 0; x < Side; ++x, p += 4) {
                // Example: x = 20, y = 40 gives cell = 1 * 7 + 2 * 13 = 33 and p[0] = 33 + 4 * 8 =
                // 65; the uint8_t casts wrap larger sums modulo 256.
                const int cell = (x / 16) * 7 + (y / 16) * 13;
                p[0] = std::uint8_t(cell + x % 16 * 8);
                p[1] = std::uint8_t(cell * 3 + y % 16 * 8);
                p[2] = std::uint8_t(cell * 5);
                p[3] = 0;
            }
        }
        return b;
    }();
    return picture;
}

std::string TempPath(const char* name)
{
    // Created on the first call and kept until the program exits; each file name maps to one path,
    // so later cases overwrite files of the same name.
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name)).toStdString();
}

void SetThroughput(benchmark::State& state)
{
    // With a 16384-byte stride this is 64 MiB per iteration, whatever size the encoded file has.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * BigTileset().Stride() * BigTileset().Height());
}

void BM_SaveTileset(benchmark::State& state, const char* name)
{
    const TBitmap& picture = BigTileset();
    const std::string path = TempPath(name);
    // The three save cases differ only in the name passed in, and each iteration overwrites the
    // same file.
    for (auto _ : state)
        WriteTilesetPicture(path, picture, TTilesetGeometry{});
    SetThroughput(state);
}

void BM_OpenTileset(benchmark::State& state, const char* name)
{
    const std::string path = TempPath(name);
    // The file is written once, untimed, so the loop measures only reading and decoding.
    WriteTilesetPicture(path, BigTileset(), TTilesetGeometry{});
    for (auto _ : state) {
        TTilesetPicture result = ReadTilesetPicture(path);
        // Touching the first row keeps the decoded picture from being optimised away.
        benchmark::DoNotOptimize(result.Picture.ScanLine(0));
    }
    SetThroughput(state);
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveTileset, Bmp, "big.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Bmp, "big.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveTileset, Sets, "big.sets")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Sets, "big.sets")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveTileset, Png, "big.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenTileset, Png, "big.png")->Unit(benchmark::kMillisecond);

// Open and save measured beside what the machine itself needs for the same
// bytes: a plain read of the file into a fresh buffer, and a plain write of
// the file's bytes followed by fsync. Each iteration times both, one after
// the other, so a busy machine slows both alike; the counters give the
// fastest run of each and their ratio (ours over the limit), which is the
// figure to watch.
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A 4096 x 4096 picture at `bpp` bits, the same cells as BigTileset.
const TBitmap& Picture(int bpp)
{
    // Any bpp other than 32 yields the 24-bit copy.
    if (bpp == 32)
        return BigTileset();
    static const TBitmap picture24 = [] {
        const TBitmap& source = BigTileset();
        TBitmap b(Side, Side, 24);
        for (int y = 0; y < Side; ++y) {
            const std::uint8_t* s = source.ScanLine(y);
            std::uint8_t* p = b.ScanLine(y);
            // Keeps the first three bytes of each 4-byte pixel and drops the fourth, so both
            // pictures hold the same cells.
            for (int x = 0; x < Side; ++x, s += 4, p += 3)
                std::memcpy(p, s, 3);
        }
        return b;
    }();
    return picture24;
}

// The limit of an open: the whole file read into a buffer nobody has
// touched yet.
void PlainRead(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Any failure aborts the whole run rather than timing a partial read.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        std::abort();
    const std::size_t size = std::size_t(info.st_size);
    // A fresh allocation each call puts allocating and first touching the pages inside the limit.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    for (std::size_t done = 0; done < size;) {
        // read may return fewer bytes than asked, so it loops; a zero return before size bytes
        // arrive aborts.
        const ssize_t got = ::read(fd, buffer.get() + done, size - done);
        if (got <= 0)
            std::abort();
        done += std::size_t(got);
    }
    benchmark::DoNotOptimize(buffer.get());
    ::close(fd);
}

// The limit of a save: the same bytes written to a file and synced.
void PlainWrite(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0)
            std::abort();
        done += std::size_t(put);
    }
    // The sync puts the flush to disk inside the limit; close's result is not checked.
    if (::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

struct TPair {
    // Starting this high lets the first measured time replace it.
    double oursBest = 1e300;
    double limitBest = 1e300;
    double oursTotal = 0;
    double limitTotal = 0;

    template <typename Ours, typename Limit>
    void Run(benchmark::State& state, Ours ours, Limit limit)
    {
        for (auto _ : state) {
            auto start = Clock::now();
            // The limit runs first and ours second; only ours reaches SetIterationTime, so the
            // limit shows up only in the counters.
            limit();
            const double l = Seconds(start);
            start = Clock::now();
            ours();
            const double o = Seconds(start);
            state.SetIterationTime(o);
            oursBest = std::min(oursBest, o);
            limitBest = std::min(limitBest, l);
            oursTotal += o;
            limitTotal += l;
        }
    }

    void Report(benchmark::State& state, std::size_t bytes) const
    {
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
        state.counters["ours_min_ms"] = oursBest * 1e3;
        state.counters["limit_min_ms"] = limitBest * 1e3;
        // Both minima may come from different iterations; ratio_mean uses the totals instead.
        // Example: ours 30 ms and limit 20 ms give 1.5.
        state.counters["ratio_min"] = oursBest / limitBest;
        state.counters["ratio_mean"] = oursTotal / limitTotal;
        state.counters["ours_GBps_best"] = double(bytes) / oursBest / 1e9;
    }
};

// Multiplied as size_t so the product cannot overflow int.
std::size_t PixelBytes(const TBitmap& b) { return std::size_t(b.Stride()) * std::size_t(b.Height()); }

void BM_OpenBeside(benchmark::State& state, const char* name, int bpp, bool viaDocument)
{
    const TBitmap& picture = Picture(bpp);
    const std::string path = TempPath(name);
    WriteTilesetPicture(path, picture, TTilesetGeometry{16, 16, 16, 0, 256, 256});
    // One document serves every iteration; the flag picks between opening through it and calling
    // the reader directly.
    TTilesetDocument document;
    TPair pair;
    pair.Run(
        state,
        [&] {
            if (viaDocument) {
                document.OpenFile(QString::fromStdString(path));
                benchmark::DoNotOptimize(document.TilesetImage().ScanLine(0));
            } else {
                TTilesetPicture result = ReadTilesetPicture(path);
                benchmark::DoNotOptimize(result.Picture.ScanLine(0));
            }
        },
        [&] { PlainRead(path); });
    pair.Report(state, PixelBytes(picture));
}

void BM_SaveBeside(benchmark::State& state, const char* name, int bpp)
{
    const TBitmap& picture = Picture(bpp);
    const std::string path = TempPath(name);
    // The plain write uses its own file so it never touches the file ours saves.
    const std::string plainPath = path + ".plain";
    const TTilesetGeometry grid{16, 16, 16, 0, 256, 256};
    WriteTilesetPicture(path, picture, grid);
    // Encoded once, untimed, with the format the path selects, so the limit writes exactly the
    // bytes a save produces without the cost of encoding them.
    const std::vector<std::uint8_t> bytes = FormatForPath(path).Write(picture, grid);
    TPair pair;
    pair.Run(
        state, [&] { WriteTilesetPicture(path, picture, grid); }, [&] { PlainWrite(plainPath, bytes); });
    pair.Report(state, bytes.size());
}

} // namespace

// UseManualTime makes the times given to SetIterationTime the reported time, and the iteration
// count is fixed at 15 per open case and 10 per save case.
BENCHMARK_CAPTURE(BM_OpenBeside, Bmp32, "open32.bmp", 32, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_OpenBeside, Bmp24, "open24.bmp", 24, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_OpenBeside, Sets32, "open32.sets", 32, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_OpenBeside, Bmp32Document, "opendoc32.bmp", 32, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_SaveBeside, Bmp32, "save32.bmp", 32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_SaveBeside, Sets32, "save32.sets", 32)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
