/*
 * Builds the application icon from a 16-row character drawing, where each letter names a colour in
 * a shared table and a space stays transparent. AppIconImage scales the drawing by a whole factor
 * into a raster. AppIconSvg writes it as one rectangle per horizontal run of one letter. AppIcon
 * gathers a raster for every size in AppIconSizes into one QIcon.
 */
#include "resources/uAppIcon.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QPixmap>
#include <algorithm>
#include <array>

namespace {

// One letter per pixel; a space is transparent. Grid lines on every fifth
// row and column; the lines around the middle cell are the selection.
constexpr std::array<const char*, AppIconPixels> Drawing = {
    " ############## ",
    "#gGgg#wwWw#rrRr#",
    "#gggG#wWwW#RRRR#",
    "#Gggg#wwww#Rrrr#",
    "#ggGg#Wwww#RRRR#",
    "#####YYYYYY#####",
    "#sSssYmmmmYkKkk#",
    "#ssssYmMMmYkkkK#",
    "#sssSYmMMmYKkkk#",
    "#SsssYmmmmYkkKk#",
    "#####YYYYYY#####",
    "#lLll#bbbb#tTtt#",
    "#llLl#bBBb#tttT#",
    "#Llll#BBBB#Tttt#",
    "#llLl#bbbb#ttTt#",
    " ############## ",
};

// The table is built once, on the first call, and shared by the raster and SVG paths, so both
// always show the same colours.
const QHash<char, QColor>& Colours()
{
    static const QHash<char, QColor> colours = {
        {'#', QColor(0x26, 0x32, 0x38)}, // grid
        {'Y', QColor(0xFF, 0xD5, 0x4F)}, // the selected cell's frame
        {'g', QColor(0x43, 0xA0, 0x47)}, {'G', QColor(0x9C, 0xCC, 0x65)}, // grass
        {'w', QColor(0x1E, 0x88, 0xE5)}, {'W', QColor(0x90, 0xCA, 0xF9)}, // water
        {'r', QColor(0xC6, 0x28, 0x28)}, {'R', QColor(0xE0, 0xA0, 0x80)}, // bricks and mortar
        {'s', QColor(0xE6, 0xC9, 0x8A)}, {'S', QColor(0xC9, 0xA5, 0x5C)}, // sand
        {'m', QColor(0xFF, 0x00, 0xFF)}, {'M', QColor(0xFF, 0xB3, 0xFF)}, // the cell being edited
        {'k', QColor(0x78, 0x90, 0x9C)}, {'K', QColor(0xB0, 0xBE, 0xC5)}, // stone
        {'l', QColor(0xF4, 0x51, 0x1E)}, {'L', QColor(0xFF, 0xCA, 0x28)}, // lava
        {'b', QColor(0x4F, 0xC3, 0xF7)}, {'B', QColor(0xFF, 0xFF, 0xFF)}, // sky and cloud
        {'t', QColor(0x6D, 0x4C, 0x41)}, {'T', QColor(0x8D, 0x6E, 0x63)}, // wood
    };
    return colours;
}

QColor ColourAt(int x, int y)
{
    // The drawing is indexed row first, then column, so x and y must each lie in 0 to
    // AppIconPixels - 1.
    const char c = Drawing[std::size_t(y)][x];
    return c == ' ' ? QColor(Qt::transparent) : Colours().value(c);
}

} // namespace

const std::vector<int>& AppIconSizes()
{
    static const std::vector<int> sizes = {16, 32, 48, 64, 128, 256};
    return sizes;
}

QImage AppIconImage(int size)
{
    // Integer division keeps the factor whole. Size 48 gives 3 and a 48 x 48 image, size 40 gives
    // 2 and a 32 x 32 image, and size 8 gives 0, which is raised to 1 for a 16 x 16 image.
    const int scale = std::max(1, size / AppIconPixels);
    QImage image(AppIconPixels * scale, AppIconPixels * scale, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, ColourAt(x / scale, y / scale));
    return image;
}

QByteArray AppIconSvg()
{
    // The 16-unit view box shown at 256 pixels makes each drawing pixel a 16 x 16 square.
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 16 16\" "
                     "shape-rendering=\"crispEdges\">\n"
                     "<title>Tessarel</title>\n";
    for (int y = 0; y < AppIconPixels; ++y) {
        int x = 0;
        while (x < AppIconPixels) {
            const char c = Drawing[std::size_t(y)][x];
            int run = 1;
            // A run grows while the letter repeats. Row 0 " ############## " gives a space run of
            // 1, then one rectangle at x 1 of width 14, then a final space.
            while (x + run < AppIconPixels && Drawing[std::size_t(y)][x + run] == c)
                ++run;
            // Space runs add no rectangle and leave that part of the view empty, which is
            // transparent.
            if (c != ' ')
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(run)
                           .arg(Colours().value(c).name())
                           .toUtf8();
            x += run;
        }
    }
    svg += "</svg>\n";
    return svg;
}

QIcon AppIcon()
{
    QIcon icon;
    // QIcon picks among these pixmaps by the size requested, so each size is drawn at its own
    // whole multiple.
    for (const int size : AppIconSizes())
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
