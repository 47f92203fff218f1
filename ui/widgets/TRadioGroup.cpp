/*
 * Builds a titled column of radio buttons whose button-group ids are their list indexes, so
 * selection, lookup and Changed all work in indexes. SetItemWidget later rebuilds one row of that
 * column in place.
 */
#include "ui/widgets/TRadioGroup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        column->addWidget(button);
    }
    column->addStretch();
    // idToggled fires both for the button losing the check and for the one gaining it; only the
    // gain emits Changed, so one move of the selection gives one signal.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit Changed(id);
    });
}

int TRadioGroup::Count() const
{
    return int(group_->buttons().size());
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = group_->button(index))
        button->setChecked(true);
}

void TRadioGroup::SetItemWidget(int index, QWidget* widget)
{
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    QRadioButton* button = Button(index);
    // indexOf finds only direct items of the column, so an unknown index, or a button already
    // moved into a row, gives -1 and nothing changes.
    const int at = button ? column->indexOf(button) : -1;
    if (at < 0)
        return;
    delete column->takeAt(at);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(button);
    row->addWidget(widget);
    row->addStretch();
    column->insertLayout(at, row);
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}
