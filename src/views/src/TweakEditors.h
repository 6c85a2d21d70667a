#pragma once

// The row views of the tweaks panel: the editor chosen from a tweak's value type and widget kind, its label, and
// the binding of the editor to the tweak's "value". Internal to TweaksView; GUI thread only.

#include "data/src/DataType.h"
#include "datautils/src/TweakDesc.h"
#include "dataviews/src/AbstractDataView.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Qvx {

class ObjectMemberWatcher;

// One tweak's editor. Watches the tweak's own members (watch mode 1); the editor is refreshed by the
// WidgetCoordinator registered as its listener, so reloads have nothing else to do.
class TweakView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit TweakView(QWidget* parent = nullptr);

    // Null when no editor fits the tweak.
    QWidget* editor() const { return editor_; }
    void setEditor(QWidget* editor);

protected:
    void updateFromData(const Object&) override { }
    void clearData() override { }
    int watchMode() const override { return 1; }

private:
    QWidget* editor_ = nullptr;
};

// The creator of an editor class, with the constructor arguments its class takes here (none for most; parent,
// title and sub-labels for the multi-sliders; parent, window flags and linear for GrayScaleSlider; no parent and
// unset bounds for SizeWidget); the caller parents, names and binds the widget.
template <typename Widget, typename... Args> Widget* createEditorWidget(Args&&... args)
{
    return new Widget(std::forward<Args>(args)...);
}
// The watcher that reports changes of one member of `object`.
ObjectMemberWatcher* createMemberWatcher(const Object& object, const std::string& memberName);

struct CreatedEditor
{
    QWidget* editor = nullptr;
    // The property to bind; null for the editor's user property.
    const char* property = nullptr;
    // The editor spans the label column too (sliders carry their own title).
    bool fullRow = false;
};

// The editor of a value type and widget kind; a pair no editor fits gives no editor and logs "Editor creation has
// failed" on "Tweaks view".
CreatedEditor createEditor(
    PaintData::DataType valueType, TweakWidgetKind kind, const QString& label, const QStringList& subLabels);

struct CreatedTweakView
{
    TweakView* view = nullptr;
    QString label;
    bool fullRow = false;
};

// The view of `tweak` after `desc`, its requests forwarded through `panel`'s signals: option "label" else the
// identifier as label, option "subLabels" for the multi-sliders, the editor named after the identifier and bound
// to "value" through the descriptor's conversions.
CreatedTweakView createTweakView(const Object& tweak, const TweakDescPtr& desc, AbstractDataView* panel);

// Sets every option of `desc` as a property of the view's editor again.
void applyTweakOptions(TweakView* view, const TweakDescPtr& desc);

} // namespace Qvx
