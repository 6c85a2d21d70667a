/*
 * Cuts the links between references and anchors before an edit and joins them again after it. A
 * backup writes the anchor's label and a zero source through the sink and keeps what it cut as
 * ReferenceLink values; when the edit made clones, the remap functions rename those values; a
 * restore then offers each link to the stack's graph and writes the accepted ones back. The order
 * is thus break, edit, remap, restore, with one graph holder passed through the restores of an
 * edit. A source uid of 0 means a broken reference throughout.
 */
#include "views/src/AnchorReferences.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/AbstractDataView.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"

#include <algorithm>
#include <set>

namespace Qvx {

namespace {

const QString kSource = QStringLiteral("source");
const QString kSourceLabel = QStringLiteral("sourceLabel");

// Matches by inheritance, so an ancestor of a derived class counts too. Callers test the result,
// which is invalid when no ancestor fits.
Object enclosingOfClass(const Object& object, const char* className)
{
    return findAncestor(object, [className](const Object& o) { return o.type()->inherits(className); });
}

// Only the context of `near` is used; the object looked up need not be related to it. An invalid
// `near`, a missing context or uid 0 gives a null Object rather than an error.
Object resolve(const Object& near, uint64_t uid)
{
    DataContext* context = near.isValid() ? near.context() : nullptr;
    return context && uid ? context->findObject(uid) : Object();
}

// Keeps the references whose source is 0. One that still names an anchor is left out even if it
// was listed as unbound, so a repair by label does not overwrite its source.
std::vector<uint64_t> brokenUids(const std::vector<const PaintData::DataReference*>& references)
{
    std::vector<uint64_t> broken;
    for (const PaintData::DataReference* reference : references)
        if (reference->source.uid == 0)
            broken.push_back(reference->uid);
    return broken;
}

} // namespace

// Only asks for the edit: the change is made by whoever serves the view's signal, whereas the
// modifier sink below calls its modifier directly.
void ViewReferenceSink::setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value)
{
    emit view_->set_object_primitive_requested(reference, field, value);
}

void ModifierReferenceSink::setReferencePrimitive(const Object& reference, const QString& field, const Primitive& value)
{
    modifier_->setPrimitive(reference, field, value);
}

void breakReferences(const std::vector<const PaintData::DataReference*>& entries, const Object& source,
    ReferenceEditSink& sink, std::vector<ReferenceLink>& target)
{
    for (const PaintData::DataReference* entry : entries) {
        const Object reference = resolve(source, entry->uid);
        // The anchor's uid is copied before the edits below, which may zero the source in the very
        // data `entry` points to. For a reference to anchor 7 labelled "A" the link holds 7 and
        // "A", while the reference is asked to become source 0, sourceLabel "A".
        ReferenceLink link { reference, entry->source.uid, {} };
        const Object anchor = reference.isValid() ? reference.getObject("source") : Object();
        if (anchor.isValid()) {
            const Primitive label = anchor.getPrimitive("label");
            link.label = label.stringValue();
            sink.setReferencePrimitive(reference, kSourceLabel, label);
            sink.setReferencePrimitive(reference, kSource, Primitive(PaintData::DataWeakRefBase(0)));
        } else if (reference.isValid()) {
            // The anchor no longer resolves, so there is nothing to break: the reference is left
            // as it is and only its own label is recorded.
            link.label = reference.getByteArray("sourceLabel");
        }
        // Recorded even when the reference itself did not resolve; the functions that use links
        // later test for that.
        target.push_back(std::move(link));
    }
}

namespace {

// The references leaving `object`, read for the object alone: it need not be inserted anywhere yet.
template <typename Typed> ReferencesBackup backupOutgoing(const Object& object, ReferenceEditSink& sink)
{
    ReferencesBackup backup;
    if (!object.isValid())
        return backup;
    const auto* typed = object.as<Typed>();
    // Comes out null for an object inserted nowhere. Its links are broken all the same, but
    // restoreReferences relinks nothing from a backup without a stack.
    backup.stack = enclosingOfClass(object, "DataMaterialStack");
    breakReferences(PaintData::referencesInfo(*typed).outgoing, object, sink, backup.outward);
    return backup;
}

} // namespace

ReferencesBackup backupLayerReferences(const Object& layer, ReferenceEditSink& sink)
{
    return backupOutgoing<PaintData::DataLayerBase>(layer, sink);
}

ReferencesBackup backupActionsReferences(const Object& actions, ReferenceEditSink& sink)
{
    return backupOutgoing<PaintData::DataStackActions>(actions, sink);
}

namespace {

// The links of `object` within its material stack: inward, then outward, then the broken ones.
template <typename Typed>
ReferencesBackup backupWithinStack(const Object& object, ReferenceEditSink& sink, StackReferencesCache& cache)
{
    ReferencesBackup backup;
    if (!object.isValid())
        return backup;
    const auto* typed = object.as<Typed>();
    backup.stack = enclosingOfClass(object, "DataMaterialStack");
    // Unlike backupOutgoing, this returns before anything is broken: without a stack there are no
    // inward links to find, and the backup stays empty.
    if (!backup.stack.isValid())
        return backup;
    const auto* stack = backup.stack.as<PaintData::DataMaterialStack>();
    // Both directions and the broken list come from this one reading, taken before the first edit,
    // so breaking the inward links does not alter which outward ones are found.
    const PaintData::ReferencesInfo info = PaintData::referencesInfo(*typed, *stack, cache);
    breakReferences(info.incoming, object, sink, backup.inward);
    breakReferences(info.outgoing, object, sink, backup.outward);
    backup.broken.reserve(info.unbound.size());
    // Stored as uids instead of pointers, so that remapReferencesBackup can rename them and the
    // restore can look the references up afresh after the edit.
    for (const PaintData::DataReference* reference : info.unbound)
        backup.broken.push_back(reference->uid);
    return backup;
}

} // namespace

ReferencesBackup backupReferences(const Object& layer, ReferenceEditSink& sink, StackReferencesCache& cache)
{
    return backupWithinStack<PaintData::DataLayerBase>(layer, sink, cache);
}

DetachedLinks detachEffectLinks(const Object& effect, AbstractDataView* view)
{
    ViewReferenceSink sink(view);
    StackReferencesCache cache;
    return backupWithinStack<PaintData::DataActionBase>(effect, sink, cache);
}

DetachedLinks detachStackLinks(const Object& stack, AbstractDataView* view)
{
    ViewReferenceSink sink(view);
    StackReferencesCache cache;
    return backupWithinStack<PaintData::DataStackActions>(stack, sink, cache);
}

// Reads the layer alone, so only links leaving it are broken; references elsewhere in the stack to
// its anchors are neither recorded nor touched.
DetachedLinks detachLayerLinks(const Object& layer, DataModifier* modifier)
{
    ModifierReferenceSink sink(modifier);
    return backupLayerReferences(layer, sink);
}

// The holder belongs to the caller, because the links accepted here must still count when the next
// backup of the same edit is restored.
void restoreLinks(const DetachedLinks& links, AbstractDataView* view, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances)
{
    ViewReferenceSink sink(view);
    restoreReferences(links, sink, holder, instances);
}

void restoreLinks(const DetachedLinks& links, DataModifier* modifier, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances)
{
    ModifierReferenceSink sink(modifier);
    restoreReferences(links, sink, holder, instances);
}

// Uids missing from the map stay as they are: broken uids 5 and 9 with the map 5 to 12 become 12
// and 9.
void remapReferencesBackup(ReferencesBackup& backup, const std::map<uint64_t, uint64_t>& uidMap)
{
    remapReferenceLinks(backup.inward, uidMap);
    remapReferenceLinks(backup.outward, uidMap);
    for (uint64_t& uid : backup.broken) {
        const auto found = uidMap.find(uid);
        if (found != uidMap.end())
            uid = found->second;
    }
}

void remapReferenceLinks(std::vector<ReferenceLink>& links, const std::map<uint64_t, uint64_t>& uidMap)
{
    // The two ends are renamed independently, as only one may have been cloned. With the map 7 to
    // 70, a link from reference 3 to anchor 7 becomes 3 to 70; if the map also has 3 to 30, it
    // becomes 30 to 70.
    for (ReferenceLink& link : links) {
        const auto anchor = uidMap.find(link.anchorUid);
        if (anchor != uidMap.end())
            link.anchorUid = anchor->second;
        if (!link.reference.isValid())
            continue;
        const auto reference = uidMap.find(link.reference.uid());
        if (reference == uidMap.end())
            continue;
        // The clone is sought in the context of the old reference, so it must already be inserted
        // there.
        Object clone = resolve(link.reference, reference->second);
        if (clone.isValid()) {
            clone.setPrimitive("source", Primitive(PaintData::DataWeakRefBase(0)));
            // The label the break asked for: inside a collected macro the old reference still holds its label
            // from before the break.
            clone.setPrimitive("sourceLabel", Primitive(link.label));
        }
        // Assigned even when the clone was not found. Such a link can no longer resolve its
        // anchor, so relinkReferences passes over it, and the old reference is not relinked in the
        // clone's place.
        link.reference = clone;
    }
}

void mergeReferencesBackup(std::vector<ReferencesBackup>& backups, ReferencesBackup more)
{
    if (more.inward.empty() && more.outward.empty() && more.broken.empty())
        return;
    // Links are merged per stack because a graph covers one material stack; a stack seen for the
    // first time takes the whole backup over unchanged.
    const auto same = std::find_if(
        backups.begin(), backups.end(), [&more](const ReferencesBackup& b) { return b.stack == more.stack; });
    if (same == backups.end()) {
        backups.push_back(std::move(more));
        return;
    }
    // One set spans both directions because a link between two moved items is inward for the item
    // with the anchor and outward for the item with the reference. The first recording wins and
    // keeps its anchor uid and label.
    std::set<uint64_t> recorded;
    for (const std::vector<ReferenceLink>* links : { &same->inward, &same->outward })
        for (const ReferenceLink& link : *links)
            if (link.reference.isValid())
                recorded.insert(link.reference.uid());
    const auto add = [&recorded](std::vector<ReferenceLink>& from, std::vector<ReferenceLink>& to) {
        for (ReferenceLink& link : from)
            if (link.reference.isValid() && recorded.insert(link.reference.uid()).second)
                to.push_back(std::move(link));
    };
    add(more.inward, same->inward);
    add(more.outward, same->outward);
    std::set<uint64_t> listed(same->broken.begin(), same->broken.end());
    for (uint64_t uid : more.broken)
        if (listed.insert(uid).second)
            same->broken.push_back(uid);
}

namespace {

// Each reference inside the copies whose anchor `uidMap` renames, with the renamed anchor's uid.
template <typename Visit>
void forEachCopiedReference(
    const std::vector<Object>& copies, const std::map<uint64_t, uint64_t>& uidMap, const Visit& visit)
{
    for (const Object& copy : copies) {
        // Copies that are not layers, and null ones, are passed over before the typed access
        // below.
        if (!copy.isValid() || !copy.type()->inherits("DataLayerBase"))
            continue;
        for (const PaintData::DataReference* entry :
            PaintData::collectReferences(*copy.as<PaintData::DataLayerBase>())) {
            // Each copy was cloned by itself, so its references still name the original anchors.
            // With the map 7 to 70, a reference to 7 is visited with 70; one to an anchor that was
            // not copied keeps its source.
            const auto anchor = uidMap.find(entry->source.uid);
            if (anchor == uidMap.end())
                continue;
            Object reference = resolve(copy, entry->uid);
            if (reference.isValid())
                visit(reference, anchor->second);
        }
    }
}

} // namespace

void redirectCopiedReferences(const std::vector<Object>& copies, const std::map<uint64_t, uint64_t>& uidMap)
{
    // Only the source changes: the link stays whole, so no label has to be kept for a later
    // relink.
    forEachCopiedReference(copies, uidMap, [](Object& reference, uint64_t anchor) {
        reference.setPrimitive(kSource.toStdString(), Primitive(PaintData::DataWeakRefBase(anchor)));
    });
}

std::vector<ReferenceLink> breakCopiedReferences(
    const std::vector<Object>& copies, const std::map<uint64_t, uint64_t>& uidMap)
{
    std::vector<ReferenceLink> links;
    forEachCopiedReference(copies, uidMap, [&links](Object& reference, uint64_t anchorUid) {
        // Looked up through the reference's own context, so the copied anchor has to live there
        // too; otherwise the recorded label is empty.
        const Object anchor = resolve(reference, anchorUid);
        const PaintData::ByteArray label = anchor.isValid() ? anchor.getByteArray("label") : PaintData::ByteArray();
        reference.setPrimitive(kSource.toStdString(), Primitive(PaintData::DataWeakRefBase(0)));
        reference.setPrimitive(kSourceLabel.toStdString(), Primitive(label));
        // The link names the copied anchor, not the original one, which is why a further map is
        // needed if insertion gives the copies new uids.
        links.push_back({ reference, anchorUid, label });
    });
    return links;
}

std::vector<ReferenceLink> followersOutside(
    const std::vector<ReferenceLink>& inward, const std::map<uint64_t, uint64_t>& uidMap)
{
    std::vector<ReferenceLink> followers;
    for (const ReferenceLink& link : inward) {
        // A reference found in the map was copied along with its layer, so the copy carries the
        // link and the original is no follower. Given links 3 to 7 and 5 to 7 and the map 7 to 70,
        // 5 to 50, only 3 to 70 is returned.
        if (!link.reference.isValid() || uidMap.count(link.reference.uid()))
            continue;
        const auto anchor = uidMap.find(link.anchorUid);
        if (anchor != uidMap.end())
            followers.push_back({ link.reference, anchor->second, link.label });
    }
    return followers;
}

void relinkPasted(const std::vector<ReferenceLink>& between, const std::vector<ReferenceLink>& followers,
    const std::map<uint64_t, uint64_t>& uidMap, const Object& stack, const PaintData::InstancesInfo& instances,
    ReferenceEditSink& sink)
{
    // These are taken without a look at `uidMap`, so their references and anchors must already
    // name the inserted objects; only the followers are renamed here.
    std::vector<ReferenceLink> candidates = between;
    for (const ReferenceLink& follower : followers) {
        const auto anchor = uidMap.find(follower.anchorUid);
        if (anchor == uidMap.end() || !follower.reference.isValid())
            continue;
        // A follower linked or relabelled since the removal is the user's choice now.
        const auto* reference = follower.reference.as<PaintData::DataReference>();
        // Both conditions must hold. A follower cut with label "A" is taken while its source is 0
        // and its label still "A"; a new source or another label rules it out.
        if (reference->source.uid == 0 && reference->sourceLabel == follower.label)
            candidates.push_back({ follower.reference, anchor->second, follower.label });
    }
    if (candidates.empty() || !stack.isValid() || !stack.is<PaintData::DataMaterialStack>())
        return;
    // Built after the insertion, so that the graph includes the copies, and only when there is
    // something to link. It serves this one call and is not shared with other restores.
    DataGraphHolder holder = PaintData::buildDataGraph(*stack.as<PaintData::DataMaterialStack>(), instances, 1000);
    relinkReferences(candidates, holder, sink);
}

void restoreReferences(const ReferencesBackup& backup, ReferenceEditSink& sink, DataGraphHolder& holder,
    const PaintData::InstancesInfo& instances)
{
    if (backup.inward.empty() && backup.outward.empty() && backup.broken.empty())
        return;
    // Emptying the holder makes the next restore with a valid stack build its graph anew.
    if (!backup.stack.isValid()) {
        holder.reset();
        return;
    }
    // Built on the first restore that needs it, hence after the edit, and reused while the stack
    // is the same, which keeps the links accepted so far. Going back and forth between two stacks
    // rebuilds it each time, so backups are best restored stack by stack.
    if (!holder || PaintData::dataGraphStackUid(holder) != backup.stack.uid())
        holder = PaintData::buildDataGraph(*backup.stack.as<PaintData::DataMaterialStack>(), instances, 1000);
    if (!holder)
        return;
    // Recorded links come before the matches by label. Since an accepted link can rule out a later
    // one, the reverse order could let a match by name displace a link that really existed.
    relinkReferences(backup.inward, holder, sink);
    relinkReferences(backup.outward, holder, sink);
    relinkReferencesByLabel(backup.stack.context(), backup.broken, holder, sink);
}

void relinkReferences(const std::vector<ReferenceLink>& links, DataGraphHolder& holder, ReferenceEditSink& sink)
{
    for (const ReferenceLink& link : links) {
        // The graph takes links between actions, so the action holding the reference is needed. A
        // link whose action or anchor is gone after the edit is skipped, and the reference stays
        // as the break left it.
        const Object action = enclosingOfClass(link.reference, "DataActionSeparator");
        const Object anchor = resolve(link.reference, link.anchorUid);
        if (!action.isValid() || !anchor.isValid())
            continue;
        const auto* typedAnchor = anchor.as<PaintData::DataActionAnchor>();
        // An accepted link also enters the holder, so the call comes once per link and before the
        // writes. A refused reference keeps source 0 and its label, which lets a later repair by
        // label try again.
        if (!PaintData::tryAddReference(*action.as<PaintData::DataActionSeparator>(), *typedAnchor, holder))
            continue;
        sink.setReferencePrimitive(link.reference, kSource, Primitive(PaintData::DataWeakRefBase(link.anchorUid)));
        // The label serves only a broken reference, so it is cleared once the source is back.
        sink.setReferencePrimitive(link.reference, kSourceLabel, Primitive(PaintData::ByteArray()));
    }
}

void relinkReferencesByLabel(
    DataContext* context, const std::vector<uint64_t>& broken, DataGraphHolder& holder, ReferenceEditSink& sink)
{
    if (!context)
        return;
    // Finds the labels carried by exactly one anchor. For anchors 7 "A", 8 "B" and 9 "A", the
    // second "A" removes the first and marks the label as repeated, leaving only "B" with 8.
    // Without the repeated set, a third "A" would be entered as if it were unique.
    std::map<PaintData::ByteArray, uint64_t> unique;
    std::set<PaintData::ByteArray> repeated;
    for (uint64_t uid : PaintData::dataGraphAnchors(holder)) {
        const PaintData::ByteArray& label = context->findObject(uid).as<PaintData::DataActionAnchor>()->label;
        if (repeated.count(label))
            continue;
        if (!unique.emplace(label, uid).second) {
            unique.erase(label);
            repeated.insert(label);
        }
    }
    std::vector<ReferenceLink> candidates;
    for (uint64_t uid : broken) {
        const Object reference = context->findObject(uid);
        // Compared by exact label. A reference whose label is absent or ambiguous gets no
        // candidate and stays broken.
        const auto found = unique.find(reference.as<PaintData::DataReference>()->sourceLabel);
        if (found != unique.end())
            candidates.push_back({ reference, found->second, found->first });
    }
    // A label match is only a proposal: it passes the same graph test as a recorded link, so a
    // unique name alone does not ensure a link.
    relinkReferences(candidates, holder, sink);
}

void repairLayerReferences(
    const Object& layer, ReferenceEditSink& sink, DataGraphHolder& holder, const PaintData::InstancesInfo& instances)
{
    ReferencesBackup backup;
    backup.stack = enclosingOfClass(layer, "DataMaterialStack");
    // With only the broken list filled, restoreReferences has no recorded links to join and goes
    // straight to matching by label. The graph still covers the whole stack, so anchors of other
    // layers can match too.
    backup.broken = brokenUids(PaintData::referencesInfo(*layer.as<PaintData::DataLayerBase>()).unbound);
    restoreReferences(backup, sink, holder, instances);
}

void repairStackReferences(
    const Object& layers, ReferenceEditSink& sink, DataGraphHolder& holder, const PaintData::InstancesInfo& instances)
{
    ReferencesBackup backup;
    backup.stack = enclosingOfClass(layers, "DataMaterialStack");
    // Here the list holds linked and broken references alike, so brokenUids does the actual
    // selection. If none is broken, the restore returns before it builds a graph.
    backup.broken = brokenUids(PaintData::collectReferences(*layers.as<PaintData::DataStackLayers>()));
    restoreReferences(backup, sink, holder, instances);
}

} // namespace Qvx
