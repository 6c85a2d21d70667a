#pragma once

// GL-side drawing for the preview widget test, callable from the test's Qt side. No GL header.
namespace Qvx::OglUtils {
class OglContextData;
struct OglTexture;
} // namespace Qvx::OglUtils

namespace Qvx::OglTest {

// Clears the target to blue and draws the shared screen quad in red over its left half.
void drawHalfRed(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth);
// The target's size as its description says.
int targetWidth(const OglUtils::OglTexture& color);
int targetHeight(const OglUtils::OglTexture& color);

} // namespace Qvx::OglTest
