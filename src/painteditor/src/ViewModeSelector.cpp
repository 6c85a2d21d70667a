/*
 * Fills one item model with three sections of view modes and keeps several combo boxes on it in
 * step. build() writes the rows and records each section's row range in ranges_; the queries,
 * selections and stepping then work from those ranges, so they hold only for the rows of the
 * latest build. Selections and steps move every live box, while queries read the first live one. A
 * user's choice goes out through comboboxIndexChanged, which leaves the other boxes where they are
 * until a select call moves them.
 */
#include "painteditor/src/ViewModeSelector.h"

#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/PreviewsUtils.h"
#include "k7applicationstate/src/K7AppState.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"

#include <QComboBox>
#include <QPainter>
#include <QStandardItemModel>

namespace Qvx {

namespace {

// The kind of a row is stored under Qt::AccessibleDescriptionRole: build() writes it and
// ComboBoxDelegate reads it to choose how the row is drawn.
const QString kKindParent = QStringLiteral("parent");
const QString kKindChild = QStringLiteral("child");
const QString kKindSeparator = QStringLiteral("separator");

QString kindOf(const QModelIndex& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

// The edited object lies in a layer that has a mask.
bool editedLayerHasMask()
{
    K7AppState* state = K7AppState::instance();
    if (!state)
        return false;
    const Object target = state->editionTarget();
    if (!target.isValid())
        return false;
    // The target may be nested inside the layer, for example in its mask, so the test is made on
    // the enclosing layer.
    const Object layer = EditionTargetPresenter(target).enclosingLayer();
    return layer.isValid() && LayerPresenter(layer).hasMask();
}

} // namespace

ComboBoxDelegate::ComboBoxDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

void ComboBoxDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString kind = kindOf(index);
    if (kind == kKindSeparator) {
        p->setPen(Qt::gray);
        p->drawLine(option.rect.left(), option.rect.center().y(), option.rect.right(), option.rect.center().y());
        return;
    }
    // The option is const, so the changes for headers and entries go into a copy that the base
    // class then draws.
    QStyleOptionViewItem shown(option);
    if (kind == kKindParent) {
        // Headers cannot be chosen, yet read as titles rather than as disabled rows.
        shown.state |= QStyle::State_Enabled;
    } else if (kind == kKindChild) {
        shown.rect.setLeft(shown.rect.left() + option.fontMetrics.horizontalAdvance(QStringLiteral("    ")));
        shown.textElideMode = Qt::ElideRight;
    }
    QItemDelegate::paint(p, shown, index);
}

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Zero width keeps a separator from widening the list; its 10 pixels of height leave room
    // around the line.
    if (kindOf(index) == kKindSeparator)
        return QSize(0, 10);
    return QItemDelegate::sizeHint(option, index);
}

ViewModeSelector::ViewModeSelector(QComboBox* comboBox, QObject* parent)
    : model_(new QStandardItemModel(this))
{
    setParent(parent);
    // The box must join before the entries are built, because build() does nothing without a live
    // box.
    addComboBox(comboBox);
    rebuildEntries();
}

ViewModeSelector::~ViewModeSelector() = default;

std::vector<QComboBox*> ViewModeSelector::live() const
{
    std::vector<QComboBox*> boxes;
    for (const QPointer<QComboBox>& box : comboBoxes_)
        if (box)
            boxes.push_back(box.data());
    return boxes;
}

// A destroyed combo box leaves a null QPointer behind, so the next box in order of joining takes
// over as reference without any unregistering.
QComboBox* ViewModeSelector::reference() const
{
    for (const QPointer<QComboBox>& box : comboBoxes_)
        if (box)
            return box.data();
    return nullptr;
}

void ViewModeSelector::addComboBox(QComboBox* comboBox)
{
    if (!comboBox)
        return;
    comboBox->setModel(model_);
    comboBox->setItemDelegate(new ComboBoxDelegate(comboBox));
    // activated fires only on user interaction, unlike currentIndexChanged, so setCurrentIndex
    // calls from code never reach comboboxIndexChanged.
    connect(comboBox, QOverload<int>::of(&QComboBox::activated), this, &ViewModeSelector::comboboxIndexChanged);
    // The new box is not in comboBoxes_ yet, so reference() finds an earlier one, or none for the
    // first box.
    if (QComboBox* shown = reference()) {
        const bool blocked = comboBox->blockSignals(true);
        comboBox->setModel(model_);
        comboBox->setCurrentIndex(shown->currentIndex());
        comboBox->blockSignals(blocked);
    }
    comboBoxes_.emplace_back(comboBox);
}

QList<QComboBox*> ViewModeSelector::comboBoxes() const
{
    QList<QComboBox*> boxes;
    for (QComboBox* box : live())
        boxes << box;
    return boxes;
}

void ViewModeSelector::rebuildEntries()
{
    K7AppState* state = K7AppState::instance();
    build(state ? state->editedStack() : Object());
}

// The stack comes from the caller, but the mask entry still depends on the application's edition
// target, which build() reads itself.
void ViewModeSelector::rebuild(const Object& stack, const Object&)
{
    build(stack);
}

void ViewModeSelector::build(const Object& stack)
{
    const std::vector<QComboBox*> boxes = live();
    if (boxes.empty())
        return;
    // The earlier blocking state of each box is kept, so a box its owner had already blocked stays
    // blocked afterwards.
    std::vector<bool> blocked;
    for (QComboBox* box : boxes) {
        blocked.push_back(box->blockSignals(true));
        box->clear();
    }
    model_->clear();
    const auto header = [this](const QString& text) {
        auto* item = new QStandardItem(text);
        item->setData(kKindParent, Qt::AccessibleDescriptionRole);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont font = item->font();
        font.setItalic(true);
        item->setFont(font);
        model_->appendRow(item);
        // The header is the last row at this point, so the row count is the index of the entry
        // that follows it.
        return model_->rowCount();
    };
    const auto entry = [this](const QString& text, const QVariant& value) {
        auto* item = new QStandardItem(text);
        item->setData(value, Qt::UserRole);
        item->setData(kKindChild, Qt::AccessibleDescriptionRole);
        model_->appendRow(item);
    };

    ModeRange& material = ranges_[Material];
    material.begin = header(tr("Lighting"));
    entry(viewModeLabel(Material), QVariant(int(0)));
    // The header is row 0 and the single entry row 1, so this range is 1 to 2, end excluded, and
    // the next section's entries begin at row 3.
    material.cycleEnd = material.end = model_->rowCount();

    ModeRange& solo = ranges_[Solo];
    solo.begin = header(tr("Single channel"));
    if (stack.isValid()) {
        for (const Object& channel : MaterialStackPresenter(stack).channels()) {
            const ChannelPresenter presenter = ChannelPresenter::create(channel);
            if (presenter.isValid())
                entry(presenter.label(), QVariant(uint(presenter.type())));
        }
    }
    // Added even without a valid stack, so this section has at least one entry and its begin is a
    // real row.
    entry(soloChannelLabel(NormalHeightMeshChannel, Object()), QVariant(uint(NormalHeightMeshChannel)));
    if (editedLayerHasMask())
        entry(soloChannelLabel(MaskChannel, Object()), QVariant(uint(MaskChannel)));
    solo.cycleEnd = solo.end = model_->rowCount();

    ModeRange& maps = ranges_[AdditionalMap];
    maps.begin = header(tr("Mesh maps"));
    for (MeshMapUsage usage : { MeshMapUsage_Normal, MeshMapUsage_NormalWorldSpace, MeshMapUsage_ID,
             MeshMapUsage_AmbientOcclusion, MeshMapUsage_Curvature, MeshMapUsage_Position, MeshMapUsage_Thickness })
        entry(meshMapUsageLabel(usage, false), QVariant(int(usage)));
    // Taken before "Other..." is added, which keeps that row outside stepping but inside the
    // section. If the maps begin at row 7, cycleEnd is 14 and end is 15.
    maps.cycleEnd = model_->rowCount();
    entry(tr("Other..."), QVariant(int(-1)));
    maps.end = model_->rowCount();

    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setModel(model_);
        // No row is current after a build; the caller must select one again, and until then
        // currentMode() reports Material.
        boxes[i]->setCurrentIndex(-1);
        boxes[i]->blockSignals(blocked[i]);
    }
}

// Headers lie outside all ranges, so they, like row -1, fall through to Material.
int ViewModeSelector::modeOfRow(int row) const
{
    for (int mode : { int(Solo), int(AdditionalMap), int(Material) })
        if (ranges_[size_t(mode)].begin <= row && row < ranges_[size_t(mode)].end)
            return mode;
    return Material;
}

int ViewModeSelector::currentMode() const
{
    QComboBox* shown = reference();
    return modeOfRow(shown ? shown->currentIndex() : -1);
}

// Gives the data of the current row whatever its section, so check currentMode() first: the same
// number can be a channel type or a mesh map usage. Without a current row it is 0.
int ViewModeSelector::currentSoloChannel() const
{
    QComboBox* shown = reference();
    return shown ? shown->itemData(shown->currentIndex(), Qt::UserRole).toInt() : 0;
}

int ViewModeSelector::currentAdditionalMap() const
{
    return currentSoloChannel();
}

void ViewModeSelector::selectEntry(int mode, const QVariant& value)
{
    QComboBox* shown = reference();
    if (!shown)
        return;
    const ModeRange& range = ranges_[size_t(mode)];
    int target = range.begin;
    for (int row = range.begin; row < range.end; ++row)
        if (shown->itemData(row, Qt::UserRole) == value)
            target = row;
    for (QComboBox* box : live()) {
        // Blocking also silences currentIndexChanged for other listeners, so a selection made here
        // cannot loop back as a new change.
        const bool blocked = box->blockSignals(true);
        box->setCurrentIndex(target);
        box->blockSignals(blocked);
    }
}

void ViewModeSelector::selectSoloChannel(uint32_t channelType)
{
    selectEntry(Solo, QVariant(uint(channelType)));
}

void ViewModeSelector::selectMeshMap(int usage)
{
    selectEntry(AdditionalMap, QVariant(int(usage)));
}

void ViewModeSelector::selectMaterial()
{
    selectEntry(Material, QVariant(int(0)));
}

void ViewModeSelector::cycle(int offset)
{
    QComboBox* shown = reference();
    if (!shown)
        return;
    const int row = shown->currentIndex();
    const ModeRange& range = ranges_[size_t(currentMode())];
    int target = range.begin;
    // False only on "Other...", the one row at or past cycleEnd in its section; the target then
    // stays the first map, whichever way the step goes.
    if (row < range.cycleEnd) {
        const int count = range.cycleEnd - range.begin;
        // Lighting has a single entry, so stepping there does nothing; the same holds when no row
        // is current, which counts as Material.
        if (count < 2)
            return;
        // The remainder is negative when stepping back past the start, so count is added before
        // the second one. With 7 maps, offset -1 from the first gives (7 - 1) % 7 = 6, the last.
        const int k = (count + (row - range.begin + offset) % count) % count;
        target = range.begin + k;
    }
    for (QComboBox* box : live())
        box->setCurrentIndex(target);
}

void ViewModeSelector::setComboBoxesEnabled(bool enabled)
{
    for (QComboBox* box : live())
        box->setEnabled(enabled);
}

void ViewModeSelector::comboboxIndexChanged(int newIndex)
{
    if (newIndex == -1)
        return;
    // Works only as a slot: sender() is null on a direct call, and nothing is emitted then.
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    emit viewerModeChanged(modeOfRow(newIndex), box->itemData(newIndex, Qt::UserRole));
}

} // namespace Qvx
