#pragma once

// Makes the integration's MDL values. Its only state is the context it works for; the context makes one in
// `init`, and values that make components build one on the spot over their kept context. Used on the thread
// that drives the integration.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class Data;
class MDLEnum;
class Type;

class DataFactory
{
public:
    explicit DataFactory(Context* context);

    Context* context() const;

    // The default value of the type; empty for an empty type (silently) or a type that makes none (logged
    // as a warning).
    std::shared_ptr<Data> createData(const std::shared_ptr<Type>& type) const;
    // The value of the named enum type at its first enumerator; null, logged as a warning, when the type
    // manager knows no such type or it is no enum.
    std::shared_ptr<MDLEnum> createEnum(const std::string& enumTypeName) const;

private:
    Context* context_;
};

} // namespace IRay
} // namespace Qvx
