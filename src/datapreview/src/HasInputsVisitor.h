#pragma once

#include "data/src/IDataVisitor.h"

namespace Qvx {

// Finds whether a tree holds procedural inputs (a DataProceduralInputsSource, exactly that class): construct,
// accept it on the root, read `found`. The walk does not enter such an object.
class HasInputsVisitor : public IDataVisitor
{
public:
    bool beginObject(const Object& object) override;

    bool found = false;
};

} // namespace Qvx
