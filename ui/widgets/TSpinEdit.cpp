/*
 * Keeps the integer value only as the line edit's text. Typing is filtered key by key, reading
 * parses the text, and SetValue, stepping and losing the focus turn a value back into text through
 * Clamp.
 */
#include "ui/widgets/TSpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <climits>

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("0"));
    // SetValue writes through this same text, so Changed fires for changes made by the program as
    // well as for typing.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Changed(); });
}

int TSpinEdit::Value() const
{
    bool ok = false;
    const int v = lineEdit()->text().toInt(&ok, 10);
    // A text such as "", "-" or "1.5" passes validate but is no integer, so it reads as minValue_.
    return ok ? v : minValue_;
}

int TSpinEdit::Clamp(int value) const
{
    return HasLimits() ? std::clamp(value, minValue_, maxValue_) : value;
}

void TSpinEdit::SetValue(int value)
{
    const QString text = QString::number(Clamp(value));
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TSpinEdit::SetLimits(int minValue, int maxValue)
{
    minValue_ = minValue;
    maxValue_ = maxValue;
}

void TSpinEdit::stepBy(int steps)
{
    // Summed in long long: a Value() of INT_MAX stepped by 1 clamps to INT_MAX instead of
    // overflowing, and SetValue then clamps to the limits.
    const long long v = static_cast<long long>(Value()) + steps;
    SetValue(int(std::clamp<long long>(v, INT_MIN, INT_MAX)));
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    // Digits, signs and the decimal separator may be typed; the value is
    // worked out when it is read.
    const QChar decimal = QLocale().decimalPoint().at(0);
    for (const QChar c : input)
        if (!c.isDigit() && c != u'-' && c != u'+' && c != decimal)
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

QSize TSpinEdit::sizeHint() const
{
    QSize s = QAbstractSpinBox::sizeHint();
    s.setWidth(std::max(s.width(), 64));
    return s;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    if (HasLimits() && Clamp(Value()) != Value())
        SetValue(Value());
    QAbstractSpinBox::focusOutEvent(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        QString probe = text;
        int pos = 0;
        // Only the typed characters are checked, not the text they would produce; a rejected key
        // beeps and is swallowed.
        if (validate(probe, pos) == QValidator::Invalid) {
            QApplication::beep();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}
