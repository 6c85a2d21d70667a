/*
 * Keeps two marker properties, "broken" and "instantiated", current on the objects of one layer
 * stack while the document changes. Construction runs both checks once; afterwards a change
 * notification selects the checks it concerns, which run at once or, inside a batch, when the
 * outermost batch ends. A check drops its own earlier marks and computes them again from the whole
 * stack or document. Both share one map of flags per broken object, so that clearing one cause
 * leaves the other standing. Destruction takes the marks off again.
 */
#include "views/src/LayersStackViewUpdater.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/LayerLabels.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/InstancesInfo.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

namespace {

const QString kBroken = QStringLiteral("broken");
const QString kInstantiated = QStringLiteral("instantiated");

bool isMarkable(const Object& object)
{
    const DataClassType* type = object.type();
    return type && (type->inherits("DataActionSeparator") || type->inherits("DataLayerBase"));
}

} // namespace

LayersStackViewUpdater::LayersStackViewUpdater(const Object& stack)
    : BaseListener(stack.context(), 1)
    , stack_(stack)
{
    checkReferences();
    checkInstances();
}

LayersStackViewUpdater::~LayersStackViewUpdater()
{
    clearBroken(BrokenReference);
    clearBroken(BrokenInstance);
    for (Object object : instantiated_) {
        // Caught per object, so a failure on one still lets the rest be reset.
        try {
            if (object.isValid())
                object.setProperty(kInstantiated, false);
        } catch (const DataException& error) {
            logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
        }
    }
    instantiated_.clear();
}

void LayersStackViewUpdater::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (!context())
        return;
    if (flags == DataChange_BatchBegin) {
        ++depth_;
        return;
    }
    if (flags == DataChange_BatchEnd) {
        // Batches nest: begin, begin, end, end takes the depth through 1, 2, 1, 0, and only the
        // last end runs the pending checks. An end whose begin was not counted is ignored, which
        // keeps the depth from going negative.
        if (depth_ > 0 && --depth_ == 0) {
            // The exchange lowers the flag as it reads it, so many changes in a batch cost one
            // check and the next batch starts with none pending.
            if (std::exchange(referencesCheckPending_, false))
                checkReferences();
            if (std::exchange(instancesCheckPending_, false))
                checkInstances();
        }
        return;
    }
    if (!(flags & DataChange_AfterChangeMask) || object.isNull())
        return;
    const std::string className = object.typeName();
    if (isUnderStack(object)
        && (className == "DataReference" || className == "DataStackLayers" || className == "DataStackActions"
            || (member && member->typeName == "DataSourceBase"))) {
        if (depth_ == 0)
            checkReferences();
        else
            referencesCheckPending_ = true;
    }
    // Unlike the test above, this one is not limited to the shown stack: an instance elsewhere in
    // the document can point at a layer in here and change its marker.
    if (member && ((className == "DataLayerInstance" && member->name == "model") || className == "DataStackLayers")) {
        if (depth_ == 0)
            checkInstances();
        else
            instancesCheckPending_ = true;
    }
}

// Walks from the object up to the root and marks the separators and layers on the way, so a broken
// effect also shows on the folders around its layer. Other objects are passed over without ending
// the walk.
void LayersStackViewUpdater::markBroken(const Object& object, int flag)
{
    for (Object up = object; up.isValid(); up = up.parent()) {
        if (!isMarkable(up))
            continue;
        up.setProperty(kBroken, true);
        brokenFlags_[up] |= flag;
    }
}

// An object broken for both causes keeps its property and its entry when one flag is cleared; with
// no flag left, the property turns false and the entry goes. Objects no longer valid are dropped
// untouched.
void LayersStackViewUpdater::clearBroken(int flag)
{
    for (auto it = brokenFlags_.begin(); it != brokenFlags_.end();) {
        Object object = it->first;
        if (object.isValid()) {
            it->second &= ~flag;
            object.setProperty(kBroken, it->second != 0);
        }
        if (!object.isValid() || it->second == 0)
            it = brokenFlags_.erase(it);
        else
            ++it;
    }
}

// The stack itself counts as under the stack. An invalid object gives false, so callers may pass
// the result of a failed lookup.
bool LayersStackViewUpdater::isUnderStack(const Object& object) const
{
    for (Object up = object; up.isValid(); up = up.parent())
        if (up.uid() == stack_.uid() && up == stack_)
            return true;
    return false;
}

// A reference source whose referenced object is gone breaks the effect above it and every layer around it.
void LayersStackViewUpdater::checkReferences()
{
    ++referencesChecks_;
    clearBroken(BrokenReference);
    QVector<Object> holders;
    try {
        holders = referencesList(stack_);
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
        return;
    }
    // A deleted object still resolves by uid while the undo history holds it: only one inside the document counts.
    const Object root = context() ? context()->root() : Object();
    for (const Object& holder : holders) {
        try {
            const Object reference = holder.getObject("reference");
            const Object source = reference.isValid() ? reference.getObject("source") : Object();
            // A missing reference or source leaves `source` invalid and counts as broken, as does
            // a source that is still valid but no longer below the root.
            if (!source.isValid() || !(source == root || root.isAncestorOf(source)))
                markBroken(holder, BrokenReference);
        } catch (const DataException& error) {
            logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
        }
    }
}

void LayersStackViewUpdater::checkInstances()
{
    ++instancesChecks_;
    clearBroken(BrokenInstance);
    for (Object object : instantiated_)
        if (object.isValid())
            object.setProperty(kInstantiated, false);
    // Emptied before the document is looked at, so the early return below leaves no stale entries.
    instantiated_.clear();
    try {
        const Object document = context() ? context()->root() : Object();
        const auto* data = document.is<PaintData::DataDocument>() ? document.as<PaintData::DataDocument>() : nullptr;
        if (!data)
            return;
        PaintData::InstancesInfo& info = K7AppState::instance()->instancesInfo();
        // The instance table belongs to the application state, so it is refreshed from the current
        // document before the two loops read it.
        info.update(*data);
        info.forEachSource([&](const PaintData::DataLayerBase& layer) {
            // The table hands out plain data, so the matching object is found again by uid;
            // sources outside this stack are skipped.
            Object source = context()->findObject(layer.uid);
            if (!source.isValid() || !isUnderStack(source))
                return;
            source.setProperty(kInstantiated, true);
            // Remembered so that the next check, or the destructor, can reset the property.
            instantiated_.push_back(source);
        });
        info.forEachInstance([&](const PaintData::DataLayerInstance& instance) {
            const Object layer = context()->findObject(instance.uid);
            if (isUnderStack(layer)
                && info.instanceStatus(instance) == PaintData::InstancesInfo::InstanceStatus::Broken)
                markBroken(layer, BrokenInstance);
        });
    } catch (const DataException& error) {
        logCaught(kLayersStackViewLog, __FILE__, __LINE__, error);
    }
}

} // namespace Qvx
