#pragma once

// The shape shared by the values that hold one string (strings, calls, element references): the text form is
// the string itself, and any text is taken unchanged.

#include "iray/src/Data.h"

namespace Qvx {
namespace IRay {
namespace detail {

template <class Self> class TextData : public Data
{
public:
    TextData(std::shared_ptr<Type> type, std::string text)
        : Data(std::move(type))
        , text_(std::move(text))
    {
    }

    void reset() override { text_.clear(); }
    std::string toString() const override { return text_; }
    bool fromString(const std::string& text) override
    {
        text_ = text;
        return true;
    }
    Data::SPtr clone() const override { return std::make_shared<Self>(type(), text_); }

protected:
    std::string text_;
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
