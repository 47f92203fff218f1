/*
 * Validates both bitmaps and sizes Dst to Src, then writes the bitwise complement of each source
 * pixel and copies Src's opacity as it is.
 */
#include "effects/uBitmapEffects.h"

#include <cstddef>

#include "platform/EError.h"

void CheckEffectBitmaps(TBitmap32* Dst, const TBitmap32* Src)
{
    if (!Src)
        RaiseError("The source is nil");
    if (!Dst)
        RaiseError("Destination is nil");
    Dst->SetSize(Src->Width(), Src->Height());
}

void InvertBitmap(TBitmap32* Dst, const TBitmap32* Src)
{
    CheckEffectBitmaps(Dst, Src);
    const TColor32* from = Src->Bits();
    TColor32* to = Dst->Bits();
    const std::size_t count = Src->PixelCount();
    // Each index is read before it is written, so Dst may be Src.
    for (std::size_t i = 0; i < count; ++i)
        to[i] = ~from[i];
    Dst->AssignOpacity(*Src);
}
