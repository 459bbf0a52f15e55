/*
 * Checks that TrimControl strips the characters from U+0000 to U+0020 at both ends of a text.
 */
#include "settings/StrFns.h"

#include <gtest/gtest.h>

TEST(TrimControl, RemovesEverythingUpToSpaceAtBothEndsOnly)
{
    const QString Nbsp(QChar(0xA0));
    struct Case
    {
        QString text;
        QString trimmed;
    };
    // The no-break space U+00A0 and the wide space U+2003 lie above U+0020 and stay, as does a
    // control character inside the text.
    for (const Case& c : {Case{"  a b  ", "a b"},
                          {"\t\r\nabc\x01\x1F", "abc"},
                          {QString(QChar(0)) + "x" + QChar(0), "x"},
                          {"a \x01 b", "a \x01 b"},
                          {Nbsp + "x" + Nbsp, Nbsp + "x" + Nbsp},
                          {QString(QChar(0x2003)) + "x", QString(QChar(0x2003)) + "x"},
                          {"   ", ""},
                          {"", ""}}) {
        EXPECT_EQ(TrimControl(c.text), c.trimmed) << c.text.toStdString();
    }
}
