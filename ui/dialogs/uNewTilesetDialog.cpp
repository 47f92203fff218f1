/*
 * Runs the dialog for the cell size, columns, rows, skip and background colour of a new tileset.
 * Every spin edit and the colour button call seCellChange, which rewrites a label with the
 * resulting picture size from NewTilesetSizeText. Settings packs the shown values into
 * TNewTilesetSettings. Key handling is overridden so Escape never closes the dialog and Enter acts
 * only on a focused push button.
 */
#include "ui/dialogs/uNewTilesetDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "ui/widgets/TColorButton.h"
#include "ui/widgets/TSpinEdit.h"
#include "platform/uSystemColors.h"

TfrmNewTileSet::TfrmNewTileSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTileSet"));
    setWindowTitle(QStringLiteral("New Tileset"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Captures row and grid by reference: each call adds a caption and an edit on the next row and
    // advances row. The order of the calls below therefore fixes the rows: cell 0, cols 1, rows 2,
    // skip 3, and the colour on row 4.
    auto spin = [&](const QString& name, const QString& label, const QString& hint, int value) {
        auto* edit = new TSpinEdit(this);
        edit->setObjectName(name);
        edit->setToolTip(hint);
        // The start value is set before Changed is connected, so it does not call seCellChange
        // while lblSize is still null.
        edit->SetValue(value);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        connect(edit, &TSpinEdit::Changed, this, &TfrmNewTileSet::seCellChange);
        return edit;
    };
    seCell = spin(QStringLiteral("seCell"), QStringLiteral("Cell Size"), QStringLiteral("Size Of Each Cell"), 16);
    seCols = spin(QStringLiteral("seCols"), QStringLiteral("Cols"), QStringLiteral("How Many Columns You Want"), 10);
    seRows = spin(QStringLiteral("seRows"), QStringLiteral("Rows"), QStringLiteral("How Many Rows You Want"), 10);
    Skip = spin(QStringLiteral("Skip"), QStringLiteral("Skip"), QStringLiteral("Any Skip Value You Require"), 0);

    dfsColorButton1 = new TColorButton(this);
    dfsColorButton1->setObjectName(QStringLiteral("dfsColorButton1"));
    dfsColorButton1->setToolTip(QStringLiteral("The Background / Transparent Color"));
    // The starting background colour is RGB 255, 0, 255.
    dfsColorButton1->SetColor(QColor(255, 0, 255));
    grid->addWidget(new QLabel(QStringLiteral("BG Color"), this), row, 0);
    grid->addWidget(dfsColorButton1, row, 1);
    connect(dfsColorButton1, &TColorButton::clicked, this, &TfrmNewTileSet::seCellChange);

    lblSize = new QLabel(QStringLiteral("New Image Size :"), this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->setToolTip(QStringLiteral("The Actual Image Size"));
    lblSize->setAlignment(Qt::AlignCenter);
    lblSize->setAutoFillBackground(true);
    lblSize->setMinimumWidth(120);
    QPalette p = lblSize->palette();
    p.setColor(QPalette::Window, AppWorkspaceColor());
    p.setColor(QPalette::WindowText, Qt::black);
    lblSize->setPalette(p);
    // Spans rows 0 through the colour row in column 2, beside every input.
    grid->addWidget(lblSize, 0, 2, row + 1, 1);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Click To Create New Tileset"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Click To Cancel Creating New Tileset"));
    // Neither is the default button: Enter presses only the focused one.
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addLayout(buttons, row + 1, 0, 1, 3);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Fills the size label for the first time, now that every control it reads exists.
    seCellChange();
}

TNewTilesetSettings TfrmNewTileSet::Settings() const
{
    const QColor bg = dfsColorButton1->Color();
    // Aggregate initialisation, so the order cell, skip, cols, rows must match the member order of
    // TNewTilesetSettings; the colour is passed with 0 as its fourth component.
    return {seCell->Value(), Skip->Value(), seCols->Value(), seRows->Value(),
            Color32(bg.red(), bg.green(), bg.blue(), 0)};
}

void TfrmNewTileSet::seCellChange()
{
    lblSize->setText(NewTilesetSizeText(seCell->Value(), Skip->Value(), seCols->Value(), seRows->Value()));
}

void TfrmNewTileSet::showEvent(QShowEvent* event)
{
    // Refreshes the size text each time the dialog is shown, before Qt shows it.
    seCellChange();
    QDialog::showEvent(event);
}

void TfrmNewTileSet::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog; Enter presses only a focused button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return or Enter clicks the focused push button; Escape, or Enter with focus on a spin
        // edit, is consumed, so QDialog neither rejects nor accepts.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused && event->key() != Qt::Key_Escape)
            focused->click();
        return;
    }
    // All other keys get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}
