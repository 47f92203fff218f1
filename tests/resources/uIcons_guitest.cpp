/*
 * Tests the compiled-in icon set. IconNames lists the names, and NamedIcon gives each one's QIcon,
 * or a null icon for an unknown or empty name. Render draws an icon at a square size, and the
 * checks compare its pixels at 16, at 32 and on a screen of twice the density.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "resources/uIcons.h"

namespace {

QImage Render(const QIcon& icon, int size)
{
    // Converting to Format_ARGB32 makes equality depend on the pixels alone, not on the format the
    // pixmap came in.
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(Icons, TheSetIsCompiledIn)
{
    const QStringList names = IconNames();
    EXPECT_GE(names.size(), 50);
    EXPECT_TRUE(names.contains(QStringLiteral("pen")));
}

// Drawn on a 16 x 16 grid with crisp edges, every icon is whole pixels at 16
// and the same pixels, each doubled, at 32: no blur, nothing cut off.
TEST(Icons, EveryIconIsCrispPixelArtAtOneAndTwoTimesTheSize)
{
    for (const QString& name : IconNames()) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = NamedIcon(name);
        ASSERT_FALSE(icon.isNull());
        const QImage small = Render(icon, 16);
        const QImage large = Render(icon, 32);
        ASSERT_EQ(small.size(), QSize(16, 16));
        ASSERT_EQ(large.size(), QSize(32, 32));
        int opaque = 0;
        int halfway = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alpha = qAlpha(small.pixel(x, y));
                opaque += alpha == 255;
                halfway += alpha != 0 && alpha != 255;
            }
        }
        // More than 16 opaque pixels, more than one full row, rules out an icon that draws nearly
        // nothing.
        EXPECT_GT(opaque, 16) << "the icon shows";
        EXPECT_EQ(halfway, 0) << "pixels are either painted or clear";
        // Nearest-neighbour doubling of the 16-pixel picture must give exactly the 32-pixel one.
        EXPECT_EQ(large, small.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
}

TEST(Icons, ATwiceAsDenseScreenGetsTheDoubledPicture)
{
    const QIcon icon = NamedIcon(QStringLiteral("save"));
    // At a device pixel ratio of 2 the pixmap holds 32 × 32 pixels but counts as 16 × 16.
    const QPixmap dense = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(dense.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(dense.toImage().convertToFormat(QImage::Format_ARGB32), Render(icon, 32));
}

TEST(Icons, NamesWithoutAPictureGiveANullIcon)
{
    EXPECT_TRUE(NamedIcon(QStringLiteral("no-such-icon")).isNull());
    EXPECT_TRUE(NamedIcon(QString()).isNull());
}
