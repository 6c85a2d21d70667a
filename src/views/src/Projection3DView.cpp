/*
 * Three rows of sliders edit the offset, Euler angles and size that a fill action stores for its
 * 3-D projection. A slider change runs through its slot into Impl_::write, which records it as an
 * undoable modification of the object shown. Document changes travel the other way through
 * updateFromData, which loads the rows with their signals blocked so that loading does not write
 * back. Only the rotation is converted on the way, by the same pair of factors in both directions.
 */
#include "views/src/Projection3DView.h"

#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/MultiSliders.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/DataActions.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"

#include <QVBoxLayout>

namespace Qvx {

namespace {

// Single-precision factors, kept as the stored documents were written with them.
constexpr float kDegreesPerRadian = 57.295776f;
// The two factors multiply to one within about one part in ten million, so an angle survives a
// round trip through the document almost unchanged.
constexpr float kRadiansPerDegree = 0.017453292f;

// Sets two ranges on each component. The slider minimum is given per component, while the editor
// range is symmetric around zero and much wider: the offset row slides over -2 to 2 but has editor
// limits of -10000 and 10000.
void setRanges(SliderFloat3* editor, const PaintData::Float3& min, float max, float editorRange)
{
    for (int i = 0; i < 3; ++i) {
        Slider* slider = editor->component(i);
        slider->setMin(min[i]);
        slider->setMax(max);
        slider->setEditorMin(-editorRange);
        slider->setEditorMax(editorRange);
    }
}

} // namespace

// The pointers are borrowed: setupUi creates every widget as a child of the view, which deletes
// them.
struct Projection3DView::Impl_
{
    QVBoxLayout* vertLayout_1 = nullptr;
    QFrame* separatorTrans = nullptr;
    SliderFloat3* translation = nullptr;
    QFrame* separatorRot = nullptr;
    SliderFloat3* rotation = nullptr;
    QFrame* separatorScale = nullptr;
    SliderFloat3* scaling = nullptr;

    void setupUi(QWidget* view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("Projection3DView"));
        view->resize(623, 508);
        vertLayout_1 = new QVBoxLayout(view);
        vertLayout_1->setObjectName(QStringLiteral("vertLayout_1"));
        vertLayout_1->setSpacing(4);
        vertLayout_1->setContentsMargins(0, 0, 0, 0);
        // Both helpers append to the layout as they create, so the order of the calls below is the
        // order of the rows from top to bottom.
        const auto separator = [&](const char* name) {
            auto* frame = new QFrame(view);
            frame->setObjectName(QLatin1String(name));
            vertLayout_1->addWidget(frame);
            return frame;
        };
        const auto slider = [&](const char* name) {
            auto* made = new SliderFloat3(view);
            made->setObjectName(QLatin1String(name));
            vertLayout_1->addWidget(made);
            return made;
        };
        separatorTrans = separator("separatorTrans");
        translation = slider("translation");
        separatorRot = separator("separatorRot");
        rotation = slider("rotation");
        separatorScale = separator("separatorScale");
        scaling = slider("scaling");
        scaling->setLockerEnabled(true);
        view->setWindowTitle(Projection3DView::tr("3D projection properties"));
        translation->setTitle(Projection3DView::tr("Offset"));
        rotation->setTitle(Projection3DView::tr("Rotation"));
        scaling->setTitle(Projection3DView::tr("Scale"));
        QMetaObject::connectSlotsByName(view);
    }

    // One undoable write of `member`, merged with the previous one of a drag by the undo stack.
    static void write(const Object& object, const char* member, const PaintData::Float3& value, const QString& text)
    {
        // Without an object there is nothing to change, so a slider moved on an empty view leaves
        // no undo step.
        if (!object.isValid())
            return;
        DataModifier modifier(K7AppState::instance()->undoStackFor(object));
        modifier.setPrimitive(object, QLatin1String(member), Primitive(value), text);
    }
};

Projection3DView::Projection3DView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->setupUi(this);
    // The ranges are set before the slots are connected, so a value adjusted to fit its new range
    // cannot reach the document.
    setRanges(impl_->translation, { -2.f, -2.f, -2.f }, 2.f, 10000.f);
    // The first angle slides over half a turn, 0 to 180, and the other two over a full one. The
    // editor limits allow ten turns either way.
    setRanges(impl_->rotation, { 0.f, -180.f, -180.f }, 180.f, 3600.f);
    setRanges(impl_->scaling, { -10.f, -10.f, -10.f }, 10.f, 1000.f);
    connect(impl_->translation, &SliderFloat3::valueChanged, this, &Projection3DView::translationChanged);
    connect(impl_->rotation, &SliderFloat3::valueChanged, this, &Projection3DView::rotationChanged);
    connect(impl_->scaling, &SliderFloat3::valueChanged, this, &Projection3DView::scalingChanged);
}

// Defaulted here because unique_ptr needs the complete Impl_ to delete it.
Projection3DView::~Projection3DView() = default;

SliderFloat3* Projection3DView::translation() const
{
    return impl_->translation;
}

SliderFloat3* Projection3DView::rotation() const
{
    return impl_->rotation;
}

SliderFloat3* Projection3DView::scaling() const
{
    return impl_->scaling;
}

void Projection3DView::translationChanged()
{
    Impl_::write(data(), "dddPosition", impl_->translation->value(), tr("Triplanar projection translation"));
}

// Converts before writing: 90 degrees on a slider is stored as about 1.5708 radians.
void Projection3DView::rotationChanged()
{
    const PaintData::Float3 degrees = impl_->rotation->value();
    const PaintData::Float3 radians(
        degrees[0] * kRadiansPerDegree, degrees[1] * kRadiansPerDegree, degrees[2] * kRadiansPerDegree);
    Impl_::write(data(), "dddEulerAngles", radians, tr("Triplanar projection rotation"));
}

void Projection3DView::scalingChanged()
{
    Impl_::write(data(), "dddSize", impl_->scaling->value(), tr("Triplanar projection scaling"));
}

void Projection3DView::updateFromData(const Object& object)
{
    // An exception while reading the fill is logged and ends the update, so rows already loaded
    // show the new values and the later ones keep their old ones.
    try {
        const auto* fill = object.as<PaintData::DataActionFill>();
        {
            // Without the blocker, setValue could emit valueChanged and the slot would record the
            // value just read as a new undo step.
            const SignalsBlocker blocker(impl_->translation);
            impl_->translation->setValue(fill->dddPosition);
        }
        {
            const SignalsBlocker blocker(impl_->rotation);
            const PaintData::Float3& radians = fill->dddEulerAngles;
            impl_->rotation->setValue(PaintData::Float3(
                radians[0] * kDegreesPerRadian, radians[1] * kDegreesPerRadian, radians[2] * kDegreesPerRadian));
        }
        const SignalsBlocker blocker(impl_->scaling);
        impl_->scaling->setValue(fill->dddSize);
        // A planar projection without depth culling has its third scale component disabled. Any
        // other projection, or a planar one with culling on, leaves all three editable. The stored
        // third value is still loaded and is not altered here.
        const bool flat = fill->projection == PaintData::DataProjection_3D_Planar && !fill->depthCulling;
        impl_->scaling->setComponentsEnabled({ true, true, !flat });
    } catch (const DataException& error) {
        logCaught(kTriplanarViewLog, __FILE__, __LINE__, error);
    }
}

void Projection3DView::clearData()
{
    setData(Object());
}

int Projection3DView::watchMode() const
{
    return 0;
}

} // namespace Qvx
