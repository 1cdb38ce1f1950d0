// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"

#include "base/Localization.h"
#include "data/StorageService.h"
#include "data/TagSettings.h"
#include "pages/TagSettingBox.h"

#include <memory>

// The switch for tags in files: on by default, written at once, and following a change
// another program makes to the shared settings file.
class TagSettingBoxTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesAndFollowsTheSetting()
    {
        const QString folder = makeTestFolder(QStringLiteral("tag-setting"));
        StorageService storage(folder);
        storage.init();
        TagSettingBox box(storage);
        box.show();
        QVERIFY(box.isChecked());
        QCOMPARE(box.text(), l10n().writeTagsIntoFile());
        QCOMPARE(box.accessibleName(), l10n().writeTagsIntoFile());

        box.click();
        QVERIFY(!TagSettings(storage).embedTags());
        storage.flush();
        {
            // `lumora` reads the same file.
            StorageService other(folder);
            other.init();
            QVERIFY(!TagSettings(other).embedTags());
            TagSettings(other).setEmbedTags(true);
            other.flush();
        }
        QTRY_VERIFY(box.isChecked());
        QVERIFY(TagSettings(storage).embedTags());
    }
};

LUMORA_WIDGET_TEST_MAIN(TagSettingBoxTest)
#include "TagSettingBoxTest.moc"
