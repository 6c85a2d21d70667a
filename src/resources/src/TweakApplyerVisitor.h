#pragma once

#include "resources/src/ITweakVisitor.h"
#include "tavrelair/src/FrameworkString.h"

namespace TavrelAir {
class InputInstanceBase;
} // namespace TavrelAir

namespace Qvx {

// Writes a document's tweak values into the inputs of a graph instance: each tweak into the first input with
// its identifier, when that input is of the tweak's kind and the value really changes (so that only the
// outputs depending on changed inputs are computed again). Values go in as they are: no clamping, no
// rounding, no conversion; a NaN never compares equal and is written every time.
//
// One thread at a time, holding the graph instance's mutex for the whole walk. Owns nothing.
class TweakApplyerVisitor : public ITweakVisitor
{
public:
    explicit TweakApplyerVisitor(const TavrelAir::vector<TavrelAir::InputInstanceBase*>* inputs);

    void visit(const PaintData::DataTweakByteArray& tweak) override;
    void visit(const PaintData::DataTweakBool& tweak) override;
    void visit(const PaintData::DataTweakFloat4& tweak) override;
    void visit(const PaintData::DataTweakFloat3& tweak) override;
    void visit(const PaintData::DataTweakFloat2& tweak) override;
    void visit(const PaintData::DataTweakFloat& tweak) override;
    void visit(const PaintData::DataTweakInt4& tweak) override;
    void visit(const PaintData::DataTweakInt3& tweak) override;
    void visit(const PaintData::DataTweakInt2& tweak) override;
    void visit(const PaintData::DataTweakInt& tweak) override;

private:
    TavrelAir::InputInstanceBase* input(const PaintData::DataTweakBase& tweak, int type) const;

    const TavrelAir::vector<TavrelAir::InputInstanceBase*>* inputs_;
};

} // namespace Qvx
