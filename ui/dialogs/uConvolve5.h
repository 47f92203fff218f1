#pragma once
#include <QDialog>
#include <array>

#include "effects/G32_WConvolution.h"
#include "platform/TBitmap32.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class TImage32;
class TSpinEdit;

// The Special Effects Engine: a 5 x 5 kernel and a divider tried on a
// preview of the cell, with named kernels kept in the presets file beside
// the executable. Each command runs through the program's guard, which shows
// its failure.
class TfrmEFFConv5 : public QDialog {
    Q_OBJECT
public:
    // Loads the preset list and the first preset's values (a failure of
    // that preset is not reported; a file that cannot be read is), and
    // shows the cell unfiltered.
    TfrmEFFConv5(QWidget* parent, const TBitmap32& cell);

    // After OK, the filtered cell the preview showed; until then, the cell
    // as it came in.
    const TBitmap32& Result() const { return WorkBitmap; }

    // The kernel and divider as Execute and Add read them: a weight that is
    // not an integer counts as 0, a divider held to 1..255 (1 when not an
    // integer).
    TConvolutionKernel Kernel() const;
    int Divider() const;

    void cboPresetsClick();
    void btnAddClick();
    void btnDeleteClick();
    void chkShrikToFitClick();
    void btnExecuteClick();
    void Button1Click();

private:
    void LoadPresets();
    // The preview shows WorkBitmap unfiltered.
    void ShowCell();
    void ShowPreview(TBitmap32 bitmap);
    // The preview sized to its picture, or stretched over a fixed area.
    void FitPreview();

    // The cell as it came in: every Execute filters this, so effects do not
    // pile up. OK puts the preview's picture here.
    TBitmap32 WorkBitmap;

    QComboBox* cboPresets = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnDelete = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TImage32* imgSource = nullptr;
    QLabel* lblCaption = nullptr;
    QCheckBox* chkShrikToFit = nullptr;
    QPushButton* btnExecute = nullptr;
    std::array<TSpinEdit*, 25> SpinEdits{}; // SpinEdit1 .. SpinEdit25
    TSpinEdit* seDivider = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
