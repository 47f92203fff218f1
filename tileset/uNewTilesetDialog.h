/*
 * Declares the dialog that asks for the shape of a new tileset: its spin edits, colour button,
 * label and OK and Cancel buttons are public fields, and it overrides the show and key-press
 * events.
 */
#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class TColorButton;
class TSpinEdit;

// Asks for the shape of a new tileset.
class TfrmNewTileSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewTileSet(QWidget* parent = nullptr);

    TSpinEdit* seCell = nullptr;
    TSpinEdit* seCols = nullptr;
    TSpinEdit* seRows = nullptr;
    TSpinEdit* Skip = nullptr;
    TColorButton* dfsColorButton1 = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void seCellChange();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
