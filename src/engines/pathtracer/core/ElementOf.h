/*
 * Joins a public interface to the attribute storage of Element, so that one object can be used
 * through either base. The interface's attribute calls are forwarded to the protected methods of
 * Element, and both bases share one reference count. Types whose interface adds operations derive
 * from this template and supply their own clone.
 */
#pragma once

#include "Element.h"
#include "ptsdk/InterfaceImpl.h"

#include <type_traits>

namespace ptsdk::core {

// An element answering the interface I (and IElement) over the attributes every element carries.
template <class I> class ElementOf : public InterfaceImpl<I>, public Element
{
public:
    explicit ElementOf(const char* type_name)
        : Element(type_name)
    {
    }

    Uint32 retain() const override { return InterfaceImpl<I>::retain(); }
    Uint32 release() const override { return InterfaceImpl<I>::release(); }
    IElement* asInterface() override { return this; }
    Element* clone() const override
    {
        // Types with operations of their own (the scene) copy themselves.
        if constexpr (std::is_abstract_v<ElementOf>) {
            // An abstract instantiation cannot be created with new, so that branch must be
            // discarded at compile time; a derived class overrides clone instead.
            return nullptr;
        } else {
            // The name is taken from this element, not from I: a copy of a "Module" must not turn
            // into another type that also uses IElement.
            auto* copy = new ElementOf(typeName().c_str());
            copyAttributesTo(*copy);
            return copy;
        }
    }

    const char* get_element_type_name() const override { return typeName().c_str(); }
    IData* create_attribute(const char* name, const char* type_name) override
    {
        return createAttribute(name, type_name);
    }
    bool destroy_attribute(const char* name) override { return destroyAttribute(name); }
    const IData* access_attribute(const char* name) const override { return attribute(name); }
    IData* edit_attribute(const char* name) override { return attribute(name); }
    const char* get_attribute_type_name(const char* name) const override
    {
        // The Handle drops the reference that attribute added; the element's own reference still
        // keeps the value alive.
        Handle<const IData> value(attribute(name));
        return value ? value->get_type_name() : nullptr;
    }
};

} // namespace ptsdk::core
