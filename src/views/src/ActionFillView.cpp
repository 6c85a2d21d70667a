/*
 * Builds the property panel of a fill: one page with projection, filtering, culling and UV
 * transformation editors, and one with the sources. Stored values travel into the widgets through
 * updateFromData() and the listeners registered on the view. User edits travel the other way as
 * request signals of the view, naming the object or struct, the field and the new value, so the
 * widgets do not write the document themselves. Most single fields are tied to a widget with
 * bindPrimitive(), while the culling switches and the two UV structs are handled by hand. The
 * constructor must run setupUi() before build(), because the bindings need the finished widgets.
 */
#include "views/src/ActionFillView.h"

#include "data/src/DataException.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewListener.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/BookmarkTabs.h"
#include "k7widgets/src/EnumComboBox.h"
#include "k7widgets/src/GroupWidget.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/DataActions.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/PrimitiveBindings.h"
#include "views/src/Projection3DView.h"
#include "views/src/SourcesView.h"
#include "views/src/ViewsLogChannels.h"

#include <QAction>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace Qvx {

namespace {

// Single precision, as the stored documents were written with it.
constexpr float kPi = 3.1415927f;

// The slider has no parent yet; the grid or row() that receives it later takes it into the widget
// tree.
Slider* slider(const QString& name, double min, double max)
{
    auto* made = new Slider();
    made->setObjectName(name);
    made->setMin(min);
    made->setMax(max);
    return made;
}

// The scale, rotation and offset of one UV transformation struct, edited through the view's struct requests. The
// widgets go into the grid it is given; the view owns the editor once registered as its listener.
class TransformationParameters : public DataViewListener
{
public:
    using Accessor = std::function<Struct()>;

    // The title is appended to the object names, which keeps the two editors of one view apart,
    // and it also appears in the undo texts. The accessor is called anew for each read or request
    // instead of keeping a Struct, so the editor follows whatever data the view holds at that
    // moment.
    TransformationParameters(QGridLayout* layout, AbstractDataView* view, const QString& title, Accessor accessor)
        : accessor_(std::move(accessor))
        , view_(view)
        , title_(title)
    {
        scaleLabel_ = new QLabel(ActionFillView::tr("Scale"));
        linkScale_ = new QToolButton();
        linkScale_->setObjectName(QStringLiteral("linkScale") + title);
        linkScale_->setCheckable(true);
        linkScale_->setProperty("lockIcon", true);
        scaleU_ = slider(QStringLiteral("scaleU") + title, -128, 128);
        scaleV_ = slider(QStringLiteral("scaleV") + title, -128, 128);
        scaleU_->setExponent(3);
        scaleV_->setExponent(3);
        offsetLabel_ = new QLabel(ActionFillView::tr("Offset"));
        offsetU_ = slider(QStringLiteral("offsetU") + title, -1, 1);
        offsetV_ = slider(QStringLiteral("offsetV") + title, -1, 1);
        rotationLabel_ = new QLabel(QObject::tr("Rotation"));
        rotation_ = slider(QStringLiteral("rotation") + title, 0, 360);

        layout->addWidget(scaleLabel_, 0, 0);
        layout->addWidget(scaleU_, 0, 1);
        layout->addWidget(linkScale_, 0, 2);
        layout->addWidget(scaleV_, 0, 3);
        layout->addWidget(rotationLabel_, 1, 0);
        layout->addWidget(rotation_, 1, 1, 1, 3);
        layout->addWidget(offsetLabel_, 2, 0);
        layout->addWidget(offsetU_, 2, 1);
        layout->addWidget(offsetV_, 2, 3);

        // The view is the context object of these connections, so they end with it. The lambdas
        // capture `this`, so the editor has to live as long as its sliders can emit.
        const auto changed = qOverload<double>(&Slider::valueChanged);
        QObject::connect(scaleU_, changed, view, [this](double x) { guarded([&] { setScaleU(float(x)); }); });
        QObject::connect(scaleV_, changed, view, [this](double x) { guarded([&] { setScaleV(float(x)); }); });
        QObject::connect(offsetU_, changed, view, [this](double x) { guarded([&] { setOffset(0, float(x)); }); });
        QObject::connect(offsetV_, changed, view, [this](double x) { guarded([&] { setOffset(1, float(x)); }); });
        // The slider works in degrees and the struct holds radians: 90 is sent as about 1.5708.
        // show() does the reverse.
        QObject::connect(rotation_, changed, view,
            [this](double degrees) { guarded([&] { request("rotation", Primitive(float(degrees) * kPi / 180.f)); }); });
        QObject::connect(linkScale_, &QToolButton::toggled, view, [this](bool locked) { lock(locked); });
    }

    // A view handed something other than a fill has no such struct: logged, as the view's own refresh does.
    void refresh(const Object&) override
    {
        // The object passed in is not used: show() reads through the accessor, so the view's
        // data() must already return the new object when its listeners are called.
        guarded([this] { show(); });
    }

    // The "Offset" label and both offset sliders.
    void setOffsetVisible(bool visible)
    {
        offsetLabel_->setVisible(visible);
        offsetU_->setVisible(visible);
        offsetV_->setVisible(visible);
    }

private:
    // Copies the struct into the widgets. Each widget's signals are blocked while it is written,
    // otherwise a refresh would come back as an edit request.
    void show()
    {
        const Struct transformation = accessor_();
        {
            // The link button is blocked too: its toggled signal would call lock() and open an
            // undo macro during a mere refresh.
            const SignalsBlocker u(scaleU_), v(scaleV_), link(linkScale_);
            linkScale_->setChecked(transformation.getPrimitive("GUIScaleRatioLocked").boolValue());
            // While the ratio is locked V follows U, so only U can be moved. lock() does not touch
            // the enabled state; it changes here, once the stored flag is read back.
            scaleV_->setEnabled(!linkScale_->isChecked());
            const PaintData::Float2 scale = transformation.getPrimitive("scale").float2Value();
            scaleU_->setValue(scale[0]);
            scaleV_->setValue(scale[1]);
        }
        {
            const SignalsBlocker u(offsetU_), v(offsetV_);
            const PaintData::Float2 offset = transformation.getPrimitive("translation").float2Value();
            offsetU_->setValue(offset[0]);
            offsetV_->setValue(offset[1]);
        }
        const SignalsBlocker blocker(rotation_);
        rotation_->setValue(transformation.getPrimitive("rotation").floatValue() * 180.f / kPi);
    }

    // Runs one edit or refresh and logs a DataException instead of letting it leave a Qt slot;
    // other exception types pass through. When show() throws halfway, the widgets it had not
    // reached keep their former values.
    template <typename Edit> void guarded(Edit edit)
    {
        try {
            edit();
        } catch (const DataException& error) {
            logCaught(kActionFillViewLog, __FILE__, __LINE__, error);
        }
    }

    // The struct is fetched before the signal is emitted, so if the accessor throws, no request
    // goes out.
    void request(const char* field, const Primitive& value)
    {
        emit view_->set_struct_primitive_requested(accessor_(), QString::fromLatin1(field), value);
    }

    // Reads the stored scale, not the sliders, so that the component the user did not touch is
    // sent back unchanged.
    PaintData::Float2 scale() const { return accessor_().getPrimitive("scale").float2Value(); }

    // With a stored scale of (2, 3), moving U to 4 requests (4, 4) when locked and (4, 3) when
    // not.
    void setScaleU(float x)
    {
        const PaintData::Float2 current = scale();
        request("scale", Primitive(PaintData::Float2(x, linkScale_->isChecked() ? x : current[1])));
    }

    // Keeps the stored U and replaces V. Besides the V slider, lock() uses it to bring V in line.
    void setScaleV(float x)
    {
        const PaintData::Float2 current = scale();
        request("scale", Primitive(PaintData::Float2(current[0], x)));
    }

    // Component 0 is U and 1 is V. Both are sent together since the field is one Float2: from
    // (0.25, 0.5), setting component 1 to -0.1 requests (0.25, -0.1).
    void setOffset(int component, float x)
    {
        PaintData::Float2 offset = accessor_().getPrimitive("translation").float2Value();
        offset[component] = x;
        request("translation", Primitive(offset));
    }

    // One undo step: locking also makes V equal to U.
    void lock(bool locked)
    {
        if (locked) {
            emit view_->startMacro(ActionFillView::tr("Lock %1 scale ratio").arg(title_));
            // With U at 2 and a stored scale of (2, 3), this requests (2, 2) before the flag is
            // set. Unlocking leaves the scale alone and only clears the flag.
            setScaleV(float(scaleU_->value()));
        } else {
            emit view_->startMacro(ActionFillView::tr("Unlock %1 scale ratio").arg(title_));
        }
        request("GUIScaleRatioLocked", Primitive(locked));
        emit view_->endMacro();
    }

    Accessor accessor_;
    AbstractDataView* view_;
    QString title_;
    QLabel* scaleLabel_;
    QToolButton* linkScale_;
    Slider* scaleU_;
    Slider* scaleV_;
    QLabel* offsetLabel_;
    Slider* offsetU_;
    Slider* offsetV_;
    QLabel* rotationLabel_;
    Slider* rotation_;
};

QVariant times180(QVariant value)
{
    return QVariant(value.toFloat() * 180.f);
}

// The inverse of times180(): 135 becomes 0.75. The division is done in double and narrowed to
// float, matching the Float binding it serves.
QVariant over180(QVariant value)
{
    return QVariant(float(value.toDouble() / 180.0));
}

EnumValues enumValues(std::initializer_list<QPair<QString, int>> items)
{
    return EnumValues(items);
}

// Packs a value list into the options map for bindPrimitive(). build() passes each combo box's own
// list, so the binding and the box cannot disagree.
QVariantMap enumOptions(const EnumValues& values)
{
    return { { QStringLiteral("enumValues"), QVariant::fromValue(values) } };
}

} // namespace

// Holds the panel's widgets and the logic behind them. The widget pointers do not own anything:
// the widgets belong to the Qt tree under the view, and the two transformation editors to its
// listeners.
class ActionFillView::Impl_
{
public:
    explicit Impl_(ActionFillView* view)
        : view_(view)
    {
    }

    // Creates the fixed widgets and fills the combo boxes but connects nothing. Filling them
    // before build() adds the bindings means that this cannot send edit requests.
    void setupUi()
    {
        ActionFillView* view = view_;
        view->setObjectName(QStringLiteral("ActionFillView"));
        view->resize(623, 508);
        view->setWindowTitle(ActionFillView::tr("Layer properties"));
        verticalLayout_2 = new QVBoxLayout(view);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(4);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);
        tabs = new BookmarkTabs(view);
        tabs->setObjectName(QStringLiteral("tabs"));
        verticalLayout_2->addWidget(tabs, 1);
        fillProperties = new QWidget(view);
        fillProperties->setObjectName(QStringLiteral("fillProperties"));
        verticalLayout_2->addWidget(fillProperties);
        sourcesView = new SourcesView(view);
        sourcesView->setObjectName(QStringLiteral("sourcesView"));
        sourcesView->setFrameShape(QFrame::StyledPanel);
        sourcesView->setFrameShadow(QFrame::Raised);
        verticalLayout_2->addWidget(sourcesView);

        gridLayout = new QGridLayout(fillProperties);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(4);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        // Puts the label in column 0 and the editor across columns 1 to 4. The editor's object
        // name is set here, which is why the hardness slider is created with an empty one. The
        // label is returned so that refresh() can hide it along with its editor.
        const auto row = [&](int r, const char* name, const QString& text, QWidget* editor) {
            auto* label = new QLabel(text, fillProperties);
            label->setObjectName(QStringLiteral("label_") + QLatin1String(name));
            editor->setParent(fillProperties);
            editor->setObjectName(QLatin1String(name));
            gridLayout->addWidget(label, r, 0);
            gridLayout->addWidget(editor, r, 1, 1, 4);
            return label;
        };
        projection = new EnumComboBox();
        filtering = new EnumComboBox();
        uvSamplingWrap = new EnumComboBox();
        dddWrap = new EnumComboBox();
        hardness = slider(QString(), 0, 1);
        label_projection = row(0, "projection", ActionFillView::tr("Projection"), projection);
        label_filtering = row(1, "filtering", ActionFillView::tr("Filtering"), filtering);
        label_uvSamplingWrap = row(2, "uvSamplingWrap", ActionFillView::tr("UV Wrap"), uvSamplingWrap);
        label_dddWrap = row(3, "dddWrap", ActionFillView::tr("Shape Crop"), dddWrap);
        label_hardness = row(4, "hardness", ActionFillView::tr("Hardness"), hardness);
        // A group takes a whole row of all five columns, below the five label and editor rows 0 to
        // 4.
        const auto group = [&](int r, const char* name) {
            auto* made = new GroupWidget(fillProperties);
            made->setObjectName(QLatin1String(name));
            gridLayout->addWidget(made, r, 0, 1, 5);
            return made;
        };
        depthCullingGroup = group(5, "depthCullingGroup");
        backfaceCullingGroup = group(6, "backfaceCullingGroup");
        uvTransform0Group = group(7, "uvTransform0Group");
        uvTransform1Group = group(8, "uvTransform1Group");
        dddGroup = group(9, "dddGroup");
        for (GroupWidget* culling : { depthCullingGroup, backfaceCullingGroup }) {
            culling->setCollapsable(true);
            culling->setCollapsed(false);
        }
        depthCullingGroup->setTitle(ActionFillView::tr("Depth Culling"));
        depthCullingGroup->setToolTip(
            ActionFillView::tr("Depth Culling means the projection fades out along the plane's z-axis. The z-scale of "
                               "the resulting cuboid determines the extent of the projection. The Hardness slider "
                               "specifies how fast the fade occurs."));
        backfaceCullingGroup->setTitle(ActionFillView::tr("Backface Culling"));
        backfaceCullingGroup->setToolTip(
            ActionFillView::tr("Back-face culling means the texture fades based on the angle the projection hits the "
                               "mesh."));

        projection->setEnumValues(projections());
        uvSamplingWrap->setEnumValues(
            enumValues({ { ActionFillView::tr("None"), 0 }, { ActionFillView::tr("Repeat horizontally"), 1 },
                { ActionFillView::tr("Repeat vertically"), 2 }, { ActionFillView::tr("Repeat"), 3 } }));
        dddWrap->setEnumValues(enumValues({ { ActionFillView::tr("Projection Cropped to Shape"), 0 },
            { ActionFillView::tr("Projection Extends Outside Shape"), 1 } }));
        // The number is the stored value and has nothing to do with the position in the list: the
        // first entry here stores 2, the second 0.
        filtering->setEnumValues(enumValues({ { ActionFillView::tr("Bilinear | HQ"), 2 },
            { ActionFillView::tr("Bilinear | Sharp"), 0 }, { ActionFillView::tr("Nearest"), 1 } }));
    }

    // refresh() tests these same numbers, so changing one here means changing the conditions
    // there. The list order differs from the numeric order: tri-planar (2) stands before planar
    // (1).
    static EnumValues projections()
    {
        return enumValues(
            { { ActionFillView::tr("UV projection"), 0 }, { ActionFillView::tr("Tri-planar projection"), 2 },
                { ActionFillView::tr("Planar projection"), 1 }, { ActionFillView::tr("Spherical projection"), 3 } });
    }

    // The group's rows as a grid in its content layout: vertical spacing 4, left margin 16.
    static QGridLayout* cullingGrid(GroupWidget* group, const char* name)
    {
        auto* content = new QWidget();
        auto* grid = new QGridLayout(content);
        grid->setObjectName(QLatin1String(name));
        grid->setVerticalSpacing(4);
        int left, top, right, bottom;
        // Reads the current margins first so that only the left one is replaced.
        grid->getContentsMargins(&left, &top, &right, &bottom);
        grid->setContentsMargins(16, top, right, bottom);
        group->contentLayout()->addWidget(content);
        return grid;
    }

    // Adds one labelled slider to a culling grid. The label and the slider share the tool tip; the
    // default is an empty one.
    static Slider* cullingRow(QGridLayout* grid, int r, const char* labelName, const QString& text, const char* name,
        double min, double max, const QString& toolTip = QString())
    {
        auto* label = new QLabel(text);
        label->setObjectName(QLatin1String(labelName));
        Slider* made = slider(QLatin1String(name), min, max);
        label->setToolTip(toolTip);
        made->setToolTip(toolTip);
        grid->addWidget(label, r, 0);
        grid->addWidget(made, r, 1);
        return made;
    }

    // Turns the bare widgets into a working editor: pages, field bindings, culling switches, UV
    // listeners and the 3D projection view. It must run once only, since a second run would
    // connect and register everything twice.
    void build()
    {
        ActionFillView* view = view_;
        tabs->addPage(fillProperties, QStringLiteral("fill"), ActionFillView::tr("Fill"),
            QIcon(QStringLiteral("style:ImagesGUI/dock_txtset_settings.svg")));
        // The title and icon stay empty here because refresh() chooses them, depending on whether
        // a mask is being edited.
        tabs->addPage(sourcesView, QStringLiteral("material"), QString(), QIcon());

        bindPrimitive(BoundValue::Enum, view, "projection", projection, enumOptions(projection->enumValues()), "value");
        bindPrimitive(BoundValue::Enum, view, "uvSamplingWrap", uvSamplingWrap,
            enumOptions(uvSamplingWrap->enumValues()), "value");
        bindPrimitive(BoundValue::Enum, view, "dddWrap", dddWrap, enumOptions(dddWrap->enumValues()), "value");
        bindPrimitive(BoundValue::Enum, view, "filtering", filtering, enumOptions(filtering->enumValues()), "value");
        // The widget is called hardness but the field is sideHardness; the two culling hardness
        // sliders are bound to fields of their own.
        bindPrimitive(BoundValue::Float, view, "sideHardness", hardness);

        connectSignalsByName(sourcesView, view);

        // This switch is not bound like the plain fields, because its state also greys the group's
        // content: enable() sends the change and showCulling() shows the stored state. The
        // backface switch below works the same way.
        depthCulling = GroupWidget::addTitleAction(depthCullingGroup, GroupWidget::EnableAction);
        QObject::connect(depthCulling, &QAction::toggled, view, [this](bool on) { enable("depthCulling", on); });
        QGridLayout* depth = cullingGrid(depthCullingGroup, "depthCullingGroupGridLayout");
        depthCullingHardness = cullingRow(
            depth, 0, "depthCullingHardnessLabel", ActionFillView::tr("Hardness"), "depthCullingHardness", 0, 1);
        bindPrimitive(BoundValue::Float, view, "depthCullingHardness", depthCullingHardness);

        backfaceCulling = GroupWidget::addTitleAction(backfaceCullingGroup, GroupWidget::EnableAction);
        QObject::connect(backfaceCulling, &QAction::toggled, view, [this](bool on) { enable("backfaceCulling", on); });
        QGridLayout* backface = cullingGrid(backfaceCullingGroup, "backfaceCullingGroupGridLayout");
        backfaceCullingAngle = cullingRow(backface, 0, "backfaceCullingAngleLabel", ActionFillView::tr("Angle"),
            "backfaceCullingAngle", 45, 135,
            ActionFillView::tr("The base angle at which the projection is completely transparent (e.g. 90 is "
                               "perpendicular to the projection)."));
        // The slider spans 45 to 135 degrees, while its editor is given the full 0 to 180, which
        // is 0 to 1 in stored form.
        backfaceCullingAngle->setEditorMin(0);
        backfaceCullingAngle->setEditorMax(180);
        // times180 converts for display and over180 for storing. Swapping them would turn a stored
        // 0.5 into a displayed 0.0028 instead of 90.
        bindPrimitive(BoundValue::Float, view, "backfaceCullingAngle", backfaceCullingAngle, QVariantMap(), nullptr,
            &times180, &over180);
        backfaceCullingHardness
            = cullingRow(backface, 1, "backfaceCullingHardnessLabel", ActionFillView::tr("Hardness"),
                "backfaceCullingHardness", 0, 1, ActionFillView::tr("The lower the value, the softer the fade."));
        bindPrimitive(BoundValue::Float, view, "backfaceCullingHardness", backfaceCullingHardness);

        uvTransform0 = transformation(uvTransform0Group, ActionFillView::tr("UV transformations"), "uvTransformation0");
        uvTransform1
            = transformation(uvTransform1Group, ActionFillView::tr("Caps UV transformations"), "uvTransformation1");

        projection3D = new Projection3DView();
        dddGroup->contentLayout()->addWidget(projection3D);
        dddGroup->setTitle(ActionFillView::tr("3D projection settings"));
        dddGroup->setCollapsed(true);
        connectSignalsByName(projection3D, view);
    }

    // Sets up one UV group and the editor inside it. `member` names the struct within the fill
    // that the editor reads and changes.
    TransformationParameters* transformation(GroupWidget* group, const QString& title, const char* member)
    {
        group->setTitle(title);
        group->setCollapsed(false);
        auto* content = new QWidget();
        auto* grid = new QGridLayout(content);
        group->contentLayout()->addWidget(content);
        ActionFillView* view = view_;
        // Copied into a string that the lambda captures by value, so the accessor does not depend
        // on how long the caller's pointer stays valid.
        const std::string name = member;
        auto* editor
            = new TransformationParameters(grid, view, title, [view, name] { return view->data().getStruct(name); });
        // From here on the view owns the editor, so the returned pointer is for use only and must
        // not be deleted.
        view->addListener(editor);
        return editor;
    }

    // Requests a switch on the fill object itself, unlike the UV editors, whose requests address a
    // nested struct.
    void enable(const char* field, bool on)
    {
        emit view_->set_object_primitive_requested(view_->data(), QString::fromLatin1(field), Primitive(on));
    }

    // Shows a stored switch without sending it back: unblocked, setChecked() would reach enable()
    // and request the same change again.
    static void showCulling(QAction* action, GroupWidget* group, bool on)
    {
        {
            const SignalsBlocker blocker(action);
            action->setChecked(on);
        }
        // Greys the widget that carries the content, not the group, so the switch in the title can
        // still be clicked to turn culling on again.
        group->contentLayout()->parentWidget()->setEnabled(on);
    }

    // Shows the fill in the widgets, first choosing which rows and groups apply to its projection.
    // The bound fields are not written here; their bindings take care of them.
    void refresh(const Object& object)
    {
        const auto* fill = object.as<PaintData::DataActionFill>();
        // The projection decides what is visible. Planar (1), for example, shows UV wrap, shape
        // crop, both culling groups, the offsets and the 3D settings, and hides the side hardness
        // and the caps transformation. Tri-planar (2) hides UV wrap and the offsets but shows the
        // side hardness.
        const int p = int(fill->projection);
        label_uvSamplingWrap->setVisible(p != 2);
        uvSamplingWrap->setVisible(p != 2);
        label_dddWrap->setVisible(p != 0);
        dddWrap->setVisible(p != 0);
        label_hardness->setVisible(p == 2 || p == 5);
        hardness->setVisible(p == 2 || p == 5);
        depthCullingGroup->setVisible(p == 1);
        backfaceCullingGroup->setVisible(p == 1);
        uvTransform0->setOffsetVisible(p != 2);
        uvTransform1Group->setVisible(p == 5);
        dddGroup->setVisible(p != 0);

        // Written even when the groups are hidden, so they are already right when the projection
        // changes back to planar.
        showCulling(depthCulling, depthCullingGroup, fill->depthCulling);
        showCulling(backfaceCulling, backfaceCullingGroup, fill->backfaceCulling);

        // Both child views get the object before the early return below, so they are updated even
        // when the tool check fails.
        projection3D->setData(object);
        sourcesView->setData(object);

        // Without a valid tool the material page keeps the title and icon it had before.
        if (!ToolPresenter(object).isValid())
            return;
        // What is being edited comes from the application state, not from the object. An invalid
        // target counts as not being in a mask, which gives the "Material" page.
        const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
        const bool mask = target.isValid() && target.isInMask();
        tabs->setPageIcon(sourcesView,
            QIcon(mask ? QStringLiteral("style:views/icons/grayscale.svg")
                       : QStringLiteral("style:views/icons/material.svg")));
        tabs->setPageTitle(sourcesView, mask ? ActionFillView::tr("Grayscale") : ActionFillView::tr("Material"));
    }

    // Points back to the view that owns this object, so it is never deleted here.
    ActionFillView* view_;
    QVBoxLayout* verticalLayout_2 = nullptr;
    BookmarkTabs* tabs = nullptr;
    QWidget* fillProperties = nullptr;
    SourcesView* sourcesView = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_projection = nullptr;
    QLabel* label_filtering = nullptr;
    QLabel* label_uvSamplingWrap = nullptr;
    QLabel* label_dddWrap = nullptr;
    QLabel* label_hardness = nullptr;
    EnumComboBox* projection = nullptr;
    EnumComboBox* filtering = nullptr;
    EnumComboBox* uvSamplingWrap = nullptr;
    EnumComboBox* dddWrap = nullptr;
    Slider* hardness = nullptr;
    GroupWidget* depthCullingGroup = nullptr;
    GroupWidget* backfaceCullingGroup = nullptr;
    GroupWidget* uvTransform0Group = nullptr;
    GroupWidget* uvTransform1Group = nullptr;
    GroupWidget* dddGroup = nullptr;
    QAction* depthCulling = nullptr;
    QAction* backfaceCulling = nullptr;
    Slider* depthCullingHardness = nullptr;
    Slider* backfaceCullingAngle = nullptr;
    Slider* backfaceCullingHardness = nullptr;
    // Owned by the view's listener list.
    TransformationParameters* uvTransform0 = nullptr;
    TransformationParameters* uvTransform1 = nullptr;
    Projection3DView* projection3D = nullptr;
};

// The panel is built in the body, once the base class and impl_ exist, because build() connects to
// the view's signals and registers listeners on it.
ActionFillView::ActionFillView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
    impl_->setupUi();
    impl_->build();
}

// Defaulted here, where Impl_ is a complete type, as its unique_ptr needs. Impl_ is destroyed
// before the base class deletes the child widgets.
ActionFillView::~ActionFillView() = default;

// A DataException ends the refresh at the point where it was thrown: it is logged, and the steps
// after it leave their widgets as they were.
void ActionFillView::updateFromData(const Object& object)
{
    try {
        impl_->refresh(object);
    } catch (const DataException& error) {
        logCaught(kActionFillViewLog, __FILE__, __LINE__, error);
    }
}

// Only the sources and the 3D projection view are given an empty object. The other widgets are not
// reset here and refresh() is not run, since it needs a fill to read from.
void ActionFillView::clearData()
{
    impl_->sourcesView->setData(Object());
    impl_->projection3D->setData(Object());
}

} // namespace Qvx
