#pragma once
#include <QFont>
#include <QLabel>

// A one-line label that keeps its size and shows its whole text: a text
// that does not fit its box in the label's font is drawn in the largest
// smaller font that fits (down to MinPixelSize), never cut off or elided.
class TFitLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int MinPixelSize = 6;

    explicit TFitLabel(const QString& text, QWidget* parent = nullptr);

    // The font the present text is drawn in.
    QFont ShownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
