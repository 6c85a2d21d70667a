/*
 * Builds a row of buttons and a size menu whose clicks leave as signals. The widgets themselves
 * hold the state: the show button's check mark and the menu's current entry are what the getters
 * read. The setters act on those same widgets, so a change from code takes the same route as a
 * click. In the constructor, initial states are set before the handlers are connected, so building
 * the bar emits none of its signals.
 */
#include "viewporteditors/src/UvProjectionToolbar.h"

#include "k7widgets/src/ToolButtonMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace Qvx {

namespace {

// The separate disabled file is used as drawn; without it Qt would derive a greyed picture from
// the normal one.
QIcon twoModeIcon(const QString& normal, const QString& disabled)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

// Data that is no number, such as the empty variant of a menu without a choice, gives Small.
UvProjectionToolbar::HandleSize toHandleSize(const QVariant& value)
{
    bool ok = false;
    const int size = value.toInt(&ok);
    return ok ? UvProjectionToolbar::HandleSize(size) : UvProjectionToolbar::Small;
}

} // namespace

UvProjectionToolbar::UvProjectionToolbar(QWidget* parent)
    : QFrame(parent)
{
    // The static makes the registration run once, at the first tool bar. The fully qualified name
    // matches the one in the signal's declaration, which queued connections look up.
    static const int registered = qRegisterMetaType<HandleSize>("Qvx::UvProjectionToolbar::HandleSize");
    (void)registered;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto separator = [this, layout] {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("painteditor_toolbar_separator"));
        layout->addWidget(frame);
    };
    // Makes the button without placing it; the caller adds it to the layout, so the order of the
    // addWidget calls is the order on screen.
    const auto button = [this](const char* name, const char* normal, const char* disabled, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(twoModeIcon(QString::fromLatin1(normal), QString::fromLatin1(disabled)));
        b->setToolTip(tip);
        return b;
    };

    showHide_ = button("show_hide_gizmo", "style:viewporteditors/icons/icon_gizmo_2d.svg",
        "style:viewporteditors/icons/icon_gizmo_2d_disabled.svg", tr("Show/Hide Manipulator"));
    showHide_->setCheckable(true);
    // Must come before the connection below: the handler touches buttons that do not exist yet at
    // this point.
    showHide_->setChecked(true);
    // Hiding the gizmo also greys out the flips, the resets and the size menu; the show button
    // stays enabled so that the gizmo can be brought back.
    connect(showHide_, &QToolButton::toggled, this, [this](bool shown) {
        for (QWidget* w : std::initializer_list<QWidget*> {
                 horizontalFlip_, verticalFlip_, resetTransform_, resetPivot_, handlesSize_ })
            w->setEnabled(shown);
        emit showGizmo(shown);
    });
    layout->addWidget(showHide_);
    separator();

    handlesSize_ = new ToolButtonMenu(this);
    handlesSize_->setObjectName(QStringLiteral("handles_size"));
    // QT_TR_NOOP only marks the texts for translation; tr() in the loop looks them up.
    const struct
    {
        const char* text;
        const char* icon;
        HandleSize size;
    } sizes[] = {
        { QT_TR_NOOP("Small"), "style:viewporteditors/icons/icon_handles_s.svg", Small },
        { QT_TR_NOOP("Medium"), "style:viewporteditors/icons/icon_handles_m.svg", Medium },
        { QT_TR_NOOP("Large"), "style:viewporteditors/icons/icon_handles_l.svg", Large },
    };
    QAction* large = nullptr;
    for (const auto& s : sizes) {
        auto* action = new QAction(QIcon(QString::fromLatin1(s.icon)), tr(s.text), handlesSize_);
        action->setToolTip(action->text());
        action->setData(int(s.size));
        handlesSize_->addAction(action);
        // Ends up as the last entry, so Large must stay last in the table to remain the initial
        // choice.
        large = action;
    }
    // Selected before the connection below, so the initial choice is not announced as a change.
    handlesSize_->selectAction(large);
    connect(
        handlesSize_, &ToolButtonMenu::triggered, handlesSize_,
        [this](const QVariant& value) { emit changeHandleSize(toHandleSize(value)); }, Qt::DirectConnection);
    layout->addWidget(handlesSize_);
    separator();

    horizontalFlip_ = button("horizontal_flip", "style:viewporteditors/icons/icon_mirror_y.svg",
        "style:viewporteditors/icons/icon_mirror_y_disabled.svg", tr("Flip horizontally"));
    // The lambda drops the checked flag that clicked carries, as hFlip takes no argument.
    connect(horizontalFlip_, &QToolButton::clicked, this, [this] { emit hFlip(); });
    layout->addWidget(horizontalFlip_);

    verticalFlip_ = button("vertical_flip", "style:viewporteditors/icons/icon_mirror_x.svg",
        "style:viewporteditors/icons/icon_mirror_x_disabled.svg", tr("Flip vertically"));
    connect(verticalFlip_, &QToolButton::clicked, this, [this] { emit vFlip(); });
    layout->addWidget(verticalFlip_);
    separator();

    resetPivot_ = button("reset_pivot", "style:viewporteditors/icons/icon_center_pivot.svg",
        "style:viewporteditors/icons/icon_center_pivot_disabled.svg", tr("Reset pivot point"));
    connect(resetPivot_, &QToolButton::clicked, this, [this] { emit resetPivot(); });
    layout->addWidget(resetPivot_);
    separator();

    resetTransform_ = button("reset_transform", "style:ImagesGUI/icon_reset.svg",
        "style:ImagesGUI/icon_reset_disabled.svg", tr("Reset changes"));
    connect(resetTransform_, &QToolButton::clicked, this, [this] { emit reset(); });
    layout->addWidget(resetTransform_);
}

UvProjectionToolbar::~UvProjectionToolbar() = default;

bool UvProjectionToolbar::isGizmoShown() const
{
    return showHide_->isChecked();
}

void UvProjectionToolbar::toggleGizmo()
{
    // Fires toggled as a click would, so the other buttons follow and showGizmo is emitted.
    showHide_->toggle();
}

UvProjectionToolbar::HandleSize UvProjectionToolbar::handleSize() const
{
    return toHandleSize(handlesSize_->currentData());
}

void UvProjectionToolbar::setHandleSize(HandleSize size)
{
    // Entries are found by the integer stored with setData, so the argument is converted to int to
    // match.
    handlesSize_->selectActionByData(int(size));
}

} // namespace Qvx
