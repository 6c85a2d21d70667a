/*
 * Lets the user see and change a document color space through a tool button with a drop-down menu.
 * The constructor builds the menu actions and the lookup table from one row list, so a value on
 * offer has both an action and a code to show. The current value is a plain int in Impl_. Both
 * setValue and the menu slot store it first and then call show, but only the slot emits
 * valueChanged.
 */
#include "widgets/src/ColorSpaceSelector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QToolButton>
#include <mutex>

namespace Qvx {

struct ColorSpaceSelector::Impl_
{
    int value = 0;
    QLabel* label = nullptr;
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
    // Value to (short code, tool tip).
    QMap<int, QPair<QString, QString>> entries;

    // QMap::value returns a default pair for a missing key, so an unknown value clears both the
    // text and the tool tip instead of leaving the previous ones.
    void show(int shown)
    {
        const QPair<QString, QString> entry = entries.value(shown);
        button->setText(entry.first);
        button->setToolTip(entry.second);
    }
};

void registerColorSpaceType()
{
    static std::once_flag once;
    // The string is the type name as the valueChanged signal spells it, namespaces included;
    // queued connections look the argument type up by that name.
    std::call_once(once, [] { qRegisterMetaType<PaintData::DataColorSpace>("Qvx::PaintData::DataColorSpace"); });
}

ColorSpaceSelector::ColorSpaceSelector(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , impl_(std::make_unique<Impl_>())
{
    registerColorSpaceType();
    impl_->label = new QLabel(tr("Color space"));
    impl_->button = new QToolButton();
    impl_->menu = new QMenu(impl_->button);
    impl_->button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    impl_->button->setPopupMode(QToolButton::InstantPopup);
    impl_->button->setMenu(impl_->menu);
    impl_->button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The button's triggered signal also covers the actions of its menu, so one connection serves
    // every row and "Cancel".
    connect(impl_->button, &QToolButton::triggered, this, &ColorSpaceSelector::onActionTriggered);
    // QMenu does not show the tool tips of its actions unless told to.
    impl_->menu->setToolTipsVisible(true);
    auto* layout = new QHBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(impl_->label, 1);
    layout->addWidget(impl_->button, 0);
    // The label and the button were created without a parent; installing the layout makes this
    // widget their parent, and so their owner.
    setLayout(layout);

    const struct
    {
        PaintData::DataColorSpace value;
        QString text;
        QString code;
        QString toolTip;
    } rows[] = {
        { PaintData::DataColorSpace_Auto, tr("auto"), tr("auto"), tr("Color space is determined automatically") },
        { PaintData::DataColorSpace_Linear, tr("linear"), tr("lin"), tr("Linear color space") },
        { PaintData::DataColorSpace_sRGB, tr("sRGB"), tr("srgb"), tr("Colors with gamma 2.2 applied") },
        { PaintData::DataColorSpace_Passthru, tr("pass through"), tr("raw"),
            tr("Raw values, do not apply color space conversion") },
        { PaintData::DataColorSpace_SNorm, tr("signed normalized"), tr("sn"),
            tr("Signed -1..1 values stored as 0..1 normalized values") },
        { PaintData::DataColorSpace_NormalXYZRight, tr("OpenGL normal"), tr("gl"), tr("Normal map in OpenGL format") },
        { PaintData::DataColorSpace_NormalXYZLeft, tr("Direct3D normal"), tr("dx"),
            tr("Normal map in Direct3D format") },
    };
    for (const auto& row : rows) {
        QAction* action = impl_->menu->addAction(row.text);
        action->setData(int(row.value));
        action->setToolTip(row.toolTip);
        impl_->entries.insert(int(row.value), { row.code, row.toolTip });
    }
    impl_->menu->addSeparator();
    // This action gets no data, and onActionTriggered takes that as the sign to change nothing.
    impl_->menu->addAction(tr("Cancel"));
    impl_->show(impl_->value);
}

ColorSpaceSelector::~ColorSpaceSelector() = default;

PaintData::DataColorSpace ColorSpaceSelector::value() const
{
    return PaintData::DataColorSpace(impl_->value);
}

void ColorSpaceSelector::setValue(PaintData::DataColorSpace value)
{
    impl_->value = int(value);
    impl_->show(impl_->value);
}

void ColorSpaceSelector::setText(const QString& text)
{
    impl_->label->setText(text);
}

void ColorSpaceSelector::onActionTriggered(QAction* action)
{
    const QVariant data = action->data();
    // The validity test has to come first: toInt() on the empty data of "Cancel" gives 0, which
    // would pass for a value.
    if (!data.isValid() || data.toInt() == impl_->value)
        return;
    // Stored before the signal goes out, so a receiver that calls value() already reads the new
    // choice.
    impl_->value = data.toInt();
    impl_->show(impl_->value);
    emit valueChanged(PaintData::DataColorSpace(impl_->value));
}

} // namespace Qvx
