#pragma once

// The root of the integration's MDL values. A value and its components are used by one thread at a time (the
// one that drives the integration); nothing in them is locked. The type object is shared, never copied.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Type;

class Data
{
public:
    using SPtr = std::shared_ptr<Data>;

    explicit Data(std::shared_ptr<Type> type);
    virtual ~Data();
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    const std::shared_ptr<Type>& type() const;

    // Back to the state the value had when it was made from its type.
    virtual void reset() = 0;
    // The value's one-line text, without type information.
    virtual std::string toString() const = 0;
    // Takes the content of such a text; false when the text does not fit (see each kind for what then stays).
    virtual bool fromString(const std::string& text) = 0;
    // A deep copy sharing the type object.
    virtual SPtr clone() const = 0;

private:
    const std::shared_ptr<Type> type_;
};

} // namespace IRay
} // namespace Qvx
