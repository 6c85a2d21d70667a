#pragma once

// The blending of one layer as scripts receive it: for each channel of the layer's stack that the layer has an
// entry for, keyed by channel identifier, the label of the blending mode (translated in the context
// "BlendingMode") and the opacity in percent, rounded half away from zero:
//
//     {"basecolor": {"mode": "Multiply", "opacity": 38}, "roughness": {"mode": "Normal", "opacity": 100}}
//
// Entries for channels the stack does not have are dropped; of two entries for one channel the later wins; an
// entry for no channel or for several is keyed "". Built in one pass of the run-time data-to-variant visitor
// that enters only the layer's blending list. A layer without entries gives an empty map, an object that is
// not a layer an invalid tree. GUI thread only.

#include "datautils/src/SimpleVariantModifier.h"

#include <QStringList>

namespace Qvx {

class BlendingModeToVariantModifier : public SimpleVariantModifier
{
public:
    // The tree of `root`, the layer.
    void buildTree(QVariant& result, const Object& root) const;

    static QStringList patterns();

protected:
    void modifyArrayMember(QVariant& value, const std::string& memberName, const Object& owner) override;
    void modifyStructMember(QVariant& value, const std::string& memberName, const Struct& owner) override;
    void modifyObject(QVariant& value, const Object& object) override;
    void modifyStruct(QVariant& value, const Struct& structValue) override;
};

} // namespace Qvx
