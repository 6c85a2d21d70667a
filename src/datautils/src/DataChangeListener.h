#pragma once

#include "data/src/BaseListener.h"

#include <QObject>
#include <cstdint>
#include <vector>

namespace Qvx {

namespace PaintData {
struct ClassDescriptor;
}
class Object;

// Collects the finished changes of one document so that a consumer can hand them to its paint engine in one go:
// which member (declaring class and position) of which object (uid) changed. Changes outside a batch signal
// once each; changes inside nested batches signal once, when the outermost batch closes and something was
// recorded. A run-time property change records nothing but still signals outside a batch. Objects not attached
// below the context's root are ignored.
//
// Threads: no lock. The data framework calls the listener on the thread that changes the document, and the
// signal is emitted there; `changes`, `hasPendingChanges` and `clearChanges` belong to that thread too (or to
// any thread while no change is being made).
class DataChangeListener : public QObject, public BaseListener
{
    Q_OBJECT

public:
    struct Record
    {
        uint64_t uid = 0;
        const PaintData::ClassDescriptor* declaringClass = nullptr; // null when no single member changed
        uint32_t position = 0; // of the member within its declaring class, in declaration order
    };

    // Registers in the context's listener group 0, heard before group 1.
    explicit DataChangeListener(DataContext* context, QObject* parent = nullptr);
    ~DataChangeListener() override;

    const std::vector<Record>& changes() const { return changes_; }
    // True when no batch is open and something is recorded.
    bool hasPendingChanges() const { return depth_ == 0 && !changes_.empty(); }
    void clearChanges() { changes_.clear(); }

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void newChangesAvailable();

private:
    bool isInDocument_(const Object& object);

    std::vector<Record> changes_;
    // The last object found below the root, and that root: edits tend to hit one object many times, and a
    // primitive change cannot move an object, so any other notification forgets them. Compared by address only.
    const void* attachedInstance_ = nullptr;
    const void* attachedRoot_ = nullptr;
    // Never below 0: a listener made inside an open batch hears that batch's end without its begin.
    int32_t depth_ = 0;
};

} // namespace Qvx
