#pragma once

// An MDL string value. One thread at a time.

#include "iray/src/TextData.h"

namespace Qvx {
namespace IRay {

class MDLString : public detail::TextData<MDLString>
{
public:
    using TextData::TextData;

    const std::string& value() const { return text_; }
    void setValue(const std::string& value) { text_ = value; }
};

} // namespace IRay
} // namespace Qvx
