#pragma once

// A reference-counted holder of one GL texture name: the texture is deleted when the last holder lets go, on
// the thread (and with the context) that made it.

#include <memory>

namespace Qvx::Baking {

class SharedTexture
{
public:
    SharedTexture() = default;
    // Takes ownership of the name (0 holds nothing).
    explicit SharedTexture(unsigned int name);

    unsigned int name() const { return holder_ ? *holder_ : 0u; }
    bool isNull() const { return name() == 0; }
    void reset() { holder_.reset(); }

private:
    std::shared_ptr<unsigned int> holder_;
};

} // namespace Qvx::Baking
