// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

// The window's folders are layers: a file includes only folders below its own, so nothing
// includes the top (window/) and no two folders include each other.
class AppLayersTest : public QObject
{
    Q_OBJECT

    static QMap<QString, int> layers()
    {
        return {{QStringLiteral("base"), 0},  {QStringLiteral("widgets"), 1},  {QStringLiteral("player"), 2},
                {QStringLiteral("pages"), 2}, {QStringLiteral("explorer"), 3}, {QStringLiteral("window"), 4}};
    }

private Q_SLOTS:
    void everyFolderIncludesOnlyTheLayersBelowIt()
    {
        const QDir app(TestPaths::sourceDir() + QStringLiteral("/../src/app"));
        QVERIFY(app.exists());
        const QMap<QString, int> rank = layers();
        for (const QString &folder : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(rank.contains(folder), qPrintable(QStringLiteral("src/app/%1 has no layer").arg(folder)));

        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"(\\w+)/"),
                                                QRegularExpression::MultilineOption);
        int filesRead = 0;
        QStringList wrong;
        for (const QString &folder : rank.keys()) {
            QDirIterator files(app.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                ++filesRead;
                const QString text = QString::fromUtf8(file.readAll());
                for (const QRegularExpressionMatch &match : include.globalMatch(text)) {
                    const QString target = match.captured(1);
                    if (target != folder && rank.contains(target) && rank.value(target) >= rank.value(folder))
                        wrong.append(app.relativeFilePath(file.fileName()) + QStringLiteral(" includes ") + target +
                                     QLatin1Char('/'));
                }
            }
        }
        QVERIFY(filesRead > 100);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(AppLayersTest)
#include "AppLayersTest.moc"
