/*
 * Draws the label's text itself, in a font shrunk one pixel at a time until the text fits the
 * contents box.
 */
#include "ui/widgets/TFitLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TFitLabel::TFitLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QFont TFitLabel::ShownFont() const
{
    QFont shown = font();
    const QRect box = contentsRect();
    const auto fits = [&](const QFont& f) {
        const QFontMetrics m(f);
        return m.horizontalAdvance(text()) <= box.width() && m.height() <= box.height();
    };
    if (fits(shown))
        return shown;
    // Example: a 12-pixel font that does not fit leads to tries at 11, 10 and so on down to 6,
    // stopping at the first that fits. When none fits, 6 is used anyway.
    for (int size = QFontInfo(shown).pixelSize(); size > MinPixelSize; --size) {
        shown.setPixelSize(size - 1);
        if (fits(shown))
            break;
    }
    return shown;
}

void TFitLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(ShownFont());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}
