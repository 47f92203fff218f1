#include "ui/dialogs/uAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture's size; the label's fixed size and the panel's width are both derived from it, so
// the three stay in step.
constexpr int PictureWidth = 277;
constexpr int PictureHeight = 121;

// The program picture: a small tileset with its grid.
QPixmap ProgramPicture()
{
    QPixmap picture(PictureWidth, PictureHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    const QColor cells[] = {QColor(255, 0, 255), QColor(0, 0, 128), QColor(0, 128, 0), QColor(255, 200, 0)};
    // Each 20-pixel step gets a 19-pixel cell one pixel in from its corner, leaving white lines
    // between cells; the colour follows the diagonal, for example x 20 and y 40 give (20 + 40) /
    // 20 = 3, so index 3, and cells on one anti-diagonal share a colour.
    for (int y = 0; y < PictureHeight; y += 20)
        for (int x = 0; x < PictureWidth; x += 20)
            p.fillRect(x + 1, y + 1, 19, 19, cells[((x + y) / 20) % 4]);
    p.setPen(Qt::white);
    for (int x = 0; x < PictureWidth; x += 20)
        p.drawLine(x, 0, x, PictureHeight - 1);
    for (int y = 0; y < PictureHeight; y += 20)
        p.drawLine(0, y, PictureWidth - 1, y);
    return picture;
}

} // namespace

// Formats the four version numbers the build defines into %1 to %4 in turn, joined by dots.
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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed, and autoFillBackground makes the dialog paint the navy window colour set
    // below instead of leaving its background to the style.
    setFixedSize(298, 287);
    setAutoFillBackground(true);
    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // A lowered outer and a raised inner bevel, one pixel each.
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    // Just wide enough for the picture inside the bevels.
    panel->setFixedWidth(PictureWidth + 2 * panel->frameWidth());
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    outer->addWidget(panel, 1, Qt::AlignHCenter);

    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(2);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ProgramPicture());
    picture->setScaledContents(true);
    picture->setFixedSize(PictureWidth, PictureHeight);
    col->addWidget(picture, 0, Qt::AlignHCenter);

    // Adds one word-wrapped label to the panel's column in the order called, with the given object
    // name and style sheet; an empty style sheet leaves the label's default look.
    auto label = [panel, col](const QString& name, const QString& text, const QString& css) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        l->setStyleSheet(css);
        l->setWordWrap(true);
        l->setContentsMargins(6, 0, 6, 0);
        col->addWidget(l);
        return l;
    };
    label(QStringLiteral("ProductName"), QStringLiteral("Tessarel"),
          QStringLiteral("color: navy; font-weight: bold; font-size: 16px;"));
    lblVersion = label(QStringLiteral("lblVersion"), VersionText(), QStringLiteral("color: navy; font-style: italic;"));
    label(QStringLiteral("Copyright"), QStringLiteral("Copyright \u00A9 Quillmoor. All rights reserved."), QString());
    label(QStringLiteral("Comments"),
          QStringLiteral("An editor for tilesets: open a sheet, paint its cells pixel by pixel, write them back "
                         "and save."),
          QStringLiteral("color: green;"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
}
