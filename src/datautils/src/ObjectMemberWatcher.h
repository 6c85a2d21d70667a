#pragma once

#include "data/src/BaseListener.h"
#include "data/src/DataValueMetaTypes.h" // std::string, the member names signalled
#include "data/src/Object.h"
#include "datautils/src/BatchDepth.h"

#include <QList>
#include <QObject>
#include <string>
#include <vector>

namespace Qvx {

// Signals which of some named members of one object changed: at once outside a batch, else once per changed
// member when the outermost batch ends (in the order the members first changed). Only notifications about the
// object itself count, so a change inside an object held by a watched member is not reported, while the
// replacement of that member, or an insertion into it or a removal from it, is.
//
// Listens in group 1 of the object's data context; GUI thread only, like ObjectWatcher.
class ObjectMemberWatcher : public QObject, public BaseListener
{
    Q_OBJECT

public:
    // "Null object access" for a null object.
    ObjectMemberWatcher(const Object& object, const QList<std::string>& memberNames);
    ObjectMemberWatcher(const Object& object, const std::string& memberName);
    ~ObjectMemberWatcher() override;

    uint64_t watchedUid() const { return uid_; }
    // Watches one more member from now on; a name already watched is kept once.
    void addMember(const std::string& memberName);

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void dataChanged(const std::string& memberName, Qvx::Object object = Qvx::Object());

private:
    uint64_t uid_;
    QList<std::string> members_;
    detail::BatchDepth batch_;
    std::vector<std::string> pending_;
};

} // namespace Qvx
