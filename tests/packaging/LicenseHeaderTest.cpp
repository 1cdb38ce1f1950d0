// SPDX-License-Identifier: GPL-3.0-or-later
// Every source, build and script file of the project names its licence in its first lines, so a
// file copied out of the tree still says under which terms it may be used.
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {
const QByteArray kLicenceLine = "SPDX-License-Identifier: GPL-3.0-or-later";

bool carriesLicence(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Three lines leave room for a shebang or an opening comment line before the licence line. A
    // file that cannot be opened counts as missing its licence.
    for (int line = 0; line < 3 && !file.atEnd(); ++line) {
        if (file.readLine().contains(kLicenceLine))
            return true;
    }
    return false;
}

bool isSourceFile(const QFileInfo &info)
{
    static const QStringList suffixes{QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("cmake"),
                                      QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("fish")};
    static const QStringList names{QStringLiteral("CMakeLists.txt"), QStringLiteral("Makefile"),
                                   QStringLiteral("_lumora"), QStringLiteral("setup")};
    // Files without a telling suffix are caught by their folder: any file whose own directory ends
    // in /fake-tools. Files in deeper subfolders of it are not caught by this rule.
    return suffixes.contains(info.suffix()) || names.contains(info.fileName())
           || info.absolutePath().endsWith(QLatin1String("/fake-tools"));
}
} // namespace

class LicenseHeaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySourceFileNamesItsLicence()
    {
        // The canonical root keeps the mid() below exact, since each walked path begins with root
        // followed by a slash.
        const QString root = QFileInfo(TestPaths::sourceDir() + QStringLiteral("/..")).canonicalFilePath();
        QStringList missing;
        int checked = 0;
        for (const QString &top : {QStringLiteral("src"), QStringLiteral("tests"), QStringLiteral("bench"),
                                   QStringLiteral("tools"), QStringLiteral("cmake"), QStringLiteral("scripts"),
                                   QStringLiteral("resources/completions")}) {
            // A top folder that does not exist yields no files rather than an error.
            QDirIterator files(root + QLatin1Char('/') + top, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QFileInfo info(files.next());
                if (!isSourceFile(info))
                    continue;
                ++checked;
                if (!carriesLicence(info.filePath()))
                    missing << info.filePath().mid(root.size() + 1);
            }
        }
        for (const QString &name : {QStringLiteral("CMakeLists.txt"), QStringLiteral("Makefile")}) {
            ++checked;
            if (!carriesLicence(root + QLatin1Char('/') + name))
                missing << name;
        }
        QVERIFY2(checked > 0, "no source file found: the source folder is wrong");
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("without a licence line:\n") + missing.join(QLatin1Char('\n'))));
    }
};

LUMORA_TEST_MAIN(LicenseHeaderTest)
#include "LicenseHeaderTest.moc"
