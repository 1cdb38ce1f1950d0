// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// An X display of the test's own (Xvfb with Mesa's software OpenGL), for widgets that need a
// real window and OpenGL. Started before the application object; points DISPLAY and the Qt
// platform at it.
class XvfbDisplay final
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    Q_DISABLE_COPY_MOVE(XvfbDisplay)

    // False when Xvfb cannot run here (the tests then skip what needs it).
    bool start(const QString &screen = QStringLiteral("1280x800x24"));
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// For tests of widgets that draw with OpenGL: a QApplication on a private Xvfb display.
#define LUMORA_XVFB_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char **argv)                                                                  \
    {                                                                                                \
        TestEnvironment environment;                                                                 \
        XvfbDisplay display;                                                                         \
        if (!display.start())                                                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                  \
        QApplication app(argc, argv);                                                                \
        TestClass test;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                   \
        return QTest::qExec(&test, argc, argv);                                                      \
    }
