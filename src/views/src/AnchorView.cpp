#include "views/src/AnchorView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "datautils/src/StackActionsPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/GroupWidget.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/ViewsLogChannels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <map>
#include <string>

namespace Qvx {

namespace {

// One referencing action: names its layer (and the effect when it is not the layer's own first action).
class ReferenceWidget : public QPushButton
{
public:
    ReferenceWidget(const Object& action, QWidget* parent)
        : QPushButton(parent)
        , action_(action)
    {
        setAttribute(Qt::WA_Hover);
        setToolTip(AnchorView::tr("Click to jump to the reference"));
        updateText();
    }

    // Builds the text again only when what it is made of changed: the layer's label, whether the action is
    // its stack's first separator and, for any other action, the effect's own label. The list is gone through
    // at every step of the history, most of the time with nothing changed.
    void updateText()
    {
        QVX_RUN_LOGGED(kAnchorPointViewLog, {
            // Neither the action nor its stack is a layer: the search starts above them.
            const Object stack = action_.parent();
            const PaintData::DataLayerBase* layer = nullptr;
            Object up = stack.isValid() ? stack.parent() : Object();
            while (up.isValid() && !(layer = dynamic_cast<const PaintData::DataLayerBase*>(up.instance())))
                up = up.parent();
            static const std::string none;
            const std::string& layerLabel = layer ? layer->label : none;
            const bool first = StackActionsPresenter::isFirstSeparatorIn(stack, action_);
            QString effect
                = first ? QString() : StackActionsPresenter::itemLabel(action_, K7AppState::instance()->editedStack());
            if (shown_ && first == first_ && layerLabel == layerLabel_ && effect == effect_)
                return;
            // The formats are looked up once.
            static const QString layerOnly = AnchorView::tr("%1");
            static const QString layerAndEffect = AnchorView::tr("%1 - %2");
            const QString label = QString::fromStdString(layerLabel);
            const QString made = first ? layerOnly.arg(label) : layerAndEffect.arg(label, effect);
            shown_ = true;
            first_ = first;
            layerLabel_ = layerLabel;
            effect_ = std::move(effect);
            if (made != text())
                setText(made);
        });
    }

    // The pass of the list that last met this entry.
    unsigned pass = 0;

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::HoverEnter:
            hover_.reset();
            if (action_.isValid())
                hover_ = std::make_unique<ReferenceHoverScope>(action_);
            break;
        case QEvent::FocusOut:
        case QEvent::Leave:
        case QEvent::HoverLeave:
            hover_.reset();
            break;
        default:
            break;
        }
        return QPushButton::event(e);
    }
    // The press jumps and is not passed on: the button never shows pressed nor emits clicked.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && action_.isValid())
            K7AppState::instance()->setEditedActionAndTarget(action_);
    }

private:
    Object action_;
    std::unique_ptr<ReferenceHoverScope> hover_;
    // The inputs of the shown text.
    bool shown_ = false;
    bool first_ = false;
    std::string layerLabel_;
    QString effect_;
};

// The entries, keyed by referencing action; rebuilt in place so that surviving entries keep their widget.
class ReferencesLayout : public QVBoxLayout
{
public:
    explicit ReferencesLayout(QWidget* owner)
    {
        setObjectName(QStringLiteral("referencesLayout"));
        setContentsMargins(0, 0, 0, 0);
        auto* container = new QWidget(owner);
        auto* column = new QVBoxLayout(container);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        entries_ = new QWidget(container);
        entries_->setObjectName(QStringLiteral("references_entries"));
        auto* entriesColumn = new QVBoxLayout(entries_);
        entriesColumn->setContentsMargins(0, 0, 0, 0);
        entriesColumn->setSpacing(0);
        column->addWidget(entries_);
        empty_ = new QLabel(AnchorView::tr("no references found"), container);
        empty_->setObjectName(QStringLiteral("no_references"));
        column->addWidget(empty_);
        addWidget(container);
    }

    void setAnchor(const Object& anchor)
    {
        anchor_ = anchor;
        ++pass_;
        // Sources bound to another target are skipped before any handle is made for them.
        for (const Object& source : referencesList(K7AppState::instance()->editedStack(), anchor.uid())) {
            // The source itself is no separator: the search starts at its owner.
            Object action = source.parent();
            while (action.isValid() && !dynamic_cast<const PaintData::DataActionSeparator*>(action.instance()))
                action = action.parent();
            if (!action.isValid())
                continue;
            ReferenceWidget*& widget = widgets_[action];
            if (!widget) {
                widget = new ReferenceWidget(action, entries_);
                entries_->layout()->addWidget(widget);
            } else if (widget->pass != pass_) {
                widget->updateText();
            }
            widget->pass = pass_;
        }
        for (auto it = widgets_.begin(); it != widgets_.end();) {
            if (it->second->pass != pass_) {
                delete it->second;
                it = widgets_.erase(it);
            } else {
                ++it;
            }
        }
        empty_->setVisible(widgets_.empty());
    }
    void update_()
    {
        if (anchor_.isValid())
            QVX_RUN_LOGGED(kAnchorPointViewLog, setAnchor(anchor_));
    }

private:
    Object anchor_;
    unsigned pass_ = 0;
    std::map<Object, ReferenceWidget*> widgets_;
    QWidget* entries_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace

class AnchorView::Impl_ : public QObject
{
public:
    explicit Impl_(AnchorView* owner)
        : view(owner)
    {
    }

    void onAnchorNameEdited()
    {
        const Object anchor = view->data();
        QVX_RUN_LOGGED(kAnchorPointViewLog, {
            const std::string text = name->text().toUtf8().toStdString();
            if (text == anchor.getByteArray("label"))
                return;
            emit view->startMacro(AnchorView::tr("Rename anchor point"));
            emit view->set_object_primitive_requested(anchor, QStringLiteral("label"), Primitive(text));
            emit view->endMacro();
        });
    }

    AnchorView* view;
    QLineEdit* name = nullptr;
    ReferencesLayout* references = nullptr;
};

AnchorView::AnchorView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    Impl_& d = *impl_;
    QWidget* properties = buildLayerPropertiesForm(this, QStringLiteral("AnchorView"), QSize(648, 459),
        tr("Layer properties"), "anchor_label", tr("Anchor point"));
    auto* propertiesColumn = new QVBoxLayout(properties);
    propertiesColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    propertiesColumn->setSpacing(4);
    propertiesColumn->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Anchor point name"), properties);
    label->setObjectName(QStringLiteral("anchor_name"));
    row->addWidget(label);
    d.name = new QLineEdit(properties);
    d.name->setObjectName(QStringLiteral("name_edit"));
    row->addWidget(d.name);
    propertiesColumn->addLayout(row);
    auto* group = new GroupWidget(properties);
    group->setObjectName(QStringLiteral("references"));
    group->setTitle(tr("References"));
    propertiesColumn->addWidget(group);
    d.references = new ReferencesLayout(group);
    group->contentLayout()->addLayout(d.references);

    connect(d.name, &QLineEdit::editingFinished, &d, &Impl_::onAnchorNameEdited);
    K7AppState* state = K7AppState::instance();
    const Object edited = state->editedStack();
    if (QUndoStack* undo = edited.isValid() ? state->undoStackFor(edited) : nullptr)
        connect(undo, &QUndoStack::indexChanged, &d, [&d] { d.references->update_(); });
}

AnchorView::~AnchorView() = default;

void AnchorView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    QVX_RUN_LOGGED(kAnchorPointViewLog, {
        d.name->setText(QString::fromStdString(object.getByteArray("label")));
        d.references->setAnchor(object);
    });
}

} // namespace Qvx
