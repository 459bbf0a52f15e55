#pragma once
// Small helpers shared by the test programs.

#include "core/Exception.h"

#include <gtest/gtest.h>
#include <functional>

// Runs Action and checks that it raises the program's exception with exactly Message.
inline ::testing::AssertionResult RaisesMessage(const std::function<void()>& Action,
                                                const QString& Message)
{
    try {
        Action();
    } catch (const Exception& e) {
        if (e.Message() == Message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised \"" << e.Message().toStdString()
                                             << "\" instead of \"" << Message.toStdString() << "\"";
    }
    return ::testing::AssertionFailure()
           << "raised nothing, expected \"" << Message.toStdString() << "\"";
}
