/*
 * Edits a bit mask through a row of checkable buttons built from the channels of the edited stack.
 * The mask is the master copy and the buttons mirror it: a rebuild and setValue both set the
 * buttons from the mask, and a click flips one bit and emits the result. Since a click flips
 * rather than sets, buttons and mask must agree at all times.
 */
#include "views/src/ChannelsEditor.h"

#include "data/src/DataException.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/FlowLayout.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"

#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace Qvx {

namespace {

const char* const kChannelProperty = "channel";

} // namespace

struct ChannelsEditor::Impl_
{
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    FlowLayout* layout = nullptr;
    uint32_t mask = 0;
    QList<QToolButton*> buttons;
};

ChannelsEditor::ChannelsEditor()
    : impl_(std::make_unique<Impl_>())
{
    impl_->layout = new FlowLayout(-1, -1, -1);
    impl_->widget->setLayout(impl_->layout);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
    impl_->layout->setJustified(true);
    connect(K7AppState::instance(), &K7AppState::stackChannelsListChanged, this,
        &ChannelsEditor::onMaterialChannelsListChanged);
    // The signal only reports later changes, so the first set of buttons is built here.
    onMaterialChannelsListChanged();
}

ChannelsEditor::~ChannelsEditor() = default;

QWidget* ChannelsEditor::widget()
{
    return impl_->widget.get();
}

uint32_t ChannelsEditor::mask() const
{
    return impl_->mask;
}

void ChannelsEditor::onMaterialChannelsListChanged()
{
    qDeleteAll(impl_->buttons);
    impl_->buttons.clear();
    // With no valid stack the editor shows no buttons, but the mask is kept for the next rebuild.
    const MaterialStackPresenter stack(K7AppState::instance()->editedStack());
    if (!stack.isValid())
        return;
    for (const Object& channel : stack.channels()) {
        const ChannelPresenter presenter = ChannelPresenter::create(channel);
        const auto flag = static_cast<uint32_t>(presenter.type());
        auto* button = new QToolButton(impl_->widget.get());
        button->setText(presenter.shortLabel());
        button->setCheckable(true);
        // Done before the connect, so restoring a checked state emits no valueChanged.
        button->setChecked((impl_->mask & flag) != 0);
        connect(button, &QToolButton::toggled, this, &ChannelsEditor::onChannelToggled);
        button->setProperty(kChannelProperty, QVariant::fromValue(flag));
        impl_->layout->addWidget(button);
        impl_->buttons.append(button);
    }
}

void ChannelsEditor::onChannelToggled()
{
    const QObject* button = sender();
    if (!button)
        return;
    // With mask 5, a click on the button of flag 4 gives 1, and a second click gives 5 again.
    impl_->mask ^= button->property(kChannelProperty).toUInt();
    emit valueChanged(Primitive(impl_->mask));
}

void ChannelsEditor::setValue(const Primitive& value)
{
    try {
        // The read comes first: if it throws, both the mask and the buttons keep their old state.
        impl_->mask = value.uint32Value();
    } catch (const DataException& error) {
        logCaught(kPrimitiveEditorsLog, __FILE__, __LINE__, error);
        return;
    }
    for (QToolButton* button : impl_->buttons) {
        // An unblocked setChecked would reach onChannelToggled and undo the new mask: going from 0
        // to 4, the button of flag 4 would flip it back to 0.
        const SignalsBlocker blocker(button);
        button->setChecked((impl_->mask & button->property(kChannelProperty).toUInt()) != 0);
    }
}

} // namespace Qvx
