#pragma once
#include <QAbstractSpinBox>

// An integer spin edit whose value is its text read as a decimal integer
// (MinValue, so 0 without limits, when the text is not one). Limits apply
// only when MinValue and MaxValue are not both 0: steps and values set by the
// program are clamped at once, typed values only when the control loses the
// focus. Every change of the text raises Changed.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const;
    void SetValue(int value);
    void SetLimits(int minValue, int maxValue);
    bool HasLimits() const { return minValue_ != 0 || maxValue_ != 0; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;

signals:
    void Changed();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Clamp(int value) const;
    int minValue_ = 0;
    int maxValue_ = 0;
};
