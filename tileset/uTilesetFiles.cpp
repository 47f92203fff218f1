#include "tileset/uTilesetFiles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tileset/formats/uBmpFormat.h"
#include "tileset/formats/uPngFormat.h"

namespace {

std::string LowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return ext;
}

} // namespace

TTilesetFormat TilesetFormatOf(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".bmp")
        return TTilesetFormat::Bitmap;
    if (ext == ".png")
        return TTilesetFormat::Png;
    return TTilesetFormat::Sets;
}

TTilesetPicture ReadTilesetPicture(const std::string& path)
{
    switch (TilesetFormatOf(path)) {
    case TTilesetFormat::Bitmap:
        return {LoadBmpFile(path), std::nullopt};
    case TTilesetFormat::Png:
        return {LoadPngImage(path), std::nullopt};
    case TTilesetFormat::Sets:
        break;
    }
    TilesetFile file = LoadTilesetFile(path);
    return {std::move(file.Picture), file.Grid};
}

void WriteTilesetPicture(const std::string& path, const TBitmap& picture, const TTilesetGeometry& grid)
{
    switch (TilesetFormatOf(path)) {
    case TTilesetFormat::Bitmap:
        SaveBmpFile(path, picture);
        return;
    case TTilesetFormat::Png:
        SavePngImage(path, picture, 9);
        return;
    case TTilesetFormat::Sets:
        SaveTilesetFile(path, grid, picture);
        return;
    }
}

void StretchIntoRect(TBitmap& tileset, const TRect& rect, const TBitmap& picture)
{
    const std::int64_t rw = std::int64_t(rect.Right) - rect.Left;
    const std::int64_t rh = std::int64_t(rect.Bottom) - rect.Top;
    if (rw <= 0 || rh <= 0 || picture.Empty())
        return;
    const int x1 = std::max(rect.Left, 0), y1 = std::max(rect.Top, 0);
    const int x2 = std::min(rect.Right, tileset.Width()), y2 = std::min(rect.Bottom, tileset.Height());
    if (x1 >= x2 || y1 >= y2)
        return;
    const std::int64_t sw = picture.Width(), sh = picture.Height();
    std::vector<int> columns(std::size_t(x2 - x1));
    for (int x = x1; x < x2; ++x)
        columns[std::size_t(x - x1)] = int((x - std::int64_t(rect.Left)) * sw / rw);

    // Staged as colours; DrawBitmap32 maps them into the tileset's own format.
    TBitmap32 staged(x2 - x1, y2 - y1);
    std::vector<TColor32> line(static_cast<std::size_t>(sw));
    int loadedRow = -1;
    for (int y = y1; y < y2; ++y) {
        const int sy = int((y - std::int64_t(rect.Top)) * sh / rh);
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

void AddFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path)
{
    const TBitmap picture = LoadBmpFile(path);
    StretchIntoRect(tileset, cellRect, picture);
}

void ReplaceFromFile(TBitmap& tileset, const TRect& cellRect, const std::string& path)
{
    const TBitmap picture = LoadBmpFile(path);
    DrawBitmap(tileset, cellRect.Left, cellRect.Top, picture);
}
