#include "platform/TPicClip.h"

#include <cstdint>
#include <string>

#include "platform/EError.h"

void TPicClip::SetCellWidth(int w)
{
    if (w > 0 && picture_.Width() / w > 0)
        cols_ = picture_.Width() / w;
}

void TPicClip::SetCellHeight(int h)
{
    if (h > 0 && picture_.Height() / h > 0)
        rows_ = picture_.Height() / h;
}

TBitmap32 TPicClip::Cell(std::int64_t index) const
{
    if (index < 0 || index >= std::int64_t(cols_) * rows_)
        RaiseError("List index out of bounds (" + std::to_string(index) + ")");
    const int cw = CellWidth(), ch = CellHeight();
    return CopyRectOpaque(picture_, int(cw * (index % cols_)), int(ch * (index / cols_)), cw, ch);
}
