#include "iray/src/BSDFMeasurementMgr.h"

#include <string>
#include <unordered_map>

namespace Qvx {
namespace IRay {

class BSDFMeasurement;

struct BSDFMeasurementMgr::Impl_
{
    Context* context;
    // The measured-BSDF elements the integration made, by database name.
    std::unordered_map<std::string, std::weak_ptr<BSDFMeasurement>> measurements;
};

BSDFMeasurementMgr::BSDFMeasurementMgr(Context* context)
    : impl_(new Impl_ { context, {} })
{
}

BSDFMeasurementMgr::~BSDFMeasurementMgr() = default;

} // namespace IRay
} // namespace Qvx
