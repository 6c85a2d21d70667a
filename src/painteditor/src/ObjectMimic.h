#pragma once

// A live copy of one object in another data context: the copy starts as a deep clone of the source and every
// later change under the source (primitives, child objects, object and struct arrays; not the inside of a
// single struct member) is replayed on it, without undo. A batch of the source's context is replayed as one
// batch of the copy's context, so mimicUpdated() comes once per source batch, or once per change outside one.
//
// GUI thread only, like the contexts it listens to and edits.
#include "data/src/BaseListener.h"
#include "data/src/Object.h"

#include <QObject>
#include <memory>

namespace Qvx {

class DataContext;

class ObjectMimic : public QObject, public BaseListener
{
    Q_OBJECT
public:
    // "Null object access is invalid." for a null source.
    ObjectMimic(const Object& source, DataContext* target);
    // The copy stays where its user put it.
    ~ObjectMimic() override;

    Object source() const;
    Object mirror() const;

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void mimicUpdated();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
