#pragma once

// Makes the integration's MDL values. Its only state is the context it works for; it is made by the context
// in `init` and used on the thread that drives the integration.

namespace Qvx {
namespace IRay {

class Context;

class DataFactory
{
public:
    explicit DataFactory(Context* context);

    Context* context() const;

private:
    Context* context_;
};

} // namespace IRay
} // namespace Qvx
