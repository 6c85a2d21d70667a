#pragma once

#include "data/src/DataType.h"
#include "k7applicationstate/src/K7AppState.h"

#include <QScrollArea>
#include <optional>

class QLabel;
class QUndoStack;

namespace Qvx {

class SizeWidget;

// The two texture-set operations the multi-selection panel needs; the paint editor's texture-set selection
// (TextureSetSelection) answers unless another implementation is installed.
class ITextureSetResolution
{
public:
    virtual ~ITextureSetResolution() = default;
    // The resolutionLog2 every texture set shares; none for an empty list or when two differ.
    virtual std::optional<PaintData::Int2> commonResolutionLog2(const K7AppState::MaterialHandles& sets) const = 0;
    // Sets every texture set's resolutionLog2 in one undo step "Change texture sets resolution".
    virtual void setTextureSetsResolution(
        const K7AppState::MaterialHandles& sets, const PaintData::Int2& resolutionLog2, QUndoStack* stack)
        = 0;
};
// Not owned; null brings the texture-set selection back.
void setTextureSetResolution(ITextureSetResolution* resolution);
ITextureSetResolution* textureSetResolution();

// The page of the texture-set settings dock that edits two or more selected texture sets together: their size.
// When the selected sets differ in size the fields stay empty and a notice says why; a pick applies the size
// to every selected set in one undo step. GUI thread only.
class MaterialsView : public QScrollArea
{
    Q_OBJECT

public:
    explicit MaterialsView(QWidget* parent = nullptr);
    ~MaterialsView() override;

    // Shows the selection's common size without counting it as an edit.
    void setSelectedMaterials(const K7AppState::MaterialHandles& materials);

    SizeWidget* sizeEditor() const;
    QLabel* notice() const;

private:
    void onSizeChanged(const PaintData::Int2& size);

    struct Impl_;
    Impl_* impl_;
};

} // namespace Qvx
