/*
 * Turns the result codes of storing and removing database elements into log text and writes
 * warnings for the SceneElement template. The template calls these functions with the code it got
 * from the transaction, after testing it for nonzero. They live outside the template because they
 * do not depend on the element type.
 */
#include "iray/src/SceneElement.h"

#include "iray/src/LogMgr.h"

namespace Qvx {
namespace IRay {
namespace detail {

const char* storeResultText(ptsdk::Sint32 result)
{
    switch (result) {
    case -1:
        return "Unspecified failure.";
    case -2:
        return "Invalid parameters (NULL pointer)";
    case -3:
        return "The transaction is not open.";
    case -4:
        return "db_element is not a DB element.";
    case -5:
        return "Invalid privacy level.";
    case -6:
        return "db_element has already been stored previously.";
    case -7:
        return "The element is to be stored in a transaction different from the one that was used to create it";
    case -8:
        return "The element is a user-defined class that has not been registered \n"
               "ifnot IRAY_API (see #mi::neuraylib::IDice_configuration::register_serializable_class()) \n"
               "else (see #mi::neuraylib::IExtension_api::register_class()) \n"
               "endif.";
    case -9:
        return "There is already an element of name 'name' and overwriting elements of that type is not "
               "supported. \n"
               "if IRAY_API This applies to elements of type #mi::neuraylib::IMdl_module, "
               "#mi::neuraylib::IMdl_material_definition, and #mi::neuraylib::IMdl_function_definition. \n"
               "endif";
    // Zero would also land here, so ask for a text only after a failure.
    default:
        return "Unknown Error";
    }
}

// Needs its own table because the codes differ from those of a store: -1 is a missing element here
// but an unspecified failure there.
const char* removeResultText(ptsdk::Sint32 result)
{
    switch (result) {
    case -1:
        return "There is no DB element named 'name' visible in this transaction ('only_localize' is false) or "
               "there is no DB element named 'name' in the scope of this transaction ('only_localized' is "
               "'true').";
    case -2:
        return "Invalid parameters (NULL pointer)";
    case -3:
        return "The transaction is not open.";
    default:
        return "Unknown Error";
    }
}

void logWarning(Context* context, const std::string& text)
{
    // Without a context or log manager the text is dropped, so this can be called from a
    // destructor at any stage.
    if (context != nullptr && context->logMgr())
        context->logMgr()->warning(text);
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
