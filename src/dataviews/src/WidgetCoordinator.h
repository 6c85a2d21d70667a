#pragma once

#include "data/src/Object.h"
#include "dataviews/src/DataViewListener.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <boost/function.hpp>

class QWidget;

namespace Qvx {

class AbstractDataView;

// Keeps one editor widget in step with one member of a view's Object, both ways: a refresh reads the member
// (reader) and writes it into one editor property, with the editor's signals blocked and only when the value
// differs, so that showing never writes back; a user change of that property goes to the writer, which makes
// it an edit request of the view. Registered with view->addListener, which gives the view ownership.
//
// A DataException of the reader or the writer is logged on "Widget Coordinator"; the editor keeps what it
// showed. GUI thread only.
class WidgetCoordinator : public QObject, public DataViewListener
{
    Q_OBJECT

public:
    using Reader = boost::function<QVariant(const Object&)>;
    using Writer = boost::function<void(AbstractDataView*, const Object&, QVariant)>;
    // Empty: values pass unchanged.
    using Converter = boost::function<QVariant(QVariant)>;

    // Binds `propertyName`, or the editor's USER property when null, and follows its NOTIFY signal; then sets
    // the editor properties of `properties` (ranges, steps, labels), in key order.
    WidgetCoordinator(AbstractDataView* view, Reader reader, Writer writer, QWidget* editor,
        const QVariantMap& properties = QVariantMap(), const char* propertyName = nullptr);
    ~WidgetCoordinator() override;

    void refresh(const Object& object) override;

private slots:
    void onValueChanged();

private:
    AbstractDataView* view_;
    QWidget* editor_;
    Reader reader_;
    Writer writer_;
    Object object_;
    QMetaProperty property_;
};

// The standard Enum binding: the member as a uint (through `toEditor` when given); "DataPrimitive: type
// mismatch" for a member of another kind.
QVariant readEnumMember(const char* member, const Object& object, WidgetCoordinator::Converter toEditor);
// Emits set_object_primitive_requested with an Enum of the value (through `toData` when given; 0 when it is no
// number); nothing when `object` is not valid.
void writeEnumMember(const char* member, AbstractDataView* view, const Object& object, QVariant value,
    WidgetCoordinator::Converter toData);

// The data model's string (UTF-8) as a QString, and back.
QVariant byteArrayToQString(QVariant value);
QVariant qStringToByteArray(QVariant value);

} // namespace Qvx
