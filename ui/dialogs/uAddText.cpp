/*
 * Builds a dialog that asks for one line of text together with its font and colour. The font name
 * box, the size box and the bold, italic, underline and colour buttons each change TextFont or
 * TextColor and then call ApplyTextFont, so the line edit shows the text as it will look. Result
 * hands back the typed text with those two values. The handlers are connected only after the
 * controls have their starting values, so building the dialog does not change the font.
 */
#include "ui/dialogs/uAddText.h"

#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/uDialogs.h"
#include "ui/widgets/TSpinEdit.h"

namespace {
// The typeface of both the dialog's own controls and the text's starting font.
const QString DefaultTypeface = QStringLiteral("MS Sans Serif");
} // namespace

TfrmAddText::TfrmAddText(QWidget* parent)
    : QDialog(parent), TextFont(DefaultTypeface, 8), TextColor(Qt::black)
{
    setObjectName(QStringLiteral("frmAddText"));
    setWindowTitle(QStringLiteral("Add Text"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(439, 132);
    setFont(QFont(DefaultTypeface, 8));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);

    auto* top = new QToolBar(this);
    top->setObjectName(QStringLiteral("ToolBar2"));
    Label1 = new QLabel(QStringLiteral("Font Name"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    JvFontComboBox1 = new QFontComboBox(top);
    JvFontComboBox1->setObjectName(QStringLiteral("JvFontComboBox1"));
    JvFontComboBox1->setFixedWidth(145);
    JvFontComboBox1->setEditable(true);
    Label2 = new QLabel(QStringLiteral("Font Size"), top);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    seFontSize = new TSpinEdit(top);
    seFontSize->setObjectName(QStringLiteral("seFontSize"));
    seFontSize->setFixedWidth(145);
    seFontSize->SetLimits(4, 150);
    seFontSize->SetValue(12);
    top->addWidget(Label1);
    top->addWidget(JvFontComboBox1);
    top->addWidget(Label2);
    top->addWidget(seFontSize);
    col->addWidget(top);
    {
        // The name box shows the default typeface by its own name, whatever
        // the font system substitutes for it.
        const QSignalBlocker quiet(JvFontComboBox1);
        JvFontComboBox1->setEditText(DefaultTypeface);
    }

    auto* styles = new QToolBar(this);
    styles->setObjectName(QStringLiteral("ToolBar1"));
    // Makes one toolbar button whose click calls the given member function of this dialog, and
    // adds it to the style bar in call order.
    auto button = [this, styles](const QString& name, const QString& text, void (TfrmAddText::*slot)()) {
        auto* b = new QToolButton(styles);
        b->setObjectName(name);
        b->setText(text);
        connect(b, &QToolButton::clicked, this, slot);
        styles->addWidget(b);
        return b;
    };
    ToolButton1 = button(QStringLiteral("ToolButton1"), QStringLiteral("B"), &TfrmAddText::ToolButton1Click);
    ToolButton2 = button(QStringLiteral("ToolButton2"), QStringLiteral("I"), &TfrmAddText::ToolButton2Click);
    ToolButton3 = button(QStringLiteral("ToolButton3"), QStringLiteral("U"), &TfrmAddText::ToolButton3Click);
    styles->addSeparator();
    ToolButton5 = button(QStringLiteral("ToolButton5"), QStringLiteral("Colour"), &TfrmAddText::ToolButton5Click);
    col->addWidget(styles);

    txtEditor = new QLineEdit(this);
    txtEditor->setObjectName(QStringLiteral("txtEditor"));
    col->addWidget(txtEditor, 1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {Button1, Button2})
        b->setFixedSize(75, 25);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    col->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    connect(JvFontComboBox1, &QFontComboBox::currentFontChanged, this, &TfrmAddText::JvFontComboBox1Change);
    connect(seFontSize, &TSpinEdit::Changed, this, &TfrmAddText::seFontSizeChange);
}

TCellText TfrmAddText::Result() const
{
    return {txtEditor->text(), TextFont, TextColor};
}

// Only the family is taken from the chosen font, so the size, bold, italic and underline already
// set are kept.
void TfrmAddText::JvFontComboBox1Change()
{
    TextFont.setFamily(JvFontComboBox1->currentFont().family());
    ApplyTextFont();
}

void TfrmAddText::seFontSizeChange()
{
    // A typed value is used as it stands until the box loses the focus; a
    // font cannot hold a size of 0 or less, so such a passing entry keeps
    // the size it had.
    const int size = seFontSize->Value();
    if (size > 0)
        TextFont.setPointSize(size);
    ApplyTextFont();
}

// Each click flips bold, so two clicks restore it; the button is not checkable, so it shows no
// pressed state for the font's current setting.
void TfrmAddText::ToolButton1Click()
{
    TextFont.setBold(!TextFont.bold());
    ApplyTextFont();
}

void TfrmAddText::ToolButton2Click()
{
    TextFont.setItalic(!TextFont.italic());
    ApplyTextFont();
}

void TfrmAddText::ToolButton3Click()
{
    TextFont.setUnderline(!TextFont.underline());
    ApplyTextFont();
}

void TfrmAddText::ToolButton5Click()
{
    // An invalid colour from the picker keeps the current one; a chosen colour is rebuilt from its
    // red, green and blue alone, dropping any alpha it carried.
    const QColor chosen = Dialogs().PickColor(this, TextColor);
    if (chosen.isValid())
        TextColor = QColor(chosen.red(), chosen.green(), chosen.blue());
    ApplyTextFont();
}

// Previews the text in the line edit with the font and the palette's text colour, so what is typed
// looks as Result will describe it.
void TfrmAddText::ApplyTextFont()
{
    txtEditor->setFont(TextFont);
    QPalette p = txtEditor->palette();
    p.setColor(QPalette::Text, TextColor);
    txtEditor->setPalette(p);
}
