#pragma once

#include <QItemDelegate>
#include <QRegularExpression>

namespace Qvx::InputFiltering {

// An item delegate whose line editors accept only what the expression given at construction matches.
class EditorFilterDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit EditorFilterDelegate(const QRegularExpression& expression, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QRegularExpression expression_;
};

} // namespace Qvx::InputFiltering
