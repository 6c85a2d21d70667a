/*
 * Stacks a colour editor above OK and Cancel and holds no colour of its own: color() and
 * setColor() go straight to the editor, whose colorChanged is passed on as the dialog's. The
 * buttons merely end the dialog with their result, so a later color() reads what the editor last
 * held.
 */
#include "k7widgets/src/ColorDialog.h"

#include "k7widgets/src/ColorWidget.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Qvx {

ColorDialog::ColorDialog(bool linearMode, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ColorDialog"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A new policy starts without the height-for-width flag, so the current one is carried over.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(4);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    auto* zone = new QVBoxLayout(container);
    zone->setObjectName(QStringLiteral("colorWidgetZone"));
    zone->setSpacing(0);
    zone->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(-1);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(buttons);
    // The spacer at index 0 takes the spare width and pushes the buttons to the right.
    row->setStretch(0, 1);
    layout->addLayout(row);
    // The editor's container takes the spare height; the button row keeps its own.
    layout->setStretch(0, 1);
    // The context is spelled out because tr() would look under the class name with its namespace.
    setWindowTitle(QCoreApplication::translate("ColorDialog", "Dialog"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);

    // Made with the dialog as parent, then reparented to the container by the layout. The pointer
    // is not guarded, so the editor has to live as long as color() and setColor() are called.
    colorWidget_ = new ColorWidget(linearMode, this, {});
    zone->addWidget(colorWidget_);
    connect(colorWidget_, &ColorWidget::colorChanged, this, &ColorDialog::colorChanged);
}

ColorDialog::~ColorDialog() = default;

PaintData::Float3 ColorDialog::color() const
{
    return colorWidget_->color();
}

void ColorDialog::setColor(const PaintData::Float3& color)
{
    colorWidget_->setColor(color);
}

} // namespace Qvx
