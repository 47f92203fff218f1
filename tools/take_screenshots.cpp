// Takes the pictures of the user guide and the README: the real main window
// and its dialogs, set up in a few states and grabbed from the screen they
// are shown on (an X server; make screenshots starts one of its own).
//   tessarel-screenshots OUTDIR
// The program's settings, colours and presets are kept in a throw-away
// folder, so the user's own are neither read nor changed.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/uTileSetEditor.h"
#include "colours/uRecentPalettes.h"
#include "platform/TColor32.h"
#include "platform/uProgramFiles.h"
#include "resources/uAppIcon.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uSheetTools.h"
#include "ui/dialogs/uColorReduce.h"
#include "ui/dialogs/uConvolve5.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TRadioGroup.h"
#include "ui/widgets/TSpinEdit.h"
#include "ui/widgets/TTilesetImage.h"

namespace {

constexpr int Tile = 16;
constexpr int Cols = 8;
constexpr int Rows = 4;

// The same speckle for the same pixel every run.
int Noise(int x, int y, int seed)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 255u);
}

QColor Shade(const QColor& c, int amount)
{
    return amount >= 0 ? c.lighter(100 + amount) : c.darker(100 - amount);
}

// A ground of one colour with lighter and darker speckles.
void Speckled(QImage& tile, const QColor& base, int seed, int spread)
{
    for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x) {
            const int n = Noise(x, y, seed);
            tile.setPixelColor(x, y, n < 40 ? Shade(base, -spread) : n > 215 ? Shade(base, spread) : base);
        }
}

void Bricks(QImage& tile, const QColor& brick, const QColor& mortar, int rowHeight, int seed)
{
    Speckled(tile, brick, seed, 12);
    for (int y = 0; y < Tile; ++y)
        for (int x = 0; x < Tile; ++x) {
            const int row = y / rowHeight;
            const bool joint = y % rowHeight == rowHeight - 1 || (x + (row % 2) * 4) % 8 == 7;
            if (joint)
                tile.setPixelColor(x, y, mortar);
        }
}

void Water(QImage& tile, const QColor& deep, const QColor& crest, int seed)
{
    tile.fill(deep);
    for (int y = 2; y < Tile; y += 5)
        for (int x = 0; x < Tile; ++x)
            if ((x + y + seed) % 6 < 3 && (x + y + seed) % 6 > 0)
                tile.setPixelColor(x, y - ((x + y) % 6 == 2 ? 1 : 0), crest);
}

// A picture painted without smoothing over a ground tile, as pixel art is.
void Over(QImage& tile, const std::function<void(QPainter&)>& paint)
{
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    paint(p);
}

const QColor Grass(76, 153, 60);
const QColor Magenta(255, 0, 255);

QImage MakeTile(int index)
{
    QImage tile(Tile, Tile, QImage::Format_RGB32);
    switch (index) {
    case 0: Speckled(tile, Grass, 1, 25); break;
    case 1:
        Speckled(tile, Grass, 2, 25);
        for (const QPoint p : {QPoint(3, 4), QPoint(11, 2), QPoint(7, 9), QPoint(13, 12), QPoint(2, 13)}) {
            tile.setPixelColor(p, QColor(250, 230, 80));
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                tile.setPixelColor(p + d, QColor(240, 240, 240));
        }
        break;
    case 2: Speckled(tile, QColor(134, 96, 60), 3, 30); break;
    case 3: Speckled(tile, QColor(226, 202, 140), 4, 12); break;
    case 4: Water(tile, QColor(40, 110, 200), QColor(150, 200, 250), 0); break;
    case 5:
        Speckled(tile, QColor(220, 70, 20), 5, 20);
        for (int y = 0; y < Tile; ++y)
            for (int x = 0; x < Tile; ++x)
                if (Noise(x / 3, y / 3, 6) > 190)
                    tile.setPixelColor(x, y, QColor(255, 200, 40));
        break;
    case 6: Bricks(tile, QColor(150, 150, 160), QColor(100, 100, 110), 8, 7); break;
    case 7: Bricks(tile, QColor(170, 60, 45), QColor(210, 190, 170), 4, 8); break;
    case 8:
        Speckled(tile, QColor(160, 110, 60), 9, 10);
        for (int y = 0; y < Tile; ++y)
            for (int x = 3; x < Tile; x += 4)
                tile.setPixelColor(x, y, QColor(110, 70, 35));
        break;
    case 9: Bricks(tile, QColor(60, 80, 150), QColor(30, 40, 90), 4, 10); break;
    case 10:
        Speckled(tile, QColor(200, 230, 250), 11, 8);
        for (int i = 2; i < 14; i += 5) {
            tile.setPixelColor(i, 15 - i, Qt::white);
            tile.setPixelColor(i + 1, 14 - i, Qt::white);
        }
        break;
    case 11: Speckled(tile, QColor(245, 245, 250), 12, 6); break;
    case 12: // tree
        Speckled(tile, Grass, 13, 25);
        Over(tile, [](QPainter& p) {
            p.fillRect(7, 10, 2, 5, QColor(100, 65, 30));
            p.setBrush(QColor(30, 100, 40));
            p.drawEllipse(2, 1, 12, 10);
            p.setBrush(QColor(60, 140, 60));
            p.drawEllipse(4, 2, 6, 5);
        });
        break;
    case 13: // bush
        Speckled(tile, Grass, 14, 25);
        Over(tile, [](QPainter& p) {
            p.setBrush(QColor(40, 110, 45));
            p.drawEllipse(2, 6, 12, 8);
            p.setBrush(QColor(200, 40, 60));
            p.drawRect(5, 8, 1, 1);
            p.drawRect(10, 9, 1, 1);
            p.drawRect(7, 11, 1, 1);
        });
        break;
    case 14: // rock
        Speckled(tile, Grass, 15, 25);
        Over(tile, [](QPainter& p) {
            p.setBrush(QColor(110, 110, 120));
            p.drawEllipse(2, 5, 12, 9);
            p.setBrush(QColor(160, 160, 170));
            p.drawEllipse(4, 6, 5, 3);
        });
        break;
    case 15: // chest
        Speckled(tile, QColor(134, 96, 60), 16, 30);
        Over(tile, [](QPainter& p) {
            p.fillRect(2, 5, 12, 9, QColor(90, 55, 25));
            p.fillRect(3, 6, 10, 7, QColor(170, 110, 50));
            p.fillRect(2, 8, 12, 1, QColor(90, 55, 25));
            p.fillRect(7, 8, 2, 3, QColor(250, 210, 60));
        });
        break;
    default: { // sprites on the magenta that stands for "no colour"
        tile.fill(Magenta);
        const int sprite = index - 16;
        const QColor colours[] = {QColor(220, 30, 50), QColor(250, 200, 40), QColor(60, 140, 250), QColor(50, 200, 90),
                                  QColor(180, 60, 220), QColor(250, 130, 30), QColor(240, 240, 240),
                                  QColor(90, 90, 100)};
        const QColor c = colours[sprite % 8];
        Over(tile, [&](QPainter& p) {
            p.setBrush(Shade(c, -60));
            switch (sprite / 8) {
            case 0: // gems
                p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 7), QPoint(8, 14), QPoint(2, 7)}));
                p.setBrush(c);
                p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(11, 7), QPoint(8, 11), QPoint(5, 7)}));
                p.setBrush(Shade(c, 60));
                p.drawRect(7, 5, 1, 1);
                break;
            default: // potions
                p.drawEllipse(3, 6, 10, 9);
                p.setBrush(c);
                p.drawEllipse(4, 8, 8, 6);
                p.setBrush(QColor(230, 230, 240));
                p.drawRect(6, 2, 4, 4);
                p.setBrush(QColor(130, 90, 50));
                p.drawRect(6, 1, 4, 2);
                break;
            }
        });
        break;
    }
    }
    return tile;
}

TBitmap SampleTileset()
{
    TBitmap picture(Cols * Tile, Rows * Tile, 24);
    for (int i = 0; i < Cols * Rows; ++i) {
        const QImage tile = MakeTile(i);
        for (int y = 0; y < Tile; ++y)
            for (int x = 0; x < Tile; ++x)
                picture.SetPixelRGB((i % Cols) * Tile + x, (i / Cols) * Tile + y, tile.pixel(x, y) & 0x00FFFFFFu);
    }
    return picture;
}

// Answers the window's dialogs: file dialogs with the next name given,
// modal dialogs with what the current picture needs. A box means something
// went wrong.
class TScreenshotDialogs : public TDialogs {
public:
    TScreenshotDialogs() { SetDialogs(this); }
    ~TScreenshotDialogs() override { SetDialogs(nullptr); }
    TScreenshotDialogs(const TScreenshotDialogs&) = delete;
    TScreenshotDialogs& operator=(const TScreenshotDialogs&) = delete;

    void StopBox(QWidget*, const QString& message) override { Fail(message); }
    void MessageBox(QWidget*, const QString& message) override { Fail(message); }
    QString RunFileDialog(QFileDialog&) override { return std::exchange(NextFile, QString()); }
    // The pictures are taken, not kept: nothing is saved, and a file given
    // for the window to write may be replaced.
    TSaveAnswer AskToSave(QWidget*, const QString&) override { return TSaveAnswer::DontSave; }
    bool Confirm(QWidget*, const QString&, const QString&, const QString&, bool) override { return true; }
    int Exec(QDialog& dialog) override
    {
        if (OnExec)
            OnExec(dialog);
        return QDialog::Rejected;
    }

    QString NextFile;
    std::function<void(QDialog&)> OnExec;
    bool Failed = false;

private:
    void Fail(const QString& message)
    {
        std::fprintf(stderr, "tessarel-screenshots: the program said: %s\n", qPrintable(message));
        Failed = true;
    }
};

// The window as the screen shows it; where the platform cannot read the
// screen, as the widget paints itself.
QPixmap Grab(QWidget& widget)
{
    QApplication::processEvents();
    QTest::qWait(200);
    QPixmap picture = widget.screen()->grabWindow(widget.winId());
    if (picture.isNull() || picture.size() != widget.size() * widget.devicePixelRatio())
        picture = widget.grab();
    return picture;
}

bool Save(const QPixmap& picture, const QString& folder, const char* name)
{
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    if (picture.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "tessarel-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

void Trigger(QWidget& window, const char* action)
{
    window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

void Show(QWidget& widget)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "tessarel-screenshots: %s was not shown\n", qPrintable(widget.objectName()));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessarel-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationName(QStringLiteral("Tessarel"));
    QApplication::setWindowIcon(AppIcon());
    SetApplicationTitle(QStringLiteral("Tessarel"));

    const QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    QDir(scratch.path()).mkdir(QStringLiteral("bin"));
    SetExecutablePath(scratch.filePath(QStringLiteral("bin/tessarel")));
    SetRecoveryFolder(scratch.filePath(QStringLiteral("recovery")));
    // The presets the program ships, from beside this tool in the build.
    QFile::copy(QApplication::applicationDirPath() + QStringLiteral("/tessarel.Conv5Pre"),
                SiblingFile(QStringLiteral(".Conv5Pre")));
    TScreenshotDialogs dialogs;
    bool saved = true;

    TfrmTileSetEditor window;
    window.SetForegroundColor(Color32(0, 0, 0));
    window.SetBackgroundColor(Color32(255, 255, 255));
    Show(window);
    // Wholly on the screen, which shows nothing of a window beyond its edge.
    window.move(0, 0);
    saved &= Save(Grab(window), out, "main-window");

    // A tileset of terrain and sprites, opened as the user opens one.
    const QString sample = scratch.filePath(QStringLiteral("overworld.sets"));
    {
        TTilesetDocument document;
        document.SetTilesetImage(SampleTileset());
        TTilesetGeometry grid;
        grid.Cols = Cols;
        grid.Rows = Rows;
        document.SetGeometry(grid);
        document.SaveFile(sample);
    }
    dialogs.NextFile = sample;
    Trigger(window, "Open1");
    // Shown at 200 %; the tree, taken into the cell editor (framed in the
    // tileset, its pixels counted by the grid); the pen chosen; the pointer
    // on a pixel of its leaves so the read-out shows it.
    auto* tileset = window.findChild<TTilesetImage*>(QStringLiteral("Image1"));
    window.findChild<QComboBox*>(QStringLiteral("cboTileZoom"))->setCurrentIndex(1);
    QTest::mouseClick(tileset, Qt::LeftButton, {}, QPoint(4 * Tile + 8, Tile + 8) * tileset->Zoom());
    window.SetForegroundColor(Color32(250, 200, 40));
    window.SetBackgroundColor(Color32(30, 100, 40));
    window.findChild<QToolButton*>(QStringLiteral("btnPen"))->click();
    auto* view = window.findChild<TImgView32*>(QStringLiteral("imgView"));
    QTest::mouseMove(view->viewport(), view->BitmapToView(QPoint(6, 4)) + QPoint(4, 4));
    saved &= Save(Grab(window), out, "editing-a-cell");

    dialogs.OnExec = [&](QDialog& dialog) {
        auto& engine = dynamic_cast<TfrmEFFConv5&>(dialog);
        Show(engine);
        auto* presets = engine.findChild<QComboBox*>(QStringLiteral("cboPresets"));
        presets->setCurrentIndex(presets->findText(QStringLiteral("Emboss")));
        engine.cboPresetsClick();
        // The 16-pixel cell is too small to judge at its own size.
        engine.findChild<QCheckBox*>(QStringLiteral("chkShrikToFit"))->click();
        saved &= Save(Grab(engine), out, "convolution");
    };
    Trigger(window, "Convolve5x51");

    dialogs.OnExec = [&](QDialog& dialog) {
        auto& reduce = dynamic_cast<TfrmEFFColorReduce&>(dialog);
        Show(reduce);
        reduce.findChild<TRadioGroup*>(QStringLiteral("rdoBits"))->SetItemIndex(3);
        reduce.findChild<TRadioGroup*>(QStringLiteral("rdoColoReduction"))->SetItemIndex(7);
        reduce.findChild<TRadioGroup*>(QStringLiteral("rdoDitherMode"))->SetItemIndex(1);
        reduce.WaitForResult();
        saved &= Save(Grab(reduce), out, "color-reduce");
    };
    Trigger(window, "ColorReduce1");
    dialogs.OnExec = nullptr;

    // The same sheet with its sprites cut out: in the second row, every
    // pixel of a tile's corner colour is transparent, so the checkerboard
    // shows through in the tileset view, the cell editor and the preview.
    const QString sprites = scratch.filePath(QStringLiteral("sprites.sets"));
    {
        TBitmap picture = SampleTileset();
        picture.EnableAlpha();
        for (int col = 0; col < Cols; ++col) {
            const int left = col * Tile, top = Tile;
            const TColor32 corner = picture.PixelRGB(left, top);
            for (int y = top; y < top + Tile; ++y)
                for (int x = left; x < left + Tile; ++x)
                    if (picture.PixelRGB(x, y) == corner)
                        picture.SetOpacity(x, y, 0);
        }
        TTilesetDocument document;
        document.SetTilesetImage(picture);
        TTilesetGeometry grid;
        grid.Cols = Cols;
        grid.Rows = Rows;
        document.SetGeometry(grid);
        document.SaveFile(sprites);
    }
    dialogs.NextFile = sprites;
    Trigger(window, "Open1");
    QTest::mouseClick(tileset, Qt::LeftButton, {}, QPoint(4 * Tile + 8, Tile + 8) * tileset->Zoom());
    QTest::mouseMove(view->viewport(), view->BitmapToView(QPoint(1, 1)) + QPoint(4, 4));
    saved &= Save(Grab(window), out, "transparency");

    // The sheet again, with a palette file of its own sixteen colours
    // loaded into the picker, the foreground picked from it and the pointer
    // on another swatch.
    dialogs.NextFile = sample;
    Trigger(window, "Open1");
    QTest::mouseClick(tileset, Qt::LeftButton, {}, QPoint(4 * Tile + 8, Tile + 8) * tileset->Zoom());
    const QString palette = scratch.filePath(QStringLiteral("overworld.gpl"));
    {
        QFile file(palette);
        if (file.open(QIODevice::WriteOnly))
            file.write("GIMP Palette\nName: Overworld\nColumns: 4\n#\n"
                       " 30 100  40\n 60 140  60\n 50 200  90\n250 230  80\n"
                       "134  96  60\n226 202 140\n170 110  50\n 90  55  25\n"
                       " 40 110 200\n150 200 250\n 60  80 150\n200  40  60\n"
                       "220  70  20\n250 200  40\n150 150 160\n245 245 250\n");
    }
    auto* palettes = window.findChild<QComboBox*>(QStringLiteral("cboPal"));
    dialogs.NextFile = palette;
    palettes->setCurrentIndex(LoadPaletteItem);
    emit palettes->activated(LoadPaletteItem);
    auto* picker = window.findChild<QWidget*>(QStringLiteral("imgGamma"));
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(48, 30));
    QTest::mouseMove(picker, QPoint(112, 80));
    saved &= Save(Grab(window), out, "palette-file");

    // The sheet as someone else laid it out, a PNG with a margin and lines
    // between its tiles: the grid found in it is offered beside the
    // settings.
    const QString spaced = scratch.filePath(QStringLiteral("spaced.png"));
    {
        const TBitmap sheet = SampleTileset();
        std::vector<TBitmap> cells;
        for (int i = 0; i < Cols * Rows; ++i)
            cells.push_back(SheetCell(sheet, TTilesetGeometry{Tile, Tile, Tile, 0, Cols, Rows, 0}, i % Cols, i / Cols));
        TTilesetGeometry grid;
        FormatForPath(spaced.toStdString())
            .Save(spaced.toStdString(), PackSheet(cells, Cols, 1, 0x303030u, grid, 1), grid);
    }
    dialogs.NextFile = spaced;
    Trigger(window, "Open1");
    saved &= Save(Grab(window), out, "grid-found");

    dialogs.OnExec = [&](QDialog& dialog) {
        Show(dialog);
        dialog.findChild<TSpinEdit*>(QStringLiteral("seExtrusion"))->SetValue(1);
        saved &= Save(Grab(dialog), out, "export-game-engine");
    };
    Trigger(window, "ExportforGameEngine1");
    dialogs.OnExec = nullptr;

    window.close();
    return saved && !dialogs.Failed ? 0 : 1;
}
