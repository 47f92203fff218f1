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

int TPicClip::MarginX() const
{
    return int(std::clamp<std::int64_t>(before_, 0, picture_.Width()));
}

int TPicClip::MarginY() const
{
    return int(std::clamp<std::int64_t>(before_, 0, picture_.Height()));
}

int TPicClip::InnerWidth() const
{
    const int rest = picture_.Width() - MarginX();
    return rest - int(std::clamp<std::int64_t>(after_, 0, rest));
}

int TPicClip::InnerHeight() const
{
    const int rest = picture_.Height() - MarginY();
    return rest - int(std::clamp<std::int64_t>(after_, 0, rest));
}

void TPicClip::SetCellWidth(std::int64_t w)
{
    cols_ = CountFitting(InnerWidth(), w, cols_);
}

void TPicClip::SetCellHeight(std::int64_t h)
{
    rows_ = CountFitting(InnerHeight(), h, rows_);
}
