// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreFaults.h"
#include "WidgetTestMain.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "model/DownloadStatus.h"
#include "services/FolderEntries.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {
// Download status codes as the store keeps them; the tests below also use 5 for a record being
// processed.
constexpr qint64 kFetching = 0, kDownloading = 1, kPaused = 2, kSuccessful = 3, kFailed = 4;

QString metaWithTitle(const QString &title)
{
    // The title appears both as the title and in the thumbnail's file name; a duration of 61 is
    // included too.
    return QStringLiteral("{\"title\": \"%1\", \"thumbnail\": \"http://127.0.0.1:9/%1.jpg\", \"duration\": 61}")
        .arg(title);
}
} // namespace

class FolderListModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;
    QString m_folder;

    // The defaults put the record in the "all" and Download roots. A null metaData picks
    // metaWithTitle, while an empty but non-null one is stored as is.
    qint64 add(qint64 status, const QString &title, const QString &format = QStringLiteral("mp4"),
               const QString &metaData = {}, QList<qint64> folders = {RootFolderId::all, RootFolderId::download})
    {
        YdlFile file(format, QString(), 0, status, title, QStringLiteral("5-3-2024"), QStringLiteral("https://x/") + title,
                     QStringLiteral("720"));
        file.setMetaData(metaData.isNull() ? metaWithTitle(title) : metaData);
        m_store->addFile(file, folders);
        return file.id;
    }

    // The rows the Download folder lists now.
    void showDownloads(FolderListModel &model)
    {
        // FolderEntries reads the ids and sub-folders that the Download root would show, in the
        // order it lists them.
        const FolderEntries entries = FolderEntries::read(*m_store, RootFolderId::download);
        model.setEntries(entries.fileIds, entries.folders);
    }

    static QList<qint64> idsOf(const FolderListModel &model)
    {
        QList<qint64> ids;
        // Uses only the id role, which the model can answer without reading the record.
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(model.index(row).data(FolderListRole::id).toLongLong());
        return ids;
    }

private Q_SLOTS:
    // English texts are loaded so that the display and accessible strings below can be compared
    // literally.
    void initTestCase() { installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en")))); }

    // A new folder per test gives each test an empty store.
    void init()
    {
        m_folder = makeTestFolder(QStringLiteral("model"));
        m_store = LibraryStore::open(m_folder + QStringLiteral("/store"));
    }

    void cleanup() { m_store.reset(); }

    // A library that cannot be read (a damaged or busy file) never throws out of the model,
    // neither while a view paints it nor when a record changes: rows read before keep their
    // record, the others stay empty, and all are read again once the library answers.
    void aFailingLibraryLeavesTheRowsAsCached()
    {
        const qint64 first = add(kSuccessful, QStringLiteral("first"));
        add(kSuccessful, QStringLiteral("second"));
        FolderListModel model(*m_store);
        // Reading the title here caches the record of "first" before the library starts to fail.
        model.setEntries({first}, {});
        QCOMPARE(model.index(0).data(FolderListRole::title).toString(), QStringLiteral("first"));
        YdlFolder sub(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Sub"), qint64(YdlFolderType::defaultFolder));
        m_store->addFolder(sub);
        const FolderEntries entries = FolderEntries::read(*m_store, RootFolderId::download);
        StoreFaults faults(*m_store);
        // From here on, reading file records fails until restoreFiles.
        faults.hideFiles();
        model.setEntries(entries.fileIds, {sub});
        const QRegularExpression failure(QStringLiteral("^Cannot read the list's records:"));
        // Exactly one warning is expected, however many rows the view and the calls below ask for.
        QTest::ignoreMessage(QtWarningMsg, failure); // logged once, whatever is asked meanwhile

        FolderListView view;
        view.setRowDelegate(new FolderListDelegate(FolderListStyle::Form::full, 1.0, nullptr, &view));
        view.setModel(&model);
        view.resize(800, 400);
        QVERIFY(!view.grab().isNull());
        // Newest first: "second" is row 0, "first" row 1, and the sub-folder comes after the files
        // at row 2.
        const int secondRow = 0, firstRow = 1, folderRow = 2;
        QCOMPARE(model.index(firstRow).data(FolderListRole::title).toString(), QStringLiteral("first"));
        // "second" was never read before the failure, so it has no title.
        QVERIFY(!model.index(secondRow).data(FolderListRole::title).isValid());
        QVERIFY(!model.index(folderRow).data(FolderListRole::folderFileCount).isValid());
        // Refreshing a file while the library fails must not throw either.
        model.refreshFile(first);

        faults.restoreFiles();
        // QTRY because the rows are read again only once the library answers, not at once.
        QTRY_COMPARE(model.index(secondRow).data(FolderListRole::title).toString(), QStringLiteral("second"));
        QCOMPARE(model.index(firstRow).data(FolderListRole::title).toString(), QStringLiteral("first"));
        // The sub-folder holds no files, so its count reads 0 once it can be read.
        QCOMPARE(model.index(folderRow).data(FolderListRole::folderFileCount).toLongLong(), 0);
    }

    void rowsFollowTheStoreInPlace()
    {
        for (int i = 1; i <= 5; ++i)
            add(kSuccessful, QStringLiteral("clip%1").arg(i));
        FolderListModel model(*m_store);
        // The tester checks the model's signals and indexes against Qt's rules after every change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        showDownloads(model);
        // Records get ids 1 to 5 in order, and the Download list shows them newest first.
        QCOMPARE(idsOf(model), (QList<qint64>{5, 4, 3, 2, 1}));

        // A new record comes in at the top: one row inserted, the others stay.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const qint64 added = add(kFetching, QStringLiteral("new"));
        showDownloads(model);
        QCOMPARE(idsOf(model), (QList<qint64>{added, 5, 4, 3, 2, 1}));
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries (parent, first, last): first and last are both 0, one row at the
        // top.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 0);

        // Two removed, one in the middle and the last.
        m_store->deleteFile(3);
        // In [added, 5, 4, 3, 2, 1] the rows of 3 and 1 are not next to each other, so two
        // separate removals are expected.
        m_store->deleteFile(1);
        showDownloads(model);
        QCOMPARE(idsOf(model), (QList<qint64>{added, 5, 4, 2}));
        QCOMPARE(removed.size(), 2);
        QCOMPARE(reset.size(), 0);

        // Nothing changed: no signal at all.
        QSignalSpy anything(&model, &QAbstractItemModel::dataChanged);
        showDownloads(model);
        QCOMPARE(anything.size(), 0);

        // A new order cannot be had by inserting and removing: the list starts afresh.
        model.setEntries({2, 4, 5, added}, {});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(idsOf(model), (QList<qint64>{2, 4, 5, added}));
    }

    void oneChangedRecordRepaintsOneRow()
    {
        const qint64 first = add(kDownloading, QStringLiteral("one"));
        add(kDownloading, QStringLiteral("two"));
        FolderListModel model(*m_store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        showDownloads(model);
        const int row = model.rowOfFile(first);
        // "two" is newer and takes row 0, so "one" is row 1.
        QCOMPARE(row, 1);
        QCOMPARE(model.index(row).data(FolderListRole::percent).toDouble(), 0.0);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        YdlFile record = *m_store->getFile(first);
        record.percentDownloaded = 30;
        m_store->updateFile(record);
        model.refreshFile(first);
        // One dataChanged whose top-left and bottom-right are both this row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), row);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), row);
        QCOMPARE(model.index(row).data(FolderListRole::percent).toDouble(), 30.0);

        // Live progress between the stored steps: the percentage only.
        model.setProgress(first, 42.6);
        QCOMPARE(changed.size(), 2);
        const auto roles = changed.at(1).at(2).value<QList<int>>();
        QVERIFY(roles.contains(FolderListRole::percent));
        QCOMPARE(model.index(row).data(FolderListRole::percent).toDouble(), 42.6);
        // The accessible text rounds the live value: 42.6 reads as 43%.
        QVERIFY(model.index(row).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("43%")));

        // The record paused: the bar freezes at the stored value, the live one is dropped.
        record = *m_store->getFile(first);
        record.status = kPaused;
        record.percentDownloaded = 42.6;
        m_store->updateFile(record);
        model.refreshFile(first);
        // For a paused record the late value is ignored and the bar keeps the stored 42.6.
        model.setProgress(first, 50); // a late line from the stopped tool
        QCOMPARE(model.index(row).data(FolderListRole::percent).toDouble(), 42.6);

        // Records not listed cost nothing.
        changed.clear();
        // Unknown ids are ignored without a signal.
        model.refreshFile(999);
        model.setProgress(999, 10);
        QCOMPARE(changed.size(), 0);
    }

    void finishedFileThatIsGoneShowsAsFailed()
    {
        const QString path = m_folder + QStringLiteral("/done.mp4");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("media");
        file.close();
        const qint64 id = add(kSuccessful, QStringLiteral("done"));
        YdlFile record = *m_store->getFile(id);
        // The record gets a real path so that whether its file exists can be checked.
        record.path = path;
        m_store->updateFile(record);

        FolderListModel model(*m_store);
        showDownloads(model);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(FolderListRole::shownStatus).toLongLong(), kSuccessful);
        QVERIFY(row.data(FolderListRole::fileExists).toBool());

        QVERIFY(QFile::remove(path));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Rechecking notices the missing file and repaints the one row.
        model.recheckFiles();
        QCOMPARE(changed.size(), 1);
        // The stored status stays successful; only the shown status turns failed.
        QCOMPARE(row.data(FolderListRole::status).toLongLong(), kSuccessful);
        QCOMPARE(row.data(FolderListRole::shownStatus).toLongLong(), kFailed);
        QVERIFY(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("File does not exist")));
    }

    void brokenMetadataStillGivesARow_data()
    {
        QTest::addColumn<QString>("metaData");
        QTest::newRow("empty object") << QStringLiteral("{}");
        QTest::newRow("not JSON") << QStringLiteral("{\"title\": ");
        QTest::newRow("title of the wrong type") << QStringLiteral("{\"title\": 12, \"thumbnail\": [\"x\"]}");
        // Built from an empty Latin-1 string, so the string is empty but not null and add stores
        // it instead of metaWithTitle.
        QTest::newRow("nothing") << QString(QLatin1String(""));
    }
    void brokenMetadataStillGivesARow()
    {
        QFETCH(QString, metaData);
        // A running download has no stored title yet: only its metadata could give one.
        add(kDownloading, QString(), QStringLiteral("mp3"), metaData);
        FolderListModel model(*m_store);
        showDownloads(model);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(FolderListRole::title).toString(), QString());
        QCOMPARE(row.data(FolderListRole::thumbnailUrl).toString(), QString());
        // With no title anywhere, the display text falls back to the placeholder.
        QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("Lumora Video will be here"));
    }

    void accessibleTextSaysWhatTheRowShows_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("notSaid");
        QTest::newRow("fetching") << kFetching << 0.0 << QString() << QStringList{QStringLiteral("1."), QStringLiteral("Prepare")}
                                  << QStringList{QStringLiteral("%")};
        QTest::newRow("downloading") << kDownloading << 42.6 << QString()
                                     << QStringList{QStringLiteral("Download"), QStringLiteral("43%")} << QStringList{};
        QTest::newRow("paused") << kPaused << 12.4 << QString() << QStringList{QStringLiteral("Paused"), QStringLiteral("12%")}
                                << QStringList{};
        // Only the failed row carries an error text, and the accessible text must repeat its end.
        QTest::newRow("failed") << kFailed << 0.0 << QStringLiteral("Error! An error occurred. Please try again later")
                                << QStringList{QStringLiteral("Failed"), QStringLiteral("Please try again later")}
                                << QStringList{QStringLiteral("%")};
        QTest::newRow("processing") << qint64(5) << 100.0 << QString() << QStringList{QStringLiteral("Processing")}
                                    << QStringList{QStringLiteral("%")};
    }
    void accessibleTextSaysWhatTheRowShows()
    {
        QFETCH(qint64, status);
        QFETCH(double, percent);
        QFETCH(QString, error);
        QFETCH(QStringList, said);
        QFETCH(QStringList, notSaid);
        const qint64 id = add(status, QStringLiteral("Title"));
        YdlFile record = *m_store->getFile(id);
        // Percent and error are set after add, because add always stores a percentage of 0 and no
        // error.
        record.percentDownloaded = percent;
        record.error = error;
        m_store->updateFile(record);
        FolderListModel model(*m_store);
        showDownloads(model);
        const QString text = model.index(0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(text.contains(QStringLiteral("Title")), qPrintable(text));
        for (const QString &part : std::as_const(said))
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString &part : std::as_const(notSaid))
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    void foldersFollowTheFiles()
    {
        const qint64 file = add(kSuccessful, QStringLiteral("in folder"));
        YdlFolder trips(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Trips"),
                        qint64(YdlFolderType::defaultFolder));
        trips.parentFolderId = RootFolderId::collections;
        m_store->addFolder(trips);
        YdlFile record = *m_store->getFile(file);
        // Adding the same record again with trips makes the file a member of that folder too.
        m_store->addFile(record, {trips.id});

        FolderListModel model(*m_store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Files come first and folders after, so trips is row 1.
        model.setEntries({file}, {trips});
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex folderRow = model.index(1);
        QCOMPARE(folderRow.data(FolderListRole::kind).toInt(), int(FolderListRowKind::folder));
        // The number role is 2 for row index 1, counting from one.
        QCOMPARE(folderRow.data(FolderListRole::number).toInt(), 2);
        QCOMPARE(folderRow.data(FolderListRole::title).toString(), QStringLiteral("Trips"));
        // The count includes the one file put into trips above.
        QCOMPARE(folderRow.data(FolderListRole::folderFileCount).toLongLong(), 1);
        QCOMPARE(folderRow.data(FolderListRole::id).toLongLong(), trips.id);
        QCOMPARE(model.folderAt(1)->name, QStringLiteral("Trips"));
        QVERIFY(!model.fileAt(1));

        // A renamed folder keeps its row; a new one is added after it.
        trips.name = QStringLiteral("Trips 2024");
        YdlFolder lectures(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Lectures"),
                           qint64(YdlFolderType::defaultFolder));
        lectures.parentFolderId = RootFolderId::collections;
        m_store->addFolder(lectures);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The rename keeps trips' row, and lectures is appended after it, so the model does not
        // reset.
        model.setEntries({file}, {trips, lectures});
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.index(1).data(FolderListRole::title).toString(), QStringLiteral("Trips 2024"));
        QCOMPARE(model.index(2).data(FolderListRole::title).toString(), QStringLiteral("Lectures"));
        // And the file goes, the folders stay.
        model.setEntries({}, {trips, lectures});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0).data(FolderListRole::kind).toInt(), int(FolderListRowKind::folder));
    }

    // A folder's list read in pages: each page of files comes in below the files before it
    // and above the sub-folders, and every row is found by its record.
    void pagesOfFilesComeInAboveTheFolders()
    {
        YdlFolder trips(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Trips"),
                        qint64(YdlFolderType::defaultFolder));
        trips.parentFolderId = RootFolderId::collections;
        m_store->addFolder(trips);
        YdlFolder day(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Day one"),
                      qint64(YdlFolderType::defaultFolder));
        day.parentFolderId = trips.id;
        m_store->addFolder(day);
        QList<qint64> files;
        for (int i = 0; i < 7; ++i)
            files.append(add(kSuccessful, QStringLiteral("clip %1").arg(i), QStringLiteral("mp4"), {}, {trips.id}));

        FolderListModel model(*m_store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first page of 3 in trips gives the first three files in the order they were added.
        const FolderEntries first = FolderEntries::read(*m_store, trips.id, {}, 3);
        QCOMPARE(first.fileIds, files.mid(0, 3));
        model.setEntries(first.fileIds, first.folders);
        QCOMPARE(model.rowOfFile(files.at(2)), 2);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Each page starts after the last file id the model holds: pages of 3 and then 1 come in,
        // and the empty read that follows ends the loop.
        for (QList<qint64> page; !(page = FolderEntries::readFilesAfter(*m_store, trips.id, model.fileIds().constLast(), 3)).isEmpty();)
            model.appendFiles(page);
        QCOMPARE(reset.size(), 0);
        // Two pages, two insertions, no reset.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(model.fileIds(), files);
        QCOMPARE(model.rowCount(), 8);
        // Seven files take rows 0 to 6, and the sub-folder stays last at row 7.
        QCOMPARE(model.index(7).data(FolderListRole::title).toString(), QStringLiteral("Day one"));
        for (int row = 0; row < files.size(); ++row)
            QCOMPARE(model.rowOfFile(files.at(row)), row);
        QCOMPARE(model.index(6).data(FolderListRole::title).toString(), QStringLiteral("clip 6"));
    }

    void readsOnlyTheRowsItShows()
    {
        for (int i = 0; i < 1000; ++i)
            add(kSuccessful, QStringLiteral("r%1").arg(i), QStringLiteral("mp4"), QStringLiteral("{}"));
        FolderListModel model(*m_store);
        // 300 is the most records the cache may keep at once.
        model.setCacheLimit(300);
        showDownloads(model);
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.cachedRecordCount(), 0);
        // Rows run newest first over ids 1 to 1000, so row 500 is id 1000 − 500 = 500.
        QCOMPARE(model.index(500).data(FolderListRole::id).toLongLong(), 500);
        QCOMPARE(model.cachedRecordCount(), 0); // the id needs no record
        model.index(500).data(FolderListRole::status);
        // Reading the status loads a record, at most one page of them.
        QVERIFY(model.cachedRecordCount() > 0);
        QVERIFY(model.cachedRecordCount() <= FolderListModel::pageSize);
        // Reading every row keeps the cache bounded, and the last rows read are still there.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row).data(FolderListRole::status).toLongLong(), kSuccessful);
        QVERIFY(model.cachedRecordCount() <= 300);
        // Row 999 is the oldest record, id 1; it was read last, so it is still cached.
        QCOMPARE(model.fileAt(999)->id, 1);
    }

    void playingRowIsMarked()
    {
        const qint64 a = add(kSuccessful, QStringLiteral("a"));
        const qint64 b = add(kSuccessful, QStringLiteral("b"));
        FolderListModel model(*m_store);
        showDownloads(model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setPlaying(a, true);
        // The row just set playing with animation reports both states.
        QVERIFY(model.index(model.rowOfFile(a)).data(FolderListRole::playingAnimated).toBool());
        QVERIFY(!model.index(model.rowOfFile(b)).data(FolderListRole::playing).toBool());
        // The second call moves playing from a to b, this time without animation.
        model.setPlaying(b, false);
        QVERIFY(!model.index(model.rowOfFile(a)).data(FolderListRole::playing).toBool());
        QVERIFY(model.index(model.rowOfFile(b)).data(FolderListRole::playing).toBool());
        QVERIFY(!model.index(model.rowOfFile(b)).data(FolderListRole::playingAnimated).toBool());
        // Three signals: a when it started, then a and b when it moved.
        QCOMPARE(changed.size(), 3); // a, then a and b
    }

    void runningElsewhereIsAskedWhenRead()
    {
        const qint64 mine = add(kDownloading, QStringLiteral("mine"));
        const qint64 theirs = add(kDownloading, QStringLiteral("theirs"));
        const qint64 done = add(kSuccessful, QStringLiteral("done"));
        FolderListModel model(*m_store);
        QList<qint64> asked;
        // The callback records every id it is asked about; theirs and done are claimed to run
        // elsewhere.
        model.setOwnedElsewhere([&asked, theirs, done](qint64 id) {
            asked.append(id);
            return id == theirs || id == done;
        });
        showDownloads(model);
        QVERIFY(!model.index(model.rowOfFile(mine)).data(FolderListRole::runningElsewhere).toBool());
        QVERIFY(model.index(model.rowOfFile(theirs)).data(FolderListRole::runningElsewhere).toBool());
        // A finished record runs nowhere.
        QVERIFY(!model.index(model.rowOfFile(done)).data(FolderListRole::runningElsewhere).toBool());
        // The model never asked about the finished record, so the callback's answer for done
        // played no part.
        QVERIFY(!asked.contains(done));
    }
};

LUMORA_WIDGET_TEST_MAIN(FolderListModelTest)
#include "FolderListModelTest.moc"
