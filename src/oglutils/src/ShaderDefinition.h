#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>

namespace Qvx {
namespace OGLHelpers {

// The common part of an entry of a "stacks" or "materials" JSON array.
struct ShaderDefinition
{
    QVariant source;
    bool valid = false;
    QString id;
    QString label;

    ShaderDefinition() = default;
    explicit ShaderDefinition(const QVariant& element);
};

// A stack with the channels it declares; valid only with at least one channel that has an "id".
struct ShaderStackDefinition : ShaderDefinition
{
    QList<QVariantMap> channels;

    ShaderStackDefinition() = default;
    explicit ShaderStackDefinition(const QVariant& element);
};

struct ShaderMaterialDefinition : ShaderDefinition
{
    int32_t size = 0;
    QString defaultValue;
    // Red, green, blue, alpha.
    std::array<float, 4> defaultColor { { 0.f, 0.f, 0.f, 0.f } };

    ShaderMaterialDefinition() = default;
    explicit ShaderMaterialDefinition(const QVariant& element);
};

} // namespace OGLHelpers
} // namespace Qvx
