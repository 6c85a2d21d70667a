#pragma once

// A value that is a call: the database name of a function-call element. One thread at a time.

#include "iray/src/TextData.h"

#include <memory>

namespace Qvx {
namespace IRay {

class Context;
class FunctionCall;
class FunctionDefinition;

class MDLCall : public detail::TextData<MDLCall>
{
public:
    using TextData::TextData;

    const std::string& name() const { return text_; }
    void setName(const std::string& name) { text_ = name; }

    // The function definition the named call element calls; empty for an empty name or an element that is no
    // call. Reads the database in a transaction of its own.
    std::shared_ptr<FunctionDefinition> definition(Context* context) const;
    // A call object for the element; empty where `definition` is.
    std::shared_ptr<FunctionCall> functionCall(Context* context) const;
};

} // namespace IRay
} // namespace Qvx
