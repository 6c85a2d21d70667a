/*
 * Makes instance layers in two steps: the context form creates and initialises the object, and the
 * model form builds on it, then adds the label and the reference to the model. A DataException
 * ends here as a logged null Object, so callers test the result instead of catching.
 */
#include "datautils/src/LayerInstance.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataUtilsChannels.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataLayers.h"

#include <QObject>

namespace Qvx {

Object createInstanceLayer(DataContext* context)
{
    if (!context) {
        QVX_LOG_DATA_EXCEPTION(DataUtilsChannel::LayerInstanceData, DataException("Null object access"));
        return Object();
    }
    try {
        Object instance = context->createObject(PaintData::DataLayerInstance::staticDescriptor()->name);
        initializeLayer(instance, PaintData::DataBlendingMode_Passthru);
        return instance;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(DataUtilsChannel::LayerInstanceData, exception);
        return Object();
    }
}

Object createInstanceLayer(const Object& model)
{
    try {
        Object instance = createInstanceLayer(model.context());
        // The context form has already logged the failure, so a second line is avoided.
        if (instance.isNull())
            return instance;
        const Primitive label = model.getPrimitive("label");
        const PaintData::ByteArray* bytes = label.getIf<PaintData::ByteArray>();
        // Thrown to reach the handler below, which logs it and returns null instead of the
        // half-made instance.
        if (!bytes)
            throw DataException("DataPrimitive: type mismatch");
        const QString text
            = QObject::tr("%1 instance").arg(QString::fromUtf8(bytes->data(), static_cast<int>(bytes->size())));
        instance.setPrimitive("label", Primitive(text.toUtf8().toStdString()));
        // Built from the model's uid alone, not from the model object.
        instance.setPrimitive("model", Primitive(PaintData::DataWeakRefBase(model.uid())));
        return instance;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(DataUtilsChannel::LayerInstanceData, exception);
        return Object();
    }
}

} // namespace Qvx
