#pragma once

class QObject;

namespace Qvx {

// Connects each receiver method named "on_<signal>(args)" to the sender's signal "<signal>(args)".
// A method without matching signal is reported on "Signal Slot". A null receiver does nothing.
void connectSlotsByName(QObject* sender, QObject* receiver);

// Connects each method declared by the receiver's own classes (those below QWidget or QObject) to the
// sender's signal of the same signature, when it has one. A null receiver does nothing.
void connectSignalsByName(QObject* sender, QObject* receiver);

} // namespace Qvx
