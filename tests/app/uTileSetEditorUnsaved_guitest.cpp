/*
 * Drives each way the window can drop unsaved work (closing it, New, Open and a recent file)
 * against three states of the work and each answer to the save question. It then checks saves that
 * fail or get no name, grid changes that do or do not count, and the replace question of Save As.
 * OpenLevel writes two .sets files and opens them so that other.sets sits in the recent-files
 * menu. Make puts cell (1, 1) in the editor and changes it as asked, Drop runs one drop and
 * reports whether the work left, and SavedCellPixel reads back from disk what a save wrote.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <functional>
#include <string>

#include "tests/app/MainWindowFixture.h"
#include "tests/platform/FileTestHelpers.h"
#include "tests/ui/Controls.h"
#include "tileset/formats/uFileFormats.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// What the work is when something would drop it.
enum class TWork { TilesetChanged, OnlyCellChanged, Nothing };
// The ways the work can be dropped.
enum class TDrop { Close, New, Open, RecentFile };

// Names for SCOPED_TRACE, so a failing case in the nested loops says which drop, work and answer
// it was.
const char* Name(TWork work)
{
    switch (work) {
    case TWork::TilesetChanged: return "tileset changed";
    case TWork::OnlyCellChanged: return "only the cell changed";
    case TWork::Nothing: return "nothing changed";
    }
    // Reached only by a value outside the enumerators, since the switch has no default; it keeps
    // every path returning.
    return "";
}

const char* Name(TDrop drop)
{
    switch (drop) {
    case TDrop::Close: return "close";
    case TDrop::New: return "New";
    case TDrop::Open: return "Open";
    case TDrop::RecentFile: return "a recent file";
    }
    return "";
}

const char* Name(TSaveAnswer answer)
{
    switch (answer) {
    case TSaveAnswer::Save: return "Save";
    case TSaveAnswer::DontSave: return "Don't Save";
    case TSaveAnswer::Cancel: return "Cancel";
    }
    return "";
}

class Unsaved : public MainWindowTest {
protected:
    // level.sets, 32 x 32 in 8 x 8 cells, opened; other.sets beside it.
    void OpenLevel()
    {
        level = TempPath(QStringLiteral("level.sets"));
        other = TempPath(QStringLiteral("other.sets"));
        // level.sets is 32 wide and other.sets 16 wide, so a later width check tells which picture
        // a file holds.
        WriteTilesetPicture(level.toStdString(), Gradient(32, 32), {8, 8, 8, 0, 4, 4});
        WriteTilesetPicture(other.toStdString(), Gradient(16, 16), {8, 8, 8, 0, 2, 2});
        Trigger("Open1", level);
        // ASSERT may be used here because the helper returns void; a failure ends the test.
        ASSERT_EQ(Doc().CurrentFileName(), level);
        // "other" in the recent files, "level" open.
        Trigger("Open1", other);
        // Opening level.sets after other.sets makes level current and leaves other in the
        // recent-files menu for the RecentFile drop.
        Trigger("Open1", level);
        ASSERT_FALSE(Doc().TilesetModified());
    }

    void Trigger(const char* action, const QString& answer = {})
    {
        // With an empty answer nothing is queued, so an action that shows no file dialog leaves no
        // answer behind for a later one.
        if (!answer.isEmpty())
            dialogs.FileAnswers << answer;
        window->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    // The cell (1, 1) in the editor, then the work asked for.
    void Make(TWork work)
    {
        // In 8 x 8 cells, 12 / 8 = 1 in both axes, so this selects cell (1, 1), whose first pixel
        // lies at (8, 8).
        ClickTileset(12, 12);
        switch (work) {
        case TWork::TilesetChanged:
            Trigger("Invert1");
            // Replace Cell writes the inverted cell into the tileset; as the assertions below
            // require, this makes the tileset modified and leaves the cell unmodified.
            Trigger("ReplaceCell1");
            break;
        case TWork::OnlyCellChanged:
            Trigger("Invert1");
            break;
        case TWork::Nothing:
            break;
        }
        // The two flags are checked to be exclusive, so each kind of work is recognised in exactly
        // one way.
        ASSERT_EQ(Doc().TilesetModified(), work == TWork::TilesetChanged);
        ASSERT_EQ(Doc().CellModified(), work == TWork::OnlyCellChanged);
    }

    // Runs the drop; whether the work was dropped (the window closed, or
    // another tileset came).
    bool Drop(TDrop drop)
    {
        switch (drop) {
        case TDrop::Close:
            window->close();
            // A close refused by the save question leaves the window visible, so visibility tells
            // whether the work was dropped.
            return !window->isVisible();
        case TDrop::New:
            // The New dialog is accepted without being shown; OnExec is reset afterwards so later
            // dialogs run normally.
            dialogs.OnExec = [](QDialog&) { return int(QDialog::Accepted); };
            Trigger("New1");
            dialogs.OnExec = nullptr;
            // Only a new tileset has an empty file name, so this is true only when New went
            // through.
            return Doc().CurrentFileName().isEmpty();
        case TDrop::Open:
            Trigger("Open1", other);
            // Cancel leaves the file dialog unasked.
            dialogs.FileAnswers.clear();
            return Doc().CurrentFileName() == other;
        case TDrop::RecentFile:
            // The first action whose text ends with other's path is triggered; when none matches
            // nothing runs and the check below returns false.
            for (QAction* a : window->findChild<QMenu*>(QStringLiteral("RecentFiles1Menu"))->actions())
                if (a->text().endsWith(other)) {
                    a->trigger();
                    break;
                }
            return Doc().CurrentFileName() == other;
        }
        // Reached only by a value outside the enumerators.
        return false;
    }

    // The colour of cell (1, 1)'s first pixel in level.sets as it is on disk.
    TColor32 SavedCellPixel() const { return ReadTilesetPicture(level.toStdString()).Picture.PixelRGB(8, 8); }

    QString level;
    QString other;
};

} // namespace

TEST_F(Unsaved, EachDropPointAsksOnlyWhenSomethingChanged_AndEachAnswerDoesWhatItSays)
{
    // The gradient's pixel at (8, 8); the mask keeps only the low 24 bits of the value.
    const TColor32 original = Color32(8, 8, 100) & 0x00FFFFFFu;
    // Bitwise not turns each byte b into 255 - b, so 8 becomes 247 and 100 becomes 155, which is
    // what Invert is expected to write.
    const TColor32 inverted = ~original & 0x00FFFFFFu;
    // 4 drops x 3 states of work x 3 answers make 36 cases, each in a fresh window.
    for (const TDrop drop : {TDrop::Close, TDrop::New, TDrop::Open, TDrop::RecentFile})
        for (const TWork work : {TWork::TilesetChanged, TWork::OnlyCellChanged, TWork::Nothing})
            for (const TSaveAnswer answer : {TSaveAnswer::Save, TSaveAnswer::DontSave, TSaveAnswer::Cancel}) {
                SCOPED_TRACE(std::string(Name(drop)) + ", " + Name(work) + ", " + Name(answer));
                // A new window each time keeps a window closed or switched to another file by an
                // earlier case from being reused.
                window = MakeWindow();
                dialogs.SaveQuestions.clear();
                dialogs.SaveQuestionTitles.clear();
                OpenLevel();
                Make(work);
                // A single answer is queued, so a second save question would find none.
                dialogs.SaveAnswers = {answer};
                const bool dropped = Drop(drop);
                EXPECT_TRUE(dialogs.Stops.isEmpty()) << dialogs.Stops.join(u'\n').toStdString();

                // With nothing changed no question is asked, the drop goes through and the file
                // stays as written.
                if (work == TWork::Nothing) {
                    EXPECT_TRUE(dialogs.SaveQuestions.isEmpty()) << "nothing to ask about";
                    EXPECT_TRUE(dropped);
                    EXPECT_EQ(SavedCellPixel(), original);
                    continue;
                }
                ASSERT_EQ(dialogs.SaveQuestions.size(), 1);
                EXPECT_TRUE(dialogs.SaveQuestions[0].startsWith(QStringLiteral("Save changes to level.sets?")))
                    << dialogs.SaveQuestions[0].toStdString();
                // The question mentions "Only the cell" exactly when the work is only in the
                // editor.
                EXPECT_EQ(dialogs.SaveQuestions[0].contains(QStringLiteral("Only the cell")),
                          work == TWork::OnlyCellChanged);
                EXPECT_EQ(dialogs.SaveQuestionTitles[0], QStringLiteral("level.sets")) << "the application title";
                switch (answer) {
                case TSaveAnswer::Save:
                    EXPECT_TRUE(dropped);
                    // This holds for the cell-only case too, so Save writes the editor's cell into
                    // the tileset before the file is written.
                    EXPECT_EQ(SavedCellPixel(), inverted) << "saved, the cell written back first";
                    break;
                case TSaveAnswer::DontSave:
                    EXPECT_TRUE(dropped);
                    EXPECT_EQ(SavedCellPixel(), original) << "the file as it was";
                    break;
                case TSaveAnswer::Cancel:
                    EXPECT_FALSE(dropped);
                    EXPECT_EQ(Doc().CurrentFileName(), level);
                    EXPECT_EQ(SavedCellPixel(), original);
                    // Cancel leaves both flags as Make set them.
                    EXPECT_EQ(Doc().TilesetModified(), work == TWork::TilesetChanged) << "nothing changed";
                    EXPECT_EQ(Doc().CellModified(), work == TWork::OnlyCellChanged);
                    break;
                }
            }
}

TEST_F(Unsaved, ASaveThatFailsOrIsNotGivenANameKeepsTheWindowAndTheWork)
{
    OpenLevel();
    Make(TWork::TilesetChanged);
    {
        // Only the tileset's save: the recovery copy saves on a thread of
        // its own.
        const filetest::TFailingSaves failing(0, "level.sets");
        dialogs.SaveAnswers = {TSaveAnswer::Save};
        // The save fails, so the window must stay open with the work kept.
        window->close();
    }
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.Stops.size(), 1) << "the failure is shown";
    EXPECT_TRUE(dialogs.Stops[0].startsWith(QStringLiteral("Cannot create file"))) << dialogs.Stops[0].toStdString();
    EXPECT_TRUE(Doc().TilesetModified());

    // A new tileset has no name: Save asks for one, and Cancel there keeps
    // the work too.
    dialogs.Stops.clear();
    dialogs.SaveAnswers = {TSaveAnswer::DontSave};
    // The New dialog is accepted without being shown, and the Don't Save answer above lets
    // level.sets' work go.
    dialogs.OnExec = [](QDialog&) { return int(QDialog::Accepted); };
    Trigger("New1");
    dialogs.OnExec = nullptr;
    // In the new tileset this selects its first cell, which Invert then changes in the editor
    // only.
    ClickTileset(4, 4);
    Trigger("Invert1");
    dialogs.SaveAnswers = {TSaveAnswer::Save};
    dialogs.SaveQuestions.clear();
    // Save is answered but no file name is queued, so the file dialog returns none and the close
    // is refused.
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.SaveQuestions.size(), 1);
    EXPECT_TRUE(dialogs.SaveQuestions[0].startsWith(QStringLiteral("Save changes to the new tileset?")));
    EXPECT_TRUE(Doc().CellModified()) << "the cell is not written back when no file was chosen";

    // Given a name, it writes the cell back and saves there.
    const QString named = TempPath(QStringLiteral("named.sets"));
    dialogs.SaveAnswers = {TSaveAnswer::Save};
    dialogs.FileAnswers << named;
    // The question is asked again; with a name queued the cell is written back first and the
    // tileset is saved under named.sets before the window closes.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(named));
    EXPECT_EQ(Doc().CurrentFileName(), named);
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(Unsaved, AGridChangeCountsWhereTheFileKeepsTheGrid)
{
    OpenLevel();
    // A .sets file stores its grid, so a width that differs from the saved 8 counts as a change to
    // the tileset.
    Control<TSpinEdit>("seTW")->SetValue(16);
    EXPECT_TRUE(Doc().TilesetModified()) << "a .sets file keeps its grid";
    // The flag follows whether the grid differs from the saved one, not whether it was ever
    // changed.
    Control<TSpinEdit>("seTW")->SetValue(8);
    EXPECT_FALSE(Doc().TilesetModified()) << "back to the saved grid";

    const QString png = TempPath(QStringLiteral("sheet.png"));
    WriteTilesetPicture(png.toStdString(), Gradient(32, 32), {});
    Trigger("Open1", png);
    // A PNG stores no grid, so changing it does not mark the tileset modified, and closing then
    // asks nothing.
    Control<TSpinEdit>("seTW")->SetValue(4);
    EXPECT_FALSE(Doc().TilesetModified()) << "a PNG keeps no grid";
    window->close();
    EXPECT_TRUE(dialogs.SaveQuestions.isEmpty());
}

TEST_F(Unsaved, SaveDialogsAskBeforeReplacingAFile)
{
    OpenLevel();
    dialogs.ConfirmAnswers = {false};
    // other.sets exists, so Save As asks; answering false must leave both the document's name and
    // the file untouched.
    Trigger("SaveAs1", other);
    ASSERT_EQ(dialogs.Confirms.size(), 1);
    EXPECT_TRUE(dialogs.Confirms[0].contains(QStringLiteral("already exists"))) << dialogs.Confirms[0].toStdString();
    EXPECT_TRUE(dialogs.Confirms[0].endsWith(QStringLiteral("[&Replace|&Cancel]"))) << "Cancel is the default";
    EXPECT_EQ(Doc().CurrentFileName(), level) << "not replaced";
    // Still the 16-wide picture, so nothing was written over other.sets.
    EXPECT_EQ(ReadTilesetPicture(other.toStdString()).Picture.Width(), 16);

    dialogs.ConfirmAnswers = {true};
    Trigger("SaveAs1", other);
    EXPECT_EQ(Doc().CurrentFileName(), other);
    // The 32-wide picture of level is now in other.sets.
    EXPECT_EQ(ReadTilesetPicture(other.toStdString()).Picture.Width(), 32) << "replaced";

    // A new name asks nothing.
    dialogs.Confirms.clear();
    // fresh.sets does not exist yet, so the confirmation list must stay empty.
    Trigger("SaveAs1", TempPath(QStringLiteral("fresh.sets")));
    EXPECT_TRUE(dialogs.Confirms.isEmpty());
}
