#pragma once

// An MDL colour value: its channels (three after a reset; a fourth, alpha, may be set). Its text is every
// channel with six decimals, joined with ";". One thread at a time.

#include "iray/src/Data.h"

#include <vector>

namespace Qvx {
namespace IRay {

class MDLColor : public Data
{
public:
    MDLColor(std::shared_ptr<Type> type, std::vector<float> channels);

    const std::vector<float>& channels() const;
    void setChannels(std::vector<float> channels);

    // The first three channels through the sRGB transfer functions in single precision; any further channel
    // copied. The value itself is unchanged.
    std::vector<float> toSRGB() const;
    std::vector<float> toLinear() const;

    // Three channels of 0.
    void reset() override;
    std::string toString() const override;
    // One number per channel; false with every channel unchanged when a count or a number does not fit.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    std::vector<float> channels_;
};

} // namespace IRay
} // namespace Qvx
