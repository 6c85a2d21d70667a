/*
 * Expands the header's field list into TestColourAction's descriptor, in this translation unit.
 */
#include "paintengine/tests/support/ColourActionFixture.h"

namespace Qvx::PaintEngine::Test {

QVX_PAINTDATA_DESCRIPTOR(TestColourAction, PaintData::DataActionBase, QVX_TEST_COLOUR_ACTION_FIELDS_)

} // namespace Qvx::PaintEngine::Test
