/*
 * Runs the dialog that collects a format, an extrusion and an output file name, and hands them
 * back as a TExportChoice without writing anything. The constructor lays out the controls and
 * seeds them from the initial choice. It then wires the format combo, the name edit and Browse to
 * handlers that keep the name's extension in step with the selected format, and OK enabled only
 * while a name is typed. Format() maps the combo's current index back into ExportFormats(), so the
 * combo's items must stay in that list's order. The save dialog behind Browse is made on first use
 * and kept.
 */
#include "ui/dialogs/uExportGameEngine.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/uQtText.h"
#include "tileset/formats/TFileFormat.h"
#include "tileset/uExportSheet.h"
#include "tileset/uSheetTools.h"
#include "ui/uDialogs.h"
#include "ui/widgets/TSpinEdit.h"

namespace {

// The format's first extension, e.g. ".tsx", serves both as the combo item's data and as
// TExportChoice::Format, so findData on an initial choice matches against it.
QString Extension(const TFileFormat& format)
{
    return FromUtf8(format.Extensions().front());
}

// Round-trips through std::string to reuse WithFormatExtension, which makes the name end in the
// format's extension.
QString WithExtension(const QString& name, const TFileFormat& format)
{
    return QString::fromStdString(WithFormatExtension(name.toStdString(), format));
}

} // namespace

TfrmExportGameEngine::TfrmExportGameEngine(const TExportChoice& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportGameEngine"));
    setWindowTitle(QStringLiteral("Export for Game Engine"));
    // Only a title and a close button, matching the fixed size the layout sets at the end.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    // The label's "&" mnemonic moves focus to its buddy control.
    auto caption = [this](const QString& name, const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setBuddy(buddy);
        return label;
    };

    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    cboFormat->setToolTip(QStringLiteral("The File Format To Write"));
    // Items go in ExportFormats() order, so item i stands for ExportFormats()[i]; each shows "Name
    // (.ext)" and carries the extension as data.
    for (const TFileFormat& format : ExportFormats())
        cboFormat->addItem(FromUtf8(format.Name()) + QStringLiteral(" (") + Extension(format) + QLatin1Char(')'),
                           Extension(format));
    // findData gives -1 when initial.Format matches no item, for instance when it is empty, and
    // max turns that into 0, the first format.
    cboFormat->setCurrentIndex(std::max(cboFormat->findData(initial.Format), 0));
    grid->addWidget(caption(QStringLiteral("lblFormat"), QStringLiteral("&Format"), cboFormat), 0, 0);
    // Spans columns 1 and 2 so the combo lines up with the name edit and Browse below it.
    grid->addWidget(cboFormat, 0, 1, 1, 2);

    seExtrusion = new TSpinEdit(this);
    seExtrusion->setObjectName(QStringLiteral("seExtrusion"));
    seExtrusion->setToolTip(QStringLiteral("Extrusion In Pixels"));
    // The spin edit alone can still hold a typed value outside these limits until focus leaves it,
    // which is why Choice clamps again.
    seExtrusion->SetLimits(0, MaxExtrusion);
    seExtrusion->SetValue(initial.Extrusion);
    grid->addWidget(caption(QStringLiteral("lblExtrusion"), QStringLiteral("&Extrusion"), seExtrusion), 1, 0);
    grid->addWidget(seExtrusion, 1, 1, Qt::AlignLeft);
    // The range in the hint is built from MaxExtrusion, so the text follows the limit.
    auto* what = new QLabel(QStringLiteral("Each tile's edge pixels are repeated outward by this many pixels (0 to "
                                           "%1), so that a game engine that filters or scales the picture shows no "
                                           "seams between tiles. The grid written moves the tiles apart to match.")
                                .arg(MaxExtrusion),
                            this);
    what->setObjectName(QStringLiteral("lblExtrusionHint"));
    what->setWordWrap(true);
    grid->addWidget(what, 2, 1, 1, 2);

    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setToolTip(QStringLiteral("The File To Write"));
    edtFileName->setMinimumWidth(300);
    btnBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    // Not auto-default, so Enter while focus is in the name edit goes to OK rather than Browse.
    btnBrowse->setAutoDefault(false);
    grid->addWidget(caption(QStringLiteral("lblFileName"), QStringLiteral("&Output"), edtFileName), 3, 0);
    grid->addWidget(edtFileName, 3, 1);
    grid->addWidget(btnBrowse, 3, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button: Enter accepts from anywhere in the dialog, but only while
    // edtFileNameChange has left OK enabled.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The dialog takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The initial name is given the selected format's extension before any signal is connected, so
    // this setText runs no handler; OK's state is therefore set by the explicit call that follows.
    edtFileName->setText(WithExtension(initial.FileName, Format()));
    edtFileNameChange();
    connect(cboFormat, &QComboBox::currentIndexChanged, this, [this] { cboFormatChange(); });
    connect(edtFileName, &QLineEdit::textChanged, this, [this] { edtFileNameChange(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TExportChoice TfrmExportGameEngine::Choice() const
{
    // A value typed past the limits is held to them, as leaving the edit
    // would (Enter presses OK without leaving it).
    const int extrusion = std::clamp(seExtrusion->Value(), 0, MaxExtrusion);
    // The name is trimmed and given the extension again, so it ends in the format's extension even
    // if the user retyped it after choosing the format.
    return {Extension(Format()), extrusion, WithExtension(edtFileName->text().trimmed(), Format())};
}

const TFileFormat& TfrmExportGameEngine::Format() const
{
    // currentIndex is -1 only for an empty combo; max holds it at 0, which still requires
    // ExportFormats() to have at least one entry.
    return ExportFormats()[std::size_t(std::max(cboFormat->currentIndex(), 0))];
}

// The name follows the format: its extension becomes the format's.
void TfrmExportGameEngine::cboFormatChange()
{
    // Uses the untrimmed text so the user's spacing is kept; this setText fires textChanged and
    // with it edtFileNameChange.
    edtFileName->setText(WithExtension(edtFileName->text(), Format()));
}

// Nothing to write without a name.
void TfrmExportGameEngine::edtFileNameChange()
{
    // A name of only spaces counts as empty, matching the trimming in Choice.
    btnOK->setEnabled(!edtFileName->text().trimmed().isEmpty());
}

// The save dialog, on the name shown, listing the chosen format's files;
// asking before a file is replaced is left to the export.
void TfrmExportGameEngine::btnBrowseClick()
{
    // Made once with this dialog as parent, so Qt deletes it along with the dialog and it keeps
    // its folder between Browse clicks.
    if (!dlgExport_) {
        dlgExport_ = new QFileDialog(this, QStringLiteral("Export for Game Engine"));
        dlgExport_->setObjectName(QStringLiteral("dlgExport"));
        // Qt's own file dialog widget rather than the platform's.
        dlgExport_->setOption(QFileDialog::DontUseNativeDialog);
        dlgExport_->setOption(QFileDialog::DontConfirmOverwrite);
        dlgExport_->setAcceptMode(QFileDialog::AcceptSave);
    }
    const TFileFormat& format = Format();
    // Filter and suffix are reset on every click because the format may have changed: for ".tsx"
    // the filter reads "Name (*.tsx)" and the default suffix is "tsx", the dot dropped by mid(1).
    dlgExport_->setNameFilters(
        {FromUtf8(format.Name()) + QStringLiteral(" (*") + Extension(format) + QLatin1Char(')')});
    dlgExport_->setDefaultSuffix(Extension(format).mid(1));
    // Only a non-empty name is preselected; otherwise the dialog stays where it was left last
    // time.
    if (!edtFileName->text().trimmed().isEmpty())
        dlgExport_->selectFile(edtFileName->text().trimmed());
    // An empty result means the dialog was cancelled, and the edit is left as it was.
    const QString path = Dialogs().RunFileDialog(*dlgExport_);
    if (!path.isEmpty())
        edtFileName->setText(WithExtension(path, format));
}
