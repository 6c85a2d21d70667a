/*
 * Mirrors a stroke and tells its listeners how much of it a change leaves valid. Edits of the
 * scalar and matrix members go through CommitPushDirty, while points and pressure are first
 * compared with the old arrays, so that a stroke being extended can be told from one that was
 * rewritten. That comparison needs the old and new arrays side by side, hence the preChange
 * callbacks.
 */
#include "paintengine/src/mirrors/EngineStroke.h"

namespace Qvx::PaintEngine {

namespace {

const EngineStroke::Members kMembers;

bool sameKey(const PaintData::DataStrokeKey& a, const PaintData::DataStrokeKey& b)
{
    // Fields are compared exactly, without tolerance, so the smallest edit of an existing key
    // makes the change a full one.
    return int32_t(a.type) == int32_t(b.type) && a.position.x() == b.position.x() && a.position.y() == b.position.y()
        && a.time == b.time;
}

bool sameKey(const PaintData::DataTimelineKey& a, const PaintData::DataTimelineKey& b)
{
    return int32_t(a.type) == int32_t(b.type) && a.x == b.x && a.value == b.value;
}

// Returns 2 when the new array is the old one with keys added at the end, otherwise 0; fromEmpty
// decides when there were no old keys. From keys A, B to A, B, C gives 2, and to A, X, C gives 0.
template <typename K>
int32_t appendKeep(const PaintData::DataArray<K>& old, const PaintData::DataArray<K>& grown, int32_t fromEmpty)
{
    // An array of equal or smaller length is never an append, even with identical keys. This also
    // keeps grown[i] in range in the loop below.
    if (grown.size() <= old.size())
        return 0;
    if (old.size() == 0)
        return fromEmpty;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (!sameKey(old[i], grown[i]))
            return 0;
    }
    return 2;
}

const PaintData::DataStroke& incoming(const MemberNotification& n)
{
    // Unchecked cast: only callbacks of this member table may use it, where the new values belong
    // to a DataStroke.
    return *static_cast<const PaintData::DataStroke*>(n.newValues);
}

} // namespace

EngineStroke::Members::Members()
    : MembersBase(PaintData::DataStroke::staticDescriptor(), nullptr)
{
    for (uint32_t i : { RandomSeed, ViewType, ViewMatrix, ProjectionMatrix, Tilt, DuplicateCount, DuplicateMatrix,
             LazyDistance, CloneTranslation })
        entry(i).onChange = [](EngineStroke& s, const MemberNotification& n) { CommitPushDirty(s, n); };
    // Tested before the copy takes the new arrays, while it still holds the old ones.
    entry(Points).preChange = [](EngineStroke& s, const MemberNotification& n) {
        s.pushChange(MemberChange(pointsAppendKeep(s.copy().points, incoming(n).points), -1, &s));
    };
    entry(Pressure).preChange = [](EngineStroke& s, const MemberNotification& n) {
        s.pushChange(MemberChange(curveAppendKeep(s.copy().pressure, incoming(n).pressure), -1, &s));
    };
}

const EngineStroke::Members& EngineStroke::Members::instance()
{
    return kMembers;
}

EngineStroke::EngineStroke(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

void EngineStroke::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineStroke::members() const
{
    return &Members::instance();
}

const PaintData::DataStroke& EngineStroke::copy() const
{
    return *static_cast<const PaintData::DataStroke*>(snapshot());
}

int32_t EngineStroke::pointsAppendKeep(const PaintData::DataArray<PaintData::DataStrokeKey>& old,
    const PaintData::DataArray<PaintData::DataStrokeKey>& grown)
{
    // The first points of an empty stroke count as an append, but empty to empty still gives 0,
    // because the size test comes first.
    return appendKeep(old, grown, 2);
}

int32_t EngineStroke::curveAppendKeep(const PaintData::DataArray<PaintData::DataTimelineKey>& old,
    const PaintData::DataArray<PaintData::DataTimelineKey>& grown)
{
    // A curve that grows from nothing is a full change; points that do are an append.
    return appendKeep(old, grown, 0);
}

} // namespace Qvx::PaintEngine
