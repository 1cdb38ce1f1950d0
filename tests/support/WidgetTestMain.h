// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestEnvironment.h"

#include <QApplication>

// For tests of screens and widgets: a QApplication (offscreen under CTest) in a private home.
#define LUMORA_WIDGET_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char **argv)                                                                  \
    {                                                                                                \
        TestEnvironment environment;                                                                 \
        QApplication app(argc, argv);                                                                \
        TestClass test;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                   \
        return QTest::qExec(&test, argc, argv);                                                      \
    }
