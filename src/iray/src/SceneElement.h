/*
 * Binds a database name to a typed element and manages its life. A SceneElement is used in order:
 * create holds a new or given element, store puts it under the name, and access or edit then reach
 * it by name in the transaction passed in. The stored flag decides whether the destructor removes
 * it again. SceneElementProxy wraps one such element, makes sure it exists on construction, and
 * opens its own transactions to read or write attributes.
 */
#pragma once

// One database name bound to one element of the path tracer's database: made, stored once, reached for
// reading or writing inside a caller's transaction, and removed again by the holder that stored it. Used on
// the thread that drives the integration; no lock.

#include "iray/src/AttributeUtils.h"
#include "iray/src/IRayContext.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/IElements.h"

#include <string>

namespace Qvx {
namespace IRay {

namespace detail {

// The element type name each element interface is created with.
template <class T> struct ElementTypeName;
// The general template is only declared, so using SceneElement with an interface not listed below
// fails to compile.
#define LIMNEX_ELEMENT_TYPE(INTERFACE, NAME)                                                                           \
    template <> struct ElementTypeName<ptsdk::INTERFACE>                                                               \
    {                                                                                                                  \
        static constexpr const char* value = NAME;                                                                     \
    };
LIMNEX_ELEMENT_TYPE(IOptions, "Options")
LIMNEX_ELEMENT_TYPE(IImage, "Image")
LIMNEX_ELEMENT_TYPE(ITexture, "Texture")
LIMNEX_ELEMENT_TYPE(ILight, "Light")
LIMNEX_ELEMENT_TYPE(IScene_element, "Scene_element")
LIMNEX_ELEMENT_TYPE(ITriangle_mesh, "Triangle_mesh")
LIMNEX_ELEMENT_TYPE(ICamera, "Camera")
LIMNEX_ELEMENT_TYPE(IInstance, "Instance")
LIMNEX_ELEMENT_TYPE(IGroup, "Group")
LIMNEX_ELEMENT_TYPE(IScene, "Scene")
LIMNEX_ELEMENT_TYPE(ILightprofile, "Lightprofile")
LIMNEX_ELEMENT_TYPE(IBsdf_measurement, "Bsdf_measurement")
#undef LIMNEX_ELEMENT_TYPE

const char* storeResultText(ptsdk::Sint32 result);
const char* removeResultText(ptsdk::Sint32 result);
void logWarning(Context* context, const std::string& text);

} // namespace detail

template <class T> class SceneElement
{
public:
    static constexpr const char* typeName = detail::ElementTypeName<T>::value;

    SceneElement(Context* context, std::string name)
        : context_(context)
        , name_(std::move(name))
    {
    }

    // Opens a transaction on the stored context pointer, so the context must outlive a holder that
    // stored its element.
    ~SceneElement()
    {
        // Set only by this holder's own successful store; an element that was already in the
        // database under the name is left there.
        if (stored_) {
            TransactionGuard guard = TransactionGuard::change(context_);
            // Checks that the name still exists, so an element already removed elsewhere causes no
            // warning. The temporary handle is released before remove is called.
            if (guard.transaction() != nullptr && access(guard.transaction())) {
                const ptsdk::Sint32 result = guard->remove(name_.c_str());
                if (result != 0)
                    detail::logWarning(context_, detail::removeResultText(result));
            }
        }
        element_.reset();
    }

    // A copy would carry the stored flag too, and both holders would try to remove the same
    // element.
    SceneElement(const SceneElement&) = delete;
    SceneElement& operator=(const SceneElement&) = delete;

    const std::string& name() const { return name_; }
    bool isStored() const { return stored_; }

    // Holds a new element of the type, or `given`; refused when the name is taken.
    bool create(ptsdk::ITransaction* transaction, T* given = nullptr)
    {
        if (transaction == nullptr)
            return false;
        // Looks the name up in the caller's transaction, so the answer depends on what that
        // transaction can see.
        if (access(transaction)) {
            detail::logWarning(
                context_, "Overwriting the element '" + name_ + "' that already exist in the database. ");
            return false;
        }
        if (given != nullptr) {
            // The caller keeps its own reference; the handle takes over the extra one made here.
            given->retain();
            element_ = given;
            return true;
        }
        ptsdk::Handle<T> made(transaction->create<T>(typeName));
        if (!made) {
            detail::logWarning(context_, std::string("Fail to create scene element of type '") + typeName + "'");
            return false;
        }
        element_ = std::move(made);
        return true;
    }

    // Call create first: with no element held and the name still free, this returns false without
    // a message.
    bool store(ptsdk::ITransaction* transaction)
    {
        if (transaction == nullptr)
            return false;
        // An existing name counts as success but does not set the stored flag, so this holder does
        // not become responsible for removing that element.
        if (access(transaction)) {
            detail::logWarning(context_, "Scene element already stored '" + name_ + "'");
            return true;
        }
        if (!element_)
            return false;
        const ptsdk::Sint32 result = transaction->store(element_.get(), name_.c_str(), 0);
        if (result == 0) {
            stored_ = true;
            return true;
        }
        detail::logWarning(context_, detail::storeResultText(result));
        return false;
    }

    // Looks up by name rather than through element_, so it also finds elements stored by others.
    // The handle is empty for a null transaction or when nothing is found; test it before use.
    ptsdk::Handle<const T> access(ptsdk::ITransaction* transaction) const
    {
        return ptsdk::Handle<const T>(transaction != nullptr ? transaction->access<T>(name_.c_str()) : nullptr);
    }

    // Pass the transaction of a change guard, as setAttribute does; the handle should be released
    // before that guard ends.
    ptsdk::Handle<T> edit(ptsdk::ITransaction* transaction) const
    {
        return ptsdk::Handle<T>(transaction != nullptr ? transaction->edit<T>(name_.c_str()) : nullptr);
    }

private:
    Context* context_;
    std::string name_;
    ptsdk::Handle<T> element_;
    bool stored_ = false;
};

// Keeps one element in the database and reads or writes single attributes of it, each in a transaction of
// its own; a write that changes nothing opens none.
template <class T> class SceneElementProxy
{
public:
    // The result of ensureExists is not kept. If it failed, getAttribute and setAttribute return
    // false for as long as the element is missing.
    SceneElementProxy(Context* context, const std::string& name)
        : context_(toIRayContext(context))
        , element_(context, name)
    {
        ensureExists();
    }

    const std::string& name() const { return element_.name(); }
    SceneElement<T>& element() { return element_; }

    // When the element is found, the proxy does not own it and leaves it in the database on
    // destruction; when stored here, it is removed with the proxy.
    bool ensureExists()
    {
        {
            // The inner block ends the read guard before the change guard is opened.
            TransactionGuard guard = TransactionGuard::read(context_);
            if (element_.access(guard.transaction()))
                return true;
        }
        TransactionGuard guard = TransactionGuard::change(context_);
        if (element_.create(guard.transaction()) && element_.store(guard.transaction()))
            return true;
        // Set when creating or storing failed, so the guard does not end the transaction as a
        // successful change.
        guard.abort = true;
        return false;
    }

    // False when the element is missing or the attribute cannot be read.
    template <class V> bool getAttribute(const char* attributeName, V& value) const
    {
        TransactionGuard guard = TransactionGuard::read(context_);
        const ptsdk::Handle<const T> element = element_.access(guard.transaction());
        return element && readAttribute(element.get(), attributeName, value);
    }

    template <class V> bool setAttribute(const char* attributeName, const V& value)
    {
        // V must be default-constructible and comparable. The default is never taken for the
        // stored value, because the comparison runs only after a successful read; setting 0 on an
        // unreadable attribute still writes. A NaN equals nothing, so it is written each time.
        V current {};
        if (getAttribute(attributeName, current) && current == value)
            return true;
        TransactionGuard guard = TransactionGuard::change(context_);
        // Declared after the guard, so the edit handle is destroyed before the guard finishes the
        // transaction.
        const ptsdk::Handle<T> element = element_.edit(guard.transaction());
        if (!element || !writeAttribute(element.get(), attributeName, value)) {
            guard.abort = true;
            return false;
        }
        return true;
    }

private:
    IRayContext* context_;
    SceneElement<T> element_;
};

} // namespace IRay
} // namespace Qvx
