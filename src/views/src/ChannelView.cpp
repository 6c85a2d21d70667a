/*
 * Shows one channel object as a name field, a format list and a remove button, and turns the
 * user's edits into signals instead of writing to the object itself. updateFromData fills the name
 * and format widgets with their signals blocked; the slots, bound by object name in the
 * constructor, read the current object through data() and emit requests, the name and format ones
 * between startMacro and endMacro. Typing sends each change of the text at once, so the check for
 * a name already in use comes afterwards, when editing finishes, and works by emptying the field.
 */
#include "views/src/ChannelView.h"

#include "data/src/DataException.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ComboBox.h"
#include "paintdata/src/PaintDataClasses.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/ViewsLogChannels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace Qvx {

namespace {

// The flags of user0 to user7.
constexpr int kUserChannelMask = 0x3fc000;
// The format list offers the values 0 to 8, each stored as the item data of its entry.
constexpr int kFormatCount = 9;

bool isUserChannelType(int type)
{
    // At least one user bit and no other bit: 0x4000 passes, while 0 and 0x4001 fail.
    return (type & kUserChannelMask) != 0 && (type & ~kUserChannelMask) == 0;
}

} // namespace

// The three widgets are children of the view, which deletes them; these pointers own nothing.
struct ChannelView::Impl_
{
    QLineEdit* name = nullptr;
    ComboBox* format = nullptr;
    QToolButton* remove = nullptr;
};

ChannelView::ChannelView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    setObjectName(QStringLiteral("ChannelView"));
    setWindowTitle(QStringLiteral("Form"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(0, 0, 0, 0);
    d.name = new QLineEdit(this);
    d.name->setObjectName(QStringLiteral("name"));
    row->addWidget(d.name, 1);
    d.format = new ComboBox(this);
    d.format->setObjectName(QStringLiteral("format"));
    row->addWidget(d.format);
    d.remove = new QToolButton(this);
    d.remove->setObjectName(QStringLiteral("remove_channel"));
    row->addWidget(d.remove);
    // Format names are file-format words: never translated.
    for (int value = 0; value < kFormatCount; ++value)
        d.format->addItem(textureFormatName(value), value);
    d.name->installEventFilter(this);
    // Needs the children and their object names in place: "remove_channel" and its clicked signal
    // lead to on_remove_channel_clicked. A renamed widget or slot would lose its connection.
    QMetaObject::connectSlotsByName(this);
}

ChannelView::~ChannelView() = default;

// Qt moves the focus before it delivers FocusIn, so hasFocus() is already true when the reload
// picks the text to show.
bool ChannelView::eventFilter(QObject* watched, QEvent* event)
{
    // The focused field shows the raw user name, so that the user edits what is stored.
    if (watched == impl_->name && event->type() == QEvent::FocusIn)
        reloadData();
    return AbstractDataView::eventFilter(watched, event);
}

void ChannelView::updateFromData(const Object& object)
{
    Impl_& d = *impl_;
    // Without the blocker on the name field, setText would run on_name_textChanged and send the
    // shown label back as the user name.
    QVX_RUN_LOGGED(kChannelViewLog, {
        object.as<PaintData::DataChannel>();
        const ChannelPresenter channel = ChannelPresenter::create(object);
        const SignalsBlocker nameBlocker(d.name);
        const SignalsBlocker formatBlocker(d.format);
        const bool user = isUserChannelType(channel.type());
        d.name->setReadOnly(!user);
        if (user) {
            // The text may be a custom name, so the tooltip tells which channel type is behind it.
            d.name->setToolTip(channel.typeLabel());
            d.name->setText(
                d.name->hasFocus() ? QString::fromStdString(object.getByteArray("userName")) : channel.label());
        } else {
            d.name->setText(channel.label());
        }
        d.format->setCurrentIndex(d.format->findData(object.getIntValue("format")));
        const MaterialStackPresenter stack(object.parent());
        if (stack.isValid() && !stack.label().isEmpty()) {
            // The channel's parent decides: a valid stack with a non-empty label blocks removal,
            // any other parent allows it.
            d.remove->setEnabled(false);
            d.remove->setToolTip(tr("Disabled in material layering mode"));
        } else {
            d.remove->setEnabled(true);
            d.remove->setToolTip(QString());
        }
    });
}

void ChannelView::on_format_activated(int index)
{
    const Object channel = data();
    if (!channel.isValid())
        return;
    // The entry's item data is the value sent, not its index. Picking the format already set
    // returns before startMacro, so no macro is opened without an edit in it.
    QVX_RUN_LOGGED(kChannelViewLog, {
        const int value = impl_->format->itemData(index).toInt();
        if (value == channel.getIntValue("format"))
            return;
        emit startMacro(tr("Set channel format"));
        emit set_object_primitive_requested(
            channel, QStringLiteral("format"), Primitive(PaintData::EnumBase(uint32_t(value))));
        emit endMacro();
    });
}

void ChannelView::on_name_textChanged(const QString& text)
{
    const Object channel = data();
    if (!channel.isValid())
        return;
    // Empty text is sent too; on_name_editingFinished relies on this to drop a name that is taken.
    emit startMacro(tr("Rename user channel"));
    emit set_object_primitive_requested(
        channel, QStringLiteral("userName"), Primitive(PaintData::ByteArray(text.toUtf8().toStdString())));
    emit endMacro();
}

void ChannelView::on_name_editingFinished()
{
    const Object channel = data();
    if (channel.isValid()) {
        QVX_RUN_LOGGED(kChannelViewLog, {
            const int ownType = ChannelPresenter::create(channel).type();
            const QString typed = impl_->name->text();
            bool taken = false;
            const MaterialStackPresenter edited(K7AppState::instance()->editedStack());
            if (edited.isValid()) {
                for (const Object& other : edited.channels()) {
                    const ChannelPresenter presenter = ChannelPresenter::create(other);
                    // Channels of the edited channel's own type are skipped, or it would clash
                    // with its own label. Case is ignored: "glow" clashes with another channel
                    // labelled "Glow".
                    if (presenter.isValid() && presenter.type() != ownType
                        && presenter.label().compare(typed, Qt::CaseInsensitive) == 0) {
                        taken = true;
                        break;
                    }
                }
            }
            if (taken) {
                logWarning(kChannelViewLog, tr("Custom name '%1' already used").arg(typed));
                // Goes through on_name_textChanged: the channel falls back to its default name.
                impl_->name->setText(QString());
            }
        });
    }
    // Runs with or without a clash, so that a field that has lost the focus goes back from the raw
    // name to the label.
    reloadData();
}

void ChannelView::on_remove_channel_clicked()
{
    const Object channel = data();
    // The request names the channel by its place: the parent, the parent's member that holds it
    // and its index there. Without a valid parent nothing is sent.
    QVX_RUN_LOGGED(kChannelViewLog, {
        const Object parent = channel.isValid() ? channel.parent() : Object();
        if (!parent.isValid())
            return;
        const std::string member = channel.memberName();
        emit remove_object_requested(parent, QString::fromStdString(member), parent.indexOfObject(member, channel));
    });
}

} // namespace Qvx
