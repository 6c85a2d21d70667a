/*
 * Edits an effect that has a source image, a list of selected colours and three slider values.
 * refresh loads the effect into the widgets, with one ColorView row per entry of selectedColors.
 * Changes leave on two paths: the sliders write through modifier, while the source bitmap and the
 * colour list are changed by requests the view emits between startMacro and endMacro. Picking is a
 * round trip through K7AppState: pickNewColor posts events, a ColorPickedEvent comes back to
 * onEventPosted, and the texel found there is added to the list.
 */
#include "views/src/EffectColorSelectionView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/StackActionsPresenter.h"
#include "image/src/IGenericSampler.h"
#include "image/src/Surface.h"
#include "image/src/SurfaceSamplers.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/Slider.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ColorView.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"
#include "widgets/src/GrayScaleSlider.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace Qvx {

namespace {

// The number of usages pickedColour tries, cast from 0 to 6; a map with a higher usage would not
// be recognised as the source.
constexpr int kMeshMapUsages = 7;

// The source's URL string as stored; empty without a bitmap.
std::string storedUrl(const Object& effect)
{
    const Object bitmap = effect.getObject("sourceBitmap");
    return bitmap.isValid() ? bitmap.getByteArray("urlToBitmapRes") : std::string();
}

// Null for an empty URL, when no lookup is installed or when the object has no context, so callers
// must test the result.
AbstractResource* lookUp(const std::string& url, const Object& inContextOf)
{
    const IResourceLookup* lookup = resourceLookup();
    DataContext* context = inContextOf.context();
    if (url.empty() || !lookup || !context)
        return nullptr;
    return lookup->findResourceByUrl(QString::fromStdString(url), context->userData(), 1);
}

// The sample as a colour by the surface's pixel format and alpha convention; none when they give none.
std::optional<PaintData::Float3> colourOf(
    const Surfaces::Color4f& texel, Image::PixelFormat format, Image::AlphaFormat alpha)
{
    using namespace Image;
    // Decides only whether alpha counts. The first group and RGBA16F keep the alpha format they
    // came with, the three-channel formats are forced to None, and an unlisted format gives no
    // colour.
    switch (format) {
    case LUM8:
    case LUMA8:
    case LUM16:
    case LUMA16:
    case LUM16F:
    case LUMA16F:
    case LUM32F:
    case LUMA32F:
    case RGBA8:
    case BGRA8:
    case RGBA16:
    case RGBA32F:
        break;
    // Three channels carry no alpha; a half-float RGBA surface is read as the other RGBA ones.
    case RGB8:
    case BGR8:
    case RGB16:
    case RGB16F:
    case RGB32F:
        alpha = None;
        break;
    case RGBA16F:
        break;
    default:
        return std::nullopt;
    }
    float r = texel.r, g = texel.g, b = texel.b;
    switch (int(alpha)) {
    case Premultiplied:
        // Undoes the multiplication: 0.25 stored with alpha 0.5 becomes 0.5. With alpha 0 there is
        // nothing to divide by and the colour cannot be recovered, so there is no answer.
        if (texel.a == 0.f)
            return std::nullopt;
        r /= texel.a;
        g /= texel.a;
        b /= texel.a;
        break;
    case Straight:
        // A fully transparent texel is refused here too, although no division follows.
        if (texel.a == 0.f)
            return std::nullopt;
        break;
    case None:
        break;
    default:
        return std::nullopt;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is refused along
    // with values below 0 or above 1 from the float formats.
    for (float c : { r, g, b })
        if (!(c >= 0.f && c <= 1.f))
            return std::nullopt;
    // Rounds each channel to a multiple of 1/65535: 0.5 becomes 32768/65535. addColour compares
    // for equality, so texels that round to the same steps count as one colour.
    const QColor colour = QColor::fromRgba64(QRgba64::fromRgba64(
        quint16(qRound(r * 65535.f)), quint16(qRound(g * 65535.f)), quint16(qRound(b * 65535.f)), 65535));
    return PaintData::Float3(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
}

// The texel at (u, v) of the image, loaded at full size first when it is not.
std::optional<PaintData::Float3> texelAt(ResourceImage* image, float u, float v)
{
    // The write lock is needed because the image may be unloaded and loaded again below. When it
    // is not granted the result is empty, and there is nothing to unlock.
    if (!image || !image->tryLockForWrite())
        return std::nullopt;
    if (!image->isLoaded() || image->surfaceSize() != image->originalSize()) {
        // At a reduced size, u and v would land on resampled texels instead of the colours the
        // image stores, so the smaller version is dropped before the full one is loaded.
        if (image->isLoaded())
            image->unload();
        image->setLoadSize(QSize(-1, -1));
        image->load();
    }
    std::optional<PaintData::Float3> colour;
    // Without a surface, or a sampler for it, the result stays empty and the unlock below still
    // runs.
    if (const Image::Surface* surface = image->surface()) {
        if (const std::unique_ptr<Surfaces::IGenericSampler> sampler = Surfaces::createSampler(*surface)) {
            const QSize size = image->surfaceSize();
            // Row 0 of the sampler is the last stored row: v = 0 reads it.
            const int x = std::clamp(int(u * float(size.width())), 0, std::max(size.width() - 1, 0));
            // The clamp matters at the edge: v = 1 with 1024 rows gives 1024, which becomes 1023,
            // the last valid index. The inner max keeps the upper bound from falling below the
            // lower one, which std::clamp does not allow.
            const int y = std::clamp(int(v * float(size.height())), 0, std::max(size.height() - 1, 0));
            colour = colourOf(sampler->fetch(x, y), surface->format(), surface->alphaFormat());
        }
    }
    image->unlock();
    return colour;
}

} // namespace

// A QObject so that it can be the receiver of the connections: when it is destroyed Qt drops them,
// including the one to K7AppState, whose lifetime is not tied to this view.
class EffectColorSelectionView::Impl_ : public QObject
{
public:
    explicit Impl_(EffectColorSelectionView* owner)
        : view(owner)
    {
        QWidget* properties = buildLayerPropertiesForm(view, QStringLiteral("EffectColorSelectionView"),
            QSize(599, 353), EffectColorSelectionView::tr("Layer properties"), "color_selection_label",
            EffectColorSelectionView::tr("Color selection"));

        auto* column = new QVBoxLayout(properties);
        column->setObjectName(QStringLiteral("verticalLayout"));
        column->setSpacing(8);
        column->setContentsMargins(0, 0, 0, 0);
        sourceBitmap = ResourceDropZone::create(properties);
        sourceBitmap->setObjectName(QStringLiteral("sourceBitmap"));
        sourceBitmap->setTitle(EffectColorSelectionView::tr("ID Mask"));
        sourceBitmap->setIconSize(QSize(32, 32));
        sourceBitmap->setResourcesFilterName(QStringLiteral("Baked maps picker"));
        column->addWidget(sourceBitmap);
        auto* grid = new QGridLayout();
        grid->setObjectName(QStringLiteral("gridLayout"));
        const auto row = [&](int r, const char* labelName, const QString& text, QWidget* control) {
            auto* label = new QLabel(text, properties);
            label->setObjectName(QLatin1String(labelName));
            grid->addWidget(label, r, 0);
            grid->addWidget(control, r, 1);
        };
        outputColor = new GrayScaleSlider(properties, {}, true);
        outputColor->setObjectName(QStringLiteral("outputColor"));
        hardness = new Slider(properties);
        hardness->setObjectName(QStringLiteral("hardness"));
        hardness->setMax(1);
        tolerance = new Slider(properties);
        tolerance->setObjectName(QStringLiteral("tolerance"));
        tolerance->setMax(1);
        row(0, "label_2", EffectColorSelectionView::tr("Output value"), outputColor);
        row(1, "label_4", EffectColorSelectionView::tr("Hardness"), hardness);
        row(2, "label_3", EffectColorSelectionView::tr("Tolerance"), tolerance);
        column->addLayout(grid);
        auto* colorsArray = new QFrame(properties);
        colorsArray->setObjectName(QStringLiteral("colorsArray"));
        colorsArray->setFrameShape(QFrame::StyledPanel);
        colorsArray->setFrameShadow(QFrame::Raised);
        column->addWidget(colorsArray);
        auto* colorsLayout = new QVBoxLayout(colorsArray);
        colorsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
        colorsLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QHBoxLayout();
        header->setObjectName(QStringLiteral("horizontalLayout"));
        int left, top, right, bottom;
        // Reads the layout's default margins first so that only the top one is removed and the
        // other three stay as they were.
        header->getContentsMargins(&left, &top, &right, &bottom);
        header->setContentsMargins(left, 0, right, bottom);
        auto* colorsLabel = new QLabel(EffectColorSelectionView::tr("Colors"), colorsArray);
        colorsLabel->setObjectName(QStringLiteral("label"));
        header->addWidget(colorsLabel, 1);
        pickColorButton = new QToolButton(colorsArray);
        pickColorButton->setObjectName(QStringLiteral("pickColorButton"));
        pickColorButton->setText(EffectColorSelectionView::tr("Pick color"));
        pickColorButton->setIcon(QIcon(QStringLiteral("style:views/icons/picker.svg")));
        pickColorButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pickColorButton->setShortcut(QKeySequence(QStringLiteral("P")));
        pickColorButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        header->addWidget(pickColorButton);
        colorsLayout->addLayout(header);
        selectedColors = new QVBoxLayout();
        selectedColors->setObjectName(QStringLiteral("selectedColors"));
        selectedColors->setSpacing(0);
        colorsLayout->addLayout(selectedColors);

        connect(sourceBitmap, &ResourceDropZone::resourceSelected, this, &Impl_::onSourceBitmapSelected);
        // Clearing takes the same path as a new source, with null standing for no resource.
        connect(sourceBitmap, &ResourceDropZone::clearRequested, this, [this] { applySource(nullptr); });
        connect(tolerance, qOverload<double>(&Slider::valueChanged), this,
            [this](double value) { edit("tolerance", Primitive(float(value)), tr("Change tolerance")); });
        connect(hardness, qOverload<double>(&Slider::valueChanged), this,
            [this](double value) { edit("hardness", Primitive(float(value)), tr("Change hardness")); });
        // The slider gives one grey level, which is written to all three channels; refresh
        // therefore needs to read back only the first.
        connect(outputColor, &GrayScaleSlider::colorChanged, this, [this](float value) {
            edit("outputColor", Primitive(PaintData::Float3(value, value, value)), tr("Change output value"));
        });
        connect(pickColorButton, &QToolButton::clicked, this, &Impl_::pickNewColor);
        // Whatever is posted through K7AppState arrives here, and onEventPosted picks out the one
        // kind of event it needs.
        connect(K7AppState::instance(), &K7AppState::eventPosted, this, &Impl_::onEventPosted);
    }

    void refresh(const Object& effect)
    {
        // Set before the widgets are filled, and again at each refresh because the effect, and
        // with it the undo stack, may be another one. edit writes through this modifier.
        modifier.setUndoStack(K7AppState::instance()->undoStackFor(effect));
        {
            // Without the blocks the setters below could call edit and write the values just read
            // back to the effect as changes.
            const SignalsBlocker h(hardness), t(tolerance), o(outputColor);
            hardness->setValue(effect.getPrimitive("hardness").floatValue());
            tolerance->setValue(effect.getPrimitive("tolerance").floatValue());
            outputColor->setColor(effect.getPrimitive("outputColor").float3Value()[0]);
        }
        rebuildRows(effect);
        refreshZone(effect);
    }

    // Matches the number of rows to the number of entries and then refills them all, so row i
    // shows entry i. Rows are not tied to entries: when the first of three colours is removed, the
    // last row is deleted and the other two take over the remaining colours.
    void rebuildRows(const Object& effect)
    {
        const std::size_t n = effect.arraySize("selectedColors");
        while (rows.size() > n) {
            // Deleting a widget also takes it out of its layout, so only rows has to be shortened
            // by hand.
            delete rows.back();
            rows.pop_back();
        }
        while (rows.size() < n) {
            // Made without a parent; addWidget gives it to the frame that holds the layout.
            auto* row = new ColorView();
            selectedColors->addWidget(row);
            // The row is captured, not its index; rowIndex finds the position when the signal
            // comes.
            connect(row, &ColorView::removeClicked, this, [this, row] { removeColor(row); });
            connect(row, &ColorView::colorChanged, this,
                [this, row](PaintData::Float3 colour) { changeColor(row, colour); });
            rows.push_back(row);
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Keeps the refill from coming back as colorChanged, which changeColor would turn into
            // a request.
            const SignalsBlocker blocker(rows[i]);
            rows[i]->setColor(effect.getStructAt("selectedColors", int32_t(i)).getPrimitive("value").float3Value());
        }
    }

    AbstractResource* sourceResource(const Object& effect) const { return lookUp(storedUrl(effect), effect); }

    void refreshZone(const Object& effect)
    {
        const std::string url = storedUrl(effect);
        DataContext* context = effect.context();
        // userData() is cast without a check, so the effect's context has to carry a
        // ResourceContext there. Without a context the URL is parsed against null.
        const ResourceUrl parsed = ResourceUrl::fromString(
            QString::fromStdString(url), context ? static_cast<ResourceContext*>(context->userData()) : nullptr);
        QString caption;
        AbstractResource* resource = nullptr;
        // An empty or invalid URL leaves the caption empty and the resource null, which also
        // switches the clear control off.
        if (!url.empty() && parsed.isValid()) {
            resource = lookUp(url, effect);
            caption = resourceUrlLabel(parsed);
            if (parsed.isAlias())
                caption += EffectColorSelectionView::tr(" not found");
        }
        sourceBitmap->setText(caption);
        sourceBitmap->setToolTip(caption);
        sourceBitmap->setClearable(resource != nullptr);
    }

    // Writes one value of the effect through modifier and passes text along as the label of the
    // change. Without a valid effect nothing happens.
    void edit(const char* member, const Primitive& value, const QString& text)
    {
        const Object effect = view->data();
        if (effect.isValid())
            QVX_RUN_LOGGED(
                kEffectSelectColorViewLog, modifier.setPrimitive(effect, QLatin1String(member), value, text));
    }

    void onSourceBitmapSelected(AbstractResource* resource)
    {
        // qobject_cast gives null both for another kind of resource and for a null pointer, so
        // neither gets past this test; clearing calls applySource directly.
        if (!qobject_cast<ResourceImage*>(resource)) {
            logError(kEffectSelectColorViewLog, QStringLiteral("Only bitmap are supported!"));
            return;
        }
        applySource(resource);
    }

    // Null clears the source: the bitmap object stays and only its URL becomes empty. An effect
    // without a bitmap is given one first, but just when there is a resource to put in it.
    void applySource(AbstractResource* resource)
    {
        const Object effect = view->data();
        if (!effect.isValid())
            return;
        emit view->startMacro(EffectColorSelectionView::tr("Change color source image"));
        QVX_RUN_LOGGED(kEffectSelectColorViewLog, {
            Object bitmap = effect.getObject("sourceBitmap");
            if (!bitmap.isValid() && resource) {
                // The new bitmap is requested into the effect and then falls through to the URL
                // step below, which it shares with bitmaps that already existed.
                bitmap = effect.context()->createObject("DataBitmap");
                emit view->set_object_requested(effect, QStringLiteral("sourceBitmap"), bitmap);
            }
            if (bitmap.isValid()) {
                const std::string next
                    = resource ? resource->resourceUrl().absolute().toString().toUtf8().toStdString() : std::string();
                // Choosing the current source again sends no URL request.
                if (next != bitmap.getByteArray("urlToBitmapRes"))
                    emit view->set_object_primitive_requested(
                        bitmap, QStringLiteral("urlToBitmapRes"), Primitive(next));
            }
        });
        // Emitted after the logged block, so closing the macro does not depend on the block
        // reaching its last statement.
        emit view->endMacro();
    }

    // A row's index is also the index of its entry in selectedColors, a match that rebuildRows
    // sets up. -1 means the row is not in the list, and callers then do nothing.
    int rowIndex(ColorView* row) const
    {
        const auto it = std::find(rows.begin(), rows.end(), row);
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    void removeColor(ColorView* row)
    {
        const int i = rowIndex(row);
        if (i < 0)
            return;
        emit view->startMacro(EffectColorSelectionView::tr("Remove selected color"));
        emit view->remove_struct_requested(view->data(), QStringLiteral("selectedColors"), i);
        emit view->endMacro();
    }

    void changeColor(ColorView* row, const PaintData::Float3& colour)
    {
        const int i = rowIndex(row);
        if (i < 0)
            return;
        // The entry is read before the macro is opened, so a read that throws leaves no macro
        // open.
        QVX_RUN_LOGGED(kEffectSelectColorViewLog, {
            const Struct entry = view->data().getStructAt("selectedColors", i);
            emit view->startMacro(EffectColorSelectionView::tr("Change selected color"));
            emit view->set_struct_primitive_requested(entry, QStringLiteral("value"), Primitive(colour));
            emit view->endMacro();
        });
    }

    // Starts a pick: the source is put on display first and the picking is asked for second, while
    // the result comes back through onEventPosted. Without an effect or a source the URL is empty
    // and both events are still posted.
    void pickNewColor()
    {
        const Object effect = view->data();
        QString url;
        if (effect.isValid()) {
            QVX_RUN_LOGGED(kEffectSelectColorViewLog, {
                if (AbstractResource* resource = sourceResource(effect))
                    url = resource->resourceUrl().absolute().toString();
            });
        }
        K7AppState* state = K7AppState::instance();
        // The events live on this stack frame and are passed by pointer, so a receiver may use
        // them only during the emit.
        const DisplayAdditionalMapEvent display(url);
        emit state->eventPosted(&display);
        const PickColorEvent pick;
        emit state->eventPosted(&pick);
    }

    // The texel picked at (u, v) on `picked`: the source itself on the effect's texture set, else the picked set's
    // mesh map of the usage the source has among the effect's mesh maps.
    std::optional<PaintData::Float3> pickedColour(const Object& effect, const Object& picked, float u, float v)
    {
        const Object own = enclosingMaterial(effect);
        // 0 stands for a missing UID, so the test below also asks isValid; otherwise two missing
        // materials would compare as equal.
        const uint64_t pickedUid = picked.isValid() ? picked.getPrimitive("sceneMaterialUID").uint64Value() : 0;
        const uint64_t ownUid = own.isValid() ? own.getPrimitive("sceneMaterialUID").uint64Value() : 0;
        AbstractResource* resource = nullptr;
        if (picked.isValid() && own.isValid() && pickedUid == ownUid) {
            resource = sourceResource(effect);
        } else {
            AbstractResource* source = sourceResource(effect);
            // When the source cannot be looked up, its stored URL can still be compared with those
            // of the mesh maps.
            const QString url
                = source ? source->resourceUrl().absolute().toString() : QString::fromStdString(storedUrl(effect));
            if (url.isEmpty() || !own.isValid())
                return std::nullopt;
            const MaterialPresenter ownMaps(own);
            // Finds which of the effect's own maps is the source and takes the map of the same
            // usage from the picked set: if the source is own map 2, the texel is read from picked
            // map 2. The first match ends the search, either with a resource or with an empty
            // result.
            for (int usage = 0; usage < kMeshMapUsages && !resource; ++usage) {
                const MeshMapUsage key = static_cast<MeshMapUsage>(usage);
                const QString mapUrl = ownMaps.meshMapUrl(key);
                AbstractResource* map = ownMaps.meshMapResource(key);
                // Either form may match: the URL the presenter gives for the map, or the absolute
                // URL of the resource behind it.
                const bool same
                    = (!mapUrl.isEmpty() && mapUrl == url) || (map && map->resourceUrl().absolute().toString() == url);
                if (!same)
                    continue;
                if (!picked.isValid())
                    return std::nullopt;
                resource = MaterialPresenter(picked).meshMapResource(key);
                if (!resource)
                    return std::nullopt;
            }
        }
        // With no match resource is still null here, and texelAt answers null with no colour. The
        // same goes for a resource that is not an image.
        return texelAt(qobject_cast<ResourceImage*>(resource), u, v);
    }

    void onEventPosted(const K7Event* event)
    {
        // Other events, among them the ones this class posts itself, give null and are ignored.
        const auto* picked = dynamic_cast<const ColorPickedEvent*>(event);
        if (!picked)
            return;
        const Object effect = view->data();
        if (picked->valid && effect.isValid()) {
            QVX_RUN_LOGGED(kEffectSelectColorViewLog, {
                if (const auto colour = pickedColour(effect, picked->picked, picked->u, picked->v))
                    addColour(effect, *colour);
            });
        }
        // Posted after a pick without a result as well, so the display is asked to go back either
        // way. The zero timer waits for the event loop, which keeps this event out of the delivery
        // of the picked one. The lambda captures nothing, so it does not need the view to exist
        // when it runs.
        QTimer::singleShot(0, [] {
            const RestorePreviousDisplayEvent restore;
            emit K7AppState::instance()->eventPosted(&restore);
        });
    }

    void addColour(const Object& effect, const PaintData::Float3& colour)
    {
        // A colour already in the list is not added again; the comparison is exact, with no
        // tolerance.
        for (std::size_t i = 0; i < effect.arraySize("selectedColors"); ++i)
            if (effect.getStructAt("selectedColors", int32_t(i)).getPrimitive("value").float3Value() == colour)
                return;
        // The struct comes from the effect's own context and gets its colour before it is handed
        // over, so no entry without a value is requested.
        Struct entry = effect.context()->createStruct("DataColor");
        entry.setPrimitive("value", Primitive(colour));
        emit view->startMacro(EffectColorSelectionView::tr("Add selected color"));
        emit view->add_struct_requested(effect, QStringLiteral("selectedColors"), -1, entry);
        emit view->endMacro();
    }

    EffectColorSelectionView* view;
    DataModifier modifier;
    // Same order and, after rebuildRows, same length as the effect's selectedColors. The widgets
    // belong to Qt's parent tree, so a row deleted anywhere but in rebuildRows would leave a
    // dangling pointer here.
    std::vector<ColorView*> rows;
    ResourceDropZone* sourceBitmap = nullptr;
    GrayScaleSlider* outputColor = nullptr;
    Slider* hardness = nullptr;
    Slider* tolerance = nullptr;
    QToolButton* pickColorButton = nullptr;
    // The layout the rows are placed in, not the effect's array of the same name.
    QVBoxLayout* selectedColors = nullptr;
};

// AbstractDataView is initialised first, so Impl_ can already use the view as a parent widget
// while it builds the form.
EffectColorSelectionView::EffectColorSelectionView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

EffectColorSelectionView::~EffectColorSelectionView() = default;

void EffectColorSelectionView::updateFromData(const Object& object)
{
    // refresh goes from the sliders to the rows to the bitmap zone, so a read that throws leaves
    // the later parts as they were.
    QVX_RUN_LOGGED(kEffectSelectColorViewLog, impl_->refresh(object));
}

} // namespace Qvx
