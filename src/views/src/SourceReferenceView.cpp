/*
 * Fills one combo box per output channel from the channels of the anchor's stack and turns a
 * user's pick into edit requests. Data enters through updateFromData, where Impl_::refresh
 * rebuilds the shared channel model and brings rows, alpha row and levels in line with the source.
 * User changes enter through the two slots at the end, which emit their requests between
 * startMacro and endMacro. The `updating` flag keeps the two paths apart: it is set during a
 * refresh, so that signals fired by the rebuild are not taken for edits.
 */
#include "views/src/SourceReferenceView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/LevelsView.h"
#include "views/src/ViewsLogChannels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <map>

namespace Qvx {

namespace {

// Role holding a channel's type on its row of the shared model; the "Not mapped" row has no value
// under it.
constexpr int kChannelRole = Qt::UserRole + 1;
// Compared with the source's "mode" member: the levels and the alpha row are shown in this mode
// alone.
constexpr int kSingleChannelMode = 2;

// A label and a combo box on one line.
class LabeledComboBoxWidget : public QWidget
{
public:
    explicit LabeledComboBoxWidget(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("Label"));
        layout->addWidget(label_);
        box_ = new ComboBox(this);
        box_->setObjectName(QStringLiteral("ComboBox"));
        // The undeprecated form of "minimum contents length" (the rows carry no icons).
        box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        layout->addWidget(box_);
    }

    void setLabel(const QString& text)
    {
        const SignalsBlocker blocker(label_);
        label_->setText(text);
    }
    // Signals are blocked because a new model moves the current index, which would otherwise reach
    // the edit slots. A model already in place is left alone.
    void setModel(QAbstractItemModel* model)
    {
        const SignalsBlocker blocker(box_);
        if (box_->model() != model)
            box_->setModel(model);
    }
    void setCurrentIndex(int index)
    {
        const SignalsBlocker blocker(box_);
        box_->setCurrentIndex(index);
    }
    // Selects by stored number, not by row. A number that no row carries makes findData return -1,
    // which leaves the box without a selection.
    void setCurrentValue(int value)
    {
        const SignalsBlocker blocker(box_);
        box_->setCurrentIndex(box_->findData(value, Qt::UserRole, Qt::MatchExactly));
    }
    // Without a selection the data is an invalid variant and this reads as 0, the same number as
    // the first alpha choice.
    unsigned currentValue() const { return box_->currentData(Qt::UserRole).toUInt(); }
    ComboBox* comboBox() const { return box_; }

private:
    QLabel* label_ = nullptr;
    ComboBox* box_ = nullptr;
};

// One mapping row: the output channel is the combo box's "channel" property.
class ChannelMappingView : public LabeledComboBoxWidget
{
public:
    explicit ChannelMappingView(QWidget* parent = nullptr)
        : LabeledComboBoxWidget(parent)
    {
        setObjectName(QStringLiteral("ChannelMappingView"));
    }
    // onOutputChannelChanged reads this property back from the sending box, so a row can be given
    // another output channel without being reconnected.
    void setChannel(int channel)
    {
        const SignalsBlocker blocker(comboBox());
        comboBox()->setProperty("channel", channel);
    }
};

// The item data 0, 1 and 2 are the numbers read from and written to the source's "alphaMatte"
// member, so they must keep matching it whatever the order of the rows.
class AlphaBehaviorView : public LabeledComboBoxWidget
{
public:
    AlphaBehaviorView()
    {
        setObjectName(QStringLiteral("AlphaBehaviorView"));
        setLabel(SourceReferenceView::tr("Alpha behavior"));
        comboBox()->addItem(QWidget::tr("Keep alpha"), 0);
        comboBox()->addItem(QWidget::tr("Extract alpha"), 1);
        comboBox()->addItem(QWidget::tr("Default background color"), 2);
    }
};

int enumOf(const Struct& binding, const char* member)
{
    return binding.getPrimitive(member).enumValue().value;
}

} // namespace

struct SourceReferenceView::Impl_
{
    QVBoxLayout* layout = nullptr;
    GroupWidget* mappingGroup = nullptr;
    GroupWidget* levelsGroup = nullptr;
    // After reconcileRows, rows[i] serves outputChannels[i]. The widgets belong to the mapping
    // group; these are plain pointers to them.
    std::vector<ChannelMappingView*> rows;
    // One model shared by all mapping rows: clearing it resets every box that shows it.
    QStandardItemModel referencedChannels;
    // True while refresh runs. Both edit slots return at once then, which covers the signals that
    // the blockers in the row setters do not, such as those caused by clearing the shared model.
    bool updating = false;
    std::vector<int> outputChannels;
    LevelsView* levelsView = nullptr;
    AlphaBehaviorView* alphaRow = nullptr;

    // Empties the levels view and hides both groups. The mapping rows are kept, to be reused by
    // the next refresh.
    void clear()
    {
        levelsView->setData(Object());
        levelsGroup->hide();
        mappingGroup->hide();
    }

    // Output channel to (referenced channel, binding index), the last binding of an output winning.
    static std::map<int, std::pair<int, int>> bindings(const Object& reference)
    {
        std::map<int, std::pair<int, int>> out;
        const int count = int(reference.arraySize("bindings"));
        for (int i = 0; i < count; ++i) {
            const Struct binding = reference.getStructAt("bindings", i);
            // The index is kept so that an edit can address the binding that is shown. With
            // (output 0, source 2) at index 0 and (output 0, source 5) at index 1, the entry for 0
            // ends as { 5, 1 }.
            out[enumOf(binding, "output")] = { enumOf(binding, "source"), i };
        }
        return out;
    }

    // Adds or deletes rows at the end until there is one per output channel. Surviving rows keep
    // their connection; refresh then gives each its label, channel and selection.
    void reconcileRows(SourceReferenceView* view)
    {
        while (rows.size() > outputChannels.size()) {
            delete rows.back();
            rows.pop_back();
        }
        while (rows.size() < outputChannels.size()) {
            auto* row = new ChannelMappingView(mappingGroup);
            // Inserting at the number of existing rows keeps the rows in channel order and above
            // the alpha row, which the constructor put in the layout.
            mappingGroup->contentLayout()->insertWidget(int(rows.size()), row);
            QObject::connect(row->comboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), view,
                &SourceReferenceView::onOutputChannelChanged);
            rows.push_back(row);
        }
    }

    void refresh(SourceReferenceView* view, const Object& source)
    {
        // The list is rebuilt from scratch on each refresh. Row 0 is a disabled placeholder: it
        // can be shown for an output whose channel the stack lacks, but the user cannot pick it.
        referencedChannels.clear();
        auto* notMapped = new QStandardItem(QWidget::tr("Not mapped"));
        notMapped->setEnabled(false);
        referencedChannels.appendRow(notMapped);

        const Object anchor = source.getObject("reference").getObject("source");
        if (!anchor.isValid()) {
            clear();
            return;
        }
        // Channel type to model row. Real channels start at row 1, after the placeholder.
        std::map<int, int> rowOfChannel;
        // An anchor in a mask offers no list of channels, so the model keeps just its placeholder
        // and the mapping rows get hidden further down.
        const bool inMask = isInMask(anchor);
        if (!inMask) {
            const MaterialStackPresenter stack(MaterialStackPresenter::findStack(anchor));
            if (!stack.isValid()) {
                clear();
                return;
            }
            for (const Object& channel : stack.channels()) {
                const ChannelPresenter presenter = ChannelPresenter::create(channel);
                auto* item = new QStandardItem(presenter.label());
                item->setData(presenter.type(), kChannelRole);
                // Read before the append, the row count is the index the new item is about to get:
                // types 4 and 7 end up as { 4: 1, 7: 2 }.
                rowOfChannel[presenter.type()] = referencedChannels.rowCount();
                referencedChannels.appendRow(item);
            }
        }
        const auto bound = bindings(source.getObject("reference"));

        mappingGroup->show();
        reconcileRows(view);
        const bool several = referencedChannels.rowCount() > 1;
        // Output labels come from the stack being edited, while the entries of the boxes come from
        // the anchor's stack; the two can differ.
        const Object edited = K7AppState::instance() ? K7AppState::instance()->editedStack() : Object();
        for (size_t i = 0; i < rows.size(); ++i) {
            ChannelMappingView* row = rows[i];
            const int output = outputChannels[i];
            row->setLabel(outputChannels.size() == 1 ? SourceReferenceView::tr("Referenced channel")
                                                     : ChannelPresenter::createForType(output, edited).label());
            row->setModel(&referencedChannels);
            const auto binding = bound.find(output);
            // An output without a binding takes the channel of its own type. Output 3 with no
            // binding looks up 3; with a binding to 5 it looks up 5. If the anchor's stack lacks
            // that channel, row 0 is selected.
            const int shown = binding != bound.end() ? binding->second.first : output;
            const auto found = rowOfChannel.find(shown);
            row->setCurrentIndex(found != rowOfChannel.end() ? found->second : 0);
            row->setChannel(output);
            row->setVisible(several);
        }
        // The header is hidden unless there are at least two outputs and at least one real channel
        // besides the placeholder.
        mappingGroup->setHeaderHidden(outputChannels.size() < 2 || referencedChannels.rowCount() < 2);
        alphaRow->setCurrentValue(source.getPrimitive("alphaMatte").enumValue().value);

        const bool single = source.getPrimitive("mode").enumValue().value == kSingleChannelMode;
        alphaRow->setVisible(single);
        // In single-channel mode the group stays visible even when its mapping rows are hidden,
        // because the alpha row sits in it too.
        mappingGroup->setVisible(single || several);
        levelsGroup->setVisible(single);
        if (single) {
            // The histogram follows the channel that feeds the first output. A mask, or an empty
            // output list, uses 0.
            int histogramChannel = 0;
            if (!inMask && !outputChannels.empty()) {
                const auto binding = bound.find(outputChannels.front());
                histogramChannel = binding != bound.end() ? binding->second.first : outputChannels.front();
            }
            levelsView->setHistogramSource(anchor, histogramChannel);
            levelsView->setData(source.getObject("levels"));
        }
    }
};

SourceReferenceView::SourceReferenceView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SourceReferenceView"));
    resize(400, 481);
    setWindowTitle(tr("Form"));
    d.layout = new QVBoxLayout(this);
    d.layout->setObjectName(QStringLiteral("verticalLayout"));
    d.layout->setContentsMargins(0, 0, 0, 0);
    d.mappingGroup = new GroupWidget(tr("Channels mapping"), this);
    d.mappingGroup->setObjectName(QStringLiteral("channelsMappingGroup"));
    d.layout->addWidget(d.mappingGroup);
    d.levelsGroup = new GroupWidget(tr("Levels"), this);
    d.levelsGroup->setObjectName(QStringLiteral("levelsGroup"));
    d.levelsGroup->setCollapsed(true);
    d.levelsGroup->hide();
    d.layout->addWidget(d.levelsGroup);

    d.levelsView = new LevelsView(d.levelsGroup);
    connectSignalsByName(d.levelsView, this);
    d.levelsGroup->contentLayout()->addWidget(d.levelsView);

    d.alphaRow = new AlphaBehaviorView();
    // Connected once the row has been built: adding its first item already moved the box's index
    // from -1 to 0.
    connect(d.alphaRow->comboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SourceReferenceView::onAlphaBehaviorChanged);
    d.mappingGroup->contentLayout()->addWidget(d.alphaRow);

    // The channel list comes from the stack and not from the source shown here, so a change to it
    // needs its own trigger for a reload.
    if (K7AppState* state = K7AppState::instance())
        connect(state, &K7AppState::stackChannelsListChanged, this, &AbstractDataView::reloadData);
}

SourceReferenceView::~SourceReferenceView() = default;

void SourceReferenceView::setOutputChannels(const std::vector<int>& channels)
{
    impl_->outputChannels = channels;
    reloadData();
}

LevelsView* SourceReferenceView::levelsView() const
{
    return impl_->levelsView;
}

void SourceReferenceView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    if (!object.isValid() || object.typeName() != "DataSourceReference") {
        clearData();
        return;
    }
    // The former value is restored rather than set to false, so that a reload nested in another
    // one does not lift the outer guard.
    const bool wasUpdating = d.updating;
    d.updating = true;
    try {
        d.refresh(this, object);
    } catch (const DataException& error) {
        logCaught(kSourceReferenceViewLog, __FILE__, __LINE__, error);
    }
    d.updating = wasUpdating;
}

void SourceReferenceView::clearData()
{
    impl_->clear();
}

int SourceReferenceView::watchMode() const
{
    return 0;
}

void SourceReferenceView::onOutputChannelChanged(int)
{
    Impl_& d = *impl_;
    // One slot serves all mapping rows, so the row is known only through sender(); a direct call
    // finds no box and returns.
    auto* box = qobject_cast<QComboBox*>(sender());
    if (d.updating || !box || !data().isValid())
        return;
    const int output = box->property("channel").toInt();
    const int chosen = box->currentData(kChannelRole).toInt();
    bool opened = false;
    try {
        const Object source = data();
        const Object reference = source.getObject("reference");
        const auto bound = Impl_::bindings(reference);
        emit startMacro(tr("Set channel"));
        opened = true;
        const auto binding = bound.find(output);
        // Three cases, for output 0. Picking 2 rewrites the source of the existing binding or,
        // with none, adds the pair (source 2, output 0). Picking 0 removes the binding, if there
        // is one.
        if (output != chosen) {
            if (binding != bound.end()) {
                emit set_struct_primitive_requested(reference.getStructAt("bindings", binding->second.second),
                    QStringLiteral("source"), Primitive(PaintData::EnumBase(chosen)));
            } else {
                Struct made = source.context()->createStruct("DataReferenceBinding");
                made.setPrimitive("source", Primitive(PaintData::EnumBase(chosen)));
                made.setPrimitive("output", Primitive(PaintData::EnumBase(output)));
                emit add_struct_requested(reference, QStringLiteral("bindings"), -1, made);
            }
        } else if (binding != bound.end()) {
            // A channel mapped to itself needs no binding.
            emit remove_struct_requested(reference, QStringLiteral("bindings"), binding->second.second);
        }
        // A change of channel also replaces the levels with new ones. Being in the same macro, the
        // mapping and the levels are undone together.
        emit set_object_requested(source, QStringLiteral("levels"), createLevels(*source.context()));
    } catch (const DataException& error) {
        logCaught(kSourceReferenceViewLog, __FILE__, __LINE__, error);
    }
    // A read that fails before startMacro must not close a macro, and one that fails after it must
    // not leave the macro open.
    if (opened)
        emit endMacro();
}

void SourceReferenceView::onAlphaBehaviorChanged(int)
{
    Impl_& d = *impl_;
    // Choices set by refresh come from the document and must not be written back to it as a new
    // undo step.
    if (d.updating || !data().isValid())
        return;
    emit startMacro(tr("Set reference alpha behavior"));
    emit set_object_primitive_requested(
        data(), QStringLiteral("alphaMatte"), Primitive(PaintData::EnumBase(int(d.alphaRow->currentValue()))));
    emit endMacro();
}

} // namespace Qvx
