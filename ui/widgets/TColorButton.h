#pragma once
#include <QColor>
#include <QToolButton>
#include <array>

// A button that shows its colour; clicking it drops down 20 preset colours
// in a grid 4 wide and 5 high, plus "&Other" for the system colour dialog.
class TColorButton : public QToolButton {
    Q_OBJECT
public:
    static const std::array<QColor, 20> Presets;

    explicit TColorButton(QWidget* parent = nullptr);
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

signals:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowDropDown();
    QColor color_ = Qt::black;
};
