/*
 * Keeps a copy of an object tree equal to its source by replaying the source context's change
 * notifications. Each change is turned into a path from the source's root, the path is followed in
 * the copy, and the same member is then rewritten there through a DataModifier. This relies on
 * both trees having the same shape along that path, so changes have to be replayed in the order
 * they arrive. Batches are counted and become one macro on the copy. A watcher on the copy, not
 * the replay itself, raises mimicUpdated.
 */
#include "painteditor/src/ObjectMimic.h"

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ObjectWatcher.h"
#include "painteditor/src/PaintEditorConstants.h"

#include <QStringList>

namespace Qvx {

namespace {

// The member names and array indexes leading from `root` down to `member` of `object`; empty when `object` is
// not under `root`.
QStringList changePath(const Object& root, Object object, const DataMemberType& member)
{
    // Built from the leaf upwards by prepending. For "opacity" on the third element of an array
    // "layers" the result is "layers", "2", "opacity".
    QStringList path { QString::fromStdString(member.name) };
    while (object.isValid() && object != root) {
        const Object parent = object.parent();
        if (parent.isNull())
            return {};
        const std::string holder = object.memberName();
        const DataMemberType* holding = parent.findMember(holder);
        // An array element needs its index as well; it is prepended before the name so that it
        // ends up behind it.
        if (holding && holding->kind == MemberKind_ObjectArray)
            path.prepend(QString::number(parent.indexOfObject(holder, object)));
        path.prepend(QString::fromStdString(holder));
        object = parent;
    }
    return object.isValid() ? path : QStringList();
}

// Follows `path` from `object` down to the object holding its last member; the path keeps that member only.
Object followPath(Object object, QStringList& path)
{
    // Each round uses up one entry for a single object or two for an array element, and the loop
    // stops when the changed member alone is left. With "layers", "2", "opacity" one round reaches
    // element 2 and leaves "opacity".
    while (object.isValid() && path.size() > 1) {
        const std::string name = path.takeFirst().toStdString();
        const DataMemberType* member = object.findMember(name);
        if (member && member->kind == MemberKind_ObjectArray)
            object = object.getObjectAt(name, path.takeFirst().toInt());
        else
            object = object.getObject(name);
    }
    return object;
}

} // namespace

struct ObjectMimic::Impl_
{
    Object source;
    Object mirror;
    DataModifier modifier;
    std::unique_ptr<ObjectWatcher> mirrorWatcher;
    // Open batches of the source context; they may nest.
    int batchDepth = 0;
    // True while a macro started for the current batch still has to be ended.
    bool macroOpen = false;

    void replay(const Object& changed, const DataMemberType& member, const Object& target);

    // Empties the copy's array by its own length (the source's has already changed) and appends copies of the
    // source's elements, in one macro.
    template <typename Remove, typename Append>
    void rebuildArray(
        const Object& target, const std::string& name, std::size_t count, Remove&& remove, Append&& append)
    {
        modifier.startMacro(QString());
        for (std::size_t n = target.arraySize(name); n > 0; --n)
            remove();
        for (std::size_t i = 0; i < count; ++i)
            append(int32_t(i));
        modifier.endMacro();
    }
};

// The base class is constructed before the body can reject a null source, so the context is asked
// for only when the source is valid.
ObjectMimic::ObjectMimic(const Object& source, DataContext* target)
    : BaseListener(source.isValid() ? source.context() : nullptr, 0)
    , impl_(std::make_unique<Impl_>())
{
    if (source.isNull())
        throw DataException("Null object access is invalid.");
    impl_->source = source;
    impl_->mirror = source.clone(target);
    // Created after the clone, so building the copy raises no signal. It watches the copy itself,
    // so edits made there by others are reported as well.
    impl_->mirrorWatcher = std::make_unique<ObjectWatcher>(impl_->mirror, true);
    connect(impl_->mirrorWatcher.get(), &ObjectWatcher::dataChanged, this, &ObjectMimic::mimicUpdated);
}

ObjectMimic::~ObjectMimic()
{
    // Goes first, so no change signal is forwarded while the rest is torn down.
    impl_->mirrorWatcher.reset();
}

Object ObjectMimic::source() const
{
    return impl_->source;
}

Object ObjectMimic::mirror() const
{
    return impl_->mirror;
}

void ObjectMimic::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (flags == DataChange_BatchBegin) {
        // For begin, begin, end, end the depth runs 1, 2, 1, 0, and the macro is closed at the
        // last end.
        ++impl_->batchDepth;
        return;
    }
    if (flags == DataChange_BatchEnd) {
        // A surplus end must not leave the depth negative, nor a macro open.
        if (impl_->batchDepth <= 1) {
            impl_->batchDepth = 0;
            if (impl_->macroOpen) {
                impl_->macroOpen = false;
                impl_->modifier.endMacro();
            }
        } else {
            --impl_->batchDepth;
        }
        return;
    }
    // Only finished changes are replayed: the before-change flags would copy the old value.
    if (!member || object.isNull() || (flags & DataChange_AfterChangeMask) == 0)
        return;
    try {
        QStringList path = changePath(impl_->source, object, *member);
        // Notifications come for the whole context; an empty path means the change lies outside
        // the source and does not concern the copy.
        if (path.isEmpty())
            return;
        const Object target = followPath(impl_->mirror, path);
        if (target.isNull() || path.size() != 1) {
            logDebugError(PaintEditorChannel::MaterialPreview)
                << "Something went wrong when trying to synchronize a tool source";
            return;
        }
        // Opened at the first change that concerns the source, so a batch that touches other
        // objects leaves no empty macro on the copy.
        if (impl_->batchDepth > 0 && !impl_->macroOpen) {
            impl_->modifier.startMacro(QString());
            impl_->macroOpen = true;
        }
        impl_->replay(object, *member, target);
    } catch (const DataException& exception) {
        // Errors stop here instead of running on into the code that changed the source.
        QVX_LOG_DATA_EXCEPTION(PaintEditorChannel::MaterialPreview, exception);
    }
}

void ObjectMimic::Impl_::replay(const Object& changed, const DataMemberType& member, const Object& target)
{
    const std::string& name = member.name;
    const QString memberName = QString::fromStdString(name);
    // Copied children have to be created in the copy's context, not in the source's.
    DataContext* context = mirror.context();
    switch (member.kind) {
    case MemberKind_Primitive:
        modifier.setPrimitive(target, memberName, changed.getPrimitive(name));
        break;
    case MemberKind_Object:
        // The child is replaced as a whole, so a handle to the copy's former child no longer
        // refers to a part of the copy.
        modifier.setObject(target, memberName, changed.getObject(name).clone(context));
        break;
    case MemberKind_ObjectArray:
        // Rewrites the whole array even for one changed element. With 3 old and 4 new elements,
        // index 0 is removed three times and four clones are then appended.
        rebuildArray(
            target, name, changed.arraySize(name), [&] { modifier.removeObject(target, memberName, 0); },
            [&](int32_t i) {
                modifier.addObject(target, memberName, -1, changed.getObjectAt(name, i).clone(context));
            });
        break;
    case MemberKind_StructArray:
        rebuildArray(
            target, name, changed.arraySize(name), [&] { modifier.removeStruct(target, memberName, 0); },
            [&](int32_t i) {
                modifier.addStruct(target, memberName, -1, changed.getStructAt(name, i).clone(context));
            });
        break;
    default:
        // The inside of a single struct member is not mirrored.
        break;
    }
}

} // namespace Qvx
