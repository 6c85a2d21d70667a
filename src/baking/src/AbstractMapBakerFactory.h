#pragma once

namespace Qvx::Baking {

class AbstractMapBaker;

// Makes one kind of baker; the bake manager keeps one per registry identifier.
class AbstractMapBakerFactory
{
public:
    virtual ~AbstractMapBakerFactory() = default;
    // A new baker without parent, owned by the caller; null when it cannot be allocated.
    virtual AbstractMapBaker* create() const = 0;
};

} // namespace Qvx::Baking
