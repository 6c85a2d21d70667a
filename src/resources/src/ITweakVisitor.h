#pragma once

#include "paintdata/src/DataTweaks.h"

namespace Qvx {

// Walks a document's tweak list by value type: one operation per typed tweak (see visitTweaks).
class ITweakVisitor
{
public:
    virtual ~ITweakVisitor() = default;
    virtual void visit(const PaintData::DataTweakByteArray& tweak) = 0;
    virtual void visit(const PaintData::DataTweakBool& tweak) = 0;
    virtual void visit(const PaintData::DataTweakFloat4& tweak) = 0;
    virtual void visit(const PaintData::DataTweakFloat3& tweak) = 0;
    virtual void visit(const PaintData::DataTweakFloat2& tweak) = 0;
    virtual void visit(const PaintData::DataTweakFloat& tweak) = 0;
    virtual void visit(const PaintData::DataTweakInt4& tweak) = 0;
    virtual void visit(const PaintData::DataTweakInt3& tweak) = 0;
    virtual void visit(const PaintData::DataTweakInt2& tweak) = 0;
    virtual void visit(const PaintData::DataTweakInt& tweak) = 0;
};

} // namespace Qvx
