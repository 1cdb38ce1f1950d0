// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A private home for one test program: HOME and the XDG folders point into a temporary
// folder, so nothing a test does reaches the user's own files. Created before the
// application object (see LUMORA_TEST_MAIN).
class TestEnvironment final
{
public:
    TestEnvironment();
    Q_DISABLE_COPY_MOVE(TestEnvironment)

    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

// Fresh folder under the environment's root for one test case.
QString makeTestFolder(const QString &name);
// Writes `content` as `fileName` into a fresh test folder named `folder`; returns its path.
QString writeTestFile(const QString &folder, const QString &fileName, const QByteArray &content);
// Records a fresh pair of resource and documents folders in AppPaths. Their settings keep
// the tool updates on this machine (see keepToolUpdatesLocal).
void useFreshAppPaths();
// Writes settings into `resourceDirectory` that turn automatic tool updates off and point the
// release pages at a closed port of 127.0.0.1, so that no test asks the internet for tools.
// Tests of the updates write their own.
void keepToolUpdatesLocal(const QString &resourceDirectory);

#define LUMORA_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                  \
    {                                                                                                \
        TestEnvironment environment;                                                                 \
        QCoreApplication app(argc, argv);                                                            \
        TestClass test;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                   \
        return QTest::qExec(&test, argc, argv);                                                      \
    }
