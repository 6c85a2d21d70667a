/*
 * Walks part of a material stack, gathers the anchor uids and references found there, and sorts
 * the references by where they point. A ReferenceCollector does the walking, and forEachReference
 * digs the references out of sources and procedurals. The answer step then compares them with the
 * object's own anchors and, when the state handle holds a list, with the references of the whole
 * stack. The forms without a stack take the same path with an empty one.
 */
#include "paintdata/src/ReferencesInfo.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"

#include <algorithm>

namespace Qvx {
namespace PaintData {

namespace {

// One walk: the anchors met and the references met, both in walk order.
class ReferenceCollector
{
public:
    // Up to ten entries of each list sit inside the collector itself, so a small walk needs no
    // heap allocation. The uids stay in walk order until answer sorts them.
    boost::container::small_vector<uint64_t, 10> anchorUids;
    boost::container::small_vector<const DataReference*, 10> references;

    void action(const DataActionBase& a)
    {
        // An action that matches none of these four classes adds nothing. A new action class that
        // holds sources or nested actions needs its own branch, or its references are missed.
        if (dynamic_cast<const DataActionAnchor*>(&a)) {
            anchorUids.push_back(a.uid);
        } else if (const auto* fill = dynamic_cast<const DataActionFill*>(&a)) {
            for (const DataSourceBase* s : fill->sources)
                source(*s);
        } else if (const auto* filter = dynamic_cast<const DataActionFilterProcedural*>(&a)) {
            if (filter->procedural)
                procedural(*filter->procedural);
        } else if (const auto* group = dynamic_cast<const DataActionGroup*>(&a)) {
            if (group->subStack)
                actions(*group->subStack);
        }
    }
    void source(const DataSourceBase& s)
    {
        // Keeps the address of what the callback receives, which works because forEachReference
        // passes the document's own object and not a temporary.
        forEachReference(s, [this](const DataReference& r) { references.push_back(&r); });
    }
    void procedural(const DataProcedural& p)
    {
        forEachReference(p, [this](const DataReference& r) { references.push_back(&r); });
    }
    void actions(const DataStackActions& list)
    {
        // The test reads k before decrementing it, so three items are visited as 2, 1, 0 and an
        // empty list never enters the body.
        for (std::size_t k = list.items.size(); k-- > 0;)
            action(*list.items[k]);
    }
    void layer(const DataLayerBase& l)
    {
        if (l.maskActions)
            actions(*l.maskActions);
        if (const auto* group = dynamic_cast<const DataLayerGroup*>(&l)) {
            if (group->subStack)
                layers(*group->subStack);
        } else if (const auto* paint = dynamic_cast<const DataLayerPaintBase*>(&l)) {
            if (paint->actions)
                actions(*paint->actions);
        }
    }
    void layers(const DataStackLayers& list)
    {
        for (std::size_t k = list.items.size(); k-- > 0;)
            layer(*list.items[k]);
    }
    void materialStack(const DataMaterialStack& stack)
    {
        if (stack.stack)
            layers(*stack.stack);
    }

    std::vector<const DataReference*> takeReferences() const
    {
        return std::vector<const DataReference*>(references.begin(), references.end());
    }
};

// Sorts the object's anchors in place, so the collector is no longer in walk order afterwards, and
// may fill the caller's state for later queries.
ReferencesInfo answer(ReferenceCollector& object, const DataMaterialStack& stack, ReferencesInfoState& state)
{
    // The binary search below needs sorted uids.
    std::sort(object.anchorUids.begin(), object.anchorUids.end());
    const auto isAnchorOfObject
        = [&](uint64_t uid) { return std::binary_search(object.anchorUids.begin(), object.anchorUids.end(), uid); };

    // Without an anchor in the object nothing can point into it, so the walk over the whole stack
    // is saved.
    if (!object.anchorUids.empty() && (!state || state->stackUid != stack.uid)) {
        ReferenceCollector whole;
        whole.materialStack(stack);
        if (!state)
            state = makeAnalysisRecord<ReferencesInfoState_>();
        state->references = std::move(whole.references);
        state->stackUid = stack.uid;
    }

    ReferencesInfo info;
    // With anchor 7 in the object and references to 7, 9 and 0, this pass puts 9 in outgoing and 0
    // in unbound. The one to 7 is left for the stack-wide pass, which lists it as incoming even
    // though it sits inside the object.
    for (const DataReference* r : object.references) {
        if (r->source.uid == 0)
            info.unbound.push_back(r);
        else if (!isAnchorOfObject(r->source.uid))
            info.outgoing.push_back(r);
    }
    if (state) {
        // The stack-wide list already covers the object's own unbound references, so keeping the
        // first result would list them twice.
        info.unbound.clear();
        for (const DataReference* r : state->references) {
            if (r->source.uid == 0)
                info.unbound.push_back(r);
            else if (isAnchorOfObject(r->source.uid))
                info.incoming.push_back(r);
        }
    }
    return info;
}

template <typename Walk> ReferencesInfo query(Walk walk, const DataMaterialStack& stack, ReferencesInfoState& state)
{
    ReferenceCollector object;
    walk(object);
    return answer(object, stack, state);
}

// For callers with no stack at hand: outgoing is still found from the object alone, while an empty
// stack has nothing to report as incoming.
template <typename Walk> ReferencesInfo queryAlone(Walk walk)
{
    const DataMaterialStack noStack;
    ReferencesInfoState noState;
    return query(walk, noStack, noState);
}

} // namespace

// Recurses through procedural sources until it reaches a reference or a source of another kind,
// which yields nothing. Null members are skipped.
void forEachReference(const DataSourceBase& source, const std::function<void(const DataReference&)>& callback)
{
    if (const auto* reference = dynamic_cast<const DataSourceReference*>(&source)) {
        if (reference->reference)
            callback(*reference->reference);
    } else if (const auto* p = dynamic_cast<const DataSourceProcedural*>(&source)) {
        if (p->procedural)
            forEachReference(*p->procedural, callback);
    }
}

void forEachReference(const DataProcedural& procedural, const std::function<void(const DataReference&)>& callback)
{
    for (const DataProceduralInputsSource* input : procedural.sourcesInputs)
        if (input->source)
            forEachReference(*input->source, callback);
}

ReferencesInfo referencesInfo(const DataActionBase& action, const DataMaterialStack& stack, ReferencesInfoState& state)
{
    return query([&](ReferenceCollector& c) { c.action(action); }, stack, state);
}

ReferencesInfo referencesInfo(const DataLayerBase& layer, const DataMaterialStack& stack, ReferencesInfoState& state)
{
    return query([&](ReferenceCollector& c) { c.layer(layer); }, stack, state);
}

ReferencesInfo referencesInfo(
    const DataStackActions& actions, const DataMaterialStack& stack, ReferencesInfoState& state)
{
    return query([&](ReferenceCollector& c) { c.actions(actions); }, stack, state);
}

ReferencesInfo referencesInfo(const DataActionBase& action)
{
    return queryAlone([&](ReferenceCollector& c) { c.action(action); });
}

ReferencesInfo referencesInfo(const DataLayerBase& layer)
{
    return queryAlone([&](ReferenceCollector& c) { c.layer(layer); });
}

ReferencesInfo referencesInfo(const DataStackActions& actions)
{
    return queryAlone([&](ReferenceCollector& c) { c.actions(actions); });
}

std::vector<const DataReference*> collectReferences(const DataLayerBase& layer)
{
    ReferenceCollector c;
    c.layer(layer);
    return c.takeReferences();
}

std::vector<const DataReference*> collectReferences(const DataMaterialStack& stack)
{
    ReferenceCollector c;
    c.materialStack(stack);
    return c.takeReferences();
}

std::vector<const DataReference*> collectReferences(const DataStackLayers& layers)
{
    ReferenceCollector c;
    c.layers(layers);
    return c.takeReferences();
}

} // namespace PaintData
} // namespace Qvx
