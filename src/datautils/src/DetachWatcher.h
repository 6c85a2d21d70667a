#pragma once

#include "data/src/Object.h"

#include <QObject>
#include <string>

namespace Qvx {

class ObjectMemberWatcher;

// Signals once that an object has left the parent that held it when the watcher was made (removed from its
// array, or moved under another parent), by watching the parent's member that holds it. After reporting it
// stays silent, even when the object comes back. GUI thread only.
class DetachWatcher : public QObject
{
    Q_OBJECT

public:
    // "Null object access" for a null object or a root object (one without parent).
    explicit DetachWatcher(const Object& object);
    ~DetachWatcher() override;

    bool hasReported() const { return memberWatcher_ == nullptr; }

signals:
    void detached(Qvx::Object oldParent, Qvx::Object watched);

public slots:
    void onStackChanged(const std::string& memberName);

private:
    uint64_t uid_;
    uint64_t parentUid_;
    ObjectMemberWatcher* memberWatcher_ = nullptr;
};

} // namespace Qvx
