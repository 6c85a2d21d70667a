/*
 * Edits the single procedural source of a tool: its parameters, and which of its outputs feeds
 * each channel and the alpha. New data passes through materialSource, which accepts a tool with
 * exactly one source, a procedural one; updateFromData then fills the parameter view and rebuild
 * turns the outputs into two combo models and the mapping rows. A choice in a row comes back
 * through onOutputSelectionChanged, which reads the source afresh and sends requests between
 * startMacro and endMacro instead of writing. Rows are cached by channel, and the updating flag
 * keeps rebuild's own combo changes from being taken for choices.
 */
#include "views/src/MaterialModeParametersView.h"

#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "paintdata/src/DataSources.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/DynamicStrokeView.h"
#include "views/src/ProceduralView.h"
#include "views/src/ViewsLogChannels.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <map>

namespace Qvx {

namespace {

// Stored as the "type" property of a row's combo. Both kinds of row share one slot, and
// onOutputSelectionChanged tells them apart by this value.
constexpr int kChannelRow = 0;
constexpr int kMaskRow = 1;
// First entry of the alpha combo, so output i stands at index i + 1 there. When it is picked, its
// text is written like an identifier; unless an output bears that very name, the next rebuild
// matches none and goes back to index 0.
const QString kNoAlpha = QStringLiteral("<no alpha>");

// Label and combo of one mapping line, shown and hidden together. The pointers do not own: both
// widgets belong to the parent widget of the grid they were added to.
struct MappingRow
{
    QLabel* label = nullptr;
    ComboBox* combo = nullptr;

    void setVisible(bool visible)
    {
        label->setVisible(visible);
        combo->setVisible(visible);
    }
};

// The tool's only source when it is a procedural one.
Object materialSource(const Object& tool)
{
    // A data error is logged and gives a null object, the same answer as for an invalid tool, no
    // source, several sources or a source that is not procedural. Callers need only test
    // isValid().
    return readOrDefault(kMaterialModeParametersViewLog, __FILE__, __LINE__, Object(), [&] {
        const ToolPresenter presenter(tool);
        if (!presenter.isValid())
            return Object();
        auto [it, end] = presenter.sources();
        if (it == end)
            return Object();
        const Object source = *it;
        if (++it != end)
            return Object();
        return source.is<PaintData::DataSourceProcedural>() ? source : Object();
    });
}

} // namespace

struct MaterialModeParametersView::Impl_
{
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* advancedParams = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    ProceduralView* proceduralView = nullptr;
    // Shared by the combos of all channel rows, so one refill serves them all; entry i is output
    // i.
    QStandardItemModel outputsModel;
    QStandardItemModel alphaModel;
    // True while rebuild runs. Clearing a shared model changes the current index of the combos
    // that use it, and without this flag the slot would turn that into edits.
    bool updating = false;
    QGridLayout* channelGrid = nullptr;
    QGridLayout* alphaGrid = nullptr;
    QLabel* noChannel = nullptr;
    std::map<uint32_t, std::shared_ptr<MappingRow>> rows;
    std::shared_ptr<MappingRow> maskRow;
    std::unique_ptr<DynamicStrokeView> dynamicStrokeView = std::make_unique<DynamicStrokeView>();
    GroupWidget* group = nullptr;

    // The grid must already sit in a widget's layout, because the new label and combo take that
    // widget as their parent. The model is set before the signal is connected, so the combo's
    // first selection does not reach the slot.
    std::shared_ptr<MappingRow> addRow(MaterialModeParametersView* view, QGridLayout* grid,
        QStandardItemModel* model, const QString& text, int type, uint32_t channel)
    {
        auto row = std::make_shared<MappingRow>();
        QWidget* owner = grid->parentWidget();
        row->label = new QLabel(owner);
        row->combo = new ComboBox(owner);
        // Row 0 of the channel grid is taken by the "No channel mapped" label, so the first
        // channel row lands at 1.
        const int at = grid->rowCount();
        grid->addWidget(row->label, at, 0);
        grid->addWidget(row->combo, at, 1);
        grid->setColumnStretch(1, 1);
        row->combo->setModel(model);
        row->label->setText(text);
        row->combo->setProperty("type", type);
        row->combo->setProperty("channel", channel);
        // By name: the text overload is the one the rows answer.
        QObject::connect(row->combo, SIGNAL(currentIndexChanged(const QString&)), view,
            SLOT(onOutputSelectionChanged(const QString&)));
        return row;
    }

    // Refills both models from the procedural's outputs, then matches the rows to the channels of
    // the edited stack. A null procedural leaves the models empty, hides the rows of the stack's
    // channels and the mask row, and shows the "No channel mapped" label.
    void rebuild(MaterialModeParametersView* view, const Object& procedural)
    {
        updating = true;
        outputsModel.clear();
        alphaModel.clear();
        std::map<uint32_t, int> mapped;
        int alphaIndex = 0;
        runLoggingFailure(kMaterialModeParametersViewLog, __FILE__, __LINE__, [&] {
            if (!procedural.isValid())
                return;
            alphaModel.appendRow(new QStandardItem(kNoAlpha));
            const QString alpha = QString::fromStdString(procedural.getPrimitive("outputIdentifierAlpha").stringValue());
            const auto outputs = int32_t(procedural.arraySize("outputs"));
            for (int32_t i = 0; i < outputs; ++i) {
                const Struct output = procedural.getStructAt("outputs", i);
                const QString identifier = QString::fromStdString(output.getPrimitive("identifier").stringValue());
                if (identifier.compare(alpha, Qt::CaseInsensitive) == 0)
                    alphaIndex = i + 1;
                outputsModel.appendRow(new QStandardItem(identifier));
                alphaModel.appendRow(new QStandardItem(identifier));
                // With channelTypes 0x5 on output 1, both 0x1 and 0x4 map to 1. If two outputs
                // claim the same channel, the later one wins.
                for (unsigned bit : ChannelTypeRange(output.getPrimitive("channelTypes").uint32Value(), 0x0FFFFFFF))
                    mapped[bit] = i;
            }
        });
        bool anyShown = false;
        // Guarded apart from the reading above: if that stopped on a data error, the rows still
        // follow whatever was collected before it.
        runLoggingFailure(kMaterialModeParametersViewLog, __FILE__, __LINE__, [&] {
            const Object stack = K7AppState::instance()->editedStack();
            for (const Object& channel : MaterialStackPresenter(stack).channels()) {
                const ChannelPresenter presenter = ChannelPresenter::create(channel);
                const auto type = uint32_t(presenter.type());
                std::shared_ptr<MappingRow>& row = rows[type];
                if (!row)
                    row = addRow(view, channelGrid, &outputsModel, presenter.label(), kChannelRow, type);
                const auto found = mapped.find(type);
                // A stack channel that no output feeds keeps its row, hidden. Rows of channels
                // that have left the stack are not met by this loop; onMaterialChannelsListChanged
                // hides them.
                if (found == mapped.end()) {
                    row->setVisible(false);
                    continue;
                }
                {
                    const SignalsBlocker comboBlocker(row->combo);
                    const SignalsBlocker labelBlocker(row->label);
                    row->combo->setCurrentIndex(found->second);
                    row->label->setText(presenter.label());
                }
                row->setVisible(true);
                anyShown = true;
            }
        });
        if (!maskRow)
            maskRow = addRow(view, alphaGrid, &alphaModel, QStringLiteral("Mask"), kMaskRow, 0);
        {
            const SignalsBlocker blocker(maskRow->combo);
            maskRow->combo->setCurrentIndex(alphaIndex);
        }
        // The alpha choice is offered only beside at least one mapped channel.
        maskRow->setVisible(anyShown);
        noChannel->setVisible(!anyShown);
        updating = false;
    }
};

MaterialModeParametersView::MaterialModeParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MaterialModeParametersView"));
    resize(237, 37);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(tr("Form"));
    impl_->verticalLayout = new QVBoxLayout(this);
    impl_->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    impl_->verticalLayout->setSpacing(4);
    impl_->verticalLayout->setContentsMargins(0, 0, 0, 0);
    impl_->advancedParams = new QWidget(this);
    impl_->advancedParams->setObjectName(QStringLiteral("advancedParams"));
    impl_->verticalLayout->addWidget(impl_->advancedParams);
    impl_->verticalLayout_2 = new QVBoxLayout(impl_->advancedParams);
    impl_->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    impl_->verticalLayout_2->setSpacing(4);
    impl_->verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    impl_->group = new GroupWidget(tr("Channels mapping"));
    impl_->group->setObjectName(QStringLiteral("channelsMappingGroup"));
    impl_->channelGrid = new QGridLayout;
    impl_->alphaGrid = new QGridLayout;
    // The grids join the group's layout before any row exists, which gives them the parent widget
    // that addRow relies on.
    impl_->group->contentLayout()->addLayout(impl_->channelGrid);
    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("horizontal_separator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setLineWidth(1);
    impl_->group->contentLayout()->addWidget(separator);
    impl_->group->contentLayout()->addLayout(impl_->alphaGrid);
    impl_->group->setCollapsed(true);
    impl_->noChannel = new QLabel(QStringLiteral("No channel mapped"), this);
    impl_->noChannel->setObjectName(QStringLiteral("noChannelMapped"));
    impl_->noChannel->setMargin(2);
    impl_->channelGrid->addWidget(impl_->noChannel, 0, 0, 1, 2);
    impl_->noChannel->hide();

    impl_->proceduralView = new ProceduralView(this);
    impl_->proceduralView->setDynamicStrokeView(impl_->dynamicStrokeView.get());
    impl_->proceduralView->insertWidget(impl_->group);
    impl_->verticalLayout_2->addWidget(impl_->proceduralView);
    connectSignalsByName(impl_->proceduralView, this);
    impl_->proceduralView->hide();

    connect(K7AppState::instance(), &K7AppState::stackChannelsListChanged, this,
        &MaterialModeParametersView::onMaterialChannelsListChanged);
}

MaterialModeParametersView::~MaterialModeParametersView()
{
    // The stroke block sits in the procedural view: it goes first.
    impl_->dynamicStrokeView.reset();
}

ProceduralView* MaterialModeParametersView::proceduralView() const
{
    return impl_->proceduralView;
}

void MaterialModeParametersView::updateFromData(const Object& object)
{
    const Object source = materialSource(object);
    const bool strokes = readOrDefault(kMaterialModeParametersViewLog, __FILE__, __LINE__, false,
        [&] { return source.isValid() && ToolPresenter(object).usesStrokeWires(ToolPresenter::ChannelSource); });
    // A null object empties the stroke block when the tool's channel source uses no stroke wires,
    // or when there is no procedural source at all.
    impl_->dynamicStrokeView->setData(strokes ? source : Object());
    // Returning without a rebuild is enough here, since the mapping group sits inside the
    // procedural view that is being hidden.
    if (!source.isValid()) {
        impl_->proceduralView->hide();
        return;
    }
    runLoggingFailure(kMaterialModeParametersViewLog, __FILE__, __LINE__, [&] {
        const Object procedural = source.getObject("procedural");
        impl_->proceduralView->setData(procedural);
        impl_->proceduralView->show();
        impl_->rebuild(this, procedural);
    });
}

void MaterialModeParametersView::clearData()
{
    impl_->proceduralView->hide();
    impl_->rebuild(this, Object());
}

int MaterialModeParametersView::watchMode() const
{
    return 0;
}

void MaterialModeParametersView::onOutputSelectionChanged(const QString& text)
{
    if (impl_->updating)
        return;
    const QObject* row = sender();
    if (!row)
        return;
    const int type = row->property("type").toInt();
    const uint32_t channel = row->property("channel").toUInt();
    // Looked up again instead of remembered, so the edit goes to the source the tool has now. The
    // early returns all stand before startMacro, which keeps it paired with endMacro.
    const Object source = materialSource(data());
    if (!source.isValid())
        return;
    emit startMacro(tr("Change output"));
    // A data error is caught and logged inside the macro, so endMacro still follows it.
    runLoggingFailure(kMaterialModeParametersViewLog, __FILE__, __LINE__, [&] {
        const Object procedural = source.getObject("procedural");
        const auto outputs = int32_t(procedural.arraySize("outputs"));
        if (type == kChannelRow) {
            // Moves the channel's bit to the chosen output and takes it from the others,
            // requesting only the masks that change. For channel 0x4 with A at 0x5 and B at 0x2,
            // choosing B requests 0x1 for A and 0x6 for B.
            for (int32_t i = 0; i < outputs; ++i) {
                const Struct output = procedural.getStructAt("outputs", i);
                const uint32_t old = output.getPrimitive("channelTypes").uint32Value();
                const bool chosen = QString::fromStdString(output.getPrimitive("identifier").stringValue()) == text;
                const uint32_t now = chosen ? old | channel : old & ~channel;
                if (now != old)
                    emit set_struct_primitive_requested(output, QStringLiteral("channelTypes"), Primitive(now));
            }
        } else if (type == kMaskRow && outputs > 0) {
            emit set_object_primitive_requested(
                procedural, QStringLiteral("outputIdentifierAlpha"), Primitive(text.toStdString()));
        }
    });
    emit endMacro();
}

void MaterialModeParametersView::onMaterialChannelsListChanged()
{
    // A failed read counts as no channels, so every row is hidden before the reload. This loop
    // only hides; showing a row again is left to rebuild, which knows the mapping.
    const int present = readOrDefault(kMaterialModeParametersViewLog, __FILE__, __LINE__, 0,
        [] { return MaterialStackPresenter(K7AppState::instance()->editedStack()).channelTypes(); });
    for (auto& [type, row] : impl_->rows) {
        if ((type & uint32_t(present)) == 0)
            row->setVisible(false);
    }
    reloadData();
}

} // namespace Qvx
