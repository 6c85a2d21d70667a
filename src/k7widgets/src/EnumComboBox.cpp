#include "k7widgets/src/EnumComboBox.h"

namespace Qvx {

EnumComboBox::EnumComboBox(QWidget* parent)
    : ComboBox(parent)
{
    connect(this, SIGNAL(activated(int)), this, SIGNAL(valueChanged()));
}

int EnumComboBox::value() const
{
    return currentIndex() < 0 ? 0 : currentData(Qt::UserRole).toInt();
}

EnumValues EnumComboBox::enumValues() const
{
    EnumValues values;
    for (int i = 0; i < count(); ++i)
        values.append({ itemText(i), itemData(i, Qt::UserRole).toInt() });
    return values;
}

void EnumComboBox::setValue(int v)
{
    setCurrentIndex(findData(v, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void EnumComboBox::setEnumValues(const EnumValues& enumValues)
{
    const int current = value();
    clear();
    for (const auto& entry : enumValues)
        addItem(QIcon(), entry.first, entry.second);
    setValue(current);
}

} // namespace Qvx
