/*
 * Builds and runs the panel that edits a levels effect: a channel list above a levels editor. Data
 * flows in through updateFromData, whose refresh rewrites the combo box, the title and the editor
 * from the effect. User choices flow out through onChannelSelected, which emits edit requests on
 * the view instead of writing to the effect itself. The two paths share the combo box, so refresh
 * blocks its signals while filling it. A stored channel type of 0 means there is no channel to
 * choose, and the channel row is then hidden.
 */
#include "views/src/EffectLevelsView.h"

#include "data/src/DataException.h"
#include "datautils/src/ChannelComboBox.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/LevelsView.h"
#include "views/src/ViewsLogChannels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// Gives an empty list when the edited stack is not valid, so the combo box is then filled from no
// channels rather than from an invalid stack.
QList<Object> editedChannels()
{
    const MaterialStackPresenter stack(K7AppState::instance()->editedStack());
    return stack.isValid() ? stack.channels() : QList<Object>();
}

} // namespace

class EffectLevelsView::Impl_ : public QObject
{
public:
    explicit Impl_(EffectLevelsView* owner)
        : view(owner)
    {
        // The form's second item holds the channel row and the levels editor.
        QWidget* histogram = buildLayerPropertiesForm(view, QStringLiteral("EffectLevelsView"), view->size(),
            EffectLevelsView::tr("Layer properties"), "levels_label", EffectLevelsView::tr("Levels"));
        histogram->setObjectName(QStringLiteral("histogram"));
        title = view->findChild<GroupTitle*>(QStringLiteral("levels_label"));
        auto* histogramColumn = new QVBoxLayout(histogram);
        histogramColumn->setObjectName(QStringLiteral("verticalLayout_3"));
        channelGroup = new QWidget(histogram);
        channelGroup->setObjectName(QStringLiteral("channelGroup"));
        auto* row = new QHBoxLayout(channelGroup);
        row->setObjectName(QStringLiteral("HBoxLayout"));
        row->setSpacing(4);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(EffectLevelsView::tr("Affected channel:"), channelGroup);
        label->setObjectName(QStringLiteral("label_6"));
        row->addWidget(label);
        channel = new ComboBox(channelGroup);
        channel->setObjectName(QStringLiteral("channel"));
        row->addWidget(channel, 1);
        histogramColumn->addWidget(channelGroup);

        fillChannelComboBox(channel, editedChannels());
        // Connected only after the first fill, because onChannelSelected uses `levels`, which is
        // still null here and is created further down. Filling after this line could call the slot
        // too early.
        connect(channel, qOverload<int>(&QComboBox::currentIndexChanged), this, &Impl_::onChannelSelected);
        connect(K7AppState::instance(), &K7AppState::stackChannelsListChanged, view, &AbstractDataView::reloadData);
        levels = new LevelsView(view);
        connectSignalsByName(levels, view);
        histogramColumn->addWidget(levels);
    }

    // A failed read is logged and gives 0, the same value as an effect without a channel, so
    // refresh then hides the channel row instead of stopping.
    unsigned channelTypes(const Object& effect) const
    {
        return readOrDefault(kEffectLevelsViewLog, __FILE__, __LINE__, 0u,
            [&] { return unsigned(effect.getIntegerMember("channelTypes")); });
    }
    Object levelsOf(const Object& effect) const
    {
        return readOrDefault(
            kEffectLevelsViewLog, __FILE__, __LINE__, Object(), [&] { return effect.getObject("levels"); });
    }

    void refresh(const Object& effect)
    {
        const unsigned type = channelTypes(effect);
        {
            // Clearing and refilling moves the current index. Unblocked, each move would run
            // onChannelSelected, which could take a passing entry for a user's choice and request
            // a channel change with reset levels.
            const SignalsBlocker blocker(channel);
            channel->clear();
            fillChannelComboBox(channel, editedChannels());
            channelGroup->setVisible(type != 0);
            if (type != 0) {
                // findData gives -1 when the stack no longer has the stored channel. The box then
                // shows no selection and the effect keeps its type, since the signals are still
                // blocked.
                channel->setCurrentIndex(channel->findData(type));
                const ChannelPresenter presenter
                    = ChannelPresenter::createForType(int(type), K7AppState::instance()->editedStack());
                title->setTitle(EffectLevelsView::tr("Levels - %1").arg(presenter.label()));
            }
        }
        levels->setHistogramSource(effect, int(type));
        levels->setData(levelsOf(effect));
    }

    void onChannelSelected()
    {
        const Object effect = view->data();
        // With no current entry the data is an invalid QVariant, which toUInt turns into 0.
        const unsigned type = channel->currentData().toUInt();
        // The histogram follows the choice before anything is stored.
        levels->setHistogramSource(effect, int(type));
        // Choosing the stored channel again must stop here, otherwise it would reset the levels
        // and add an empty-looking undo step.
        if (!effect.isValid() || type == channelTypes(effect))
            return;
        // The new levels object is created before the macro opens, so a data error there is logged
        // with no macro left open. Both requests share one macro, so undo restores the channel
        // together with its old levels.
        QVX_RUN_LOGGED(kEffectLevelsViewLog, {
            const Object fresh = createLevels(*effect.context());
            emit view->startMacro(EffectLevelsView::tr("Change level channel"));
            emit view->set_object_primitive_requested(
                effect, QStringLiteral("channelTypes"), Primitive(uint32_t(type)));
            emit view->set_object_requested(effect, QStringLiteral("levels"), fresh);
            emit view->endMacro();
        });
    }

    EffectLevelsView* view;
    GroupTitle* title = nullptr;
    QWidget* channelGroup = nullptr;
    ComboBox* channel = nullptr;
    LevelsView* levels = nullptr;
};

EffectLevelsView::EffectLevelsView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

// Defined here, where Impl_ is a complete type, as the unique_ptr needs for deleting it.
EffectLevelsView::~EffectLevelsView() = default;

LevelsView* EffectLevelsView::levelsView() const
{
    return impl_->levels;
}

void EffectLevelsView::updateFromData(const Object& object)
{
    QVX_RUN_LOGGED(kEffectLevelsViewLog, impl_->refresh(object));
}

} // namespace Qvx
