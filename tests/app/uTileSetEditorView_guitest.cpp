// How the window shows the work: the tileset view's zoom and the frame around
// the cell in the editor, the cell editor's pixel grid and zoom percentage,
// the swatches' colour dialog, and room for the pixel read-out.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "tests/app/MainWindowFixture.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/widgets/TFitLabel.h"
#include "ui/widgets/TImgView32.h"
#include "ui/widgets/TTilesetImage.h"

namespace {

// A grid line in the cell view shows the pixel under it XORed with this value, as the checks below
// compare. Its top byte is 0, so the XOR keeps alpha.
constexpr QRgb Flipped = 0x00808080u;

class View : public MainWindowTest {
protected:
    TTilesetImage* Tileset() const { return Control<TTilesetImage>("Image1"); }
    QComboBox* TileZoom() const { return Control<QComboBox>("cboTileZoom"); }
    TImgView32* CellView() const { return Control<TImgView32>("imgView"); }
    QAction* Action(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    // Converting to RGB32 sets the top byte to 0xFF, so grabbed pixels compare with colours that
    // CellPixel forces to be opaque.
    static QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // One notch of the wheel at pos of the widget, rolled toward the user
    // (the wheel-down of the cell editor) or away.
    static void Wheel(QWidget* target, QPoint pos, bool towardUser, Qt::KeyboardModifiers keys)
    {
        // An angle delta of 120 is one notch; a negative y rolls toward the user. sendEvent
        // delivers the event at once, so the zoom has changed when Wheel returns.
        QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(),
                          QPoint(0, towardUser ? -120 : 120), Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // A click on the tileset view at the middle of the screen pixels that
    // show picture pixel (x, y), or at its last screen pixel across.
    void ClickPicturePixel(int x, int y, bool lastScreenPixel = false)
    {
        const int z = Tileset()->Zoom();
        // Worked at zoom 3 for x = 16: the middle is 16 * 3 + 1 = 49 and the last screen pixel is
        // 16 * 3 + 2 = 50. Rows are always hit in the middle.
        const QPoint at(x * z + (lastScreenPixel ? z - 1 : z / 2), y * z + z / 2);
        QTest::mouseClick(Tileset(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The colour the cell view shows at the middle of a cell pixel's block,
    // shifted by (dx, dy) screen pixels from its top-left corner.
    QRgb CellShown(int x, int y, int dx, int dy) const
    {
        // The offset counts from the block's top-left screen pixel, so (0, 0) lands on where a
        // grid line would be drawn.
        return Grab(CellView()->viewport()).pixel(CellView()->BitmapToView(QPoint(x, y)) + QPoint(dx, dy));
    }
    // Forces alpha to 255 so the stored pixel compares with an RGB32 grab.
    QRgb CellPixel(int x, int y) const { return Doc().CellBitmap().Pixel(x, y) | 0xFF000000u; }
};

TEST_F(View, TilesetZoom_GoesInStepsOfAHundredPercentAndClicksSelectTheSameCellAtEveryZoom)
{
    // The gradient's pixel (x, y) has colour (x, y, 100), which the colour checks below rely on.
    UsePicture(Gradient(64, 48)); // cells of 16 x 16
    // Eight entries, index i meaning zoom i + 1, from 100 % to 800 %.
    ASSERT_EQ(TileZoom()->count(), 8);
    for (int index = 0; index < 8; ++index) {
        const int zoom = index + 1;
        SCOPED_TRACE(zoom);
        TileZoom()->setCurrentIndex(index);
        EXPECT_EQ(TileZoom()->currentText(), QStringLiteral("%1 %").arg(zoom * 100));
        EXPECT_EQ(Tileset()->Zoom(), zoom);
        EXPECT_EQ(Tileset()->size(), QSize(64 * zoom, 48 * zoom));
        // A point on a boundary belongs to the cell before it at every zoom.
        const struct {
            int x, y;
            bool last;
            TRect cell;
        } clicks[] = {{1, 1, false, {0, 0, 16, 16}},
                      {16, 33, true, {0, 32, 16, 48}},
                      {17, 33, false, {16, 32, 32, 48}},
                      {63, 47, true, {48, 32, 64, 48}}};
        for (const auto& c : clicks) {
            ClickPicturePixel(c.x, c.y, c.last);
            EXPECT_EQ(Doc().CellRect(), c.cell) << "picture pixel " << c.x << ", " << c.y;
            // A cell's first pixel has the gradient colour of its top-left corner, which shows the
            // right cell reached the editor.
            EXPECT_EQ(Doc().CellBitmap().Pixel(0, 0), Color32(c.cell.Left, c.cell.Top, 100));
        }
        // Pixels are blocks; the grid line at x = 16 stays one screen pixel,
        // the last of that picture column, which a click gives to the cell
        // before: the line stands where a click changes cells.
        const QImage shown = Grab(Tileset());
        const QRgb pixel = qRgb(17, 5, 100);
        // Every screen pixel of picture column 17 shows the picture's colour; only one column of
        // screen pixels carries the line.
        for (int dx = 0; dx < zoom; ++dx)
            EXPECT_EQ(shown.pixel(17 * zoom + dx, 5 * zoom + zoom / 2), pixel);
        // 17 * zoom - 1 is the last screen pixel of picture column 16, and it shows pixel (16,
        // 5)'s colour with each channel inverted.
        EXPECT_EQ(shown.pixel(17 * zoom - 1, 5 * zoom), qRgb(255 - 16, 255 - 5, 155)) << "the line";
        // At 100 % picture column 16 has just the one screen pixel, which is the line.
        if (zoom > 1) {
            // The first screen pixel of column 16 still shows the picture's colour.
            EXPECT_EQ(shown.pixel(16 * zoom, 5 * zoom + 1), qRgb(16, 5, 100)) << "beside the line";
        }
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(View, TilesetZoom_CtrlWheelStepsOneNotchAtATimeTheWayTheCellEditorZooms)
{
    UsePicture(Gradient(64, 48));
    QWidget* box = Control<QScrollArea>("sbTileSet")->viewport();
    // Rolled toward the user the cell editor zooms in; so does the tileset.
    ClickTileset(5, 5);
    // The cell editor's scale before the one notch, used below to show that the tileset wheel
    // never changes it.
    const float scale = CellView()->Scale();
    Wheel(CellView()->viewport(), QPoint(10, 10), true, Qt::NoModifier);
    ASSERT_GT(CellView()->Scale(), scale);

    const struct {
        QWidget* over;
        QPoint at;
        // At zoom 2 the picture is 128 x 96, so (600, 100) in the scroll area's viewport lies
        // beside it yet still zooms.
        bool towardUser;
        Qt::KeyboardModifiers keys;
        int zoom;
    } steps[] = {
        {Tileset(), {5, 5}, true, Qt::ControlModifier, 2},
        {Tileset(), {5, 5}, true, Qt::ControlModifier, 3},
        {Tileset(), {5, 5}, false, Qt::ControlModifier, 2},
        {box, {600, 100}, true, Qt::ControlModifier, 3}, // beside the picture, in the box
        {Tileset(), {5, 5}, true, Qt::NoModifier, 3},    // without Ctrl the wheel scrolls
        {Tileset(), {5, 5}, false, Qt::ControlModifier, 2},
        {Tileset(), {5, 5}, false, Qt::ControlModifier, 1},
        {Tileset(), {5, 5}, false, Qt::ControlModifier, 1}, // 100 % is the least
    };
    for (const auto& s : steps) {
        Wheel(s.over, s.at, s.towardUser, s.keys);
        EXPECT_EQ(Tileset()->Zoom(), s.zoom);
        // The combo box follows the wheel, its index being the zoom minus one.
        EXPECT_EQ(TileZoom()->currentIndex(), s.zoom - 1);
    }
    for (int i = 0; i < 10; ++i)
        Wheel(Tileset(), {5, 5}, true, Qt::ControlModifier);
    EXPECT_EQ(Tileset()->Zoom(), 8) << "800 % is the most";
    // Only the one notch toward the user changed the cell editor, by a factor of 1.1.
    EXPECT_FLOAT_EQ(CellView()->Scale(), scale * 1.1f) << "the cell editor's zoom is its own";
}

TEST_F(View, TilesetZoom_IsKeptWhenAnotherFileIsOpened)
{
    const QString path = TempPath(QStringLiteral("other.sets"));
    WriteTilesetPicture(path.toStdString(), Gradient(32, 32), TTilesetGeometry{});
    // Index 2 is 300 %, so the opened 32 x 32 picture becomes 96 x 96 on screen.
    TileZoom()->setCurrentIndex(2);
    dialogs.FileAnswers = {path};
    Action("Open1")->trigger();
    ASSERT_EQ(Doc().TilesetImage().Width(), 32);
    EXPECT_EQ(Tileset()->Zoom(), 3);
    EXPECT_EQ(Tileset()->size(), QSize(96, 96));
}

// The frame: a black line on the cell's outer screen pixels, a white one
// inside it, at any zoom; gone when the picture is another.
TEST_F(View, Outline_FramesTheCellInTheEditorAndFollowsTheSelection)
{
    UsePicture(Gradient(64, 48));
    // An empty rectangle stands for no frame.
    EXPECT_EQ(Tileset()->Outline(), TRect{}) << "no cell yet";
    const QImage before = Grab(Tileset());

    // At 100 % screen and picture coordinates coincide, so (20, 40) selects cell {16, 32, 32, 48}
    // and the frame's outer edges are screen x 16 and 31 and y 32.
    ClickTileset(20, 40);
    EXPECT_EQ(Tileset()->Outline(), (TRect{16, 32, 32, 48}));
    QImage shown = Grab(Tileset());
    EXPECT_EQ(shown.pixel(16, 40), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(31, 40), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(24, 32), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(17, 40), qRgb(255, 255, 255));
    // y 46 lies just inside the bottom outer row 47, so it carries the white line.
    EXPECT_EQ(shown.pixel(24, 46), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(20, 40), before.pixel(20, 40)) << "the inside is the picture";

    ClickTileset(40, 5);
    EXPECT_EQ(Tileset()->Outline(), (TRect{32, 0, 48, 16}));
    shown = Grab(Tileset());
    // Selecting another cell redraws the old frame's place as plain picture.
    EXPECT_EQ(shown.pixel(16, 40), before.pixel(16, 40)) << "the old frame is gone";
    EXPECT_EQ(shown.pixel(17, 40), before.pixel(17, 40));
    EXPECT_EQ(shown.pixel(32, 5), qRgb(0, 0, 0));

    TileZoom()->setCurrentIndex(2);
    shown = Grab(Tileset());
    // At 300 % the cell {32, 0, 48, 16} starts at screen x 96 and ends at 143.
    EXPECT_EQ(shown.pixel(96, 20), qRgb(0, 0, 0)) << "on the outer screen pixel at 300 %";
    EXPECT_EQ(shown.pixel(97, 20), qRgb(255, 255, 255));
    // x 98 is column 32's last screen pixel, the grid line, which shows pixel (32, 6) inverted; 20
    // / 3 = 6 is the picture row.
    EXPECT_EQ(shown.pixel(98, 20), qRgb(255 - 32, 255 - 6, 155)) << "one screen pixel each, then the grid line";
    EXPECT_EQ(shown.pixel(99, 20), qRgb(33, 6, 100));
    EXPECT_EQ(shown.pixel(143, 20), qRgb(0, 0, 0));

    // Loading a picture, even an identical one, clears the frame.
    UsePicture(Gradient(64, 48));
    EXPECT_EQ(Tileset()->Outline(), TRect{}) << "the cell is not from this picture";
}

TEST_F(View, PixelGrid_IsOnFromScaleFourAndNeverChangesThePictureOrTheReadout)
{
    UsePicture(Gradient(64, 48));
    ClickTileset(20, 20); // scale 10
    QAction* grid = Action("PixelGrid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isCheckable());
    EXPECT_TRUE(grid->isChecked()) << "on by default";
    EXPECT_EQ(grid->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    // A copy taken before any grid changes, so the end of the test can show the cell's pixels were
    // never altered.
    const TBitmap32 cell(Doc().CellBitmap());

    // A line on the first screen column and row of every pixel after the first.
    EXPECT_EQ(CellShown(3, 2, 0, 5), CellPixel(3, 2) ^ Flipped);
    EXPECT_EQ(CellShown(3, 2, 5, 0), CellPixel(3, 2) ^ Flipped);
    // XORing twice would restore the pixel, so a crossing must be flipped once only.
    EXPECT_EQ(CellShown(3, 2, 0, 0), CellPixel(3, 2) ^ Flipped) << "a crossing is flipped once";
    EXPECT_EQ(CellShown(3, 2, 1, 5), CellPixel(3, 2));
    // Pixel column 0 has no line on its first screen column; the picture's edge needs none.
    EXPECT_EQ(CellShown(0, 2, 0, 5), CellPixel(0, 2)) << "nothing along the picture's edge";
    QTest::mouseMove(CellView()->viewport(), CellView()->BitmapToView(QPoint(3, 2)));
    const QString red = Control<QLabel>("lblRed")->text();
    // The cell starts at picture x 16, so pixel (3, 2) has red 16 + 3 = 19 even when the pointer
    // sits on a line.
    EXPECT_EQ(red, QStringLiteral("R:%1").arg(16 + 3)) << "the read-out under a line reads the pixel";

    grid->trigger();
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(CellView()->PixelGrid());
    EXPECT_EQ(CellShown(3, 2, 0, 5), CellPixel(3, 2));
    EXPECT_EQ(CellShown(3, 2, 0, 0), CellPixel(3, 2));
    QTest::mouseMove(CellView()->viewport(), CellView()->BitmapToView(QPoint(3, 2)) + QPoint(1, 1));
    EXPECT_EQ(Control<QLabel>("lblRed")->text(), red);

    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(grid->isChecked());
    // ShowsPixelGrid combines the setting with the scale; the table below shows lines start at
    // exactly 4.0.
    EXPECT_TRUE(CellView()->ShowsPixelGrid());
    const struct {
        float scale;
        bool lines;
    } scales[] = {{3.9f, false}, {4.0f, true}, {1.0f, false}, {50.0f, true}};
    for (const auto& s : scales) {
        CellView()->SetScale(s.scale);
        EXPECT_EQ(CellView()->ShowsPixelGrid(), s.lines) << s.scale;
        const QImage on = Grab(CellView()->viewport());
        CellView()->SetPixelGrid(false);
        const QImage off = Grab(CellView()->viewport());
        CellView()->SetPixelGrid(true);
        // The two grabs differ exactly when lines are drawn, so below scale 4 the setting has no
        // visible effect.
        EXPECT_EQ(on == off, !s.lines) << s.scale;
        if (s.lines) {
            // Offset (0, 2) lies on the vertical line of pixel (1, 1), which is flipped at every
            // scale with lines.
            EXPECT_EQ(CellShown(1, 1, 0, 2), CellPixel(1, 1) ^ Flipped) << s.scale;
        }
    }
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x)
            ASSERT_EQ(Doc().CellBitmap().Pixel(x, y), cell.Pixel(x, y)) << "the cell itself is untouched";
    EXPECT_FALSE(Doc().CellModified());
}

TEST_F(View, PixelGrid_IsRememberedAcrossRuns)
{
    // Alternating values make each run write a different setting, so reading back the old one
    // would fail.
    for (const bool on : {false, true, false}) {
        if (Action("PixelGrid1")->isChecked() != on)
            Action("PixelGrid1")->trigger();
        // The setting is stored by the time the window closes, so the new window reads it back.
        window->close();
        window = MakeWindow();
        EXPECT_EQ(Action("PixelGrid1")->isChecked(), on);
        EXPECT_EQ(CellView()->PixelGrid(), on);
    }
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(View, ZoomLabel_ShowsThePercentageAfterEveryZoomCommandAndWheelStep)
{
    auto* label = Control<QLabel>("lblZoom");
    EXPECT_EQ(label->text(), QString()) << "no cell at start, so no scale";
    UsePicture(Gradient(64, 48));
    ClickTileset(5, 5);
    // The cell opens at scale 10, shown as 1000 %.
    EXPECT_EQ(label->text(), QStringLiteral("1000 %"));
    // These factories return commands so the table below can store them as std::function.
    auto button = [this](const char* name) {
        return [this, name] { Control<QToolButton>(name)->click(); };
    };
    auto item = [this](const char* name) {
        return [this, name] { Action(name)->trigger(); };
    };
    auto wheel = [this](bool towardUser) {
        return [this, towardUser] { Wheel(CellView()->viewport(), QPoint(5, 5), towardUser, Qt::NoModifier); };
    };
    const struct {
        const char* command;
        std::function<void()> run;
        const char* shown;
    } steps[] = {
        {"Zoom In", button("btnZoomIn"), "1100 %"},
        {"Editing > Zoom In", item("ZoomIn1"), "1210 %"},
        {"Zoom Out", button("btnZoomOut"), "1100 %"},
        {"Editing > Zoom Out", item("ZoomOut1"), "1000 %"},
        {"Actual Size", button("btnActualSize"), "100 %"},
        {"wheel toward the user", wheel(true), "110 %"},
        {"wheel away", wheel(false), "100 %"},
        {"Editing > Actual Size", item("ActualSize1"), "100 %"},
        {"wheel away", wheel(false), "91 %"},
    };
    for (const auto& s : steps) {
        s.run();
        EXPECT_EQ(label->text(), QString::fromLatin1(s.shown)) << s.command;
    }
    // Below 10 % a decimal keeps the number from reading 0.
    CellView()->SetScale(0.05f);
    // 0.05 gives 5 %, shown with one decimal.
    EXPECT_EQ(label->text(), QStringLiteral("5.0 %"));
    // The label stays wide enough for a four-digit reading.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("5000 %")));
}

TEST_F(View, Swatches_OpenTheColourDialogOnTheirColour_OkKeepsTheAlphaAndCancelChangesNothing)
{
    const struct {
        const char* swatch;
        bool foreground;
    } cases[] = {{"pnlFore", true}, {"pnlBack", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swatch);
        auto* swatch = Control<QFrame>(c.swatch);
        auto colour = [&] { return c.foreground ? window->ForegroundColor() : window->BackgroundColor(); };
        // Alpha 0 in the foreground shows that the dialog's answer keeps an alpha the dialog never
        // sees.
        window->SetForegroundColor(Color32(1, 2, 3, 0)); // as picked from a palette picture with alpha 0
        window->SetBackgroundColor(Color32(4, 5, 6, 255));
        const TColor32 other = c.foreground ? window->BackgroundColor() : window->ForegroundColor();
        const TColor32 before = colour();
        dialogs.ColorInitials.clear();

        // An invalid QColor answers the dialog as Cancel.
        dialogs.ColorAnswer = QColor(); // Cancel
        QTest::mouseClick(swatch, Qt::LeftButton);
        ASSERT_EQ(dialogs.ColorInitials.size(), 1);
        // The dialog starts at the swatch's colour without its alpha.
        EXPECT_EQ(dialogs.ColorInitials[0], QColor(RedComponent(before), GreenComponent(before), BlueComponent(before)));
        EXPECT_EQ(colour(), before);

        dialogs.ColorAnswer = QColor(0x12, 0x34, 0x56);
        QTest::mouseClick(swatch, Qt::RightButton);
        EXPECT_EQ(dialogs.ColorInitials.size(), 1) << "a right click opens nothing";
        QTest::mouseClick(swatch, Qt::LeftButton);
        // The new colour takes the swatch's old alpha: 0 for the foreground, 255 for the
        // background.
        EXPECT_EQ(colour(), Color32(0x12, 0x34, 0x56, AlphaComponent(before))) << "the alpha it had";
        EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
        // Changing one swatch leaves the other one's colour alone.
        EXPECT_EQ(c.foreground ? window->BackgroundColor() : window->ForegroundColor(), other);
    }
}

// What a label shows of its text, drawn in the font it uses, fits its box:
// the ink of the text in that font, drawn without a box, is no wider and
// no higher.
void ExpectWholeText(const QLabel* label)
{
    // Only a TFitLabel reports the font it draws with, so every read-out label must be one.
    const auto* fit = dynamic_cast<const TFitLabel*>(label);
    ASSERT_NE(fit, nullptr) << label->objectName().toStdString();
    const QFont font = fit->ShownFont();
    const QRect box = label->contentsRect();
    const QFontMetrics metrics(font);
    EXPECT_LE(metrics.horizontalAdvance(label->text()), box.width()) << label->text().toStdString();
    EXPECT_LE(metrics.height(), box.height()) << label->text().toStdString();
    // Advance and height can differ from the ink when glyphs overhang, so the text is drawn onto a
    // white 200 x 60 image and the ink measured.
    QImage free(200, 60, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
        QPainter p(&free);
        p.setFont(font);
        p.setPen(Qt::black);
        // The baseline at 10 + ascent puts the top of the text near y 10, leaving a margin for ink
        // above the ascent.
        p.drawText(QPoint(10, 10 + metrics.ascent()), label->text());
    }
    // Extremes start outside the image, so any ink pixel narrows them; right staying -1 means no
    // ink at all.
    int left = 200, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (free.pixel(x, y) != qRgb(255, 255, 255)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the text leaves ink";
    EXPECT_LE(right - left + 1, box.width()) << label->text().toStdString();
    EXPECT_LE(bottom - top + 1, box.height()) << label->text().toStdString();
}

TEST_F(View, Readout_ShowsItsWholeTextAtTheDefaultWindowSize)
{
    EXPECT_EQ(window->size(), QSize(721, 589));
    // An all-white 24-bit picture makes every channel read 255, the widest three-digit value.
    TBitmap white(16, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            white.SetPixelRGB(x, y, 0x00FFFFFFu);
    UsePicture(white);
    ClickTileset(5, 5);
    // The pointer lands inside the block of pixel (4, 4), away from any grid line.
    QTest::mouseMove(CellView()->viewport(), CellView()->BitmapToView(QPoint(4, 4)) + QPoint(2, 2));
    const struct {
        const char* name;
        const char* text;
        int top;
    } labels[] = {{"lblGreen", "G:255", 1}, {"lblRed", "R:255", 14}, {"lblBlue", "B:255", 27}};
    for (const auto& l : labels) {
        const auto* label = Control<QLabel>(l.name);
        EXPECT_EQ(label->text(), QString::fromLatin1(l.text));
        EXPECT_EQ(label->geometry(), QRect(87, l.top, 41, 13)) << "the label keeps its place and size";
        ExpectWholeText(label);
    }
}

} // namespace
