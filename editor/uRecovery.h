#pragma once
#include <QLockFile>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/TBitmap.h"
#include "platform/TBitmap32.h"
#include "tileset/TTilesetGeometry.h"

// Crash recovery: while there are unsaved changes the editor keeps a copy of
// the work in the user's state folder, so that after a crash or a kill the
// next start can offer to restore it.

// Which tiles of a picture writes have touched since it was made: bands of
// TileRows rows, cut into TileBytes bytes of each row. A copy of the picture
// kept apart (the recovery store's) is brought up to date by copying the
// tiles written since it last was, which costs what the change did, not
// what the picture does.
struct TPictureStamp {
    // Which picture; 0 for one nothing is known of.
    std::uint64_t Picture = 0;
    // The number of the last write, and for each tile, row by row, the
    // number of the last write to it (0: none since the picture came).
    std::uint64_t Serial = 0;
    std::vector<std::uint64_t> Tiles;
};

class TPictureChanges {
public:
    static constexpr int TileRows = 64;
    static constexpr int TileBytes = 512;

    // A picture that replaces the last one as a whole, or one written where
    // no rectangle says: a new picture to whoever keeps a copy.
    void Replaced(const TBitmap& picture);
    // The pixels of `rect` (clipped to the picture) were written. A picture
    // whose rows are laid out anew by the write counts as replaced.
    void Written(const TBitmap& picture, const TRect& rect);
    const TPictureStamp& Stamp() const { return stamp_; }

    static std::size_t TileColumns(const TBitmap& picture);
    static std::size_t TileCount(const TBitmap& picture);

private:
    TPictureStamp stamp_;
};

// What a recovery copy holds: the tileset picture with its grid, the file
// the work belongs to (empty for a new tileset), the selected cell's
// rectangle and the cell being edited (every pixel with all 32 bits, any
// size down to 0 x 0), the cell editor's scale and whether the cell held
// edits not yet written back into the picture.
struct TRecoveryState {
    QString FileName;
    TBitmap Picture;
    TTilesetGeometry Grid;
    TRect CellRect;
    TBitmap32 Cell;
    // 0 when the copy does not say (copies made before it was kept).
    float Scale = 0.0f;
    // A copy that does not say counts as holding edits, so that nothing in
    // the cell is taken for saved.
    bool CellEdited = true;
    // The file the picture was read from when there is no current file (a
    // picture shown from the command line); empty otherwise.
    QString PictureFileName{};
    // Which parts of the picture changed since the last state (not kept in
    // the file); a state without takes the picture whole.
    TPictureStamp Changes{};
};

// The recovery file, little-endian:
//   header   "TSRECOV" 0x1A, version (u32, 1), CRC-32 of the payload (u32),
//            payload length (u64)
//   payload  file name: length (u32) and UTF-8 bytes;
//            grid: cell width, cell height, cell size, skip, columns, rows
//            (i32 each); cell rectangle: left, top, right, bottom (i32);
//            cell: width, height (i32), then its pixels row by row from the
//            top (u32 0xAARRGGBB each);
//            picture: length (u64), then a bitmap file as the .sets file
//            carries it (0 bytes for an empty picture);
//            then optional blocks, each a tag byte and its bytes, in this
//            order and only when they say something:
//            1: the cell's opacity, one byte a pixel, row by row (a cell
//               with pixels that are not opaque);
//            2: the grid's margin, i32 (a margin other than 0);
//            3: the cell editor's scale, an IEEE single as u32 (a scale
//               is known, 0.001 to 50);
//            4: the cell holds no edits, the byte 0 (the cell as last
//               selected or written back).
//            5: the picture's file name, length (u32) and UTF-8 bytes
//               (when there is one).
// The picture comes back as the .sets codec keeps it: pixels, bits per pixel
// and colour table. A file name is Unicode text; an unpaired surrogate,
// which no file system gives, is written as U+FFFD.
std::vector<std::uint8_t> EncodeRecovery(const TRecoveryState& state);
// Throws ETessarel with a one-line message on anything damaged, cut short or
// absurd; sizes are checked against what the bytes hold before anything is
// allocated, and pictures against TBitmap::MaxPixels.
TRecoveryState DecodeRecovery(std::span<const std::uint8_t> bytes);

// The recovery copy of one running program: "recovery-<pid>-<random>.tsrecovery"
// in its folder, with a lock file beside it ("<file>.lock", QLockFile) while
// the copy exists, which marks it as owned by a running program. Two
// programs never share a file.
//
// Submit returns at once, and a thread of the store encodes the state and
// saves it with SaveFileAtomically, so a copy on disk is always one whole
// state. States submitted while a save runs wait; only the newest of them is
// saved next. The store's thread keeps a picture of its own: a state whose
// stamp (TRecoveryState::Changes) names the picture of the state before
// hands over only the tiles written since, copied at once, so the document
// can go on writing its picture without copying it first. Any other state
// lends its picture (TBitmap copies share their pixels until written) until
// the thread has copied it.
//
// When the folder or the file cannot be written, the store calls onFailure
// once, with the reason, on its own thread (the window passes it on to the
// user-interface thread), and from then on ignores Submit; Discard still
// removes what was written. Nothing is thrown into the caller.
class TRecoveryStore {
public:
    using TFailureReport = std::function<void(const QString& reason)>;

    // The folder is made when the first state is saved.
    explicit TRecoveryStore(QString folder, TFailureReport onFailure = {});
    // Waits for the save or removal under way and the one waiting, and
    // leaves the recovery copy in place unless Discard was called last: a
    // later start finds it.
    ~TRecoveryStore();
    TRecoveryStore(const TRecoveryStore&) = delete;
    TRecoveryStore& operator=(const TRecoveryStore&) = delete;

    // After each completed change, on the user-interface thread.
    void Submit(TRecoveryState state);
    // No recovery copy any more (after a save, after "Don't Save", on a
    // clean exit): a state still waiting is dropped, and once a save under
    // way has ended the file and its lock are removed. Returns at once.
    void Discard();
    // Blocks until nothing is waiting or under way.
    void WaitForIdle();

    // Where this store keeps its copy.
    const QString& FilePath() const { return path_; }

private:
    // A picture's layout: what tiles mean, and what a tile does not carry.
    struct TShape {
        int Width = 0, Height = 0, BitsPerPixel = 0, Stride = 0;
        std::vector<TColor32> Palette;
        TBitMasks Masks;
        bool Alpha = false;
        int TransparentIndex = -1;
        std::shared_ptr<const TSourcePalette> SourcePalette;
        friend bool operator==(const TShape&, const TShape&) = default;
    };
    // What the thread has yet to do: take a picture whole, copy tiles into
    // its own (by index, the newest of each), save a state.
    struct TPending {
        std::optional<TBitmap> whole;
        std::map<std::size_t, std::vector<std::uint8_t>> tiles;
        std::optional<TRecoveryState> state;
        bool Empty() const { return !whole && tiles.empty() && !state; }
    };
    static TShape ShapeOf(const TBitmap& picture);
    void Run();
    void Update(TPending& pending);
    void Save(const TRecoveryState& state);
    void Remove();
    void Report(const QString& reason);

    QString folder_;
    QString path_;
    TFailureReport onFailure_;
    // Used by the store's thread only: the lock, and the picture the
    // thread keeps up to date.
    QLockFile lock_;
    TBitmap picture_;
    // Used by Submit only: the stamp and shape of the picture last given.
    std::uint64_t givenPicture_ = 0;
    std::uint64_t givenSerial_ = 0;
    TShape givenShape_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    TPending waiting_;
    bool removeWaiting_ = false;
    bool busy_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The recovery copies in `folder` whose program is no longer running (its
// lock is gone or stale), oldest first; never one of this process's own
// stores. Their stale locks are removed.
std::vector<QString> FindOrphanedRecoveries(const QString& folder);
// Reads a recovery copy; a damaged file throws ETessarel (one line).
TRecoveryState LoadRecovery(const QString& path);
// Removes a recovery copy, its lock and what a save of it cut short left
// beside it; nothing is said when they are gone already.
void RemoveRecovery(const QString& path);

// The folder the program keeps its recovery copies in: "recovery" in the
// user's state folder (the application data folder where Qt has no state
// folder), under the application's organisation and name.
QString DefaultRecoveryFolder();
