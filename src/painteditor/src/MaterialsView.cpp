/*
 * Edits the size of several texture sets at once, through a replaceable resolution service. A
 * selection coming in is asked for its common size, which fills the size editor or brings up the
 * notice. A pick in the editor travels back through onSizeChanged to the same service, together
 * with the remembered selection and the application's undo stack. The service in use is one
 * process-wide pointer, looked up again for each operation, so a replacement takes effect at the
 * next one.
 */
#include "painteditor/src/MaterialsView.h"

#include "k7widgets/src/SizeWidget.h"
#include "k7widgets/src/Style.h"
#include "painteditor/src/TextureSetSelection.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace Qvx {

namespace {

// Wraps the handles in their given order in a new selection for each call, so the built-in service
// keeps no state between calls.
TextureSetSelection selectionOf(const K7AppState::MaterialHandles& sets)
{
    TextureSetSelection::Handles handles;
    handles.reserve(sets.size());
    for (const K7AppState::MaterialHandle& set : sets)
        handles.append(DataHandle<PaintData::DataMaterial>(set.object));
    return TextureSetSelection(std::move(handles));
}

// The paint editor's texture-set selection answers unless another one is installed.
class SelectionResolution final : public ITextureSetResolution
{
public:
    std::optional<PaintData::Int2> commonResolutionLog2(const K7AppState::MaterialHandles& sets) const override
    {
        return selectionOf(sets).commonResolution();
    }
    void setTextureSetsResolution(
        const K7AppState::MaterialHandles& sets, const PaintData::Int2& resolutionLog2, QUndoStack* stack) override
    {
        selectionOf(sets).setResolution(resolutionLog2, stack);
    }
};

ITextureSetResolution* builtInResolution()
{
    static SelectionResolution selection;
    return &selection;
}

ITextureSetResolution*& installedResolution()
{
    // Returned by reference so that the setter can assign through it; it starts with the built-in
    // service, so lookups work before anything is installed.
    static ITextureSetResolution* resolution = builtInResolution();
    return resolution;
}

// Sizes are exponents of two: 7 is 128 pixels and 12 is 4096.
constexpr int kMinSizeLog2 = 7;
constexpr int kMaxSizeLog2 = 12;

} // namespace

void setTextureSetResolution(ITextureSetResolution* resolution)
{
    installedResolution() = resolution ? resolution : builtInResolution();
}

ITextureSetResolution* textureSetResolution()
{
    return installedResolution();
}

struct MaterialsView::Impl_
{
    SizeWidget* sizeEditor = nullptr;
    QLabel* notice = nullptr;
    // The sets the next pick applies to, as last passed to setSelectedMaterials.
    K7AppState::MaterialHandles selected;
};

MaterialsView::MaterialsView(QWidget* parent)
    : QScrollArea(parent)
    , impl_(new Impl_)
{
    setWidgetResizable(true);
    auto* content = new QFrame();
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(Style::layoutSpacing());
    grid->addWidget(new QLabel(tr("Size")), 0, 0);
    impl_->sizeEditor = new SizeWidget(kMinSizeLog2, kMaxSizeLog2);
    grid->addWidget(impl_->sizeEditor, 0, 1);
    impl_->notice = new QLabel(QStringLiteral("<div align=\"justify\"><i>%1</i></div>")
                                   .arg(tr("The fields above are shown as empty, since the selected texture sets "
                                           "have different sizes.")));
    impl_->notice->setWordWrap(true);
    impl_->notice->setTextFormat(Qt::RichText);
    impl_->notice->hide();
    grid->addWidget(impl_->notice, 1, 0, 1, 2);
    // The empty third row takes the spare height, which keeps the fields at the top.
    grid->setRowStretch(2, 1);
    setWidget(content);

    connect(impl_->sizeEditor, &SizeWidget::pow2SizeChanged, this,
        [this](const PaintData::Int2& size) { onSizeChanged(size); });
}

MaterialsView::~MaterialsView()
{
    delete impl_;
}

SizeWidget* MaterialsView::sizeEditor() const
{
    return impl_->sizeEditor;
}

QLabel* MaterialsView::notice() const
{
    return impl_->notice;
}

void MaterialsView::setSelectedMaterials(const K7AppState::MaterialHandles& materials)
{
    const ITextureSetResolution* resolution = textureSetResolution();
    const std::optional<PaintData::Int2> common
        = resolution ? resolution->commonResolutionLog2(materials) : std::nullopt;
    // Filling the editor must not reach onSizeChanged: the remembered selection is replaced at the
    // end, so a signal here would resize the previously selected sets.
    const QSignalBlocker blocker(impl_->sizeEditor);
    if (common) {
        impl_->notice->hide();
        impl_->sizeEditor->setPow2Size(*common);
    } else {
        // No exponent is negative, so this pair stands for "no common size". An empty selection
        // ends up here too.
        impl_->sizeEditor->setPow2Size(PaintData::Int2(-1, -1));
        impl_->notice->show();
    }
    impl_->selected = materials;
}

void MaterialsView::onSizeChanged(const PaintData::Int2& size)
{
    // One size is about to be applied to all the selected sets, so the notice about differing
    // sizes no longer holds.
    impl_->notice->hide();
    if (ITextureSetResolution* resolution = textureSetResolution())
        resolution->setTextureSetsResolution(impl_->selected, size, K7AppState::instance()->undoStack());
}

} // namespace Qvx
