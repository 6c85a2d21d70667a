#pragma once

// Keeps references to anchors intact while the layer stack panel moves, pastes, instantiates or removes layers:
// before the edit the affected references are recorded and broken (their anchor's label kept in "sourceLabel"),
// after it each one whose anchor still exists and whose link the stack's data graph accepts gets its anchor back,
// and broken references whose label names exactly one anchor of the stack are linked to it.
//
// Every change to a document reference goes through a ReferenceEditSink, in the order given below, so that it
// lands in the undo macro the panel opened for the edit; only remapReferenceLinks writes a clone directly, since
// the clone is not yet part of any undo step. Typed access errors (DataException) propagate to the caller.
//
// GUI thread only.

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "paintdata/src/DataGraph.h"
#include "paintdata/src/ReferencesInfo.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace Qvx {

class AbstractDataView;
class DataContext;
class DataModifier;

namespace PaintData {
class InstancesInfo;
}

// Where the reference edits go: a view's set_object_primitive_requested, or a modifier directly.
class ReferenceEditSink
{
public:
    virtual ~ReferenceEditSink() = default;
    virtual void setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value) = 0;
};

class ViewReferenceSink : public ReferenceEditSink
{
public:
    explicit ViewReferenceSink(AbstractDataView* view)
        : view_(view)
    {
    }
    void setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value) override;

private:
    AbstractDataView* view_;
};

class ModifierReferenceSink : public ReferenceEditSink
{
public:
    explicit ModifierReferenceSink(DataModifier* modifier)
        : modifier_(modifier)
    {
    }
    void setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value) override;

private:
    DataModifier* modifier_;
};

// One remembered link: the reference, the anchor it pointed to, and the label the break gave it (the reference's
// own "sourceLabel" when its anchor did not resolve).
struct ReferenceLink
{
    Object reference;
    uint64_t anchorUid = 0;
    PaintData::ByteArray label;
};

struct ReferencesBackup
{
    Object stack; // the enclosing material stack; null for an object not inserted anywhere
    std::vector<ReferenceLink> inward; // references of the stack to anchors inside the object
    std::vector<ReferenceLink> outward; // references inside the object to anchors outside it
    std::vector<uint64_t> broken; // uids of broken references
};

// One graph per edit, shared by all its restores, so that each accepted link constrains the next.
using DataGraphHolder = PaintData::DataGraph;
// One scan of the stack's references per edit, shared by all its backups.
using StackReferencesCache = PaintData::ReferencesInfoState;

// Records each entry into `target` and breaks those whose anchor resolves: "sourceLabel" := the anchor's label,
// then "source" := 0.
void breakReferences(const std::vector<const PaintData::DataReference*>& entries, const Object& source,
    ReferenceEditSink& sink, std::vector<ReferenceLink>& target);

// The references inside a layer (or action stack) that leave it; the layer need not be inserted anywhere.
ReferencesBackup backupLayerReferences(const Object& layer, ReferenceEditSink& sink);
ReferencesBackup backupActionsReferences(const Object& actions, ReferenceEditSink& sink);
// Within its material stack: inward, then outward, then the broken ones.
ReferencesBackup backupReferences(const Object& layer, ReferenceEditSink& sink, StackReferencesCache& cache);

// After clones with new uids were inserted: the links and broken uids follow the map; a cloned reference is
// broken directly and given the label its break requested.
void remapReferencesBackup(ReferencesBackup& backup, const std::map<uint64_t, uint64_t>& uidMap);
void remapReferenceLinks(std::vector<ReferenceLink>& links, const std::map<uint64_t, uint64_t>& uidMap);

// Adds `more` to the backup of the same stack in `backups` (or as a new one): a reference already recorded in
// either direction and a broken uid already listed are skipped, so that items moved together relink once.
void mergeReferencesBackup(std::vector<ReferencesBackup>& backups, ReferencesBackup more);

// References among copies made item by item (each with its own clone) that point at an anchor copied with
// them: redirected to the copy, as they would be within one clone (copies for the clipboard), or broken with the
// copied anchor's label and returned as links to it, for relinkPasted once the copies are inserted. Both write
// the copies directly: they are in no undo step yet.
void redirectCopiedReferences(const std::vector<Object>& copies, const std::map<uint64_t, uint64_t>& uidMap);
std::vector<ReferenceLink> breakCopiedReferences(
    const std::vector<Object>& copies, const std::map<uint64_t, uint64_t>& uidMap);

// Of the links of references to anchors inside removed layers (`inward` of their backups), those whose
// reference stays in the document, their anchors renamed by `uidMap` (the layers' copies); the others go with
// the layers, or with the copies.
std::vector<ReferenceLink> followersOutside(
    const std::vector<ReferenceLink>& inward, const std::map<uint64_t, uint64_t>& uidMap);
// After copies were inserted into the material stack `stack` (`uidMap`: the copied uids to the inserted ones):
// relinks the links among the copies (`between`), then each follower whose anchor was copied and that is still
// broken with the label its removal gave it, when the stack's graph accepts the link.
void relinkPasted(const std::vector<ReferenceLink>& between, const std::vector<ReferenceLink>& followers,
    const std::map<uint64_t, uint64_t>& uidMap, const Object& stack, const PaintData::InstancesInfo& instances,
    ReferenceEditSink& sink);

// Re-links inward, outward, then the broken ones by label, against the holder's graph (built for the backup's
// stack when it holds another or none). An empty backup touches nothing; one without stack empties the holder.
void restoreReferences(const ReferencesBackup& backup, ReferenceEditSink& sink, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances);
// "source" := the anchor, then "sourceLabel" := "", for each link the graph accepts.
void relinkReferences(const std::vector<ReferenceLink>& links, DataGraphHolder& holder, ReferenceEditSink& sink);
// Links each broken reference whose label exactly one anchor of the graph carries.
void relinkReferencesByLabel(
    DataContext* context, const std::vector<uint64_t>& broken, DataGraphHolder& holder, ReferenceEditSink& sink);

// Re-links by label every broken reference inside a layer, or inside every layer of a DataStackLayers.
void repairLayerReferences(
    const Object& layer, ReferenceEditSink& sink, DataGraphHolder& holder, const PaintData::InstancesInfo& instances);
void repairStackReferences(
    const Object& layers, ReferenceEditSink& sink, DataGraphHolder& holder, const PaintData::InstancesInfo& instances);

// The names the layer operations use for the same mechanism.
using DetachedLinks = ReferencesBackup;
using LinkEntry = ReferenceLink;
inline void unlinkReferences(ReferenceEditSink& sink, const Object& source,
    const std::vector<const PaintData::DataReference*>& entries, std::vector<LinkEntry>& target)
{
    breakReferences(entries, source, sink, target);
}
inline void relinkEntries(const std::vector<LinkEntry>& links, DataGraphHolder& holder, ReferenceEditSink& sink)
{
    relinkReferences(links, holder, sink);
}
inline void relinkByLabel(
    DataContext* context, const std::vector<uint64_t>& broken, DataGraphHolder& holder, ReferenceEditSink& sink)
{
    relinkReferencesByLabel(context, broken, holder, sink);
}

// Before an effect or an effect stack (a mask) is moved, removed or replaced, through the view's requests; each
// reads the stack's references once.
DetachedLinks detachEffectLinks(const Object& effect, AbstractDataView* view);
DetachedLinks detachStackLinks(const Object& stack, AbstractDataView* view);
// The links leaving a layer, broken through the modifier, before it is instantiated in other texture sets.
DetachedLinks detachLayerLinks(const Object& layer, DataModifier* modifier);
void restoreLinks(const DetachedLinks& links, AbstractDataView* view, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances);
void restoreLinks(const DetachedLinks& links, DataModifier* modifier, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances);

} // namespace Qvx
