/*
 * Builds the row's widgets in Impl_::setupUi and keeps them in step with one colour. Data comes in
 * through setColor, which stores the colour, rewrites the three labels and passes it to the
 * button. A user's change goes out the other way, from the button's valueChanged straight to
 * colorChanged. That outgoing path touches neither the labels nor currentColor, so they show the
 * new colour only after the owner calls setColor again.
 */
#include "views/src/ColorView.h"

#include "k7widgets/src/ColorButton.h"
#include "utils/src/SignalsBlocker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Qvx {

struct ColorView::Impl_
{
    // The widgets are children of the view, so Qt's parent tree deletes them; these pointers own
    // nothing.
    QHBoxLayout* horizontalLayout = nullptr;
    ColorButton* color = nullptr;
    QLabel* labelR = nullptr;
    QLabel* labelG = nullptr;
    QLabel* labelB = nullptr;
    QToolButton* removeButton = nullptr;
    QColor currentColor;

    void setupUi(QFrame* view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("ColorView"));
        view->resize(725, 186);
        view->setMinimumSize(50, 0);
        horizontalLayout = new QHBoxLayout(view);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        color = new ColorButton(view);
        color->setObjectName(QStringLiteral("color"));
        horizontalLayout->addWidget(color);
        const auto label = [view, this](const char* name) {
            auto* made = new QLabel(view);
            made->setObjectName(QLatin1String(name));
            made->setMinimumSize(45, 0);
            horizontalLayout->addWidget(made);
            return made;
        };
        labelR = label("labelR");
        labelG = label("labelG");
        labelB = label("labelB");
        removeButton = new QToolButton(view);
        removeButton->setObjectName(QStringLiteral("removeButton"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(removeButton->sizePolicy().hasHeightForWidth());
        removeButton->setSizePolicy(policy);
        horizontalLayout->addWidget(removeButton);
        // Index 3 is labelB, after the button at 0, labelR at 1 and labelG at 2, so spare width
        // goes there. The number depends on the order of the addWidget calls.
        horizontalLayout->setStretch(3, 1);
        view->setWindowTitle(ColorView::tr("Form"));
        removeButton->setToolTip(ColorView::tr("Remove"));
        removeButton->setText(QString());
        QMetaObject::connectSlotsByName(view);
    }
};

ColorView::ColorView()
    : impl_(std::make_unique<Impl_>())
{
    impl_->setupUi(this);
    connect(impl_->removeButton, &QToolButton::clicked, this, &ColorView::removeClicked);
    connect(impl_->color, &ColorButton::valueChanged, this, &ColorView::colorChanged);
}

ColorView::~ColorView() = default;

void ColorView::setColor(PaintData::Float3 color)
{
    // Channels are read as 0 to 1 and the labels show them as 0 to 255: (1, 0.5, 0) gives R: 255,
    // G: 128, B: 0.
    impl_->currentColor = QColor::fromRgbF(color[0], color[1], color[2], 1.0);
    impl_->labelR->setText(tr("R: %1").arg(impl_->currentColor.red(), 0, 10, QLatin1Char(' ')));
    impl_->labelG->setText(tr("G: %1").arg(impl_->currentColor.green(), 0, 10, QLatin1Char(' ')));
    impl_->labelB->setText(tr("B: %1").arg(impl_->currentColor.blue(), 0, 10, QLatin1Char(' ')));
    // Without the block, setting the button could send valueChanged on as colorChanged, and the
    // owner would take a refresh for a user's edit.
    const SignalsBlocker blocker(impl_->color);
    impl_->color->setColor(impl_->currentColor);
}

PaintData::Float3 ColorView::color() const
{
    return impl_->color->value();
}

// Holds what setColor last stored, so it can differ from color() once the user has changed the
// button; before the first setColor it is an invalid QColor.
QColor ColorView::currentColor() const
{
    return impl_->currentColor;
}

ColorButton* ColorView::colorButton() const
{
    return impl_->color;
}

QLabel* ColorView::labelR() const
{
    return impl_->labelR;
}

QLabel* ColorView::labelG() const
{
    return impl_->labelG;
}

QLabel* ColorView::labelB() const
{
    return impl_->labelB;
}

QToolButton* ColorView::removeButton() const
{
    return impl_->removeButton;
}

} // namespace Qvx
