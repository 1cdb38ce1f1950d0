// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

// The window's folders are layers: a file includes only folders below its own, so nothing
// includes the top (window/) and no two folders include each other. Only the top looks up the
// application's services; every screen below is given what it uses.
class AppLayersTest : public QObject
{
    Q_OBJECT

    static QMap<QString, int> layers()
    {
        return {{QStringLiteral("base"), 0},  {QStringLiteral("widgets"), 1},  {QStringLiteral("player"), 2},
                {QStringLiteral("pages"), 2}, {QStringLiteral("explorer"), 3}, {QStringLiteral("window"), 4}};
    }

    static QDir appFolder() { return QDir(TestPaths::sourceDir() + QStringLiteral("/../src/app")); }

    // Every include in src/app that names a folder ("base/Router.h"): the file it is in, that
    // file's folder, and what it names.
    struct Include
    {
        QString file;
        QString folder;
        QString target;
    };
    static QList<Include> includes()
    {
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"((\\w+)/[^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        const QDir app = appFolder();
        QList<Include> found;
        for (const QString &folder : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDirIterator files(app.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (!file.open(QIODevice::ReadOnly))
                    qFatal("cannot read %s", qPrintable(file.fileName()));
                const QString text = QString::fromUtf8(file.readAll());
                for (const QRegularExpressionMatch &match : include.globalMatch(text))
                    found.append({app.relativeFilePath(file.fileName()), folder, match.captured(1)});
            }
        }
        return found;
    }

private Q_SLOTS:
    void everyFolderIncludesOnlyTheLayersBelowIt()
    {
        const QDir app = appFolder();
        QVERIFY(app.exists());
        const QMap<QString, int> rank = layers();
        for (const QString &folder : app.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(rank.contains(folder), qPrintable(QStringLiteral("src/app/%1 has no layer").arg(folder)));

        const QList<Include> all = includes();
        QVERIFY(all.size() > 500);
        QStringList wrong;
        for (const Include &include : all) {
            const QString target = include.target.section(QLatin1Char('/'), 0, 0);
            const bool upOrAcross = rank.contains(target) && rank.value(target) >= rank.value(include.folder);
            if (target != include.folder && upOrAcross)
                wrong.append(include.file + QStringLiteral(" includes ") + include.target);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A screen that looked its services up by type would fail only when a row is used, and its
    // constructor would not say what it depends on.
    void onlyTheWindowLooksUpServices()
    {
        QStringList wrong;
        for (const Include &include : includes())
            if (include.folder != QLatin1String("window") &&
                include.target.startsWith(QLatin1String("registry/")))
                wrong.append(include.file + QStringLiteral(" includes ") + include.target);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(AppLayersTest)
#include "AppLayersTest.moc"
