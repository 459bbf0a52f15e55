/*
 * Narrows two indexes from both ends, so a text of nothing but blanks comes back empty.
 */
#include "settings/StrFns.h"

QString TrimControl(const QString& S)
{
    const auto IsBlank = [](QChar C) { return C.unicode() <= 0x20; };
    qsizetype First = 0;
    qsizetype Last = S.size();
    while (First < Last && IsBlank(S[First]))
        ++First;
    while (Last > First && IsBlank(S[Last - 1]))
        --Last;
    return S.mid(First, Last - First);
}
