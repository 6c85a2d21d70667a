#pragma once

#include "k7widgets/src/ComboBox.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

namespace Qvx {

// An integer enumeration: (name, value) pairs in display order.
using EnumValues = QList<QPair<QString, int>>;

// A combo box bound to an enumeration: each item shows a name and carries its value under Qt::UserRole, and
// `value` is the current item's value (0 with no current item). Only the user's pick emits valueChanged();
// setValue and setEnumValues never do. GUI thread only.
class EnumComboBox : public ComboBox
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(Qvx::EnumValues enumValues READ enumValues WRITE setEnumValues)

public:
    explicit EnumComboBox(QWidget* parent = nullptr);

    int value() const;
    EnumValues enumValues() const;

public slots:
    // Selects the item of value v, or none.
    void setValue(int v);
    // Replaces the items and keeps the current value selected when it is still among them.
    void setEnumValues(const Qvx::EnumValues& enumValues);

signals:
    void valueChanged();
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::EnumValues)
