#pragma once

#include "ResourcesDbTestSupport.h"
#include "resourcesdb/src/Record.h"

#include <vector>

namespace Qvx::ResourcesDBTest {

// Thirty resources with labels, locations, usages, keywords, categories and shelf paths chosen so that each
// query of the tables below separates them in a way one can check by hand.
inline std::vector<ResourceSpec> fixtureSpecs()
{
    using A = AbstractResource;
    return {
        { "Dark Wood Planks", "shelf", A::TEXTURE, { "planks" }, "Wood", "materials/wood" },
        { "Oak Bark", "shelf", A::TEXTURE, { "worn wood" }, "Nature", "" },
        { "drips", "shelf", A::MASK, {}, "Grunge", "" },
        { "dirt", "shelf", A::MASK, { "ground" }, "", "" },
        { "a123456b", "shelf", A::FILTER, {}, "", "" },
        { "a1234b", "shelf", A::FILTER, {}, "", "" },
        { "cobalt", "project3", A::MATERIAL, {}, "", "" },
        { "gold", "project3", A::MATERIAL, {}, "", "" },
        { "cobalt gold", "project3", A::MATERIAL, {}, "", "" },
        { "Iron", "shelf", A::MATERIAL, { "metal" }, "", "" },
        { "Rust", "shelf", A::TEXTURE | A::MASK, { "metal", "grunge" }, "", "" },
        { "Sky", "session", A::ENVIRONMENT, {}, "", "" },
        { "Studio Light", "session", A::ENVIRONMENT, {}, "", "hdr" },
        { "Brush Soft", "shelf", A::PRESET_BRUSH, {}, "", "" },
        { "Brush Hard", "shelf", A::PRESET_BRUSH, {}, "", "" },
        { "Smoke", "shelf", A::PRESET_PARTICLE, {}, "", "" },
        { "Fire Emitter", "shelf", A::EMITTER, {}, "", "" },
        { "Water Receiver", "shelf", A::RECEIVER, {}, "", "" },
        { "Noise", "shelf", A::PROCEDURAL, {}, "Noise", "" },
        { "Blur", "shelf", A::FILTER, {}, "", "" },
        { "Warm LUT", "shelf", A::LUT, {}, "", "" },
        { "Tool Paint", "shelf", A::PRESET_TOOL, {}, "", "" },
        { "PBR Shader", "shelf", A::SHADER, {}, "", "" },
        { "Export PBR", "shelf", A::PRESET_EXPORT, {}, "", "" },
        { "Edge Generator", "shelf", A::GENERATOR, {}, "", "" },
        { "Gold Smart", "shelf", A::PRESET_LAYERS, { "gold" }, "", "" },
        { "Edge Mask", "shelf", A::PRESET_MASK, {}, "", "" },
        { "wood", "", A::TEXTURE, {}, "", "a" },
        { "Wood", "", A::TEXTURE, {}, "", "" },
        { "folder/Untitled", "", 0, {}, "", "" },
    };
}

// Labels in the database's order where it is fixed: ignoring case, and by exact text among equals.
inline QStringList orderedLabels(QStringList labels)
{
    std::sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return labels;
}

} // namespace Qvx::ResourcesDBTest
