// The operations of the tool presenter that copy one tool's settings into another (presets, the layer-stack
// panel, preset previews), and the anchors a separator may take as input.

#include "data/src/DataContext.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/KindOf.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PresenterEdit.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataGraph.h"

#include <algorithm>

namespace Qvx {

using namespace PaintData;

namespace {

const LogChannel& channel()
{
    return DataUtilsChannel::ToolPresenter;
}

// Callers pass their own __FILE__ and __LINE__, because inside this helper the macros would name
// this line for every edit.
template <typename Edit> void editTool(DataModifier* modifier, const char* file, int line, Edit&& edit)
{
    editThroughModifier(modifier, channel(), file, line, std::forward<Edit>(edit));
}

int32_t rangeSize(const ObjectSlot::ObjectRange& range)
{
    return range.first.distanceTo(range.second);
}

} // namespace

void ToolPresenter::copyBrushFrom(const Object& other, DataModifier* modifier) const
{
    // Both tools need a brush slot; otherwise the copy does nothing and no edit is started.
    const ToolPresenter from(other);
    if (!brushSlot().isValid() || !from.brushSlot().isValid())
        return;
    editTool(modifier, __FILE__, __LINE__, [&](DataModifier& edit) {
        // The brush is cloned into this tool's context, since the other tool may live in a
        // different one and the two tools must not share a brush object.
        edit.setObject(tool_, QStringLiteral("brush"), from.brush().clone(tool_.context()));
        edit.setPrimitive(tool_, QStringLiteral("opacity"), other.getPrimitive("opacity"));
        edit.setPrimitive(tool_, QStringLiteral("projSamplingWrap"), other.getPrimitive("projSamplingWrap"));
    });
}

void ToolPresenter::copySourceTransparentFrom(const Object& other, DataModifier* modifier) const
{
    const ToolPresenter from(other);
    if (!sourceTransparentSlot().isValid() || !from.sourceTransparentSlot().isValid())
        return;
    const QString member = QStringLiteral("sourceTransparent");
    editTool(modifier, __FILE__, __LINE__, [&](DataModifier& edit) {
        // The own source is looked up and the other tool's source cloned before the removal. If
        // both handles name the same tool, the source is therefore still there when it is cloned.
        const bool hasOwn = tool_.arraySize("sourceTransparent") != 0;
        const Object copied = from.sourceTransparent().clone(tool_.context());
        if (hasOwn)
            edit.removeObject(tool_, member, 0);
        // A tool without a single transparent source gives none: this tool ends without one too, and no add
        // of a null object is handed over (it could only fail when applied).
        if (copied.isValid())
            edit.addObject(tool_, member, 0, copied);
    });
}

void ToolPresenter::copySourcesFrom(const Object& other, DataModifier* modifier) const
{
    const ToolPresenter from(other);
    const ObjectSlot target = sourcesSlot();
    if (!target.isValid() || !from.sourcesSlot().isValid())
        return;
    editTool(modifier, __FILE__, __LINE__, [&](DataModifier& edit) {
        const QString& member = target.memberName();
        // The count is taken once, before the removals shrink the array; a loop that read the size
        // again each time would stop halfway.
        const int32_t ownCount = static_cast<int32_t>(tool_.arraySize(member.toStdString()));
        const ObjectSlot::ObjectRange copied = from.sources();
        const int32_t otherCount = rangeSize(copied);
        const bool otherType = from.toolType() != toolType();
        // Each removal at index 0 moves the rest down. With three sources, the ones first at 1 and
        // 2 each reach index 0 in turn.
        for (int32_t i = 0; i < ownCount; ++i)
            edit.removeObject(tool_, member, 0);
        int32_t position = 0;
        for (auto it = copied.first; it != copied.second; ++it, ++position) {
            const Object clone = it->clone(tool_.context());
            SourcePresenter presenter(clone);
            // Mode 0 is not carried over: a lone source gets mode 1, and with two or more each
            // such clone gets mode 2. Other modes stay as copied. The mode is set on the clone
            // before it is added, so it needs no command of its own.
            if (presenter.hasMode() && presenter.mode() == 0)
                presenter.setMode(otherCount == 1 ? 1 : 2);
            // Only a tool of another type needs its procedural sources prepared again. This writes
            // straight into the clone, so it has to come before the add below.
            if (otherType)
                configureProceduralSource(clone, ChannelSource);
            edit.addObject(tool_, member, position, clone);
        }
    });
}

// Builds the dependency graph of the stack that holds the separator, asks it for the permitted
// anchor uids, and turns these into objects. A tool that is not a separator, or one outside any
// stack, gets an empty list.
QVector<Object> ToolPresenter::availableAnchors(const InstancesInfo& instancesInfo) const
{
    QVector<Object> anchors;
    if (!isKindOf<DataActionSeparator>(tool_))
        return anchors;
    const Object stack = MaterialStackPresenter::findStack(tool_);
    if (!stack.isValid())
        return anchors;
    const DataGraph graph = buildDataGraph(*stack.as<DataMaterialStack>(), instancesInfo, 1000);
    DataContext* context = tool_.context();
    // The namespace qualifier is needed: inside this method the bare name finds the member
    // function, not the graph query.
    for (uint64_t uid : PaintData::availableAnchors(*tool_.instance(), graph)) {
        // The graph answers with uids only; one that the context cannot resolve to an object is
        // left out.
        const Object anchor = context->findObject(uid);
        if (anchor.isValid())
            anchors.append(anchor);
    }
    // Labels are paired with their anchors first, so the comparison works on the stored labels and
    // casts no object while sorting.
    std::vector<std::pair<ByteArray, Object>> labelled;
    labelled.reserve(static_cast<std::size_t>(anchors.size()));
    for (const Object& anchor : anchors)
        labelled.emplace_back(anchor.as<DataActionAnchor>()->label, anchor);
    // Anchors with equal labels come out in no guaranteed relative order, because std::sort is not
    // stable.
    std::sort(
        labelled.begin(), labelled.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (int i = 0; i < anchors.size(); ++i)
        anchors[i] = labelled[static_cast<std::size_t>(i)].second;
    return anchors;
}

bool hasReferences(const Object& object)
{
    return !referencesList(object).isEmpty();
}

} // namespace Qvx
