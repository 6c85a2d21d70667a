/*
 * Answers questions about a group of texture sets by reading their data directly, and changes
 * their resolution through a DataModifier so that the edit can be undone.
 */
#include "painteditor/src/TextureSetSelection.h"

#include "datautils/src/DataModifier.h"

#include <QCoreApplication>

namespace Qvx {

TextureSetSelection::TextureSetSelection(Handles textureSets)
    : textureSets_(std::move(textureSets))
{
}

void TextureSetSelection::setResolution(const PaintData::Int2& resolutionLog2, QUndoStack* undoStack) const
{
    DataModifier modifier(undoStack);
    modifier.startMacro(QCoreApplication::translate("TextureSetSelection", "Change texture sets resolution"));
    // Each write falls between startMacro and endMacro, which groups them into one undo step.
    for (const auto& textureSet : textureSets_)
        modifier.setPrimitive(textureSet.handle(), QStringLiteral("resolutionLog2"), Primitive(resolutionLog2));
    modifier.endMacro();
}

std::optional<PaintData::Int2> TextureSetSelection::commonResolution() const
{
    if (textureSets_.isEmpty())
        return std::nullopt;
    // Comparing neighbours is enough, since equality carries along the list: (10, 10), (10, 10),
    // (11, 10) fails at the second pair. A single texture set skips the loop and returns its own
    // value.
    for (int i = 1; i < textureSets_.size(); ++i) {
        const PaintData::Int2& previous = textureSets_[i - 1]->resolutionLog2;
        const PaintData::Int2& current = textureSets_[i]->resolutionLog2;
        if (previous.x() != current.x() || previous.y() != current.y())
            return std::nullopt;
    }
    return textureSets_.front()->resolutionLog2;
}

bool TextureSetSelection::anyUsesUVTiles() const
{
    for (const auto& textureSet : textureSets_) {
        if (textureSet->useUVTiles)
            return true;
    }
    return false;
}

} // namespace Qvx
