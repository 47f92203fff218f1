#include "app/uAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The program picture: a small tileset with its grid.
QPixmap ProgramPicture()
{
    // Cells are 20 pixels square, so 14 columns by 7 rows are drawn, the last of each cut off at
    // the edge; each cell is filled one pixel in from its top-left corner, leaving a gap for the
    // grid lines drawn afterwards.
    QPixmap picture(277, 121);
    picture.fill(Qt::white);
    QPainter p(&picture);
    const QColor cells[] = {QColor(255, 0, 255), QColor(0, 0, 128), QColor(0, 128, 0), QColor(255, 200, 0)};
    // The colour index runs in diagonal stripes: the cell at x = 40, y = 20 gives (60 / 20) % 4 =
    // 3, the last colour of the list.
    for (int y = 0; y < 121; y += 20)
        for (int x = 0; x < 277; x += 20)
            p.fillRect(x + 1, y + 1, 19, 19, cells[((x + y) / 20) % 4]);
    // White lines at every 20th pixel in both directions fall on the one-pixel gaps left by the
    // fills.
    p.setPen(Qt::white);
    for (int x = 0; x < 277; x += 20)
        p.drawLine(x, 0, x, 120);
    for (int y = 0; y < 121; y += 20)
        p.drawLine(0, y, 276, y);
    return picture;
}

} // namespace

QString TfrmAbout::VersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TESSAREL_VERSION_MAJOR)
        .arg(TESSAREL_VERSION_MINOR)
        .arg(TESSAREL_VERSION_PATCH)
        .arg(TESSAREL_VERSION_TWEAK);
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About - Tessarel"));
    // Title and close button only; setFixedSize below keeps the dialog from being resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 287);
    // Without autoFillBackground the navy Window colour would not be painted; the panel does the
    // same for its white.
    setAutoFillBackground(true);
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);

    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    outer->addWidget(panel, 1);

    auto* col = new QVBoxLayout(panel);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProgramPicture());
    // The 277-by-121 picture is scaled into a 261-by-100 label, so it is shrunk to fit rather than
    // cropped.
    picture->setScaledContents(true);
    picture->setFixedSize(277 - 16, 100);
    col->addWidget(picture, 0, Qt::AlignHCenter);

    // Each label is made in the panel, named, styled and word-wrapped, then added below the
    // previous one; it is returned so the version label can be kept.
    auto label = [panel, col](const QString& name, const QString& text, const QString& css) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        l->setStyleSheet(css);
        l->setWordWrap(true);
        col->addWidget(l);
        return l;
    };
    label(QStringLiteral("ProductName"), QStringLiteral("Tessarel"),
          QStringLiteral("color: navy; font-weight: bold; font-size: 16px;"));
    // Kept in lblVersion so the version label can be reached after construction.
    lblVersion = label(QStringLiteral("lblVersion"), VersionText(), QStringLiteral("color: navy; font-style: italic;"));
    label(QStringLiteral("Copyright"), QStringLiteral("Copyright \u00A9 Quillmoor. All rights reserved."), QString());
    label(QStringLiteral("Comments"),
          QStringLiteral("An editor for tilesets: open a sheet, paint its cells pixel by pixel, write them back "
                         "and save."),
          QStringLiteral("color: green;"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // Default button, so Enter closes the dialog through accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
}
