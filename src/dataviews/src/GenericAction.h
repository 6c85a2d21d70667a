#pragma once

#include <QMetaType>
#include <boost/function.hpp>

namespace Qvx {

class DataModifier;

// Any sequence of edits a view wants made as one request: the controller runs it with its own modifier. May be
// empty, which the controller ignores.
using GenericAction = boost::function<void(DataModifier*)>;

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::GenericAction)
