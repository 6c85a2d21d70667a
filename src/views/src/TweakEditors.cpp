/*
 * Builds the widget that edits one tweak and ties it to the tweak's value. createTweakView makes a
 * TweakView, hands it the tweak, has createEditor pick a widget by value type and widget kind,
 * then names that widget and binds it to "value". The picked widgets start without a parent and
 * belong to the view once setEditor adds them to its layout. A pair of type and kind with no entry
 * gives a view without an editor, so callers must be ready for a null one. applyTweakOptions
 * serves views that keep their editor when their descriptor changes.
 */
#include "views/src/TweakEditors.h"

#include "data/src/Object.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "k7widgets/src/BoolWidget.h"
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/EnumComboBox.h"
#include "k7widgets/src/MultiSliders.h"
#include "k7widgets/src/SizeWidget.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/DataTweaks.h"
#include "utils/src/SignalConnections.h"
#include "views/src/PrimitiveBindings.h"
#include "views/src/ResourceWidget.h"
#include "views/src/ViewsLogChannels.h"
#include "widgets/src/AngleWidget.h"
#include "widgets/src/Color4Button.h"
#include "widgets/src/FileWidgets.h"
#include "widgets/src/GrayScaleSlider.h"
#include "widgets/src/RandomSeedWidget.h"
#include "widgets/src/SpinBoxN.h"
#include "widgets/src/TextEdit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Qvx {

TweakView::TweakView(QWidget* parent)
    : AbstractDataView(parent)
{
    // setEditor adds to this layout through layout(), so it has to exist before any editor is set.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Adding the widget to the layout makes it a child of the view, which then deletes it. Meant for
// one call per view: an editor set earlier would stay in the layout beside the new one.
void TweakView::setEditor(QWidget* editor)
{
    editor_ = editor;
    layout()->addWidget(editor);
}

// The watcher is created without a parent, so the caller must delete it.
ObjectMemberWatcher* createMemberWatcher(const Object& object, const std::string& memberName)
{
    return new ObjectMemberWatcher(object, memberName);
}

namespace {

using PaintData::DataType;

// fullRow stays false here; createEditor fills it in for all the entries of pick at once.
CreatedEditor editor(QWidget* widget, const char* property = nullptr)
{
    return { widget, property, false };
}

// The title sits inside the slider, which is why slider rows get no label cell.
Slider* titledSlider(const QString& label)
{
    auto* slider = createEditorWidget<Slider>();
    slider->setText(label);
    return slider;
}

template <typename Multi> QWidget* multiSlider(const QString& label, const QStringList& subLabels)
{
    return createEditorWidget<Multi>(static_cast<QWidget*>(nullptr), label, subLabels);
}

// Chooses by value type first, then by widget kind; an empty result means that the pair has no
// editor. For example, Float3 with Color gives a ColorButton, while Float2 with Color reaches the
// final return and gives nothing.
CreatedEditor pick(DataType type, TweakWidgetKind kind, const QString& label, const QStringList& subLabels)
{
    using W = TweakDesc;
    switch (type) {
    case PaintData::DataType_Float:
        switch (kind) {
        case W::NoWidget:
            return editor(createEditorWidget<QDoubleSpinBox>());
        case W::Slider:
            return editor(titledSlider(label));
        case W::Angle:
            return editor(createEditorWidget<AngleWidget>());
        case W::Color:
            return editor(
                createEditorWidget<GrayScaleSlider>(static_cast<QWidget*>(nullptr), Qt::WindowFlags(), false));
        default:
            return {};
        }
    case PaintData::DataType_Float2:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxFloat2>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderFloat2>(label, subLabels));
        return {};
    case PaintData::DataType_Float3:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxFloat3>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderFloat3>(label, subLabels));
        if (kind == W::Color)
            return editor(createEditorWidget<ColorButton>());
        return {};
    case PaintData::DataType_Float4:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxFloat4>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderFloat4>(label, subLabels));
        if (kind == W::Color)
            return editor(createEditorWidget<Color4Button>());
        return {};
    case PaintData::DataType_Int:
        switch (kind) {
        case W::NoWidget:
            return editor(createEditorWidget<QSpinBox>());
        case W::Slider: {
            // The same Slider class serves floats and integers; a step of 1 and a precision of 0
            // keep this one to whole numbers.
            Slider* slider = titledSlider(label);
            slider->setStep(1);
            slider->setPrecision(0);
            return editor(slider);
        }
        case W::Togglebutton:
            return editor(createEditorWidget<BoolWidget>());
        case W::Combobox:
            // Bound through "value" by name; without a name the binding would use the widget's
            // user property.
            return editor(createEditorWidget<EnumComboBox>(), "value");
        case W::RandomSeed:
            return editor(createEditorWidget<RandomSeedWidget>());
        default:
            return {};
        }
    case PaintData::DataType_Int2:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxInt2>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderInt2>(label, subLabels));
        if (kind == W::Combobox)
            return editor(createEditorWidget<SizeWidget>(static_cast<QWidget*>(nullptr), QSize(-1, -1), QSize(-1, -1)),
                "pow2Size");
        return {};
    case PaintData::DataType_Int3:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxInt3>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderInt3>(label, subLabels));
        return {};
    case PaintData::DataType_Int4:
        if (kind == W::NoWidget)
            return editor(createEditorWidget<SpinBoxInt4>());
        if (kind == W::Slider)
            return editor(multiSlider<SliderInt4>(label, subLabels));
        return {};
    // The kind is not looked at for a Bool, so every kind gives the check box.
    case PaintData::DataType_Bool:
        return editor(createEditorWidget<QCheckBox>());
    // Unlike the numeric types, a byte array has no default editor: NoWidget falls through to the
    // empty result.
    case PaintData::DataType_ByteArray:
        switch (kind) {
        case W::File:
            return editor(createEditorWidget<FileWidget>());
        case W::FileList:
            return editor(createEditorWidget<FileListWidget>());
        case W::LineEdit:
            return editor(createEditorWidget<QLineEdit>());
        case W::Resource:
            return editor(createEditorWidget<ResourceWidget>());
        case W::TextEdit:
            return editor(createEditorWidget<TextEdit>());
        default:
            return {};
        }
    default:
        return {};
    }
}

} // namespace

CreatedEditor createEditor(
    PaintData::DataType valueType, TweakWidgetKind kind, const QString& label, const QStringList& subLabels)
{
    CreatedEditor made = pick(valueType, kind, label, subLabels);
    // A missing editor is logged, not thrown, so one unsuitable tweak does not stop the rest of
    // the panel from being built.
    if (!made.editor) {
        logError(kTweaksViewLog, QStringLiteral("Editor creation has failed"));
        made.property = nullptr;
    }
    // Depends on the kind alone, even when no editor was made.
    made.fullRow = kind == TweakDesc::Slider;
    return made;
}

// The tweak must be a DataTweakBase, since the result of the cast is used unchecked. The returned
// view has no parent yet; the caller places it in a grid and so gives it an owner.
CreatedTweakView createTweakView(const Object& tweak, const TweakDescPtr& desc, AbstractDataView* panel)
{
    CreatedTweakView out;
    out.view = new TweakView();
    out.view->setData(tweak);
    connectSignalsByName(out.view, panel);

    const auto* typed = tweak.as<PaintData::DataTweakBase>();
    const QString identifier = QString::fromStdString(typed->identifier);
    out.label = desc->options().value(QStringLiteral("label")).toString();
    if (out.label.isEmpty())
        out.label = identifier;
    const QStringList subLabels = desc->options().value(QStringLiteral("subLabels")).toStringList();

    const DataType type = typed->valueType();
    const CreatedEditor made = createEditor(type, desc->widget, out.label, subLabels);
    out.fullRow = made.fullRow;
    BoundValue bound;
    if (made.editor) {
        // TweaksView::setTweakEnabled finds the editor by this object name, so it must stay equal
        // to the tweak's identifier.
        made.editor->setObjectName(identifier);
        out.view->setEditor(made.editor);
        // bound is uninitialised until boundValueOf returns true, so the test on Enum has to come
        // second. Enum values are left unbound here.
        if (boundValueOf(type, &bound) && bound != BoundValue::Enum) {
            // The two conversions are independent: either can be missing, and a
            // default-constructed Converter is then passed in its place.
            const auto toEditor = desc->toEditor();
            const auto fromEditor = desc->fromEditor();
            bindPrimitive(bound, out.view, "value", made.editor, desc->options(), made.property,
                toEditor ? WidgetCoordinator::Converter(toEditor) : WidgetCoordinator::Converter(),
                fromEditor ? WidgetCoordinator::Converter(fromEditor) : WidgetCoordinator::Converter());
        }
    }
    return out;
}

// Called when a row keeps its editor under a new descriptor. An option that the new descriptor
// lacks is not touched, so the editor keeps the value it had for it.
void applyTweakOptions(TweakView* view, const TweakDescPtr& desc)
{
    QWidget* editor = view->editor();
    if (!editor)
        return;
    const QVariantMap& options = desc->options();
    // Qt stores a key that the editor does not declare as a dynamic property, so extra options
    // such as "label" do no harm. The Latin-1 temporary lives until the call ends, which keeps the
    // key pointer valid.
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        editor->setProperty(it.key().toLatin1().constData(), it.value());
}

} // namespace Qvx
