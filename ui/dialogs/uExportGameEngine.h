#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class TFileFormat;
class TSpinEdit;

// What File > Export for Game Engine writes: the format, the extrusion of
// every cell (0 to MaxExtrusion) and the output file, whose extension the
// format decides.
struct TExportChoice {
    // The first extension of a format of ExportFormats: ".tsx".
    QString Format;
    int Extrusion = 0;
    QString FileName;
};

// Asks how to export the tileset for a game engine. The dialog writes
// nothing: the caller exports what Choice gives after OK.
class TfrmExportGameEngine : public QDialog {
    Q_OBJECT
public:
    // Starts on `initial`: its format (the first format when it names
    // none), extrusion and file name, the name given the format's extension.
    explicit TfrmExportGameEngine(const TExportChoice& initial, QWidget* parent = nullptr);

    // The values the controls show; the file name ends in the format's
    // extension (or is empty).
    TExportChoice Choice() const;

private:
    const TFileFormat& Format() const;
    void cboFormatChange();
    void btnBrowseClick();
    void edtFileNameChange();

    QComboBox* cboFormat = nullptr;
    TSpinEdit* seExtrusion = nullptr;
    QLineEdit* edtFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QFileDialog* dlgExport_ = nullptr;
};
