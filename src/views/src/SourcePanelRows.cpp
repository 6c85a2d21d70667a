/*
 * Builds two ready-made rows of widgets, so that panels using them share the same structure,
 * object names and stretch. Each function makes a container under the given parent, fills it,
 * appends it to the caller's layout and returns plain pointers. The caller has nothing to delete:
 * the widgets belong to their Qt parents.
 */
#include "views/src/SourcePanelRows.h"

#include "k7widgets/src/ComboBox.h"
#include "views/src/PrimitiveView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace Qvx {

SourceValueRow addSourceValueRow(QWidget* parent, QBoxLayout* layout)
{
    SourceValueRow row;
    row.colorProperty = new QWidget(parent);
    row.colorProperty->setObjectName(QStringLiteral("colorProperty"));
    auto* horizontalLayout_2 = new QHBoxLayout(row.colorProperty);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    row.colorView = new PrimitiveView(row.colorProperty);
    row.colorView->setObjectName(QStringLiteral("colorView"));
    row.colorView->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    horizontalLayout_2->addWidget(row.colorView, 1);
    layout->addWidget(row.colorProperty);
    return row;
}

SourceOutputRow addSourceOutputRow(QWidget* parent, QBoxLayout* layout, const QString& labelName)
{
    SourceOutputRow row;
    row.outputProperty = new QWidget(parent);
    row.outputProperty->setObjectName(QStringLiteral("outputProperty"));
    auto* horizontalLayout = new QHBoxLayout(row.outputProperty);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The translation context is a fixed class name, SourceParametersView, whichever panel asks
    // for the row, so one translation entry serves them all.
    row.label = new QLabel(QCoreApplication::translate("SourceParametersView", "Output selection"), row.outputProperty);
    row.label->setObjectName(labelName);
    horizontalLayout->addWidget(row.label);
    row.outputSelector = new ComboBox(row.outputProperty);
    row.outputSelector->setObjectName(QStringLiteral("outputSelector_"));
    horizontalLayout->addWidget(row.outputSelector, 1);
    layout->addWidget(row.outputProperty);
    return row;
}

} // namespace Qvx
