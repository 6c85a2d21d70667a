/*
 * Offers the tiling modes in a combo box whose model reads straight from kTilingModeNames. A mode
 * travels as the item's Qt::UserRole value, not as its row, so setTilingMode looks the row up and
 * tilingMode reads the value back. A row change is passed on as tilingChanged.
 */
#include "views/src/TilingSelection.h"

#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/Style.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace Qvx {

// The keys are the stored modes and the texts the source strings for translation, so changing
// either breaks the match with saved documents or with existing translations. QMap iterates by
// ascending key, which fixes the row order.
const QMap<int, QString> kTilingModeNames = {
    { 0, QStringLiteral("No Tiling") },
    { 1, QStringLiteral("Horizontal Tiling") },
    { 2, QStringLiteral("Vertical Tiling") },
    { 3, QStringLiteral("H and V Tiling") },
};

namespace {

// Every answer comes from the table: one row per mode, in increasing order of the mode.
class TilingSelectionModel : public QAbstractListModel
{
public:
    explicit TilingSelectionModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : kTilingModeNames.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= kTilingModeNames.size())
            return QVariant();
        // The row is the rank of the key, so row 2 is the third entry, "Vertical Tiling". The
        // bounds check above keeps the iterator from running past the end.
        const auto entry = std::next(kTilingModeNames.constBegin(), index.row());
        if (role == Qt::DisplayRole)
            return QCoreApplication::translate("TilingSelection", entry.value().toUtf8().constData());
        if (role == Qt::UserRole)
            return entry.key();
        return QVariant();
    }
};

} // namespace

struct TilingSelection::Impl_
{
    ComboBox* comboBox = nullptr;
};

TilingSelection::TilingSelection(QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    setObjectName(QStringLiteral("tilingSelection"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Style::layoutSpacing());
    layout->addWidget(new QLabel(tr("Tiling mode"), this), 0);
    impl_->comboBox = new ComboBox(this);
    impl_->comboBox->setObjectName(QStringLiteral("tilingModes"));
    // Parented to the selector, the model outlives the combo box's use of it.
    impl_->comboBox->setModel(new TilingSelectionModel(this));
    layout->addWidget(impl_->comboBox, 1);
    // Connected after setModel, so a row the combo box picks for itself while taking the model
    // emits no tilingChanged.
    connect(
        impl_->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TilingSelection::tilingChanged);
}

TilingSelection::~TilingSelection() = default;

int TilingSelection::tilingMode() const
{
    // Without a current item currentData is an invalid QVariant, which converts to 0, so callers
    // cannot tell that state from mode 0.
    return impl_->comboBox->currentData(Qt::UserRole).toInt();
}

void TilingSelection::setTilingMode(int mode)
{
    // findData gives -1 for an unknown mode, and setCurrentIndex(-1) clears the selection.
    impl_->comboBox->setCurrentIndex(
        impl_->comboBox->findData(mode, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

ComboBox* TilingSelection::comboBox() const
{
    return impl_->comboBox;
}

} // namespace Qvx
