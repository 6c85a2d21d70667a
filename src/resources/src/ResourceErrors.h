#pragma once

#include <stdexcept>
#include <string>

namespace Qvx {

// Thrown by saving when a resource cannot be written; the message is plain, untranslated text.
class save_resource_error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Thrown by relocation when the target does not exist; the message is the target's archive URL.
class relocate_resource_error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace Qvx
