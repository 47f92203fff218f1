#pragma once

// Cursor ids. The program registers 36 cursor pictures, "C10" to "C45"; the
// picture named C followed by n becomes the cursor with id 100 + n. The named
// ids are the ten the cell editor shows, called after their pictures; the
// others are registered but never shown.
enum class TCursorId : int {
    Default = 0, // the system's arrow, never registered
    SprayCan = 110,
    MarkerPen = 111,
    ColourArrow = 112, // an arrow from a red square to a blue one
    Circle = 113,
    Scribble = 115,
    GreyRamp = 116,
    DiagonalLine = 117,
    MirroredScribble = 118,
    PaintBucket = 119,
    RectangleOutline = 120,
};

inline constexpr int FirstCursorPicture = 10;
inline constexpr int LastCursorPicture = 45;

constexpr TCursorId CursorIdOfPicture(int n)
{
    return TCursorId(100 + n);
}
