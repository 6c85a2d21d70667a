#pragma once

// The types of references to database elements: resources (textures, light profiles, measured BSDFs) and
// distribution functions. Immutable once built; any thread. Every default value is a reference without a
// name; it keeps `self`, except a light profile's, which carries a new type without modifiers.

#include "iray/src/KeywordType.h"

namespace Qvx {
namespace IRay {

class MDLTypeReference : public MDLType
{
public:
    using MDLType::MDLType;
};

class MDLTypeResource : public MDLTypeReference
{
public:
    using MDLTypeReference::MDLTypeReference;
};

class MDLTypeTextureReference : public MDLTypeResource
{
public:
    // 0 2-D, 1 3-D, 2 cube, 3 Ptex; any other shape is named "texture" and kept as it is.
    MDLTypeTextureReference(int shape, int modifiers);

    static std::shared_ptr<MDLTypeTextureReference> create(int shape, int modifiers);

    int shape() const;

    SPtr withModifiers(Context* context, int modifiers) const override;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    const int shape_;
};

class MDLTypeLightProfileReference : public detail::KeywordType<MDLTypeLightProfileReference, MDLTypeResource>
{
public:
    static constexpr const char* keyword = "light_profile";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeBSDFMeasurementReference : public detail::KeywordType<MDLTypeBSDFMeasurementReference, MDLTypeResource>
{
public:
    static constexpr const char* keyword = "bsdf_measurement";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeDF : public MDLTypeReference
{
public:
    using MDLTypeReference::MDLTypeReference;
};

class MDLTypeBSDF : public detail::KeywordType<MDLTypeBSDF, MDLTypeDF>
{
public:
    static constexpr const char* keyword = "bsdf";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeEDF : public detail::KeywordType<MDLTypeEDF, MDLTypeDF>
{
public:
    static constexpr const char* keyword = "edf";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

class MDLTypeVDF : public detail::KeywordType<MDLTypeVDF, MDLTypeDF>
{
public:
    static constexpr const char* keyword = "vdf";
    using KeywordType::KeywordType;
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;
};

} // namespace IRay
} // namespace Qvx
