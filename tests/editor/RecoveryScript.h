#pragma once
#include <QImage>
#include <QString>
#include <cstdint>

#include "editor/TTilesetDocument.h"
#include "editor/uRecovery.h"
#include "platform/EError.h"

// A session of edits on a document, the same every time it is played: the
// recovery child plays it and submits the state after each change, and the
// test plays it again to know what each change left.
namespace recoveryscript {

// Changes 1..Changes; the child stops after the last.
constexpr int Changes = 240;

class TScript {
public:
    TScript()
    {
        // 384 x 384 at 24 bits: large enough that a save takes a moment.
        TBitmap picture(384, 384, 24);
        for (int y = 0; y < picture.Height(); ++y) {
            std::uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width() * 3; ++x)
                row[x] = std::uint8_t(x * 7 + y * 13);
        }
        doc_.SetTilesetImage(std::move(picture));
        doc_.SetGeometry({16, 16, 16, 0, 24, 24});
        doc_.SelectCell(0, 0);
    }

    // The effects of the Effects menu, in its order.
    static constexpr const TCellEffect* Effects[] = {
        &TCellEffect::Invert, &TCellEffect::NudgeUp, &TCellEffect::NudgeDown, &TCellEffect::NudgeLeft,
        &TCellEffect::NudgeRight, &TCellEffect::Turn90, &TCellEffect::Turn180, &TCellEffect::Turn270,
        &TCellEffect::FlipHorizontal, &TCellEffect::FlipVertical};

    // Change n (from 1). A change the document refuses is part of the
    // session too: it fails the same way in every play.
    void Play(int n)
    {
        const std::uint32_t h = Hash(n);
        try {
            switch (n % 7) {
            case 0: doc_.SelectCell(int(h % 384), int((h >> 9) % 384)); break;
            case 1: doc_.ApplyEffect(*Effects[h % 10], 0xFF000000u | (h >> 8)); break;
            case 2: {
                TBitmap32 cell = doc_.CellBitmap();
                if (!cell.Empty())
                    cell.FillRectS(int(h % 16), int((h >> 4) % 16), int(h % 16) + 5, int((h >> 4) % 16) + 3,
                                   h | 0x01000000u);
                doc_.ApplyCellResult(std::move(cell));
                break;
            }
            case 3: doc_.ReplaceCell(); break;
            case 4: {
                QImage image(int(1 + h % 19), int(1 + (h >> 5) % 17), QImage::Format_ARGB32);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        image.setPixel(x, y, Hash(n + x * 31 + y * 977));
                doc_.PastePicture(image);
                break;
            }
            case 5:
                doc_.SetCurrentFileName(
                    QStringLiteral("/home/\u00e9lodie/\u30bf\u30a4\u30eb %1 \U0001F5BC.sets").arg(n));
                break;
            default: {
                const int sizes[] = {8, 16, 24};
                TTilesetGeometry grid = doc_.Geometry();
                grid.CellWidth = sizes[h % 3];
                grid.CellHeight = sizes[(h >> 3) % 3];
                grid.Skip = int((h >> 6) % 2);
                doc_.SetGeometry(grid);
                break;
            }
            }
        } catch (const ETessarel&) {
        }
    }

    TRecoveryState State() const
    {
        return {doc_.CurrentFileName(), doc_.TilesetImage(), doc_.Geometry(), doc_.CellRect(), doc_.CellBitmap()};
    }

private:
    static std::uint32_t Hash(int n)
    {
        std::uint32_t x = std::uint32_t(n) * 2654435761u + 0x9E3779B9u;
        x ^= x >> 15;
        x *= 0x2C1B3C6Du;
        x ^= x >> 12;
        return x;
    }

    TTilesetDocument doc_;
};

} // namespace recoveryscript
