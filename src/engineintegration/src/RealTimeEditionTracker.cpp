/*
 * Keeps one flag up to date from data-change signals and a timer. The constructor walks the used
 * materials and connects a watcher for each material and each of its stacks to the same slot. That
 * slot raises the flag and restarts the timer, and the timeout lowers it.
 */
#include "engineintegration/src/RealTimeEditionTracker.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/ObjectWatcher.h"
#include "engineintegration/src/EngineIntegrationLog.h"
#include "paintdata/src/DataDocument.h"

namespace Qvx {

const char* const kEngineIntegrationChannel = "EngineIntegration";

const QList<std::string>& RealTimeEditionTracker::materialIgnoredMembers()
{
    // Built once, on the first call, from the descriptor's own fields, so a field added to the
    // material later is ignored too without a change here.
    static const QList<std::string> members = [] {
        QList<std::string> out;
        const auto [first, last] = PaintData::DataMaterial::staticDescriptor()->ownFields();
        for (auto* field = first; field != last; ++field) {
            if (std::string(field->name) != "stacks")
                out << field->name;
        }
        return out;
    }();
    return members;
}

RealTimeEditionTracker::RealTimeEditionTracker(const Object& root)
{
    // Single shot, so the timeout comes once per quiet period instead of every 300 ms.
    quietTimer.setSingleShot(true);
    quietTimer.setInterval(300);
    connect(&quietTimer, &QTimer::timeout, this, &RealTimeEditionTracker::onTimeout);
    const QList<std::string>& ignored = materialIgnoredMembers();
    try {
        for (const Object& material : DocumentPresenter(root).usedMaterials(true)) {
            auto watcher = QSharedPointer<ObjectWatcher>::create(material, true, ignored);
            watchers_ << watcher;
            connect(watcher.data(), &ObjectWatcher::dataChanged, this, &RealTimeEditionTracker::onDataChanged);
            const std::size_t count = material.arraySize("stacks");
            for (std::size_t i = 0; i < count; ++i) {
                auto stackWatcher = QSharedPointer<ObjectWatcher>::create(
                    material.getObjectAt("stacks", int32_t(i)), true, QList<std::string> { "selections", "stack" });
                watchers_ << stackWatcher;
                connect(stackWatcher.data(), &ObjectWatcher::dataChanged, this, &RealTimeEditionTracker::onDataChanged);
            }
        }
    } catch (const DataException& e) {
        // An exception ends the walk, but watchers connected before it stay and still raise the
        // flag.
        QVX_LOG_DATA_EXCEPTION(kEngineIntegrationChannel, e);
    }
}

RealTimeEditionTracker::~RealTimeEditionTracker()
{
    watchers_.clear();
}

void RealTimeEditionTracker::onTimeout()
{
    editing = false;
}

void RealTimeEditionTracker::onDataChanged(const Object&)
{
    editing = true;
    // Starting a running timer restarts it: changes at 0 and 200 ms lower the flag at about 500
    // ms.
    quietTimer.start();
}

} // namespace Qvx
