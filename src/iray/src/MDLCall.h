#pragma once

// A value that is a call: the database name of a function-call element. One thread at a time.

#include "iray/src/TextData.h"

namespace Qvx {
namespace IRay {

class MDLCall : public detail::TextData<MDLCall>
{
public:
    using TextData::TextData;

    const std::string& name() const { return text_; }
    void setName(const std::string& name) { text_ = name; }
};

} // namespace IRay
} // namespace Qvx
