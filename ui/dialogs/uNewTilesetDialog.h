#pragma once
#include <QDialog>

#include "tileset/uNewTileset.h"

class QLabel;
class QPushButton;
class TColorButton;
class TSpinEdit;

// Asks for the shape of a new tileset.
class TfrmNewTileSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewTileSet(QWidget* parent = nullptr);

    // The values the spin edits and the colour button show, the colour
    // without alpha.
    TNewTilesetSettings Settings() const;

    void seCellChange();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSpinEdit* seCell = nullptr;
    TSpinEdit* seCols = nullptr;
    TSpinEdit* seRows = nullptr;
    TSpinEdit* Skip = nullptr;
    TColorButton* dfsColorButton1 = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
