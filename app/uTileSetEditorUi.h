#pragma once

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QSplitter;
class QString;
class QTabWidget;
class QWidget;
class QToolBar;
class TImage32;
class TImgView32;
class TPalettePicker;
class TSpinEdit;
class TTilesetImage;

// The main window's controls, made and laid out as the form shows them,
// each with its object name. Nothing here is connected: the command table
// adds the menus, the tool-bar buttons and the tool palette's buttons, and
// the window wires the controls to its handlers.
struct TTileSetEditorUi {
    // The window's size as the form lays it out.
    static constexpr int FormWidth = 721;
    static constexpr int FormHeight = 589;

    void Setup(QMainWindow& window);

    QToolBar* tbMain = nullptr;
    // The tool palette: two pages whose grids take the tool buttons two to
    // a row; the Basic page keeps its last rows for chkFill.
    QTabWidget* pcMain = nullptr;
    QGridLayout* tsBasicTools = nullptr;
    QGridLayout* tsOtherTools = nullptr;
    // The tool buttons of both pages: one of them is pressed at a time.
    QButtonGroup* ToolButtons = nullptr;
    QCheckBox* chkFill = nullptr;
    TImgView32* imgView = nullptr;
    TPalettePicker* PalettePicker = nullptr;
    QFrame* pnlFore = nullptr;
    QFrame* pnlBack = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Panel5 = nullptr;
    QFrame* pbMouseOver = nullptr;
    QLabel* lblRed = nullptr;
    QLabel* lblGreen = nullptr;
    QLabel* lblBlue = nullptr;
    TImage32* imgTile = nullptr;
    QSplitter* Splitter1 = nullptr;
    TSpinEdit* seTW = nullptr;
    TSpinEdit* seTH = nullptr;
    TSpinEdit* seCell = nullptr;
    TSpinEdit* Skip = nullptr;
    TSpinEdit* seCols = nullptr;
    TSpinEdit* seRows = nullptr;
    TSpinEdit* Margin = nullptr;
    // The grid found in an opened picture's pixels, offered in the same
    // band after the margin; hidden until there is one (ShowDetectedGrid).
    QLabel* lblDetectedGrid = nullptr;
    QPushButton* btnUseDetectedGrid = nullptr;
    // Shown when a second grid found is offered in the same line.
    QPushButton* btnUseSecondGrid = nullptr;
    QScrollArea* sbTileSet = nullptr;
    TTilesetImage* Image1 = nullptr;
    // The tileset view's zoom, 100 % to 800 %, beside the group's title.
    QComboBox* cboTileZoom = nullptr;
    // The cell editor's zoom as a percentage; placed on the tool bar after
    // the commands' buttons (AddZoomLabel).
    QLabel* lblZoom = nullptr;

    // Shows the line about a grid found, with its Use button and, for a
    // second grid in the line, the button that takes that one; an empty
    // text hides them all.
    void ShowDetectedGrid(const QString& text, bool second = false);

    // Puts lblZoom at the end of the tool bar, once its buttons are there.
    void AddZoomLabel();

    // The splitter's place, the height of the editor above it. Run once the
    // window is laid out at its first size: the editor takes editorHeight
    // (0: the height the form gives it at the form's size), the tileset below
    // it the rest; from then on the tileset takes what the window gains or
    // loses.
    void PlaceSplitter(int editorHeight);
    int EditorHeight() const;

private:
    QWidget* ToolPalette(QWidget* parent);
    QWidget* RightColumn(QWidget* parent);
    QWidget* TilesetOptions(QWidget* parent);
    void PlaceDetectedGrid();
};
