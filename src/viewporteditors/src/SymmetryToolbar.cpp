/*
 * Builds the symmetry tool bar row: an on/off action, a settings button whose pop-up has a mirror
 * page and a radial page, and a manipulator toggle. The widgets hold the state: user edits leave
 * as signals, and the setters push the document's values into the same widgets, so some setters
 * also set off those signals. Mode, axis and sliders signal on any change, while the enable and
 * manipulator actions signal only when triggered. The angle span is clamped to what the current
 * count allows before it is sent. buildRow() runs once from the constructor and creates every
 * widget the other methods rely on.
 */
#include "viewporteditors/src/SymmetryToolbar.h"

#include "k7settings/src/DefaultShortcuts.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/OpacityBehavior.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "viewporteditors/src/RadialSymmetryPreviewWidget.h"
#include "viewporteditors/src/ViewportEditorResources.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace Qvx {

namespace {

constexpr double kPi = 3.14159265358979323846;
// These page numbers are also the button ids in the mode group and the values cast to
// DuplicationController::Type; 0 means symmetry is off. The index in the page stack is one less.
constexpr int kMirrorPage = 1;
constexpr int kRadialPage = 2;

// The pop-up's content: a release on its empty space does not close the menu.
class SymmetryMenu : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    // An ignored release would travel up to the QMenu, which treats releases as its own; accepting
    // it ends it here.
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// Keeps the pop-up as tall as the page it shows rather than the tallest page.
class ResizeMenuEventFilter : public QObject
{
public:
    // Parenting the filter to the frame ties its lifetime to the widgets it watches.
    ResizeMenuEventFilter(QFrame* frame, QStackedLayout* pages)
        : QObject(frame)
        , frame_(frame)
        , pages_(pages)
    {
    }

    // Reacts to a page's content being shown or resized, for instance when a group inside it is
    // collapsed. The event is passed on in every case.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Resize && event->type() != QEvent::Show)
            return QObject::eventFilter(watched, event);
        // The hidden page's content can be resized too. Only content inside the current page may
        // set the height, or the pop-up would take the size of the page that is not shown.
        auto* holder = qobject_cast<QWidget*>(watched);
        QWidget* current = pages_->currentWidget();
        if (!holder || !current || (holder != current && !current->isAncestorOf(holder)))
            return QObject::eventFilter(watched, event);
        // The menu is looked up on each event because the pages are built before the frame is put
        // into it; until then the search finds nothing and no height is set.
        QMenu* menu = nullptr;
        for (QWidget* up = holder->parentWidget(); up && !menu; up = up->parentWidget())
            menu = qobject_cast<QMenu*>(up);
        if (menu && holder->height() != 0) {
            // The height is where the content starts in the menu, plus a 10 pixel bottom margin,
            // plus its own height: content that starts at 52 and is 400 high gives 462. Frame and
            // menu are both fixed to it, so neither keeps the height of the previous page.
            frame_->setFixedHeight(holder->mapTo(menu, QPoint(0, 0)).y() + 10 + holder->height());
            menu->setFixedHeight(frame_->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFrame* frame_;
    QStackedLayout* pages_;
};

// The layout is installed on the widget, which owns it. Callers that drop the result can still
// reach it through widget->layout().
QVBoxLayout* vbox(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout* hbox(QWidget* widget)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QString bold(const QString& text)
{
    return QStringLiteral("<b>%1</b>").arg(text);
}

} // namespace

struct SymmetryToolbar::Impl_
{
    // The cursor and gizmo options, which exist once on each page.
    struct Display
    {
        QCheckBox* showCursor = nullptr;
        QCheckBox* hideWhilePainting = nullptr;
        Slider* manipulatorSize = nullptr;
    };
    // The widgets both pages have in the same form; the slider index is the axis number, as is the
    // button id in axes.
    struct Page
    {
        QButtonGroup* axes = nullptr;
        std::array<Slider*, 3> sliders {};
        ColorButton* color = nullptr;
        QCheckBox* intersection = nullptr;
        QCheckBox* guide = nullptr;
        QAction* reset = nullptr;
    };

    SymmetryToolbar* q = nullptr;
    QAction* enable = nullptr;
    QButtonGroup* modes = nullptr;
    QAction* manipulator = nullptr;
    Page mirror;
    Page radial;
    // Shows one more than the duplicate count used in signals and setters: 2 on the slider is 1
    // duplicate.
    Slider* count = nullptr;
    // Holds the degrees asked for, which may lie beyond what the count allows; the clamped value
    // is computed when it is sent.
    Slider* angleSpan = nullptr;
    RadialSymmetryPreviewWidget* preview = nullptr;
    // Keyed by page number, so the first entry is the mirror page's.
    std::map<int, Display> displays;
    QToolButton* settings = nullptr;
    QMenu* menu = nullptr;
    QStackedLayout* pages = nullptr;

    // Looks strings up in the tool bar's translation context, since this plain struct has none of
    // its own.
    static QString tr(const char* text) { return SymmetryToolbar::tr(text); }

    // Any number other than the mirror page's gives the radial page, so an unknown page number
    // does not fail.
    Page& page(int kind) { return kind == kMirrorPage ? mirror : radial; }
    const Page& page(int kind) const { return kind == kMirrorPage ? mirror : radial; }

    // Fills the row from left to right and, through buildMenu(), the whole pop-up. The handlers
    // connected here read the mode group only when they run, so connecting one before the group
    // exists does no harm.
    void buildRow()
    {
        auto* row = new QHBoxLayout(q);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        registerViewportEditorResources();
        const QIcon onOff(QStringLiteral("style:viewporteditors/icons/symmetry_onoff.svg"));
        const QIcon settingsIcon(QStringLiteral("style:viewporteditors/icons/symmetry_settings.svg"));
        const QIcon gizmo(QStringLiteral("style:viewporteditors/icons/icon_gizmo_3d.svg"));

        enable = new QAction(onOff, tr("Enable symmetry"), q);
        enable->setCheckable(true);
        enable->setChecked(false);
        enable->setToolTip(tr("Symmetry"));
        enable->setObjectName(QStringLiteral("SYMMETRY"));
        // Mode 0: the action stays on its button, so L acts while the tool bar shows.
        registerDefaultShortcut(enable, 0);
        auto* symmetryButton = new ToolButtonMenu(q);
        symmetryButton->setObjectName(QStringLiteral("symmetry"));
        symmetryButton->addAction(enable);
        row->addWidget(symmetryButton);
        // triggered fires for a click or the shortcut but not for setChecked(), so
        // setSymmetryMode() does not echo through here. Switching on sends the mode last chosen in
        // the pop-up, 1 or 2; switching off sends 0.
        QObject::connect(enable, &QAction::triggered, q, [this] {
            emit q->symmetryModeChanged(DuplicationController::Type(enable->isChecked() ? modes->checkedId() : 0));
        });

        settings = new QToolButton(q);
        settings->setIcon(settingsIcon);
        settings->setPopupMode(QToolButton::InstantPopup);
        menu = new QMenu(settings);
        auto* holder = new QWidgetAction(menu);
        // The action takes ownership of the frame, which buildMenu() returns without a parent.
        holder->setDefaultWidget(buildMenu());
        menu->addAction(holder);
        settings->setMenu(menu);
        // While the pop-up holds the mouse the button can miss the pointer leaving it. Its hover
        // state is set again from the real cursor position, so it does not stay lit after the menu
        // closes.
        QObject::connect(menu, &QMenu::aboutToHide, settings, [button = settings] {
            button->setAttribute(Qt::WA_UnderMouse, button->rect().contains(button->mapFromGlobal(QCursor::pos())));
        });
        Style::installOpacityBehavior(settings);
        row->addWidget(settings);

        manipulator = new QAction(gizmo, tr("Show/Hide manipulator"), q);
        manipulator->setCheckable(true);
        manipulator->setChecked(false);
        manipulator->setToolTip(tr("Show/Hide manipulator"));
        auto* manipulatorButton = new ToolButtonMenu(q);
        manipulatorButton->setObjectName(QStringLiteral("manipulator"));
        manipulatorButton->addAction(manipulator);
        row->addWidget(manipulatorButton);
        // Like the enable action, this reports user triggers only; setManipulatorVisible() changes
        // the check mark without a signal from here.
        QObject::connect(manipulator, &QAction::triggered, q, [this](bool on) { emit q->manipulatorChanged(on); });

        // This one listens to toggled, unlike the mode signal above, because the two controls must
        // follow the enable state when it is set from code as well.
        QObject::connect(enable, &QAction::toggled, q, [this](bool on) {
            manipulator->setEnabled(on);
            settings->setEnabled(on);
        });
        // The enable action starts unchecked and so has sent no toggled signal yet; the matching
        // disabled state has to be set by hand.
        manipulator->setEnabled(false);
        settings->setEnabled(false);
    }

    // Builds the mode buttons and both pages. The order matters: the pages exist before the mode
    // handler is connected, and both display sections exist before they are linked.
    QFrame* buildMenu()
    {
        auto* frame = new SymmetryMenu;
        frame->setObjectName(QStringLiteral("symmetryMenuPopup"));
        QVBoxLayout* layout = vbox(frame, 10);

        auto* modeRow = new QWidget(frame);
        QHBoxLayout* modeLayout = hbox(modeRow);
        modes = new QButtonGroup(q);
        modes->setExclusive(true);
        for (const auto& [id, text] :
            { std::pair<int, const char*> { 1, "Mirror Symmetry" }, { 2, "Radial Symmetry" } }) {
            auto* button = new QPushButton(tr(text), modeRow);
            button->setCheckable(true);
            modes->addButton(button, id);
            modeLayout->addWidget(button);
        }
        layout->addWidget(modeRow);

        pages = new QStackedLayout;
        pages->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(pages);
        auto* resize = new ResizeMenuEventFilter(frame, pages);
        for (int kind : { kMirrorPage, kRadialPage }) {
            // The stack stretches each wrapper to the space it has. The spacer takes up the
            // excess, so the holder inside keeps its natural height, which is what the resize
            // filter measures.
            auto* wrapper = new QWidget;
            QVBoxLayout* wrapperLayout = vbox(wrapper, 10);
            auto* holder = new QWidget(wrapper);
            QVBoxLayout* holderLayout = vbox(holder, 10);
            // Makes the holder follow its content's size hint at once; the Resize event this
            // causes is what drives the filter.
            holderLayout->setSizeConstraint(QLayout::SetFixedSize);
            holderLayout->addWidget(buildSettings(kind, holder));
            holderLayout->addWidget(buildDisplay(kind, holder));
            wrapperLayout->addWidget(holder);
            wrapperLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
            holder->installEventFilter(resize);
            pages->addWidget(wrapper);
        }
        linkDisplays();

        // A switch notifies twice: Qt unchecks the old button first, then reports the new one.
        // Both calls set the page, so the new button's page comes last and stays; the mode is sent
        // only for the button that became checked.
        QObject::connect(modes, &QButtonGroup::idToggled, q, [this](int id, bool checked) {
            pages->setCurrentIndex(id == 1 ? 0 : 1);
            if (checked)
                emit q->symmetryModeChanged(DuplicationController::Type(id));
        });
        // Done after connecting, so the first page is chosen by the same path. The group is
        // exclusive, so from here on one mode is always checked and checkedId() is 1 or 2.
        modes->button(1)->setChecked(true);
        return frame;
    }

    QWidget* buildSettings(int kind, QWidget* parent)
    {
        Page& p = page(kind);
        auto* section = new QFrame(parent);
        QVBoxLayout* layout = vbox(section, 10);

        auto* axisRow = new QWidget(section);
        QHBoxLayout* axisLayout = hbox(axisRow);
        // No axis is checked here. Until the document's axis is set or the user picks one,
        // checkedId() is -1 and no mirror offset is sent.
        p.axes = new QButtonGroup(q);
        p.axes->setExclusive(true);
        for (int axis = 0; axis < 3; ++axis) {
            const char* texts[] = { "Mirror X", "Mirror Y", "Mirror Z" };
            auto* button = new QRadioButton(tr(texts[axis]), axisRow);
            p.axes->addButton(button, axis);
            axisLayout->addWidget(button);
        }
        layout->addWidget(axisRow);
        // An axis change reports both the old and the new button; skipping the unchecked one
        // leaves a single signal per change.
        QObject::connect(p.axes, &QButtonGroup::idToggled, q, [this, kind](int id, bool on) {
            if (!on)
                return;
            if (kind == kMirrorPage)
                emit q->mirrorAxisChanged(Axis(id));
            else
                emit q->radialAxisChanged(Axis(id));
        });

        auto* group = new GroupWidget(tr("SETTINGS"), section);
        group->setCollapsed(false);
        p.reset = GroupWidget::addTitleAction(group, GroupWidget::ResetAction);
        p.reset->setToolTip(tr("Reset all settings"));
        // A reset only asks: the sliders here move when the owner pushes the new values through
        // the setters.
        QObject::connect(p.reset, &QAction::triggered, q, [this, kind] {
            if (kind == kMirrorPage)
                emit q->mirrorResetTriggered();
            else
                emit q->radialResetTriggered();
        });
        auto* content = new QFrame(group);
        vbox(content, 10);
        group->contentLayout()->addWidget(content);
        auto* inner = new QWidget(content);
        QVBoxLayout* innerLayout = vbox(inner, 10);
        content->layout()->addWidget(inner);

        auto* offsets = new QWidget(inner);
        offsets->setObjectName(QStringLiteral("offsetWidget"));
        vbox(offsets, 10);
        auto* sliderRow = new QWidget(offsets);
        QHBoxLayout* sliderLayout = hbox(sliderRow);
        const char* titles[] = { "X", "Y", "Z" };
        for (int axis = 0; axis < 3; ++axis) {
            Slider* slider = makeSlider(sliderRow, tr(titles[axis]));
            slider->setMin(-1.0);
            slider->setMax(1.0);
            slider->setEditorMin(-10.0);
            slider->setEditorMax(10.0);
            slider->setValue(0.0);
            p.sliders[size_t(axis)] = slider;
            sliderLayout->addWidget(slider);
            // Connected after the start value is set, so building the page sends no position. A
            // radial position goes out whole, with all three sliders read again, whichever of them
            // moved.
            QObject::connect(slider, qOverload<double>(&Slider::valueChanged), q, [this, kind, axis](double value) {
                if (kind == kRadialPage) {
                    emit q->radialPositionChanged(sliderValues(radial));
                    return;
                }
                // Only the selected axis's offset is the user's to edit: the others follow the document
                // silently, so pushing the document's offsets back cannot move them to the current axis.
                if (mirror.axes->checkedId() == axis)
                    emit q->mirrorOffsetChanged(float(value));
            });
        }
        offsets->layout()->addWidget(sliderRow);
        innerLayout->addWidget(offsets);

        if (kind == kRadialPage) {
            count = makeIntSlider(inner, tr("Count"));
            count->setMin(2);
            count->setMax(16);
            count->setEditorMin(2);
            count->setEditorMax(16);
            count->setValue(2);
            innerLayout->addWidget(count);
            angleSpan = makeIntSlider(inner, tr("Angle Span"));
            angleSpan->setMin(-360);
            angleSpan->setMax(360);
            angleSpan->setEditorMin(-360);
            angleSpan->setEditorMax(360);
            angleSpan->setValue(360);
            innerLayout->addWidget(angleSpan);
            preview = new RadialSymmetryPreviewWidget(inner);
            preview->setFixedHeight(150);
            innerLayout->addWidget(preview);
            // An angle picked in the preview goes through the setter and the slider, so it meets
            // the same clamping as a typed one and slider and preview stay in step.
            QObject::connect(
                preview, &RadialSymmetryPreviewWidget::requestRadialAngle, q, &SymmetryToolbar::setRadialAngleSpan);
            // The reachable span depends on the count, so a new count also sends the span again.
            // With 360 degrees asked for, going from a count of 2 to 4 raises the span sent from
            // 180 to 270 degrees.
            QObject::connect(count, qOverload<int>(&Slider::valueChanged), q, [this](int v) {
                emit q->radialCountChanged(v - 1);
                angleSpanRule(angleSpan->value());
                preview->setCount(v - 1);
            });
            QObject::connect(
                angleSpan, qOverload<int>(&Slider::valueChanged), q, [this](int x) { angleSpanRule(double(x)); });
            // The start values were set before the handlers were connected, so the preview gets
            // them directly: 1 duplicate, a span of 180 degrees in radians, and the 360 asked for.
            preview->setCount(int(count->value() - 1));
            const double span = clampedSpan(angleSpan->value());
            preview->setSpan(span, angleSpan->value() * kPi / 180.0);
        }
        layout->addWidget(group);

        // A mirror offset is editable on its own axis; a radial position off the axis.
        for (int axis = 0; axis < 3; ++axis) {
            Slider* slider = p.sliders[size_t(axis)];
            // The mirror page ties each slider to its own axis button, the radial page to the
            // other two. The two ties work because Qt unchecks the old button before it reports
            // the new one: going from Y to Z switches the X slider off and on again, so it ends
            // enabled, while the Z slider ends disabled.
            for (int bound = 0; bound < 3; ++bound) {
                if ((kind == kMirrorPage) != (bound == axis))
                    continue;
                QAbstractButton* button = p.axes->button(bound);
                QObject::connect(button, &QAbstractButton::toggled, slider, &QWidget::setEnabled);
                slider->setEnabled(button->isChecked());
            }
        }
        return section;
    }

    // Builds the guide, colour, cursor and gizmo size options of one page. Colour and size are not
    // tied between the pages here: the other page follows when setFeedbackColor() or
    // setManipulatorSize() is called, while the cursor boxes are tied by linkDisplays().
    QWidget* buildDisplay(int kind, QWidget* parent)
    {
        Page& p = page(kind);
        // Creates the page's entry, which linkDisplays() and the size setter later go through.
        Display& d = displays[kind];
        auto* group = new GroupWidget(tr("DISPLAY"), parent);
        group->setCollapsed(false);
        auto* content = new QFrame(group);
        auto* grid = new QGridLayout(content);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(10);
        group->contentLayout()->addWidget(content);

        auto* title = new QFrame(content);
        title->setObjectName(QStringLiteral("labelWithColor"));
        auto* titleLayout = new QHBoxLayout(title);
        titleLayout->setSpacing(0);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(bold(kind == kMirrorPage ? tr("Symmetry Plane") : tr("Symmetry Axis")), title);
        label->setTextFormat(Qt::RichText);
        titleLayout->addWidget(label);
        titleLayout->addStretch();
        p.color = new ColorButton(title);
        p.color->setValue(PaintData::Float3(1.f, 0.f, 0.f));
        titleLayout->addWidget(p.color);
        QObject::connect(p.color, &ColorButton::valueChanged, q,
            [this](PaintData::Float3 color) { emit q->feedbackColorChanged(color); });
        grid->addWidget(title, 0, 0, 1, 2);

        // Each page's two boxes have their own signals, so the mirror and radial guides are
        // switched separately. The start states are set before connecting and send nothing.
        p.guide = new QCheckBox(kind == kMirrorPage ? tr("Show Plane") : tr("Show Axis"), content);
        p.guide->setChecked(false);
        p.intersection = new QCheckBox(tr("Show Intersection"), content);
        p.intersection->setChecked(true);
        grid->addWidget(p.guide, 1, 0);
        grid->addWidget(p.intersection, 1, 1);
        if (kind == kMirrorPage) {
            QObject::connect(p.guide, &QCheckBox::toggled, q, [this](bool on) { emit q->mirrorPlaneChanged(on); });
            QObject::connect(p.intersection, &QCheckBox::toggled, q,
                [this](bool on) { emit q->mirrorPlaneIntersectionChanged(on); });
        } else {
            QObject::connect(
                p.guide, &QCheckBox::toggled, q, [this](bool on) { emit q->radialAxisPreviewChanged(on); });
            QObject::connect(
                p.intersection, &QCheckBox::toggled, q, [this](bool on) { emit q->radialAxisIntersectionChanged(on); });
        }
        grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Fixed), 2, 0, 1, 2);
        auto* cursorLabel = new QLabel(bold(tr("Symmetry Cursor")), content);
        cursorLabel->setTextFormat(Qt::RichText);
        grid->addWidget(cursorLabel, 3, 0, 1, 2);
        d.showCursor = new QCheckBox(tr("Show Cursor"), content);
        d.showCursor->setChecked(true);
        d.hideWhilePainting = new QCheckBox(tr("Hide While Painting"), content);
        d.hideWhilePainting->setChecked(true);
        grid->addWidget(d.showCursor, 4, 0);
        grid->addWidget(d.hideWhilePainting, 4, 1);
        grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Expanding, QSizePolicy::Fixed), 5, 0, 1, 2);
        d.manipulatorSize = makeSlider(content, QStringLiteral("<strong>%1</strong>").arg(tr("Manipulator Size")));
        d.manipulatorSize->setMin(0.05);
        d.manipulatorSize->setMax(1.0);
        d.manipulatorSize->setEditorMin(0.05);
        d.manipulatorSize->setEditorMax(1.0);
        d.manipulatorSize->setValue(0.0);
        grid->addWidget(d.manipulatorSize, 6, 0, 1, 2);
        QObject::connect(d.manipulatorSize, qOverload<double>(&Slider::valueChanged), q,
            [this](double size) { emit q->manipulatorSizeChanged(float(size)); });

        QCheckBox* show = d.showCursor;
        QCheckBox* hide = d.hideWhilePainting;
        auto rule = [this, show, hide] { cursorModeRule(show, hide); };
        QObject::connect(show, &QCheckBox::toggled, q, rule);
        QObject::connect(hide, &QCheckBox::toggled, q, rule);
        // Run once by hand, since the boxes were checked before the rule was connected; this puts
        // the second box in the right enabled state.
        rule();
        return group;
    }

    // Folds two boxes into one mode: show off is Hidden whatever the second box says, show with
    // hide is HiddenWhilePainting, show alone is Always. The second box is greyed but keeps its
    // check mark, so showing the cursor again brings back the earlier choice.
    void cursorModeRule(QCheckBox* show, QCheckBox* hide)
    {
        hide->setEnabled(show->isChecked());
        DuplicationPreviewMode mode = DuplicationPreviewMode::Hidden;
        if (show->isChecked())
            mode = hide->isChecked() ? DuplicationPreviewMode::HiddenWhilePainting : DuplicationPreviewMode::Always;
        emit q->cursorModeChanged(mode);
    }

    // Both pages show and set the same cursor options.
    void linkDisplays()
    {
        const Display& reference = displays.begin()->second;
        for (auto it = std::next(displays.begin()); it != displays.end(); ++it) {
            const Display& other = it->second;
            for (const auto& [a, b] : { std::pair<QCheckBox*, QCheckBox*> { reference.showCursor, other.showCursor },
                     { reference.hideWhilePainting, other.hideWhilePainting } }) {
                // The two-way link ends by itself, because setChecked() with the state a box
                // already has emits nothing. Both pages run their rule, so one click sends
                // cursorModeChanged twice with the same mode.
                QObject::connect(a, &QCheckBox::toggled, b, &QCheckBox::setChecked);
                QObject::connect(b, &QCheckBox::toggled, a, &QCheckBox::setChecked);
            }
        }
    }

    // The span of `degrees` within the reach of the current count, in radians.
    double clampedSpan(double degrees) const
    {
        const double n = count->value() - 1.0;
        const double limit = n * 360.0 / (n + 1.0);
        const double clamped = degrees > limit ? limit : std::max(-limit, degrees);
        return clamped * kPi / 180.0;
    }

    // Sends the clamped span in radians and gives the preview both the clamped and the asked
    // angle. The slider itself is left as it is.
    void angleSpanRule(double degrees)
    {
        const double span = clampedSpan(degrees);
        emit q->radialAngleSpanChanged(float(span));
        preview->setSpan(span, degrees * kPi / 180.0);
    }

    static PaintData::Float3 sliderValues(const Page& p)
    {
        return PaintData::Float3(
            float(p.sliders[0]->value()), float(p.sliders[1]->value()), float(p.sliders[2]->value()));
    }

    // Leaves alone the sliders that already hold the value. The comparison is made in double, so
    // 0.1 and a float 0.1, about 0.10000000149, count as different.
    static void setSliders(const Page& p, const PaintData::Float3& values)
    {
        for (int axis = 0; axis < 3; ++axis)
            if (p.sliders[size_t(axis)]->value() != double(values[axis]))
                p.sliders[size_t(axis)]->setValue(double(values[axis]));
    }
};

SymmetryToolbar::SymmetryToolbar(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl_>())
{
    // Registration lets signals with these types be delivered through queued connections.
    qRegisterMetaType<Axis>("Qvx::SymmetryToolbar::Axis");
    qRegisterMetaType<DuplicationPreviewMode>("Qvx::DuplicationPreviewMode");
    // Must come before buildRow(), which uses q as the parent and the connection context of what
    // it creates.
    impl_->q = this;
    impl_->buildRow();
    // The bar starts hidden; whoever places it has to show it.
    hide();
}

// Defined here because the unique_ptr needs the complete Impl_ to delete it.
SymmetryToolbar::~SymmetryToolbar() = default;

// Type 0 only switches off and leaves the chosen mode button alone, so switching on again returns
// to it. A type without a button falls back to the first one, mirror. If the mode button changes,
// symmetryModeChanged is sent as for a click.
void SymmetryToolbar::setSymmetryMode(int type)
{
    Impl_& d = *impl_;
    d.enable->setChecked(type != 0);
    if (!d.enable->isChecked())
        return;
    QAbstractButton* button = d.modes->button(type);
    (button ? button : d.modes->buttons().front())->setChecked(true);
}

int SymmetryToolbar::symmetryMode() const
{
    return impl_->enable->isChecked() ? impl_->modes->checkedId() : 0;
}

void SymmetryToolbar::setManipulatorVisible(bool visible)
{
    impl_->manipulator->setChecked(visible);
}

// The check mark survives switching symmetry off, so this can be true while the action is
// disabled.
bool SymmetryToolbar::isManipulatorVisible() const
{
    return impl_->manipulator->isChecked();
}

// Sets the slider on both pages, which keeps them equal, and skips those that already match.
void SymmetryToolbar::setManipulatorSize(float size)
{
    for (const auto& [kind, display] : impl_->displays)
        if (display.manipulatorSize->value() != double(size))
            display.manipulatorSize->setValue(double(size));
}

// Goes through the button, so a real change sends mirrorAxisChanged and updates which slider is
// editable. Setting the current axis again does nothing, and an axis without a button is ignored.
void SymmetryToolbar::setMirrorAxis(Axis axis)
{
    if (QAbstractButton* button = impl_->mirror.axes->button(int(axis)))
        button->setChecked(true);
}

// Pushes all three offsets, but only the checked axis reports a change back. When axis and offsets
// change together, the order of the two setters therefore decides which offset can be echoed.
void SymmetryToolbar::setMirrorOffsets(PaintData::Float3 offsets)
{
    Impl_::setSliders(impl_->mirror, offsets);
}

void SymmetryToolbar::setRadialAxis(Axis axis)
{
    if (QAbstractButton* button = impl_->radial.axes->button(int(axis)))
        button->setChecked(true);
}

void SymmetryToolbar::setRadialPoint(PaintData::Float3 point)
{
    Impl_::setSliders(impl_->radial, point);
}

// Adds the one that the count handler takes off: 3 duplicates show as 4.
void SymmetryToolbar::setRadialDuplicationCount(unsigned count)
{
    impl_->count->setValue(double(count) + 1.0);
}

// Takes radians, as the signal carries them, while the slider works in degrees: pi becomes 180.
void SymmetryToolbar::setRadialAngleSpan(double radians)
{
    impl_->angleSpan->setValue(radians * 180.0 / kPi);
}

// Both pages show one shared colour, so both buttons are set; one that already has it is skipped.
void SymmetryToolbar::setFeedbackColor(PaintData::Float3 color)
{
    for (ColorButton* button : { impl_->mirror.color, impl_->radial.color })
        if (button->value() != color)
            button->setValue(color);
}

// Reads the box alone. It can be true while symmetry is off or in radial mode, so a caller that
// needs the plane's real state also asks symmetryMode(). The same goes for the three queries
// below.
bool SymmetryToolbar::isMirrorPlaneVisible() const
{
    return impl_->mirror.guide->isChecked();
}

bool SymmetryToolbar::isMirrorPlaneIntersectionVisible() const
{
    return impl_->mirror.intersection->isChecked();
}

bool SymmetryToolbar::isRadialAxisVisible() const
{
    return impl_->radial.guide->isChecked();
}

bool SymmetryToolbar::isRadialAxisIntersectionVisible() const
{
    return impl_->radial.intersection->isChecked();
}

QAction* SymmetryToolbar::enableAction() const
{
    return impl_->enable;
}

QAction* SymmetryToolbar::manipulatorAction() const
{
    return impl_->manipulator;
}

QToolButton* SymmetryToolbar::settingsButton() const
{
    return impl_->settings;
}

QMenu* SymmetryToolbar::settingsMenu() const
{
    return impl_->menu;
}

// Null for any type other than 1 and 2.
QAbstractButton* SymmetryToolbar::modeButton(int type) const
{
    return impl_->modes->button(type);
}

QAbstractButton* SymmetryToolbar::axisButton(int page, Axis axis) const
{
    return impl_->page(page).axes->button(int(axis));
}

// The remainder keeps the index within the three sliders whatever axis number is passed.
Slider* SymmetryToolbar::positionSlider(int page, Axis axis) const
{
    return impl_->page(page).sliders[size_t(axis) % 3];
}

Slider* SymmetryToolbar::countSlider() const
{
    return impl_->count;
}

Slider* SymmetryToolbar::angleSpanSlider() const
{
    return impl_->angleSpan;
}

// Maps any other page number to the radial page, as page() does; both entries exist once the
// constructor has run, so at() finds its key.
Slider* SymmetryToolbar::manipulatorSizeSlider(int page) const
{
    return impl_->displays.at(page == kMirrorPage ? kMirrorPage : kRadialPage).manipulatorSize;
}

ColorButton* SymmetryToolbar::colorButton(int page) const
{
    return impl_->page(page).color;
}

QCheckBox* SymmetryToolbar::guideBox(int page) const
{
    return impl_->page(page).guide;
}

QCheckBox* SymmetryToolbar::intersectionBox(int page) const
{
    return impl_->page(page).intersection;
}

QCheckBox* SymmetryToolbar::showCursorBox(int page) const
{
    return impl_->displays.at(page == kMirrorPage ? kMirrorPage : kRadialPage).showCursor;
}

QCheckBox* SymmetryToolbar::hideWhilePaintingBox(int page) const
{
    return impl_->displays.at(page == kMirrorPage ? kMirrorPage : kRadialPage).hideWhilePainting;
}

QAction* SymmetryToolbar::resetAction(int page) const
{
    return impl_->page(page).reset;
}

RadialSymmetryPreviewWidget* SymmetryToolbar::radialPreview() const
{
    return impl_->preview;
}

} // namespace Qvx
