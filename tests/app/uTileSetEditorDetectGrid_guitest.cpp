// The grid found in a picture's pixels: offered beside the settings after a
// PNG or BMP is opened, taken only with "Use", and put into the settings at
// any time by Editing > Detect Grid.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <map>
#include <random>

#include "tests/app/MainWindowFixture.h"
#include "tests/tileset/LinedSheet.h"
#include "tileset/formats/uFileFormats.h"
#include "tileset/uGridProposal.h"
#include "ui/uGridDetectionRunner.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

TBitmap Noise()
{
    TBitmap picture(96, 80, 24);
    std::mt19937 random(11);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixelRGB(x, y, random() & 0x00FFFFFFu);
    return picture;
}

// One round sprite on a plain background.
TBitmap OneSprite()
{
    TBitmap picture(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 30, dy = y - 34;
            picture.SetPixelRGB(x, y, dx * dx + dy * dy < 400 ? TColor32(0x203040 + x * 0x020100) : 0x00FFFFFFu);
        }
    return picture;
}

// Tiles of 16 x 16 in pairs alike: cells 32 wide fit nearly as well.
TBitmap PairedTiles()
{
    TBitmap picture(192, 144, 24);
    std::mt19937 random(5);
    for (int row = 0; row < 9; ++row)
        for (int pair = 0; pair < 6; ++pair) {
            const TColor32 colour = random() & 0x00FFFFFFu, detail = random() & 0x00FFFFFFu;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x)
                    picture.SetPixelRGB(pair * 32 + x, row * 16 + y,
                                        (x % 16 > 9 && y > 9 ? detail : colour) ^ (x >= 16 ? 0x10u : 0u));
        }
    return picture;
}

class DetectedGrid : public MainWindowTest {
protected:
    QString Write(const QString& name, const TBitmap& picture, const TTilesetGeometry& grid = {})
    {
        const QString path = TempPath(name);
        WriteTilesetPicture(path.toStdString(), picture, grid);
        return path;
    }

    // Opens the file and waits for the search of its grid to end.
    void Open(const QString& path)
    {
        OpenWithoutWaiting(path);
        WaitForDetection();
    }

    void OpenWithoutWaiting(const QString& path)
    {
        dialogs.FileAnswers << path;
        window->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
    }

    const TGridDetectionRunner& Detection() const
    {
        return *window->findChild<TGridDetectionRunner*>(QStringLiteral("gridDetection"));
    }

    void WaitForDetection() { QTRY_VERIFY_WITH_TIMEOUT(!Detection().Running(), 20000); }

    void Trigger(const char* name) { Control<QAction>(name)->trigger(); }

    bool Offered() const
    {
        return Control<QLabel>("lblDetectedGrid")->isVisible() &&
               Control<QPushButton>("btnUseDetectedGrid")->isVisible();
    }

    // The seven values the spin edits show.
    TTilesetGeometry Shown() const
    {
        return {Control<TSpinEdit>("seTW")->Value(),   Control<TSpinEdit>("seTH")->Value(),
                Control<TSpinEdit>("seCell")->Value(), Control<TSpinEdit>("Skip")->Value(),
                Control<TSpinEdit>("seCols")->Value(), Control<TSpinEdit>("seRows")->Value(),
                Control<TSpinEdit>("Margin")->Value()};
    }
};

TEST_F(DetectedGrid, OpeningASheetOffersItsGrid_AndOnlyUseChangesTheSettings)
{
    const TTilesetGeometry before = Shown();
    ASSERT_NE(before, LinedSheetGrid);
    Open(Write(QStringLiteral("sheet.png"), LinedSheet()));
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Control<QLabel>("lblDetectedGrid")->text(),
              QStringLiteral("Grid found: 16 x 16 pixels, skip 1, margin 1, 4 x 3 cells"));
    EXPECT_EQ(Shown(), before) << "nothing changes before Use";
    EXPECT_EQ(Doc().Geometry(), before);
    EXPECT_FALSE(Doc().TilesetModified());

    QTest::mouseClick(Control<QPushButton>("btnUseDetectedGrid"), Qt::LeftButton);
    EXPECT_EQ(Shown(), LinedSheetGrid);
    EXPECT_EQ(Doc().Geometry(), LinedSheetGrid);
    EXPECT_FALSE(Offered()) << "the line goes once used";
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

// Opening returns before the search ends; the line arrives when it does,
// and a search for a picture no longer open hands on nothing.
TEST_F(DetectedGrid, TheLineArrivesAfterOpening_AndAStaleResultIsDropped)
{
    OpenWithoutWaiting(Write(QStringLiteral("sheet.png"), LinedSheet()));
    EXPECT_TRUE(Detection().Running());
    EXPECT_FALSE(Offered()) << "opening does not wait for the search";
    QTRY_VERIFY_WITH_TIMEOUT(Offered(), 20000);
    EXPECT_EQ(Control<QLabel>("lblDetectedGrid")->text(), GridProposalText(LinedSheetGrid));

    // The sheet's search still runs when the noise is opened over it.
    OpenWithoutWaiting(Write(QStringLiteral("sheet2.png"), LinedSheet()));
    OpenWithoutWaiting(Write(QStringLiteral("noise.png"), Noise()));
    WaitForDetection();
    QTest::qWait(50); // room for the sheet's result, were it handed on
    EXPECT_FALSE(Offered());
    QTest::mouseClick(Control<QPushButton>("btnUseDetectedGrid"), Qt::LeftButton);
    EXPECT_NE(Doc().Geometry(), LinedSheetGrid);
}

// A second grid nearly as likely is named in the same line, and its own
// button takes it.
TEST_F(DetectedGrid, ASecondGridFoundIsOfferedBesideTheFirst)
{
    const std::vector<TTilesetGeometry> grids = ProposedGrids(PairedTiles(), Doc().Geometry());
    ASSERT_EQ(grids.size(), 2u);
    Open(Write(QStringLiteral("paired.png"), PairedTiles()));
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Control<QLabel>("lblDetectedGrid")->text(), GridProposalText(grids[0], grids[1]));
    ASSERT_TRUE(Control<QPushButton>("btnUseSecondGrid")->isVisible());
    QTest::mouseClick(Control<QPushButton>("btnUseSecondGrid"), Qt::LeftButton);
    EXPECT_EQ(Doc().Geometry(), grids[1]);
    EXPECT_FALSE(Offered());
    EXPECT_FALSE(Control<QPushButton>("btnUseSecondGrid")->isVisible());

    Open(Write(QStringLiteral("sheet.png"), LinedSheet()));
    ASSERT_TRUE(Offered());
    EXPECT_FALSE(Control<QPushButton>("btnUseSecondGrid")->isVisible()) << "one grid, one button";
}

TEST_F(DetectedGrid, OnlyPicturesWithoutAGridOfTheirOwnAndWithAGridFoundAreOffered)
{
    const struct {
        const char* name;
        TBitmap picture;
        bool offered;
    } cases[] = {
        {"sheet.bmp", LinedSheet(), true},
        {"noise.png", Noise(), false},
        {"sprite.png", OneSprite(), false},
        // A tileset file brings its own grid, even one that differs.
        {"sheet.sets", LinedSheet(), false},
        {"sheet.tsx", LinedSheet(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Write(QString::fromLatin1(c.name), c.picture, {8, 8, 8, 0, 2, 2}));
        EXPECT_EQ(Offered(), c.offered);
    }
    // A sheet whose grid is already the one in use offers nothing.
    Doc().SetGeometry(LinedSheetGrid);
    Open(Write(QStringLiteral("again.png"), LinedSheet()));
    EXPECT_FALSE(Offered());
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(DetectedGrid, TheOfferGoesWhenTheUserChangesTheGridOrStartsAfresh)
{
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"a skip typed", [this] { QTest::keyClick(Control<TSpinEdit>("Skip"), Qt::Key_Up); }},
        {"another file opened", [this] { Open(Write(QStringLiteral("noise.png"), Noise())); }},
        {"a new tileset",
         [this] {
             dialogs.OnExec = [](QDialog&) { return int(QDialog::Accepted); };
             Trigger("New1");
             dialogs.OnExec = nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc().SetGeometry({});
        Open(Write(QStringLiteral("sheet.png"), LinedSheet()));
        ASSERT_TRUE(Offered());
        c.act();
        EXPECT_FALSE(Offered());
        EXPECT_NE(Doc().Geometry(), LinedSheetGrid) << "the grid found was not taken";
    }
}

TEST_F(DetectedGrid, TypingTheTileSizeOffersTheRestOfTheGrid)
{
    UsePicture(LinedSheet());
    Doc().SetGeometry({8, 8, 8, 0, 2, 2});
    ASSERT_FALSE(Offered());
    Control<TSpinEdit>("seTW")->SetValue(16);
    Control<TSpinEdit>("seTH")->SetValue(16);
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Control<QLabel>("lblDetectedGrid")->text(), GridProposalText(LinedSheetGrid));
    EXPECT_EQ(Doc().Geometry(), (TTilesetGeometry{16, 16, 8, 0, 2, 2})) << "only what was typed changes before Use";
    QTest::mouseClick(Control<QPushButton>("btnUseDetectedGrid"), Qt::LeftButton);
    EXPECT_EQ(Doc().Geometry(), LinedSheetGrid);
    EXPECT_FALSE(Offered());

    // Noise shows no grid of its own, but cells of the size typed fill it.
    UsePicture(Noise());
    Control<TSpinEdit>("seTW")->SetValue(12);
    Control<TSpinEdit>("seTH")->SetValue(10);
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Control<QLabel>("lblDetectedGrid")->text(),
              QStringLiteral("Grid found: 12 x 10 pixels, skip 0, 8 x 8 cells"));
    // A skip typed by hand is the user's: the offer goes.
    QTest::keyClick(Control<TSpinEdit>("Skip"), Qt::Key_Up);
    EXPECT_FALSE(Offered());
    EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();
}

TEST_F(DetectedGrid, DetectGridFillsTheSettings_OrSaysNoneWasFoundAndChangesNothing)
{
    UsePicture(LinedSheet());
    Trigger("DetectGrid1");
    EXPECT_EQ(Shown(), LinedSheetGrid);
    EXPECT_EQ(Doc().Geometry(), LinedSheetGrid);
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    UsePicture(Noise());
    Trigger("DetectGrid1");
    EXPECT_EQ(dialogs.Messages, QStringList{QStringLiteral("No grid was found in the picture.")});
    EXPECT_EQ(Shown(), LinedSheetGrid);
    EXPECT_EQ(Doc().Geometry(), LinedSheetGrid);
}

TEST_F(DetectedGrid, ShowingTheOfferMovesNoOtherControl)
{
    const auto places = [this] {
        std::map<QString, QRect> rects;
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && w->isVisible())
                rects[w->objectName()] = QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        return rects;
    };
    // Shown, then taken: the same picture with and without the line.
    Open(Write(QStringLiteral("sheet.png"), LinedSheet()));
    ASSERT_TRUE(Offered());
    std::map<QString, QRect> shown = places();
    const QRect line = shown.at(QStringLiteral("lblDetectedGrid"));
    EXPECT_GE(line.width(), Control<QLabel>("lblDetectedGrid")->sizeHint().width()) << "in its own font";
    const QRect use = shown.at(QStringLiteral("btnUseDetectedGrid"));
    shown.erase(QStringLiteral("lblDetectedGrid"));
    shown.erase(QStringLiteral("btnUseDetectedGrid"));
    QTest::mouseClick(Control<QPushButton>("btnUseDetectedGrid"), Qt::LeftButton);
    const std::map<QString, QRect> before = places();
    EXPECT_EQ(shown, before);

    // The whole line shows, in the band beside the title, clear of the margin.
    const QRect margin = before.at(QStringLiteral("Margin"));
    const QRect group = before.at(QStringLiteral("gbTilesetOptions"));
    EXPECT_GT(line.left(), margin.right());
    EXPECT_GT(use.left(), line.right());
    EXPECT_LE(use.right(), group.right());
    EXPECT_EQ(line.top(), margin.top());
    EXPECT_LE(line.bottom(), margin.bottom());
}

TEST_F(DetectedGrid, AFileNamedOnTheCommandLineIsOfferedItsGridInFull)
{
    // Opened before the window is first shown and laid out.
    window = MakeWindow({Write(QStringLiteral("sheet.png"), LinedSheet())});
    WaitForDetection();
    ASSERT_TRUE(Offered());
    const auto* line = Control<QLabel>("lblDetectedGrid");
    EXPECT_EQ(line->text(), GridProposalText(LinedSheetGrid));
    EXPECT_GE(line->width(), line->sizeHint().width());
    EXPECT_LE(Control<QPushButton>("btnUseDetectedGrid")->geometry().right(), line->parentWidget()->width());
}

} // namespace
