/*
 * Maps each Effects menu transform onto one TBitmap32 call made in place: nudges roll by one pixel
 * with a fill colour, turns rotate, and flips mirror.
 */
#include "effects/uCellTransforms.h"

void NudgeCell(TBitmap32& cell, TNudge direction, TColor32 fill)
{
    if (cell.Empty())
        return;
    // Each direction becomes an offset pair with one axis zero and the other plus or minus one.
    switch (direction) {
    case TNudge::Up:
        cell.Roll(0, -1, fill);
        break;
    case TNudge::Down:
        cell.Roll(0, 1, fill);
        break;
    case TNudge::Left:
        cell.Roll(-1, 0, fill);
        break;
    case TNudge::Right:
        cell.Roll(1, 0, fill);
        break;
    }
}

void TurnCell(TBitmap32& cell, TTurn turn)
{
    // A 0 x N bitmap stays 0 x N rather than becoming N x 0.
    if (cell.Empty())
        return;
    switch (turn) {
    case TTurn::Quarter:
        cell.Rotate90();
        break;
    case TTurn::Half:
        cell.Rotate180();
        break;
    case TTurn::ThreeQuarters:
        cell.Rotate270();
        break;
    }
}

void FlipCell(TBitmap32& cell, TFlip flip)
{
    // Every value other than Horizontal takes the vertical flip.
    if (flip == TFlip::Horizontal)
        cell.FlipHorz();
    else
        cell.FlipVert();
}
