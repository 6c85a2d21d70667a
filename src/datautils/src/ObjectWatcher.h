#pragma once

#include "data/src/BaseListener.h"
#include "data/src/Object.h"
#include "datautils/src/BatchDepth.h"

#include <QList>
#include <QObject>
#include <memory>
#include <string>

namespace Qvx {

namespace detail {
class AncestorChain;
}

// Signals that one object (and, on request, anything below it) changed, once per outermost change batch. A
// change counts when its flag is one of the after-change flags; with descendants watched, a change below the
// object counts unless its branch hangs under one of the ignored members. The watcher keeps the uid, not the
// object: when the object is gone by the end of a batch, the signal carries a null handle.
//
// Listens in group 1 of the object's data context, so group-0 listeners have seen a change first. Signals are
// emitted synchronously from inside the notification, on the thread that edits the document (the GUI thread).
class ObjectWatcher : public QObject, public BaseListener
{
    Q_OBJECT

public:
    // "Null object access" for a null object.
    ObjectWatcher(const Object& object, bool watchDescendants, const QList<std::string>& ignoredMembers = {});
    ~ObjectWatcher() override;

    // Watches another object of the same data context from now on; the batch state is kept.
    void setObject(const Object& object);
    uint64_t watchedUid() const { return uid_; }

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void dataChanged(Qvx::Object object = Qvx::Object());

private:
    bool isIgnored(const DataMemberType* member) const;
    bool isIgnored(const std::string& memberName) const;
    void changed(const Object& object, int levelsUp);

    uint64_t uid_;
    bool watchDescendants_;
    detail::BatchDepth batch_;
    bool pending_ = false;
    QList<std::string> ignoredMembers_;
    std::shared_ptr<detail::AncestorChain> chain_;
};

} // namespace Qvx
