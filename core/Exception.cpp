/*
 * Keeps a UTF-8 copy so what() can return a pointer into the object.
 */
#include "core/Exception.h"

Exception::Exception(const QString& Message) : FMessage(Message), FUtf8(Message.toStdString()) {}
