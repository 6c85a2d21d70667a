/*
 * Keeps one colour, shows it as a swatch and edits it in a popup menu. Two paths write it: an edit
 * in the popup reaches Impl::setColor through the editor's colorChanged, and a caller's value
 * reaches ColorButton::setValue, which also loads the editor with its signals blocked so the
 * change does not come back. Both compare first, then store, refresh the swatch and emit, so a
 * listener that reads value() gets the new colour. The editor is held by a guarded pointer because
 * it can be destroyed before the button.
 */
#include "k7widgets/src/ColorButton.h"

#include "k7widgets/src/ColorTypes.h"
#include "k7widgets/src/ColorWidget.h"
#include "k7widgets/src/WidgetAction.h"
#include "utils/src/SignalsBlocker.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The swatch: the tool button as the style draws it, with the colour over it 3 pixels inside its edges. It has
// no object name: style sheets reach it as the colour button's direct QToolButton child.
class ColorToolButton : public QToolButton
{
public:
    void setColor(const QColor& color)
    {
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // With no pen the fill covers exactly the adjusted rectangle: a 40 by 24 button gets a 34
        // by 18 swatch at (3, 3).
        painter.drawRect(QRect(QPoint(0, 0), size()).adjusted(3, 3, -3, -3));
    }

private:
    QColor color_;
};

// The popup's entry: the editor in the frame "pickerContainer".
class ColorMenuAction : public WidgetAction
{
public:
    ColorMenuAction(ColorWidget* editor, QObject* parent)
        : WidgetAction(parent)
    {
        auto* frame = new QFrame();
        frame->setObjectName(QStringLiteral("pickerContainer"));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the editor to this layout reparents it from the button to the frame, so from here
        // on it is destroyed with the frame.
        layout->addWidget(editor);
        setWidget(frame);
    }
};

bool sameColor(const PaintData::Float3& a, const PaintData::Float3& b)
{
    // Exact, and a NaN never equals.
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

} // namespace

class ColorButton::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(ColorButton* button);
    ~Impl() override;

    void updateButtonColor();

    ColorButton* q;
    // Changes how the colour is shown; the stored value stays as given.
    bool linearMode = false;
    PaintData::Float3 color = PaintData::Float3::Zero();
    ColorToolButton* button = nullptr;
    QPointer<ColorWidget> colorWidget;
    // A member and also a child of the button. The button's impl_ is destroyed before the QWidget
    // base deletes its children, so the menu has already left the child list and is not deleted
    // twice.
    QMenu menu;
    std::unique_ptr<ColorMenuAction> action;

public slots:
    void onButtonClicked();
    void setColor(Qvx::PaintData::Float3 value);
};

ColorButton::Impl::Impl(ColorButton* owner)
    : q(owner)
    , button(new ColorToolButton())
    , colorWidget(new ColorWidget(false, owner, {}))
    , menu(owner)
{
    auto* layout = new QHBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &Impl::onButtonClicked);
    updateButtonColor();
    // The slot stores the edit without writing it back to the editor, so an edit cannot loop.
    connect(colorWidget, &ColorWidget::colorChanged, this, &Impl::setColor);
    action = std::make_unique<ColorMenuAction>(colorWidget, nullptr);
    menu.addAction(action.get());
}

ColorButton::Impl::~Impl()
{
    // The menu lets go of the action before the action (and the editor with it) goes.
    menu.removeAction(action.get());
    action.reset();
}

// Derives the swatch from the stored colour and leaves that colour alone; it has to run after each
// change of colour or mode. In linear mode the encoding comes before the clamp: a linear 0.5 shows
// as about 0.74.
void ColorButton::Impl::updateButtonColor()
{
    QColor shown;
    if (linearMode) {
        const PaintData::Float3 c = clampToUnit(linearToSRgb(color));
        shown = QColor::fromRgbF(c.x(), c.y(), c.z(), 1.0);
    } else {
        // QColor clamps what lies outside 0..1 (with a warning); clamp first, the same colour.
        const PaintData::Float3 c = clampToUnit(color);
        shown = QColor(Qt::black);
        shown.setRedF(c.x());
        shown.setGreenF(c.y());
        shown.setBlueF(c.z());
    }
    button->setColor(shown);
}

void ColorButton::Impl::onButtonClicked()
{
    // Brings the editor to the stored colour before the menu opens. If the editor announces this,
    // Impl::setColor finds an equal colour and emits nothing.
    if (colorWidget)
        colorWidget->setColor(color);
    // Blocks in a nested event loop until the menu closes; edits made meanwhile arrive through
    // Impl::setColor.
    menu.exec(QCursor::pos());
}

// Takes an edit from the popup. The equality test is exact, so the smallest difference is
// announced, and a colour holding a NaN counts as changed each time.
void ColorButton::Impl::setColor(Qvx::PaintData::Float3 value)
{
    if (sameColor(value, color))
        return;
    color = value;
    updateButtonColor();
    emit q->valueChanged(color);
}

ColorButton::ColorButton(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl>(this))
{
}

ColorButton::~ColorButton() = default;

const PaintData::Float3& ColorButton::value() const
{
    return impl_->color;
}

bool ColorButton::linearMode() const
{
    return impl_->linearMode;
}

// The title is not stored here: it lives in the editor's window title, which setColorDialogTitle
// writes.
QString ColorButton::label() const
{
    return impl_->colorWidget ? impl_->colorWidget->windowTitle() : QString();
}

QColor ColorButton::color() const
{
    QColor c;
    c.setRgbF(impl_->color.x(), impl_->color.y(), impl_->color.z(), 1.0);
    return c;
}

ColorWidget* ColorButton::colorWidget() const
{
    return impl_->colorWidget;
}

QWidget* ColorButton::popup() const
{
    return &impl_->menu;
}

void ColorButton::setValue(Qvx::PaintData::Float3 value)
{
    if (!sameColor(value, impl_->color)) {
        impl_->color = value;
        impl_->updateButtonColor();
        emit valueChanged(impl_->color);
    }
    // Also done when the value is equal, so the editor follows the caller in either case. Without
    // the blocker, a colorChanged from the editor could reach Impl::setColor and announce a second
    // change.
    if (impl_->colorWidget) {
        const SignalsBlocker blocker(impl_->colorWidget);
        impl_->colorWidget->setColor(value);
    }
}

void ColorButton::setColor(QColor color)
{
    setValue(PaintData::Float3(
        static_cast<float>(color.redF()), static_cast<float>(color.greenF()), static_cast<float>(color.blueF())));
}

// Switches the display of swatch and editor; the value keeps its numbers, so valueChanged is not
// emitted.
void ColorButton::setLinearMode(bool linear)
{
    impl_->linearMode = linear;
    if (impl_->colorWidget)
        impl_->colorWidget->setLinearMode(linear);
    impl_->updateButtonColor();
}

void ColorButton::setColorDialogTitle(QString title)
{
    if (!impl_->colorWidget)
        return;
    impl_->colorWidget->setWindowTitle(title);
    impl_->colorWidget->setWindowIcon(QIcon());
}

// The menu is a window of its own and would stay on screen without the button. Closing it also
// ends the exec() in onButtonClicked.
void ColorButton::hideEvent(QHideEvent*)
{
    if (impl_->menu.isVisible())
        impl_->menu.close();
}

} // namespace Qvx

#include "ColorButton.moc"
