/*
 * Builds a document from the top down: a caller takes a list from addStack() or addMaterialStack()
 * and hangs layers, actions and reference sources on it. The helpers that attach something return
 * a reference to an object its parent owns, which is valid as long as that object lives. All uids
 * come from one counter, so they are unique within a document but overlap between two. Links are
 * plain uids and are not checked, which lets a test name a missing object or close a cycle by
 * setting the uid later.
 */
#pragma once

// Small paint documents built in code: layer lists, folders, paint layers, instance layers and the actions of
// a layer, each object given the next uid.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"

#include <memory>

namespace GraphTest {

using namespace Qvx::PaintData;

class LayerDocument
{
public:
    LayerDocument()
        : document(std::make_unique<DataDocument>())
    {
        // The document takes uid 1, so 0 stays free for an unbound link.
        document->uid = next();
    }

    // A new material stack with an empty layer list, in a new material.
    DataStackLayers& addStack() { return *addMaterialStack().stack; }
    DataMaterialStack& addMaterialStack()
    {
        auto material = std::make_unique<DataMaterial>();
        material->uid = next();
        auto stack = std::make_unique<DataMaterialStack>();
        stack->uid = next();
        stack->stack.reset(make<DataStackLayers>());
        // Taken before the move: ownership passes to the material, but the object stays where it
        // is.
        DataMaterialStack& made = *stack;
        material->stacks.pushBack(std::move(stack));
        document->materials.pushBack(std::move(material));
        return made;
    }

    template <typename T> T& add(DataStackLayers& list)
    {
        std::unique_ptr<T> layer = make<T>();
        T& made = *layer;
        list.items.pushBack(std::move(layer));
        return made;
    }
    DataLayerColor& color(DataStackLayers& list) { return add<DataLayerColor>(list); }
    // The sub-list is made at once, so callers can dereference `subStack` without a check. It
    // takes the uid after the folder's.
    DataLayerGroup& group(DataStackLayers& list)
    {
        DataLayerGroup& g = add<DataLayerGroup>(list);
        g.subStack.reset(make<DataStackLayers>());
        return g;
    }
    // `model` is stored as given; 0 and uids of no layer are accepted.
    DataLayerInstance& instance(DataStackLayers& list, uint64_t model)
    {
        DataLayerInstance& i = add<DataLayerInstance>(list);
        i.model.uid = model;
        return i;
    }

    // Actions.
    template <typename T> T& addAction(DataStackActions& list)
    {
        std::unique_ptr<T> action = make<T>();
        T& made = *action;
        list.items.pushBack(std::move(action));
        return made;
    }
    DataStackActions& actionsOf(DataLayerPaintBase& layer)
    {
        // Made on first use; later calls return the same list and draw no new uid.
        if (!layer.actions)
            layer.actions.reset(make<DataStackActions>());
        return *layer.actions;
    }
    DataStackActions& maskOf(DataLayerBase& layer)
    {
        if (!layer.maskActions)
            layer.maskActions.reset(make<DataStackActions>());
        return *layer.maskActions;
    }
    DataStackActions& subStackOf(DataActionGroup& group)
    {
        if (!group.subStack)
            group.subStack.reset(make<DataStackActions>());
        return *group.subStack;
    }
    // A reference source naming `anchor` (0: unbound), appended to the fill.
    DataReference& referTo(DataActionFill& fill, uint64_t anchor)
    {
        DataReference* made = nullptr;
        // referenceSource() sets `made` while the argument is evaluated, so the pointer is ready
        // before the source changes owner.
        fill.sources.pushBack(referenceSource(anchor, made));
        return *made;
    }
    // A procedural source of the fill whose single image input is fed by a reference naming `anchor`.
    DataReference& referThroughProcedural(DataActionFill& fill, uint64_t anchor)
    {
        auto procedural = make<DataSourceProcedural>();
        procedural->procedural.reset(make<DataProcedural>());
        DataReference& made = referFrom(*procedural->procedural, anchor);
        fill.sources.pushBack(std::move(procedural));
        return made;
    }
    // An existing procedural is kept, so repeated calls add further inputs to it.
    DataReference& referFromFilter(DataActionFilterProcedural& filter, uint64_t anchor)
    {
        if (!filter.procedural)
            filter.procedural.reset(make<DataProcedural>());
        return referFrom(*filter.procedural, anchor);
    }

    // The caller owns the result, and its uid is spent even if it is never attached to the
    // document.
    template <typename T> std::unique_ptr<T> make()
    {
        auto made = std::make_unique<T>();
        made->uid = next();
        return made;
    }
    uint64_t next() { return nextUid_++; }

    std::unique_ptr<DataDocument> document;

private:
    // `made` receives a plain pointer to the inner reference, since the returned source owns it
    // and is soon moved into a list.
    std::unique_ptr<DataSourceReference> referenceSource(uint64_t anchor, DataReference*& made)
    {
        auto source = make<DataSourceReference>();
        source->reference.reset(make<DataReference>());
        source->reference->source.uid = anchor;
        made = source->reference.get();
        return source;
    }
    // Wraps the reference in a source and that in an input, the nesting a search must follow to
    // find it.
    DataReference& referFrom(DataProcedural& procedural, uint64_t anchor)
    {
        auto input = make<DataProceduralInputsSource>();
        DataReference* made = nullptr;
        input->source.reset(referenceSource(anchor, made));
        procedural.sourcesInputs.pushBack(std::move(input));
        return *made;
    }

    uint64_t nextUid_ = 1;
};

} // namespace GraphTest
