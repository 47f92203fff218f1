/*
 * Paints its colour over the tool button face and offers a drop-down of presets plus the system
 * colour dialog. Every choice goes through SetColor, which repaints and emits ColorChanged only
 * when the colour actually differs.
 */
#include "ui/widgets/TColorButton.h"

#include <QColorDialog>

#include "ui/uDialogs.h"
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

const std::array<QColor, 20> TColorButton::Presets = {
    QColor(QRgb(0xFFFFFF)), QColor(QRgb(0xFF0000)), QColor(QRgb(0x00FF00)), QColor(QRgb(0x0000FF)), QColor(QRgb(0xBFD7BF)),
    QColor(QRgb(0x000000)), QColor(QRgb(0x7F0000)), QColor(QRgb(0x007F00)), QColor(QRgb(0x00007F)), QColor(QRgb(0x9FBFEF)),
    QColor(QRgb(0xBFBFBF)), QColor(QRgb(0xFFFF00)), QColor(QRgb(0x00FFFF)), QColor(QRgb(0xFF00FF)), QColor(QRgb(0xFFF7EF)),
    QColor(QRgb(0x7F7F7F)), QColor(QRgb(0x7F7F00)), QColor(QRgb(0x007F7F)), QColor(QRgb(0x7F007F)), QColor(QRgb(0x9F9F9F))};

TColorButton::TColorButton(QWidget* parent) : QToolButton(parent)
{
    setMinimumSize(48, 22);
    // The system colour dialog's custom colours start white.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    connect(this, &QToolButton::clicked, this, &TColorButton::ShowDropDown);
}

void TColorButton::SetColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    emit ColorChanged();
}

void TColorButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    // The colour fills the face inset 4 pixels. The outline's rectangle is one pixel smaller on
    // the right and bottom because a one-pixel pen draws past drawRect's width and height.
    p.fillRect(rect().adjusted(4, 4, -4, -4), color_);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(4, 4, -5, -5));
}

void TColorButton::ShowDropDown()
{
    // The menu lives on the stack: exec blocks until it closes, and the panel and cells it owns
    // are destroyed on return.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ColorDropDown"));
    auto* panel = new QWidget(&menu);
    auto* col = new QVBoxLayout(panel);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    col->addLayout(grid);
    for (int i = 0; i < int(Presets.size()); ++i) {
        auto* cell = new QToolButton(panel);
        cell->setObjectName(QStringLiteral("Preset%1").arg(i));
        cell->setFixedSize(18, 18);
        cell->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(Presets[i].name()));
        connect(cell, &QToolButton::clicked, &menu, [this, &menu, i] {
            SetColor(Presets[i]);
            menu.close();
        });
        // There are four presets per row, so index 13 goes to row 3, column 1.
        grid->addWidget(cell, i / 4, i % 4);
    }
    auto* other = new QPushButton(QStringLiteral("&Other"), panel);
    other->setObjectName(QStringLiteral("btnOther"));
    connect(other, &QPushButton::clicked, &menu, [this, &menu] {
        // The drop-down closes before the modal colour dialog opens. An invalid colour from
        // PickColor means the dialog was cancelled, and nothing changes.
        menu.close();
        const QColor chosen = Dialogs().PickColor(this, color_);
        if (chosen.isValid())
            SetColor(chosen);
    });
    col->addWidget(other);
    auto* action = new QWidgetAction(&menu);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    menu.exec(mapToGlobal(QPoint(0, height())));
}
