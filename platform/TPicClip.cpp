#include "platform/TPicClip.h"

#include <algorithm>

namespace {

// width div w when w > 0 and that is at least 1, else the count kept; the
// quotient is at most the picture's side, so it fits an int.
int CountFitting(int side, std::int64_t w, int kept)
{
    if (w <= 0 || side / w < 1)
        return kept;
    return int(side / w);
}

} // namespace

void TPicClip::SetCellWidth(std::int64_t w)
{
    cols_ = CountFitting(picture_.Width(), w, cols_);
}

void TPicClip::SetCellHeight(std::int64_t h)
{
    rows_ = CountFitting(picture_.Height(), h, rows_);
}
