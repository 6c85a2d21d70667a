#include "k7widgets/src/EditorFilterDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace Qvx::InputFiltering {

EditorFilterDelegate::EditorFilterDelegate(const QRegularExpression& expression, QObject* parent)
    : QItemDelegate(parent)
    , expression_(expression)
{
}

QWidget* EditorFilterDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QItemDelegate::createEditor(parent, option, index);
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor))
        lineEdit->setValidator(new QRegularExpressionValidator(expression_, parent));
    return editor;
}

} // namespace Qvx::InputFiltering
