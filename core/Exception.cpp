#include "core/Exception.h"

Exception::Exception(const QString& Message) : FMessage(Message), FUtf8(Message.toStdString()) {}

QString ShortQuote(const QString& Text)
{
    constexpr qsizetype Longest = 40;
    if (Text.size() <= Longest)
        return Text;
    // A surrogate pair is never cut in half.
    const qsizetype Cut = Text[Longest - 1].isHighSurrogate() ? Longest - 1 : Longest;
    return Text.first(Cut) + QChar(0x2026);
}
