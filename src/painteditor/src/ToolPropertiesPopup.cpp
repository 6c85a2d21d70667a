/*
 * Builds the pop-up as a scroll area around one ActionEditor, with optional preview panels
 * supplied by two process-wide factories. The factories are consulted only in the constructor, so
 * they must be installed before a pop-up is created; a later change affects only new pop-ups. The
 * remaining methods keep input inside the widget and compute the point that the host aligns with
 * the cursor.
 */
#include "painteditor/src/ToolPropertiesPopup.h"

#include "k7widgets/src/BookmarkTabs.h"
#include "painteditor/src/ActionEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Qvx {

namespace {

constexpr int kMargin = 2;
// Added to the margin of 2, this gives the 10-pixel offset of the anchor point.
constexpr int kAnchorInset = 8;

ToolPopupPreviewFactory& strokePreviewFactory()
{
    static ToolPopupPreviewFactory factory;
    return factory;
}

ToolPopupPreviewFactory& materialPreviewFactory()
{
    static ToolPopupPreviewFactory factory;
    return factory;
}

// Both checks matter: calling an empty std::function throws, and an installed factory may still
// return null.
void addPreview(ActionEditor* editor, const ToolPopupPreviewFactory& factory, QObject* viewerSettings)
{
    if (!factory)
        return;
    if (QWidget* preview = factory(viewerSettings))
        ActionEditor::addPreview(editor, preview);
}

} // namespace

void setStrokePreviewFactory(ToolPopupPreviewFactory factory)
{
    strokePreviewFactory() = std::move(factory);
}

void setMaterialPreviewFactory(ToolPopupPreviewFactory factory)
{
    materialPreviewFactory() = std::move(factory);
}

struct ToolPropertiesPopup::Impl_
{
    ToolPropertiesPopup* owner = nullptr;
    QScrollArea* scrollArea = nullptr;
    ActionEditor* editor = nullptr;
};

ToolPropertiesPopup::ToolPropertiesPopup(QObject* viewerSettings, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , impl_(new Impl_)
{
    impl_->owner = this;
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    setLayout(layout);
    impl_->scrollArea = new QScrollArea;
    // Lets the scroll area resize the editor to fill the viewport instead of leaving it at its own
    // size.
    impl_->scrollArea->setWidgetResizable(true);
    layout->addWidget(impl_->scrollArea);
    // Mode 0: the pop-up's pages offer no preset menu.
    impl_->editor = new ActionEditor(0);
    addPreview(impl_->editor, strokePreviewFactory(), viewerSettings);
    addPreview(impl_->editor, materialPreviewFactory(), viewerSettings);
    // Hands ownership of the editor to the scroll area.
    impl_->scrollArea->setWidget(impl_->editor);
}

ToolPropertiesPopup::~ToolPropertiesPopup()
{
    // The scroll area would delete the editor with the children; deleting it first keeps the order explicit.
    delete impl_->editor;
    // Deleting the editor also detached it from its parent, so the base destructor does not delete
    // it a second time.
    delete impl_;
}

QSize ToolPropertiesPopup::sizeHint() const
{
    return QSize(350, 480);
}

QPoint ToolPropertiesPopup::anchorPoint() const
{
    const QMargins margins = layout()->contentsMargins();
    const QPoint anchor(margins.left() + kAnchorInset, margins.top() + kAnchorInset);
    // There may be no current page, or a page without tabs; both fall back to the untranslated
    // anchor.
    QWidget* page = impl_->editor->currentView();
    auto* tabs = page ? page->findChild<BookmarkTabs*>(QStringLiteral("tabs")) : nullptr;
    return tabs ? tabs->mapTo(const_cast<ToolPropertiesPopup*>(this), anchor) : anchor;
}

ActionEditor* ToolPropertiesPopup::editor() const
{
    return impl_->editor;
}

QScrollArea* ToolPropertiesPopup::scrollArea() const
{
    return impl_->scrollArea;
}

// Accepting the event stops Qt from passing it on to the parent widget.
void ToolPropertiesPopup::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ToolPropertiesPopup::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ToolPropertiesPopup::keyPressEvent(QKeyEvent* event)
{
    // Every key stays here: the base class would let it travel to the dock and the main window.
    event->accept();
    // Only a request: the pop-up does not hide itself, the receiver of the signal decides.
    if (event->key() == Qt::Key_Escape)
        emit closeRequest();
}

} // namespace Qvx
