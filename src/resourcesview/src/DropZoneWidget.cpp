/*
 * Builds the zone's child widgets and redraws them from stored values. The display setters write a
 * value into Impl and call refresh, which derives icon, texts, alignment and visibility from all
 * the values together, so they can be called in any order. Drops, clicks and the filter belong to
 * a DropZonePlugin attached to the inner widget, and the filter and anchor methods forward to it.
 * The elided text depends on the current label width, so refresh also runs when the zone or its
 * text label is resized.
 */
#include "resourcesview/src/DropZoneWidget.h"

#include "resourcesview/src/DropZonePlugin.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "resourcesview/src/StandardFilters.h"
#include "utils/src/SignalConnections.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Qvx {

// Holds the child widgets and the displayed values, and is a QObject so that it can filter the
// text label's events. The widgets are owned through Qt parentage under `q`; the raw pointers here
// own nothing.
class DropZoneWidget::Impl : public QObject
{
public:
    explicit Impl(DropZoneWidget* q)
        : q(q)
    {
        if (q->objectName().isEmpty())
            q->setObjectName(QStringLiteral("Qvx__DropZoneWidget"));
        q->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // impl_ is still null while this constructor runs. A hidden widget receives its resize
        // event only when it is shown, so resizeEvent, which uses impl_, is not entered from here.
        q->resize(699, 182);
        auto* outer = new QHBoxLayout(q);
        outer->setObjectName(QStringLiteral("horizontalLayout"));
        outer->setSpacing(2);
        outer->setContentsMargins(0, 0, 0, 0);
        dropzone = new QWidget(q);
        dropzone->setObjectName(QStringLiteral("dropzone"));
        dropzone->setMouseTracking(true);
        // A plain widget paints no style-sheet background without it.
        dropzone->setAttribute(Qt::WA_StyledBackground);
        outer->addWidget(dropzone);

        auto* row = new QHBoxLayout(dropzone);
        row->setObjectName(QStringLiteral("horizontalLayout_2"));
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 0, 0);
        iconLabel = new QLabel(dropzone);
        iconLabel->setObjectName(QStringLiteral("icon"));
        row->addWidget(iconLabel);

        auto* lines = new QVBoxLayout;
        lines->setObjectName(QStringLiteral("verticalLayout"));
        lines->setSpacing(0);
        titleLabel = makeLine(QStringLiteral("title"));
        textLabel = makeLine(QStringLiteral("text"));
        lines->addWidget(titleLabel);
        lines->addWidget(textLabel);
        // The stretch of 1 hands the two text lines the spare width beside the icon and the
        // buttons.
        row->addLayout(lines, 1);

        auto* buttons = new QVBoxLayout;
        buttons->setObjectName(QStringLiteral("verticalLayout_2"));
        buttons->setSpacing(0);
        clear = makeButton(QStringLiteral("clear"));
        advanced = makeButton(QStringLiteral("advanced"));
        advanced->setToolTip(DropZoneWidget::tr("Advanced options"));
        buttons->addWidget(clear);
        buttons->addWidget(advanced);
        row->addLayout(buttons);

        // refresh touches every child widget, so the filter is installed once all of them exist.
        textLabel->installEventFilter(this);
    }

    // The Ignored width policy keeps the text out of the layout's width calculation. If the label
    // followed its size hint, each newly elided text could change its width, and that resize would
    // call refresh again through eventFilter.
    QLabel* makeLine(const QString& name)
    {
        auto* label = new QLabel(dropzone);
        label->setObjectName(name);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        label->setMinimumHeight(16);
        label->setWordWrap(false);
        label->setMargin(0);
        return label;
    }
    QToolButton* makeButton(const QString& name)
    {
        auto* button = new QToolButton(dropzone);
        button->setObjectName(name);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        return button;
    }

    void refresh()
    {
        const bool hasIcon = !icon.isNull();
        if (hasIcon) {
            QPixmap pixmap = icon.pixmap(iconSize, QIcon::Normal, QIcon::Off);
            const qreal ratio = pixmap.devicePixelRatio();
            // The target is in device pixels: an icon size of 24 x 24 at a ratio of 2 gives 48 x
            // 48. QIcon may return a smaller pixmap than asked for; one of 32 x 16 is then
            // enlarged to 48 x 24, keeping its proportions.
            const QSize target(int(std::lround(iconSize.width() * ratio)), int(std::lround(iconSize.height() * ratio)));
            if (pixmap.size() != target) {
                pixmap = pixmap.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // With the ratio set on the scaled copy, 48 device pixels are drawn as 24 logical
                // ones.
                pixmap.setDevicePixelRatio(ratio);
            }
            iconLabel->setPixmap(pixmap);
            iconLabel->setAlignment(Qt::AlignCenter);
        } else {
            iconLabel->clear();
        }
        iconLabel->setVisible(hasIcon);
        const Qt::Alignment alignment = hasIcon ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        titleLabel->setAlignment(alignment);
        textLabel->setAlignment(alignment);
        // Tests the stored text, not the label's elided one, so a zone too narrow for its text
        // keeps the label and can fill it again when widened.
        textLabel->setVisible(!text.isEmpty());
        titleLabel->setVisible(!title.isEmpty());
        clear->setVisible(clearable);
        advanced->setVisible(advancedOptionsVisible);
        // Leaves 6 pixels of the label free: a width of 100 elides to 94, and a width below 6
        // gives 0 instead of a negative limit.
        textLabel->setText(
            textLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(0, textLabel->width() - 6)));
        titleLabel->setText(QStringLiteral("<b>%1</b><br/>").arg(title));
    }

    // The text label can change width while the zone keeps its size, for example when the clear
    // button appears, and resizeEvent does not see that. Returning false lets the label go on to
    // handle the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == textLabel && event->type() == QEvent::Resize)
            refresh();
        return false;
    }

    DropZoneWidget* q;
    DropZonePlugin* plugin = nullptr;
    QWidget* dropzone = nullptr;
    QLabel* iconLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* textLabel = nullptr;
    QToolButton* clear = nullptr;
    QToolButton* advanced = nullptr;
    QIcon icon;
    QSize iconSize { 24, 24 };
    QString title;
    QString text;
    bool clearable = false;
    bool advancedOptionsVisible = false;
};

// Impl comes first because the plugin attaches to its inner widget, which then owns the plugin.
// Passing false leaves the "dropzone" property unset; the style sheet finds that widget by its
// object name. With no values stored yet, the first refresh hides the icon, both labels and both
// buttons.
DropZoneWidget::DropZoneWidget(QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , impl_(std::make_unique<Impl>(this))
{
    impl_->plugin = new DropZonePlugin(impl_->dropzone, false);
    connectSignalsByName(impl_->plugin, this);
    connect(impl_->clear, &QToolButton::clicked, this, &DropZoneWidget::clearRequested);
    connect(impl_->advanced, &QToolButton::clicked, this, &DropZoneWidget::on_advanced_clicked);
    impl_->refresh();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
DropZoneWidget::~DropZoneWidget() = default;

void DropZoneWidget::setTitle(const QString& title)
{
    impl_->title = title;
    // The title names the slot to assistive tools (and to tests that find it by name); the label shows it bold.
    setAccessibleName(title);
    impl_->refresh();
}

QString DropZoneWidget::title() const
{
    return impl_->title;
}

void DropZoneWidget::setIcon(const QIcon& icon)
{
    impl_->icon = icon;
    impl_->refresh();
}

QIcon DropZoneWidget::icon() const
{
    return impl_->icon;
}

void DropZoneWidget::setIconSize(const QSize& size)
{
    impl_->iconSize = size;
    impl_->refresh();
}

QSize DropZoneWidget::iconSize() const
{
    return impl_->iconSize;
}

void DropZoneWidget::setText(const QString& text)
{
    // Must run before the stored text is overwritten: a tool tip equal to the old text counts as
    // set by an earlier call. After "a" and then "b" the tool tip reads "b", but one that the
    // caller set to "x" stays "x".
    if (toolTip().isEmpty() || toolTip() == impl_->text)
        setToolTip(text);
    impl_->text = text;
    impl_->refresh();
}

QString DropZoneWidget::text() const
{
    return impl_->text;
}

void DropZoneWidget::setClearable(bool clearable)
{
    impl_->clearable = clearable;
    impl_->refresh();
}

bool DropZoneWidget::isClearable() const
{
    return impl_->clearable;
}

void DropZoneWidget::setAdvancedOptionsVisible(bool visible)
{
    impl_->advancedOptionsVisible = visible;
    impl_->refresh();
}

void DropZoneWidget::setResourcesFilterName(ResourcesFilter* filter)
{
    impl_->plugin->setFilter(filter);
}

void DropZoneWidget::setResourcesFilterName(const QString& name)
{
    impl_->plugin->setFilter(StandardFilters::find(name));
}

QString DropZoneWidget::resourcesFilterName() const
{
    return impl_->plugin->resourcesFilterName();
}

ResourcesFilter* DropZoneWidget::resourcesFilter() const
{
    return impl_->plugin->filter();
}

void DropZoneWidget::setAnchors(ResourcePicker::Anchors* anchors)
{
    impl_->plugin->setAnchors(anchors);
}

DropZonePlugin* DropZoneWidget::plugin() const
{
    return impl_->plugin;
}

void DropZoneWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    impl_->refresh();
}

void DropZoneWidget::on_advanced_clicked()
{
    // QRect::bottomLeft lies on the last pixel row inside the button, so a button 20 pixels high
    // reports y = 19 before the mapping to the screen.
    emit advancedOptionsRequested(impl_->advanced->mapToGlobal(impl_->advanced->rect().bottomLeft()));
}

void setToolTipIfChanged(DropZoneWidget* zone, const QString& text)
{
    zone->setText(text);
}

} // namespace Qvx
