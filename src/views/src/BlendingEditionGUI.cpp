/*
 * Turns clicks, keys, wheel turns and slider moves on two tool buttons into edit requests for one
 * blending entry. Data comes in through setBlending, which keeps the entry and writes its values
 * to the buttons and the slider. Edits go out through the two change handlers, which only emit
 * requests from the row and leave the shown texts alone until setBlending runs again. Keyboard and
 * wheel steps trigger the menu's own actions, so they end in the same handler as a click in the
 * menu.
 */
#include "views/src/BlendingEditionGUI.h"

#include "data/src/Primitive.h"
#include "datautils/src/PreviewsUtils.h"
#include "dataviews/src/AbstractDataView.h"
#include "k7widgets/src/Slider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>
#include <cstdlib>

namespace Qvx {

namespace {

const QString kBlendingMode = QStringLiteral("blendingMode");
const QString kOpacity = QStringLiteral("opacity");

// Steps through the modes from the keyboard and the wheel without opening the menu.
class QuickSelectionEventFilter : public QObject
{
public:
    explicit QuickSelectionEventFilter(BlendingEditionGUI* editor)
        : QObject(editor)
        , editor_(editor)
    {
    }

    // Returning true consumes the event, so the button does no key or wheel handling of its own;
    // returning false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Up) {
                editor_->stepBlendingMode(-1);
            } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
                editor_->stepBlendingMode(+1);
            } else {
                return false;
            }
            event->accept();
            return true;
        }
        case QEvent::Wheel: {
            auto* button = qobject_cast<QWidget*>(watched);
            // Without focus the wheel is left alone, so that scrolling a list of rows under the
            // pointer does not change modes on the way.
            if (!button || !button->hasFocus())
                return false;
            // Small deltas add up until they reach a full notch of 120: three events of 40 make
            // one step at the third. A single event of 240 also makes one step, as the sum
            // restarts from zero.
            delta_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (std::abs(delta_) >= 120) {
                // Away from the user goes up the menu.
                editor_->stepBlendingMode(delta_ > 0 ? -1 : +1);
                delta_ = 0;
            }
            event->accept();
            return true;
        }
        case QEvent::HoverLeave:
        case QEvent::Leave:
            // A partial turn is forgotten once the pointer leaves, so it cannot complete a step on
            // a later visit.
            delta_ = 0;
            return false;
        default:
            return false;
        }
    }

private:
    BlendingEditionGUI* editor_;
    int delta_ = 0;
};

} // namespace

BlendingEditionGUI::BlendingEditionGUI(QToolButton* blendingButton, QToolButton* opacityButton, QObject* view)
    : QObject(nullptr)
    , blendingButton_(blendingButton)
    , opacityButton_(opacityButton)
    , view_(view)
{
    blendingButton_->installEventFilter(new QuickSelectionEventFilter(this));

    blendingMenu_ = new QMenu(blendingButton_);
    blendingMenu_->setObjectName(QStringLiteral("blendingModeMenu"));
    const auto order = blendingModeMenuOrder();
    for (const int* mode = order.first; mode != order.second; ++mode) {
        if (*mode == kBlendingModeMenuSeparator) {
            blendingMenu_->addSeparator();
            continue;
        }
        auto* action = new QAction(blendingModeLabel(*mode), blendingMenu_);
        // The mode travels in the action's data; stepping and the change handler both read it back
        // from there.
        action->setData(*mode);
        blendingMenu_->addAction(action);
    }
    connect(blendingMenu_, &QMenu::triggered, this, &BlendingEditionGUI::onBlendModeChanged);
    // Focus goes back to the button after the menu closes, since the wheel steps modes only on a
    // focused button.
    connect(blendingMenu_, &QMenu::aboutToHide, blendingButton_,
        [button = blendingButton_] { button->setFocus(Qt::OtherFocusReason); });
    blendingButton_->setPopupMode(QToolButton::InstantPopup);
    blendingButton_->setMenu(blendingMenu_);

    opacityMenu_ = new QMenu(opacityButton_);
    opacityMenu_->setObjectName(QStringLiteral("opacityMenu"));
    auto* holder = new QWidgetAction(opacityButton_);
    // Created without a parent because setDefaultWidget hands it to the widget action.
    auto* container = new QWidget();
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    slider_ = new Slider(container);
    slider_->setPrecision(0);
    slider_->setMin(0);
    slider_->setMax(100);
    layout->addWidget(slider_);
    holder->setDefaultWidget(container);
    connect(slider_, qOverload<double>(&Slider::valueChanged), this, &BlendingEditionGUI::onOpacityChanged);
    opacityMenu_->addAction(holder);
    opacityButton_->setPopupMode(QToolButton::InstantPopup);
    opacityButton_->setMenu(opacityMenu_);
}

BlendingEditionGUI::~BlendingEditionGUI()
{
    // The slider sits in the widget action's container, which belongs to the button and not to the
    // menu, so deleting the menu would not delete it.
    delete slider_;
    delete opacityMenu_;
    delete blendingMenu_;
}

void BlendingEditionGUI::setBlending(const Struct& entry)
{
    entry_ = entry;
    if (entry_.isNull()) {
        for (QToolButton* button : { blendingButton_, opacityButton_ }) {
            button->setEnabled(false);
            button->hide();
        }
        return;
    }
    for (QToolButton* button : { blendingButton_, opacityButton_ }) {
        button->setEnabled(true);
        button->show();
    }
    // Both values are read before any text changes, so an exception from either leaves the texts
    // and the slider in agreement.
    const float opacity = entry_.getPrimitive(kOpacity.toStdString()).floatValue();
    const int mode = entry_.getPrimitive(kBlendingMode.toStdString()).enumValue().value;
    const double percent = static_cast<double>(opacity * 100.0f);
    opacityButton_->setText(QString::number(percent, 'g', 6));
    {
        // Without the blocker, showing a value would come back through onOpacityChanged as an
        // edit.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(percent);
    }
    blendingButton_->setText(blendingModeShortLabel(mode));
}

void BlendingEditionGUI::stepBlendingMode(int step)
{
    if (entry_.isNull())
        return;
    QList<QAction*> modes;
    for (QAction* action : blendingMenu_->actions())
        if (!action->isSeparator())
            modes.append(action);
    const auto current = static_cast<uint>(entry_.getPrimitive(kBlendingMode.toStdString()).enumValue().value);
    for (int i = 0; i < modes.size(); ++i) {
        if (modes[i]->data().toUInt() != current)
            continue;
        const int next = i + step;
        // From the first mode, a step of -1 gives index -1 and nothing happens.
        if (next >= 0 && next < modes.size())
            modes[next]->trigger();
        return;
    }
}

void BlendingEditionGUI::onBlendModeChanged(QAction* action)
{
    if (!action)
        return;
    bool ok = false;
    // Data that does not convert to a number requests mode 0.
    const int mode = action->data().toInt(&ok);
    if (auto* row = qobject_cast<AbstractDataView*>(view_))
        emit row->set_struct_primitive_requested(entry_, kBlendingMode, Primitive(PaintData::EnumBase(ok ? mode : 0)));
}

void BlendingEditionGUI::onOpacityChanged(double opacity)
{
    // The slider's 0 to 100 becomes the stored 0 to 1: 55 is sent as 0.55.
    if (auto* row = qobject_cast<AbstractDataView*>(view_))
        emit row->set_struct_primitive_requested(entry_, kOpacity, Primitive(static_cast<float>(opacity) / 100.0f));
}

} // namespace Qvx
