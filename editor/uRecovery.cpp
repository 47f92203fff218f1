#include "editor/uRecovery.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "platform/EError.h"
#include "platform/ViewMapping.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uLittleEndian.h"

namespace {

constexpr std::array<std::uint8_t, 8> Magic = {'T', 'S', 'R', 'E', 'C', 'O', 'V', 0x1A};
constexpr std::uint32_t Version = 1;
// Start the optional blocks after the picture, in this order: the cell's
// opacity, the grid's margin (4 bytes), the cell editor's scale (4 bytes),
// the cell's state (1 byte) and the picture's file name, each written only
// when it says something, so that a copy without them is the file it always
// was and older copies read as they always did.
constexpr std::uint8_t OpacityTag = 1;
constexpr std::uint8_t MarginTag = 2;
constexpr std::uint8_t ScaleTag = 3;
constexpr std::uint8_t CellStateTag = 4;
constexpr std::uint8_t PictureFileTag = 5;
constexpr std::size_t HeaderSize = 8 + 4 + 4 + 8;
// No path comes near this; a longer name is a damaged length.
constexpr std::uint32_t MaxFileNameBytes = std::uint32_t(1) << 20;

const QString FilePrefix = QStringLiteral("recovery-");
const QString FileSuffix = QStringLiteral(".tsrecovery");

QString LockPathOf(const QString& path)
{
    return path + QStringLiteral(".lock");
}

void AppendU64(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    Append32(out, std::uint32_t(value));
    Append32(out, std::uint32_t(value >> 32));
}

std::uint64_t ReadU64(TLittleEndianReader& in)
{
    const std::uint64_t low = in.U32();
    return low | (std::uint64_t(in.U32()) << 32);
}

void AppendName(std::vector<std::uint8_t>& out, const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    if (std::uint64_t(bytes.size()) > MaxFileNameBytes)
        RaiseError("The file name is too long for a recovery file");
    Append32(out, std::uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The file as pieces in order, referring to `scratch` (the header and the
// small fields), `bmpHead` (the bitmap file's headers), `cellBytes` (the cell
// where its pixels are not already little-endian in memory), the cell's
// pixels and the picture's rows.
struct TRecoveryPieces {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> fields;
    std::vector<std::uint8_t> cellBytes;
    std::vector<std::uint8_t> pictureLength;
    std::vector<std::uint8_t> bmpHead;
    std::vector<std::uint8_t> opacity;
    std::vector<std::uint8_t> margin;
    std::vector<std::uint8_t> view;
    std::vector<std::span<const std::uint8_t>> pieces;

    explicit TRecoveryPieces(const TRecoveryState& state)
    {
        AppendName(fields, state.FileName);
        const TTilesetGeometry& g = state.Grid;
        for (const std::int32_t v : {g.CellWidth, g.CellHeight, g.CellSize, g.Skip, g.Cols, g.Rows})
            AppendI32(fields, v);
        const TRect& r = state.CellRect;
        for (const std::int32_t v : {r.Left, r.Top, r.Right, r.Bottom})
            AppendI32(fields, v);
        AppendI32(fields, state.Cell.Width());
        AppendI32(fields, state.Cell.Height());

        std::span<const std::uint8_t> cell;
        if constexpr (std::endian::native == std::endian::little) {
            cell = {reinterpret_cast<const std::uint8_t*>(state.Cell.Bits()), state.Cell.PixelCount() * 4};
        } else {
            cellBytes.reserve(state.Cell.PixelCount() * 4);
            for (std::size_t i = 0; i < state.Cell.PixelCount(); ++i)
                Append32(cellBytes, state.Cell.Bits()[i]);
            cell = cellBytes;
        }

        const std::vector<std::span<const std::uint8_t>> bmp =
            BmpPieces(state.Picture, TBmpForm::KeepRunLength, bmpHead);
        std::uint64_t bmpLength = 0;
        for (const auto& piece : bmp)
            bmpLength += piece.size();
        AppendU64(pictureLength, bmpLength);

        pieces.push_back(fields);
        pieces.push_back(cell);
        pieces.push_back(pictureLength);
        pieces.insert(pieces.end(), bmp.begin(), bmp.end());
        // A cell with pixels that are not opaque: their opacity after the
        // picture.
        if (state.Cell.HasOpacity()) {
            opacity.reserve(1 + state.Cell.PixelCount());
            opacity.push_back(OpacityTag);
            for (int y = 0; y < state.Cell.Height(); ++y) {
                const std::uint8_t* line = state.Cell.OpacityLine(y);
                opacity.insert(opacity.end(), line, line + state.Cell.Width());
            }
            pieces.push_back(opacity);
        }
        if (state.Grid.Margin != 0) {
            margin.push_back(MarginTag);
            AppendI32(margin, state.Grid.Margin);
            pieces.push_back(margin);
        }
        // A scale no zoom command gives is not kept, as none would be.
        if (state.Scale >= Zoom::MinScale && state.Scale <= Zoom::ButtonMax) {
            view.push_back(ScaleTag);
            Append32(view, std::bit_cast<std::uint32_t>(state.Scale));
        }
        if (!state.CellEdited) {
            view.push_back(CellStateTag);
            view.push_back(0);
        }
        if (!state.PictureFileName.isEmpty()) {
            view.push_back(PictureFileTag);
            AppendName(view, state.PictureFileName);
        }
        if (!view.empty())
            pieces.push_back(view);

        std::uint64_t payload = 0;
        uLong crc = crc32_z(0, nullptr, 0);
        for (const auto& piece : pieces) {
            payload += piece.size();
            // (zlib starts over when handed no buffer, as an empty piece may be.)
            if (!piece.empty())
                crc = crc32_z(crc, piece.data(), piece.size());
        }
        header.assign(Magic.begin(), Magic.end());
        Append32(header, Version);
        Append32(header, std::uint32_t(crc));
        AppendU64(header, payload);
        pieces.insert(pieces.begin(), header);
    }
};

[[noreturn]] void RaiseDamaged()
{
    RaiseError("The recovery file is damaged");
}

QString ReadName(TLittleEndianReader& in)
{
    const std::uint32_t length = in.U32();
    if (length > MaxFileNameBytes)
        RaiseDamaged();
    const auto bytes = in.Take(length);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        RaiseDamaged();
    return name;
}

// Every path a store of this process has used: FindOrphanedRecoveries never
// offers one of them, also once its store is gone (a later start will).
struct TOwnPaths {
    std::mutex lock;
    std::set<QString> paths;
};

TOwnPaths& OwnPaths()
{
    static TOwnPaths own;
    return own;
}

bool IsOwnPath(const QString& path)
{
    const std::lock_guard guard(OwnPaths().lock);
    return OwnPaths().paths.count(path) != 0;
}

} // namespace

std::size_t TPictureChanges::TileColumns(const TBitmap& picture)
{
    return (std::size_t(picture.Stride()) + TileBytes - 1) / TileBytes;
}

std::size_t TPictureChanges::TileCount(const TBitmap& picture)
{
    return TileColumns(picture) * ((std::size_t(picture.Height()) + TileRows - 1) / TileRows);
}

void TPictureChanges::Replaced(const TBitmap& picture)
{
    // Numbers no other picture of this process had, in any document.
    static std::atomic<std::uint64_t> pictures{0};
    stamp_.Picture = ++pictures;
    stamp_.Tiles.assign(TileCount(picture), 0);
}

void TPictureChanges::Written(const TBitmap& picture, const TRect& rect)
{
    if (stamp_.Picture == 0 || stamp_.Tiles.size() != TileCount(picture)) {
        Replaced(picture);
        return;
    }
    const int left = std::max(rect.Left, 0), right = std::min(rect.Right, picture.Width());
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, picture.Height());
    if (left >= right || top >= bottom)
        return;
    ++stamp_.Serial;
    const std::size_t bpp = std::size_t(picture.BitsPerPixel());
    const std::size_t firstColumn = std::size_t(left) * bpp / 8 / TileBytes;
    const std::size_t lastColumn = (std::size_t(right) * bpp + 7) / 8 / TileBytes;
    const std::size_t columns = TileColumns(picture);
    for (std::size_t row = std::size_t(top) / TileRows; row <= std::size_t(bottom - 1) / TileRows; ++row)
        for (std::size_t column = firstColumn; column <= std::min(lastColumn, columns - 1); ++column)
            stamp_.Tiles[row * columns + column] = stamp_.Serial;
}

std::vector<std::uint8_t> EncodeRecovery(const TRecoveryState& state)
{
    const TRecoveryPieces file(state);
    std::size_t total = 0;
    for (const auto& piece : file.pieces)
        total += piece.size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (const auto& piece : file.pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

TRecoveryState DecodeRecovery(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < Magic.size() || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        RaiseError("Not a Tessarel recovery file");
    if (bytes.size() < HeaderSize)
        RaiseError("The recovery file is cut short");
    TLittleEndianReader head(bytes.subspan(Magic.size(), HeaderSize - Magic.size()));
    const std::uint32_t version = head.U32();
    if (version != Version)
        RaiseError("Recovery file version " + std::to_string(version) + " is not supported");
    const std::uint32_t crc = head.U32();
    const std::uint64_t length = ReadU64(head);
    const std::span<const std::uint8_t> payload = bytes.subspan(HeaderSize);
    if (length > payload.size())
        RaiseError("The recovery file is cut short");
    if (length < payload.size())
        RaiseDamaged();
    if (std::uint32_t(payload.empty() ? crc32_z(0, nullptr, 0)
                                      : crc32_z(crc32_z(0, nullptr, 0), payload.data(), payload.size())) != crc)
        RaiseDamaged();

    // The checksum makes damage unlikely past this point, but a file that
    // matches it may still be forged: every size is checked as before.
    try {
        TLittleEndianReader in(payload);
        TRecoveryState state;
        state.FileName = ReadName(in);
        TTilesetGeometry& g = state.Grid;
        for (std::int32_t* v : {&g.CellWidth, &g.CellHeight, &g.CellSize, &g.Skip, &g.Cols, &g.Rows})
            *v = in.I32();
        TRect& r = state.CellRect;
        for (int* v : {&r.Left, &r.Top, &r.Right, &r.Bottom})
            *v = in.I32();
        const std::int32_t cellWidth = in.I32();
        const std::int32_t cellHeight = in.I32();
        CheckBitmapSize(cellWidth, cellHeight);
        const auto cell = in.Take(std::uint64_t(cellWidth) * std::uint64_t(cellHeight) * 4);
        state.Cell = TBitmap32(cellWidth, cellHeight);
        if constexpr (std::endian::native == std::endian::little) {
            if (!cell.empty())
                std::memcpy(state.Cell.Bits(), cell.data(), cell.size());
        } else {
            TLittleEndianReader pixels(cell);
            for (std::size_t i = 0; i < state.Cell.PixelCount(); ++i)
                state.Cell.Bits()[i] = pixels.U32();
        }
        const std::uint64_t pictureLength = ReadU64(in);
        state.Picture = DecodeBmp(in.Take(pictureLength));
        // The tag of the next block, or -1 at the end.
        int tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        if (tag == OpacityTag) {
            // Only a cell with pixels has an opacity block.
            if (state.Cell.PixelCount() == 0 || in.Remaining() < state.Cell.PixelCount())
                RaiseDamaged();
            const auto opacity = in.Take(state.Cell.PixelCount());
            for (int y = 0; y < cellHeight; ++y)
                for (int x = 0; x < cellWidth; ++x)
                    state.Cell.SetOpacity(x, y, opacity[std::size_t(y) * std::size_t(cellWidth) + std::size_t(x)]);
            tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        }
        if (tag == MarginTag) {
            state.Grid.Margin = in.I32();
            tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        }
        if (tag == ScaleTag) {
            state.Scale = std::bit_cast<float>(in.U32());
            // (NaN fails both comparisons.)
            if (!(state.Scale >= Zoom::MinScale && state.Scale <= Zoom::ButtonMax))
                RaiseDamaged();
            tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        }
        if (tag == CellStateTag) {
            if (in.Take(1)[0] != 0)
                RaiseDamaged();
            state.CellEdited = false;
            tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        }
        if (tag == PictureFileTag) {
            state.PictureFileName = ReadName(in);
            if (state.PictureFileName.isEmpty())
                RaiseDamaged();
            tag = in.Remaining() != 0 ? in.Take(1)[0] : -1;
        }
        if (tag != -1)
            RaiseDamaged();
        return state;
    } catch (const ETessarel& e) {
        // The reader's "Stream read error" means a length inside points past
        // the end.
        if (std::string_view(e.what()) == "Stream read error")
            RaiseDamaged();
        throw;
    }
}

TRecoveryStore::TRecoveryStore(QString folder, TFailureReport onFailure)
    : folder_(std::move(folder)),
      path_(QDir(folder_).absoluteFilePath(FilePrefix + QString::number(QCoreApplication::applicationPid()) +
                                           QLatin1Char('-') +
                                           QString::number(QRandomGenerator::global()->generate64(), 16) + FileSuffix)),
      onFailure_(std::move(onFailure)), lock_(LockPathOf(path_))
{
    // A lock is never taken for stale by its age: the program holds it as
    // long as the user works.
    lock_.setStaleLockTime(0);
    {
        const std::lock_guard guard(OwnPaths().lock);
        OwnPaths().paths.insert(path_);
    }
    thread_ = std::thread([this] { Run(); });
}

TRecoveryStore::~TRecoveryStore()
{
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

TRecoveryStore::TShape TRecoveryStore::ShapeOf(const TBitmap& picture)
{
    return {picture.Width(),  picture.Height(),  picture.BitsPerPixel(),     picture.Stride(),
            picture.Palette(), picture.Masks(),  picture.HasAlpha(),         picture.TransparentIndex(),
            picture.SourcePalette()};
}

void TRecoveryStore::Submit(TRecoveryState state)
{
    // On the caller's thread, before the lock: the tiles written since the
    // last state are copied now (as much work as the writes were), and the
    // state lets go of the picture; a picture the thread does not know yet
    // goes whole.
    TPending update;
    const TPictureStamp& stamp = state.Changes;
    TShape shape = ShapeOf(state.Picture);
    const bool knownPicture = stamp.Picture != 0 && stamp.Picture == givenPicture_ && shape == givenShape_ &&
                              stamp.Tiles.size() == TPictureChanges::TileCount(state.Picture);
    if (knownPicture) {
        const TBitmap& picture = state.Picture;
        const std::size_t columns = TPictureChanges::TileColumns(picture);
        for (std::size_t i = 0; i < stamp.Tiles.size(); ++i) {
            if (stamp.Tiles[i] <= givenSerial_)
                continue;
            const int top = int(i / columns) * TPictureChanges::TileRows;
            const int bottom = std::min(top + TPictureChanges::TileRows, picture.Height());
            const std::size_t from = i % columns * TPictureChanges::TileBytes;
            const std::size_t width = std::min<std::size_t>(TPictureChanges::TileBytes, picture.Stride() - from);
            std::vector<std::uint8_t>& tile = update.tiles[i];
            tile.reserve(width * std::size_t(bottom - top));
            for (int y = top; y < bottom; ++y)
                tile.insert(tile.end(), picture.ScanLine(y) + from, picture.ScanLine(y) + from + width);
        }
        state.Picture = TBitmap();
    } else {
        update.whole = std::move(state.Picture);
        state.Picture = TBitmap();
    }
    givenPicture_ = stamp.Picture;
    givenSerial_ = stamp.Serial;
    givenShape_ = std::move(shape);
    update.state = std::move(state);

    TPending dropped;
    {
        const std::lock_guard guard(mutex_);
        if (failed_)
            return;
        // What it replaces is let go of outside the lock: it may hold the
        // last share of a large picture.
        if (update.whole) {
            dropped.whole = std::move(waiting_.whole);
            waiting_.tiles.swap(dropped.tiles);
            waiting_.whole = std::move(update.whole);
        }
        for (auto& [index, tile] : update.tiles)
            waiting_.tiles[index] = std::move(tile);
        dropped.state = std::move(waiting_.state);
        waiting_.state = std::move(update.state);
        removeWaiting_ = false;
    }
    wake_.notify_one();
}

void TRecoveryStore::Discard()
{
    std::optional<TRecoveryState> dropped;
    {
        const std::lock_guard guard(mutex_);
        // The picture's changes still reach the thread's copy; only the
        // save is dropped.
        dropped = std::move(waiting_.state);
        waiting_.state.reset();
        removeWaiting_ = true;
    }
    wake_.notify_one();
}

void TRecoveryStore::WaitForIdle()
{
    std::unique_lock guard(mutex_);
    idle_.wait(guard, [this] { return waiting_.Empty() && !removeWaiting_ && !busy_; });
}

void TRecoveryStore::Run()
{
    for (;;) {
        TPending pending;
        bool remove = false;
        {
            std::unique_lock guard(mutex_);
            wake_.wait(guard, [this] { return !waiting_.Empty() || removeWaiting_ || stopping_; });
            pending = std::move(waiting_);
            waiting_ = TPending();
            if (!pending.state && removeWaiting_) {
                remove = true;
                removeWaiting_ = false;
            }
            if (pending.Empty() && !remove)
                return;
            busy_ = true;
        }
        Update(pending);
        if (pending.state)
            Save(*pending.state);
        else if (remove)
            Remove();
        // A lent picture goes before anyone hears the store is idle.
        pending = TPending();
        {
            const std::lock_guard guard(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

void TRecoveryStore::Update(TPending& pending)
{
    try {
        if (pending.whole) {
            // A copy of its own, made here rather than on the caller's
            // thread; the run-length form it was read from goes with it.
            const auto encoding = pending.whole->SourceEncoding();
            picture_ = *pending.whole;
            pending.whole.reset();
            picture_.ScanLine(0);
            picture_.SetSourceEncoding(encoding);
        }
        if (!pending.tiles.empty()) {
            const std::size_t columns = TPictureChanges::TileColumns(picture_);
            for (const auto& [index, tile] : pending.tiles) {
                const int top = int(index / columns) * TPictureChanges::TileRows;
                const std::size_t from = index % columns * TPictureChanges::TileBytes;
                const std::size_t width = std::min<std::size_t>(TPictureChanges::TileBytes, picture_.Stride() - from);
                for (std::size_t at = 0; at < tile.size(); at += width)
                    std::memcpy(picture_.ScanLine(top + int(at / width)) + from, tile.data() + at, width);
            }
        }
        if (pending.state)
            pending.state->Picture = picture_;
    } catch (const std::bad_alloc&) {
        pending.state.reset();
        Report(QStringLiteral("Not enough memory to complete the operation"));
    }
}

void TRecoveryStore::Save(const TRecoveryState& state)
{
    try {
        if (!QDir().mkpath(folder_))
            RaiseError("Cannot create folder " + folder_.toStdString());
        if (!lock_.isLocked() && !lock_.tryLock(0))
            RaiseError("Cannot create file " + LockPathOf(path_).toStdString());
        const TRecoveryPieces file(state);
        SaveFileAtomically(path_.toStdString(), file.pieces);
    } catch (const ETessarel& e) {
        Report(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        Report(QStringLiteral("Not enough memory to complete the operation"));
    } catch (const std::exception& e) {
        Report(QStringLiteral("Internal error: ") + QString::fromStdString(e.what()));
    }
}

void TRecoveryStore::Remove()
{
    if (QFileInfo::exists(path_) && !QFile::remove(path_)) {
        Report(QStringLiteral("Cannot delete file ") + path_);
        return;
    }
    lock_.unlock();
}

void TRecoveryStore::Report(const QString& reason)
{
    {
        const std::lock_guard guard(mutex_);
        if (failed_)
            return;
        failed_ = true;
        waiting_ = TPending();
    }
    // Nothing may leave the store's thread, which would end the program.
    try {
        if (onFailure_)
            onFailure_(reason);
    } catch (...) {
    }
}

std::vector<QString> FindOrphanedRecoveries(const QString& folder)
{
    struct TFound {
        QString path;
        QDateTime modified;
    };
    std::vector<TFound> found;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({FilePrefix + QStringLiteral("*") + FileSuffix},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::NoSort);
    const QString ownPid = FilePrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!entry.isFile() || IsOwnPath(path))
            continue;
        QLockFile lock(LockPathOf(path));
        lock.setStaleLockTime(0);
        bool orphaned = false;
        if (lock.tryLock(0)) {
            // The owner is gone: its lock was stale or never there. Ours
            // goes with it.
            lock.unlock();
            orphaned = true;
        } else if (lock.error() == QLockFile::LockFailedError && entry.fileName().startsWith(ownPid)) {
            // A program that had this process's number before it, which Qt
            // takes for this one: no live process holds the lock's file lock.
            orphaned = lock.removeStaleLockFile();
        }
        if (orphaned)
            found.push_back({path, entry.lastModified()});
    }
    // A lock without its copy: the program died before its first save
    // ended. What that save left goes with a lock no one holds.
    const QFileInfoList locks =
        dir.entryInfoList({FilePrefix + QStringLiteral("*") + FileSuffix + QStringLiteral(".lock")},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::NoSort);
    for (const QFileInfo& entry : locks) {
        const QString lockPath = entry.absoluteFilePath();
        const QString path = lockPath.chopped(5);
        if (IsOwnPath(path) || QFileInfo::exists(path))
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
            RemoveStaleSaveFiles(path.toStdString());
        }
    }
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    std::vector<QString> paths;
    for (TFound& f : found)
        paths.push_back(std::move(f.path));
    return paths;
}

TRecoveryState LoadRecovery(const QString& path)
{
    const TFileBytes bytes = ReadFileContent(path.toStdString());
    try {
        return DecodeRecovery(bytes);
    } catch (const ETessarel& e) {
        RaiseError("Cannot restore " + path.toStdString() + ": " + e.what());
    }
}

void RemoveRecovery(const QString& path)
{
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        RaiseError("Cannot delete file " + path.toStdString());
    // The lock goes unless a running program holds it; one that cannot be
    // read (its program died while writing it) goes too.
    QLockFile lock(LockPathOf(path));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        lock.unlock();
    else if (lock.error() == QLockFile::LockFailedError)
        lock.removeStaleLockFile();
    RemoveStaleSaveFiles(path.toStdString());
}

QString DefaultRecoveryFolder()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    const QString base = QStandardPaths::writableLocation(QStandardPaths::StateLocation);
#else
    // The state folder of the XDG base directories, which Qt names only
    // from 6.7 on: $XDG_STATE_HOME, else ~/.local/state.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    QString base = state;
    if (!QCoreApplication::organizationName().isEmpty())
        base += QLatin1Char('/') + QCoreApplication::organizationName();
    if (!QCoreApplication::applicationName().isEmpty())
        base += QLatin1Char('/') + QCoreApplication::applicationName();
#endif
    return base + QStringLiteral("/recovery");
}
