// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// A small desktop of the test's own: an Xvfb display with the openbox window manager, so that
// real windows are mapped, closed and activated as on a user's desktop. Start it before the
// programs that use it; it ends with the object.
class XvfbDesktop final
{
public:
    XvfbDesktop() = default;
    ~XvfbDesktop();
    Q_DISABLE_COPY_MOVE(XvfbDesktop)

    // False, with the reason in `error`, when Xvfb or openbox cannot run.
    bool start(QString *error);
    // ":N", for the DISPLAY of the programs.
    QString display() const { return m_display; }

    // What xwininfo says of the window with that title: "IsViewable", "IsUnMapped",
    // "IsUnviewable", or empty when there is none.
    QString mapState(const QString &title) const;
    // Asks the window manager to close the window with that title, as its close button does.
    bool closeWindow(const QString &title) const;
    // The titles of the windows the window manager lists (mapped or not).
    QStringList managedTitles() const;

private:
    QString run(const QString &program, const QStringList &arguments) const;

    QProcess m_xvfb;
    QProcess m_windowManager;
    QString m_display;
};

// For tests of widgets in real windows that a window manager handles (full screen, minimised):
// a QApplication on a private desktop, with Mesa's software OpenGL. Offscreen when the desktop
// cannot start (the tests then skip what needs it).
#define LUMORA_XVFB_DESKTOP_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char **argv)                                                                  \
    {                                                                                                \
        TestEnvironment environment;                                                                 \
        XvfbDesktop desktop;                                                                         \
        QString reason;                                                                              \
        if (desktop.start(&reason)) {                                                                \
            qputenv("DISPLAY", desktop.display().toUtf8());                                          \
            qputenv("QT_QPA_PLATFORM", "xcb");                                                        \
            qputenv("LIBGL_ALWAYS_SOFTWARE", "1");                                                    \
        } else {                                                                                     \
            qWarning().noquote() << reason;                                                          \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                  \
        }                                                                                            \
        QApplication app(argc, argv);                                                                \
        TestClass test;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                   \
        return QTest::qExec(&test, argc, argv);                                                      \
    }
