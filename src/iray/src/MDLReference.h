#pragma once

// Values that reference a database element by its name: textures, light profiles, measured BSDFs and
// distribution functions. One thread at a time.

#include "iray/src/TextData.h"

namespace Qvx {
namespace IRay {

class MDLReference : public detail::TextData<MDLReference>
{
public:
    using TextData::TextData;

    const std::string& name() const { return text_; }
    void setName(const std::string& name) { text_ = name; }
};

namespace detail {

// A kind of reference; its copies are of the kind too.
template <class Self, class Base> class ReferenceKind : public Base
{
public:
    using Base::Base;

    // A reference of that type without a name.
    static std::shared_ptr<Self> create(std::shared_ptr<Type> type)
    {
        return std::make_shared<Self>(std::move(type), std::string());
    }

    Data::SPtr clone() const override { return std::make_shared<Self>(this->type(), this->name()); }
};

} // namespace detail

class MDLTextureReference : public detail::ReferenceKind<MDLTextureReference, MDLReference>
{
public:
    using ReferenceKind::ReferenceKind;
};

class MDLLightProfileReference : public detail::ReferenceKind<MDLLightProfileReference, MDLReference>
{
public:
    using ReferenceKind::create;
    using ReferenceKind::ReferenceKind;
    // Of a new light-profile type without modifiers.
    static std::shared_ptr<MDLLightProfileReference> create();
};

class MDLBSDFMeasurementReference : public detail::ReferenceKind<MDLBSDFMeasurementReference, MDLReference>
{
public:
    using ReferenceKind::ReferenceKind;
};

class MDLDF : public detail::ReferenceKind<MDLDF, MDLReference>
{
public:
    using ReferenceKind::ReferenceKind;
};

class MDLBSDF : public detail::ReferenceKind<MDLBSDF, MDLDF>
{
public:
    using ReferenceKind::ReferenceKind;
};

class MDLEDF : public detail::ReferenceKind<MDLEDF, MDLDF>
{
public:
    using ReferenceKind::ReferenceKind;
};

class MDLVDF : public detail::ReferenceKind<MDLVDF, MDLDF>
{
public:
    using ReferenceKind::ReferenceKind;
};

} // namespace IRay
} // namespace Qvx
