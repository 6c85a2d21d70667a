#pragma once

// Makes the integration's MDL values. Its only state is the context it works for; the context makes one in
// `init`, and values that make components build one on the spot over their kept context. Used on the thread
// that drives the integration.

#include <memory>

namespace Qvx {
namespace IRay {

class Context;
class Data;
class Type;

class DataFactory
{
public:
    explicit DataFactory(Context* context);

    Context* context() const;

    // The default value of the type; empty for an empty type (silently) or a type that makes none (logged
    // as a warning).
    std::shared_ptr<Data> createData(const std::shared_ptr<Type>& type) const;

private:
    Context* context_;
};

} // namespace IRay
} // namespace Qvx
