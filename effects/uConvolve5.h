#pragma once
#include <QDialog>
#include <array>
#include <functional>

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
// the executable. The caller puts the cell into WorkBitmap and shows it with
// ShowCell; after OK, WorkBitmap holds the filtered cell.
class TfrmEFFConv5 : public QDialog {
    Q_OBJECT
public:
    // Runs one command of the dialog and shows its failure; the program's
    // guard.
    using TCommandGuard = void (*)(QWidget* parent, const std::function<void()>& command);

    // Loads the preset list and the first preset's values (a failure of
    // that preset is not reported; a file that cannot be read is).
    TfrmEFFConv5(QWidget* parent, TCommandGuard guard);

    // The cell as it came in: every Execute filters this, so effects do not
    // pile up.
    TBitmap32 WorkBitmap;
    // The preview shows WorkBitmap unfiltered.
    void ShowCell();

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
    void ShowPreview(TBitmap32 bitmap);
    // The preview sized to its picture, or stretched over a fixed area.
    void FitPreview();
};
