#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A titled group of radio buttons in one column, one of them selected, told
// apart by their index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int Count() const;
    int ItemIndex() const;
    // Selects an item (an index out of range changes nothing); Changed
    // follows when the selection moves.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    // Puts a control on the item's row, right of its button, the group
    // taking it over.
    void SetItemWidget(int index, QWidget* widget);

signals:
    // The selection moved to `index`, by mouse, keyboard or SetItemIndex.
    void Changed(int index);

private:
    QButtonGroup* group_;
};
