/*
 * Puts pictures from PNG or BMP files into cells of a tileset bitmap. LoadImportPicture reads and
 * decodes the file for both entry points. AddFromFile scales the picture to fill the cell through
 * StretchIntoRect. ReplaceFromFile draws it at its own size from the cell's top-left corner, cut
 * to the cell when asked.
 */
#include "tileset/uTilesetFiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/EError.h"
#include "platform/uMessageText.h"
#include "platform/uSafeSave.h"
#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"
#include "tileset/uSheetTools.h"

void StretchIntoRect(TBitmap& tileset, const TRect& rect, const TBitmap& picture)
{
    const std::int64_t rw = std::int64_t(rect.Right) - rect.Left;
    const std::int64_t rh = std::int64_t(rect.Bottom) - rect.Top;
    if (rw <= 0 || rh <= 0 || picture.Empty())
        return;
    // Only the part of the rect inside the tileset is written, but the scale still uses the whole
    // rect, so clipping does not squeeze the picture.
    const int x1 = std::max(rect.Left, 0), y1 = std::max(rect.Top, 0);
    const int x2 = std::min(rect.Right, tileset.Width()), y2 = std::min(rect.Bottom, tileset.Height());
    if (x1 >= x2 || y1 >= y2)
        return;
    const std::int64_t sw = picture.Width(), sh = picture.Height();
    std::vector<int> columns(std::size_t(x2 - x1));
    // Nearest source column for each target column: a 32-wide rect and a 16-wide picture give x
    // offset 5 column 5*16/32 = 2.
    for (int x = x1; x < x2; ++x)
        columns[std::size_t(x - x1)] = int((x - std::int64_t(rect.Left)) * sw / rw);

    // Staged as colours; DrawBitmap32 maps them into the tileset's own format.
    TBitmap32 staged(x2 - x1, y2 - y1);
    std::vector<TColor32> line(static_cast<std::size_t>(sw));
    int loadedRow = -1;
    for (int y = y1; y < y2; ++y) {
        const int sy = int((y - std::int64_t(rect.Top)) * sh / rh);
        // Target rows that map to the same source row reuse the line already read.
        if (sy != loadedRow) {
            ReadPixels32(picture, 0, sy, int(sw), line.data());
            loadedRow = sy;
        }
        TColor32* out = staged.ScanLine(y - y1);
        for (const int sx : columns)
            *out++ = line[std::size_t(sx)];
    }
    DrawBitmap32(tileset, x1, y1, staged);
}

TBitmap LoadImportPicture(const std::string& path)
{
    const TFileBytes file = ReadFileContent(path);
    try {
        // PNG is chosen by content, not extension; all else goes to the BMP decoder, and a
        // decoding error becomes a read failure naming the path.
        return IsPngData(file) ? DecodePng(file, TPngOpacity::Keep) : DecodeBmp(file);
    } catch (const ETessarel& e) {
        RaiseError(FileReadFailure(path, e.what()));
    }
}

void AddFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path)
{
    const TBitmap picture = LoadImportPicture(path);
    StretchIntoRect(tileset, cellRect, picture);
}

void ReplaceFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path, bool withinCell)
{
    TBitmap picture = LoadImportPicture(path);
    // A picture that fits is drawn whole and unscaled.
    if (withinCell && (picture.Width() > cellRect.Width() || picture.Height() > cellRect.Height())) {
        // The part of the picture the cell has room for, in its own format.
        const int w = std::clamp(cellRect.Width(), 0, picture.Width());
        const int h = std::clamp(cellRect.Height(), 0, picture.Height());
        if (w == 0 || h == 0)
            return;
        picture = SheetCell(picture, TTilesetGeometry{w, h, std::max(w, h), 0, 1, 1}, 0, 0);
    }
    DrawBitmap(tileset, cellRect.Left, cellRect.Top, picture);
}
