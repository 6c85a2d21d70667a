/*
 * Wires two objects together at run time by comparing method signatures in their meta-objects. One
 * function looks for receiver methods with an "on_" prefix, the other for identical signatures.
 * Neither asks for unique connections, so calling one twice for the same pair makes each matched
 * method run twice per signal.
 */
#include "utils/src/SignalConnections.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace Qvx {

void connectSlotsByName(QObject* sender, QObject* receiver)
{
    if (!receiver || !sender)
        return;
    const LogChannel& channel = LogChannels::signalSlot();
    const QMetaObject* senderMeta = sender->metaObject();
    const QMetaObject* receiverMeta = receiver->metaObject();
    for (int i = 0; i < receiverMeta->methodCount(); ++i) {
        const QMetaMethod method = receiverMeta->method(i);
        const QByteArray signature = method.methodSignature();
        if (!signature.startsWith("on_"))
            continue;
        // "on_clicked(bool)" becomes "clicked(bool)". The argument list is part of the lookup, so
        // "on_clicked()" does not find that signal.
        const QByteArray signalSignature = signature.mid(3);
        const int signalIndex = senderMeta->indexOfSignal(signalSignature.constData());
        if (signalIndex < 0) {
            logDebugWarning(channel) << QStringLiteral("Qvx::connectSlotsByName: No matching signal for %1")
                                            .arg(QString::fromLatin1(signalSignature));
            continue;
        }
        QObject::connect(sender, senderMeta->method(signalIndex), receiver, method, Qt::AutoConnection);
    }
}

void connectSignalsByName(QObject* sender, QObject* receiver)
{
    if (!receiver || !sender)
        return;
    // The first of the receiver's classes that derives directly from QWidget or QObject: methods from
    // its offset on are the receiver's own.
    const QMetaObject* meta = receiver->metaObject();
    int offset = meta->methodOffset();
    // The offset is taken before each step up, so it ends as that of the topmost class below the
    // base. For a class derived from Base, itself derived from QWidget, that is Base's offset, and
    // the methods of both classes are covered.
    while (meta && qstrcmp(meta->className(), "QWidget") != 0 && meta != &QObject::staticMetaObject) {
        offset = meta->methodOffset();
        meta = meta->superClass();
    }
    const QMetaObject* senderMeta = sender->metaObject();
    const QMetaObject* receiverMeta = receiver->metaObject();
    // Starting at the offset keeps inherited members such as deleteLater() from being matched.
    // Signals count as methods here, so a receiver's signal with the same signature is connected
    // too.
    for (int i = offset; i < receiverMeta->methodCount(); ++i) {
        const QMetaMethod method = receiverMeta->method(i);
        const int signalIndex = senderMeta->indexOfSignal(method.methodSignature().constData());
        if (signalIndex >= 0)
            QObject::connect(sender, senderMeta->method(signalIndex), receiver, method, Qt::AutoConnection);
    }
}

} // namespace Qvx
