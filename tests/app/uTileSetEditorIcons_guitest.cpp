/*
 * GUI tests that check the icons, captions and pressed state of the main window's menu items,
 * tool-bar buttons and tool-palette buttons. The rows of TCommandTable list which items and
 * buttons exist, and the tests look each one up by that name. Icons are compared by rendering them
 * to ARGB32 images with Rendered, and Renders checks that an icon draws something at 16 and 32
 * pixels. Pressed reads the checked buttons of the ToolButtons group, so the tool-selection tests
 * can check that mouse clicks, menu items and shortcuts all leave exactly one palette button
 * pressed.
 */
#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/uCommandTable.h"
#include "resources/uIcons.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using TKind = TCommandTable::TMenuRowKind;

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

QImage Rendered(const QIcon& icon, int size = 16)
{
    // Converting to ARGB32 gives every rendered icon the same pixel format, so two icons can be
    // compared image to image.
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The icon draws something: a picture of the right size, not all clear.
::testing::AssertionResult Renders(const QIcon& icon)
{
    if (icon.isNull())
        return ::testing::AssertionFailure() << "no icon";
    // Both sizes must give a square image of that size with at least one pixel whose alpha is not
    // zero; the scan stops at the first such pixel.
    for (const int size : {16, 32}) {
        const QImage image = Rendered(icon, size);
        if (image.size() != QSize(size, size))
            return ::testing::AssertionFailure() << "no picture at " << size;
        bool painted = false;
        for (int y = 0; y < size && !painted; ++y)
            for (int x = 0; x < size && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) != 0;
        if (!painted)
            return ::testing::AssertionFailure() << "fully transparent at " << size;
    }
    return ::testing::AssertionSuccess();
}

class CommandIcons : public MainWindowTest {
protected:
    QAction* Action(const char* name) const { return Control<QAction>(name); }
    QToolButton* Button(const char* name) const { return Control<QToolButton>(name); }

    // The palette buttons that are pressed now.
    QStringList Pressed() const
    {
        QStringList names;
        // Only buttons in the ToolButtons group are read, so a checked button outside it would not
        // show up here.
        for (const QAbstractButton* b : Control<QButtonGroup>("ToolButtons")->buttons())
            if (b->isChecked())
                names << b->objectName();
        return names;
    }
};

} // namespace

TEST_F(CommandIcons, EveryMenuItemAndSubmenuShowsAnIcon)
{
    for (const TCommandTable::TMenuRow& row : TCommandTable::Menus()) {
        // Separators and other row kinds have no action of their own to check.
        if (row.Kind != TKind::Item && row.Kind != TKind::Submenu)
            continue;
        SCOPED_TRACE(row.Name);
        const QAction* action = Action(row.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(Renders(action->icon()));
    }
    // File1 is a top-level menu on the menu bar, which must stay without an icon.
    EXPECT_TRUE(Action("File1")->icon().isNull()) << "the menu bar shows captions only";
}

TEST_F(CommandIcons, ToolBarAndPaletteButtonsShowTheirIconAlone)
{
    std::vector<const char*> names;
    for (const TCommandTable::TToolBarRow& row : TCommandTable::ToolBar())
        if (*row.Name)
            names.push_back(row.Name);
    for (const TCommandTable::TPaletteRow& row : TCommandTable::Palette())
        names.push_back(row.Name);
    // Thirty-four buttons from the named tool-bar rows and the palette rows together.
    EXPECT_EQ(names.size(), 34u) << "the tool bar and every tool, the eraser included";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QToolButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(Renders(button->icon()));
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
    }
}

TEST_F(CommandIcons, PaletteButtonsKeepTheirSizeAndAreCheckable)
{
    for (const TCommandTable::TPaletteRow& row : TCommandTable::Palette()) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Button(row.Name)->size(), QSize(50, 26));
        EXPECT_TRUE(Button(row.Name)->isCheckable());
    }
}

// The icon a command's row names is the one its item or button shows.
TEST_F(CommandIcons, ACommandShowsThePictureItsRowNames)
{
    EXPECT_EQ(Rendered(Button("btnPen")->icon()), Rendered(NamedIcon(QStringLiteral("pen"))));
    EXPECT_EQ(Rendered(Action("Up1")->icon()), Rendered(NamedIcon(QStringLiteral("nudge-up"))));
}

// A menu item that runs what a tool-bar button runs shows the same picture.
TEST_F(CommandIcons, MenuItemsShowTheIconOfTheirToolBarTwin)
{
    int twins = 0;
    for (const TCommandTable::TMenuRow& item : TCommandTable::Menus()) {
        if (item.Kind != TKind::Item)
            continue;
        for (const TCommandTable::TToolBarRow& button : TCommandTable::ToolBar()) {
            // Twins are found by matching command names; each match must render the same picture
            // on the menu item and on the button.
            if (!*button.Name || Text(button.Command.Name) != Text(item.Command.Name))
                continue;
            SCOPED_TRACE(std::string(item.Name) + " and " + button.Name);
            ++twins;
            EXPECT_EQ(Rendered(Action(item.Name)->icon()), Rendered(Button(button.Name)->icon()));
        }
    }
    // Seventeen pairs are expected, one for each named tool-bar button.
    EXPECT_EQ(twins, 17) << "every tool-bar button has a menu twin";
}

// The Tools menu shows the pictures of the tool palette.
TEST_F(CommandIcons, ToolsMenuItemsShowTheIconOfTheirPaletteButton)
{
    struct Pair {
        const char* item;
        const char* button;
    };
    for (const Pair p : {Pair{"Cursor1", "btnCursor"}, Pair{"Pen1", "btnPen"}, Pair{"Line1", "btnLine"},
                         Pair{"Rectangle1", "btnRectangle"}, Pair{"Fill1", "btnFill"}, Pair{"Spray1", "btnSpray"},
                         Pair{"Ellipsde1", "btnEllipse"}, Pair{"Gradient1", "ToolButton17"},
                         Pair{"GradientVertical1", "ToolButton18"}, Pair{"GradientDiagonal1", "ToolButton19"},
                         Pair{"Rectangle2", "ToolButton20"}, Pair{"Ellipse1", "ToolButton22"},
                         Pair{"MirrorPen1", "btnMirrorPen"}, Pair{"EyeDropper1", "btnEyeDropper"},
                         Pair{"Other1", "btnColorReplace"}, Pair{"Text1", "ToolButton15"}}) {
        SCOPED_TRACE(p.item);
        EXPECT_EQ(Rendered(Action(p.item)->icon()), Rendered(Button(p.button)->icon()));
    }
}

// Different commands are told apart by their pictures.
TEST_F(CommandIcons, PaletteButtonsShowDifferentPictures)
{
    QList<QImage> seen;
    for (const TCommandTable::TPaletteRow& row : TCommandTable::Palette()) {
        SCOPED_TRACE(row.Name);
        const QImage image = Rendered(Button(row.Name)->icon());
        // Each palette icon is compared with all earlier ones, so any two identical pictures fail.
        EXPECT_FALSE(seen.contains(image));
        seen << image;
    }
}

TEST_F(CommandIcons, TheCursorButtonIsPressedAtStart)
{
    EXPECT_EQ(Pressed(), QStringList{QStringLiteral("btnCursor")});
}

TEST_F(CommandIcons, ThePressedPaletteButtonFollowsTheToolChosenByButton)
{
    for (const TCommandTable::TPaletteRow& row : TCommandTable::Palette()) {
        SCOPED_TRACE(row.Name);
        QTest::mouseClick(Button(row.Name), Qt::LeftButton);
        // Clicking a button must leave only that button pressed in the group.
        EXPECT_EQ(Pressed(), QStringList{Text(row.Name)});
    }
    QTest::mouseClick(Button("btnCursor"), Qt::LeftButton);
    EXPECT_EQ(Pressed(), QStringList{QStringLiteral("btnCursor")});
}

TEST_F(CommandIcons, ThePressedPaletteButtonFollowsTheToolChosenFromTheMenu)
{
    struct Case {
        const char* item;
        const char* pressed;
    };
    const Case cases[] = {
        {"Pen1", "btnPen"},
        {"Line1", "btnLine"},
        {"Rectangle1", "btnRectangle"},
        {"Fill1", "btnFill"},
        {"Spray1", "btnSpray"},
        {"Ellipsde1", "btnEllipse"},
        {"Gradient1", "ToolButton17"},
        {"GradientVertical1", "ToolButton18"},
        {"GradientDiagonal1", "ToolButton19"},
        {"Rectangle2", "ToolButton20"},
        {"Ellipse1", "ToolButton22"},
        {"MirrorPen1", "btnMirrorPen"},
        {"EyeDropper1", "btnEyeDropper"},
        {"Other1", "btnColorReplace"},
        {"Cursor1", "btnCursor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Action(c.item)->trigger();
        EXPECT_EQ(Pressed(), QStringList{Text(c.pressed)});
    }
}

TEST_F(CommandIcons, AShortCutMovesThePressedButtonToo)
{
    // Ctrl+3 picks the line tool and Alt+5 the tool whose button is ToolButton22; each shortcut
    // must also move the pressed button.
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Line);
    EXPECT_EQ(Pressed(), QStringList{QStringLiteral("btnLine")});
    QTest::keyClick(window.get(), Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::SunburstGradient);
    EXPECT_EQ(Pressed(), QStringList{QStringLiteral("ToolButton22")});
}

// Pressing the pressed button again leaves it pressed: a tool is always on.
TEST_F(CommandIcons, PressingTheActiveToolAgainKeepsItPressed)
{
    QTest::mouseClick(Button("btnPen"), Qt::LeftButton);
    QTest::mouseClick(Button("btnPen"), Qt::LeftButton);
    EXPECT_EQ(window->StrokeEngine().ToolKind, TToolKind::Pen);
    EXPECT_EQ(Pressed(), QStringList{QStringLiteral("btnPen")});
}
