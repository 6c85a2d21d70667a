/*
 * Binds an editor property to a data member through a reader and a writer function. The
 * constructor resolves the property and connects its notify signal, refresh stores the Object and
 * shows its value, and onValueChanged passes the edited value with that stored Object to the
 * writer. The free functions are ready-made readers, writers and converters for enum and string
 * members.
 */
#include "dataviews/src/WidgetCoordinator.h"

#include "data/src/DataException.h"
#include "data/src/DataValueMetaTypes.h"
#include "dataviews/src/AbstractDataView.h"
#include "dataviews/src/DataViewsConstants.h"

#include <QSignalBlocker>
#include <QWidget>

namespace Qvx {

WidgetCoordinator::WidgetCoordinator(AbstractDataView* view, Reader reader, Writer writer, QWidget* editor,
    const QVariantMap& properties, const char* propertyName)
    : QObject(nullptr)
    , view_(view)
    , editor_(editor)
    , reader_(std::move(reader))
    , writer_(std::move(writer))
{
    // An unknown property name gives an invalid property, which has no notify signal, so nothing
    // is connected.
    const QMetaObject* meta = editor_->metaObject();
    property_ = propertyName ? meta->property(meta->indexOfProperty(propertyName)) : meta->userProperty();
    if (property_.hasNotifySignal()) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onValueChanged()"));
        connect(editor_, property_.notifySignal(), this, slot);
    }
    // The connection already exists here, so a property that changes the bound value, such as a
    // range that clamps it, can reach the writer while object_ is still a default Object;
    // writeEnumMember returns early for that.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        editor_->setProperty(it.key().toLatin1().constData(), it.value());
}

WidgetCoordinator::~WidgetCoordinator()
{
    object_ = Object();
    writer_.clear();
    reader_.clear();
}

void WidgetCoordinator::refresh(const Object& object)
{
    // Stored before the read, so later user changes go to this object even when the reader throws.
    object_ = object;
    const QSignalBlocker blocker(editor_);
    try {
        const QVariant shown = property_.read(editor_);
        const QVariant value = reader_(object);
        if (shown != value)
            property_.write(editor_, value);
    } catch (const DataException& error) {
        logCaught(kWidgetCoordinatorLog, __FILE__, __LINE__, error);
    }
}

void WidgetCoordinator::onValueChanged()
{
    const QVariant value = property_.read(editor_);
    try {
        writer_(view_, object_, value);
    } catch (const DataException& error) {
        logCaught(kWidgetCoordinatorLog, __FILE__, __LINE__, error);
    }
}

QVariant readEnumMember(const char* member, const Object& object, WidgetCoordinator::Converter toEditor)
{
    const Primitive primitive = object.getPrimitive(member);
    // The cast is undone in writeEnumMember: -1 becomes 4294967295 here and int32_t(-1) again
    // there.
    const QVariant value = QVariant::fromValue(uint(primitive.enumValue().value));
    return toEditor ? toEditor(value) : value;
}

void writeEnumMember(const char* member, AbstractDataView* view, const Object& object, QVariant value,
    WidgetCoordinator::Converter toData)
{
    if (!object.isValid())
        return;
    const QVariant converted = toData ? toData(value) : value;
    // 0 for a value that is no number.
    const Primitive primitive(PaintData::EnumBase(int32_t(converted.toUInt())));
    emit view->set_object_primitive_requested(object, QString::fromLatin1(member), primitive);
}

QVariant byteArrayToQString(QVariant value)
{
    PaintData::ByteArray text;
    // The parameter is a copy, so convert may change it in place. A value that does not convert
    // leaves the text empty.
    if (value.userType() == qMetaTypeId<PaintData::ByteArray>())
        text = value.value<PaintData::ByteArray>();
    else if (value.convert(qMetaTypeId<PaintData::ByteArray>()))
        text = value.value<PaintData::ByteArray>();
    return QVariant(QString::fromStdString(text));
}

QVariant qStringToByteArray(QVariant value)
{
    return QVariant::fromValue<PaintData::ByteArray>(value.toString().toStdString());
}

} // namespace Qvx
