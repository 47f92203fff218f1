#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>

#include "editor/uTextDraw.h"

class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSpinEdit;

// Asks for one line of text and its font.
class TfrmAddText : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddText(QWidget* parent = nullptr);

    // The text typed, the font the controls edit and the colour chosen.
    TCellText Result() const;

    void JvFontComboBox1Change();
    void seFontSizeChange();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();

private:
    void ApplyTextFont();

    // The font the controls edit. It starts as the default 8-point font while
    // the size box shows 12, and changes only when a control is used.
    QFont TextFont;
    QColor TextColor;

    QLabel* Label1 = nullptr;
    QFontComboBox* JvFontComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    TSpinEdit* seFontSize = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QLineEdit* txtEditor = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
