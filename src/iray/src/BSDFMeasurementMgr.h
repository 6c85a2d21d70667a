#pragma once

// Made by the context when the library has started and released before it stops; used on the thread that
// drives the integration.

#include <memory>

namespace Qvx {
namespace IRay {

class Context;

class BSDFMeasurementMgr
{
public:
    explicit BSDFMeasurementMgr(Context* context);
    ~BSDFMeasurementMgr();
    BSDFMeasurementMgr(const BSDFMeasurementMgr&) = delete;
    BSDFMeasurementMgr& operator=(const BSDFMeasurementMgr&) = delete;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
