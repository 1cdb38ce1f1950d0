// SPDX-License-Identifier: GPL-3.0-or-later
// Writes library records and settings as fast as it can until it is killed. Prints the id
// of every committed record, so the test knows what must survive.
#include "data/LibraryStore.h"
#include "data/StorageService.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString directory = QString::fromLocal8Bit(argv[1]);
    auto store = LibraryStore::open(directory + QStringLiteral("/lumora_library"));
    StorageService settings(directory);
    settings.init();
    const QString metaData = QStringLiteral("{\"title\":\"%1\"}").arg(QString(20000, QLatin1Char('x')));
    for (qint64 i = 0;; ++i) {
        YdlFile file(QStringLiteral("mp4"), {}, 0, 1, {}, QStringLiteral("1-1-2025"), QStringLiteral("u"),
                     QStringLiteral("720"));
        file.setMetaData(metaData);
        store->addFile(file, {1, 6, 3});
        file.copyWith({.percentDownloaded = 50.0});
        store->updateFile(file);
        std::printf("%lld\n", static_cast<long long>(file.id));
        std::fflush(stdout);
        settings.setPathDonwload(QStringLiteral("/value-%1-").arg(i) + QString(4000, QLatin1Char('v')));
    }
}
