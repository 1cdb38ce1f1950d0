// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/LastUsedOptions.h"
#include "model/SettingDownloadMapper.h"

#include <QSignalSpy>

// Needed so the options can be a QTest data column in the round-trip test.
Q_DECLARE_METATYPE(SettingDownloadMapper)

class SettingDownloadMapperTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultOptions()
    {
        // A default-built mapper downloads 720p mp4 video with 128k audio quality, has no audio
        // format, and has both time limits switched on.
        const SettingDownloadMapper options;
        QVERIFY(options.dlVideo);
        QCOMPARE(options.vFormat, VideoFormat::mp4);
        QVERIFY(!options.aFormat);
        QCOMPARE(options.vSize, VideoSize::v720p);
        QCOMPARE(options.aBitrate, AudioBitrate::a128k);
        QVERIFY(options.useStartTime && options.useEndTime);
        // An unset audio format prints as null, and enum values print as TypeName.member.
        QCOMPARE(options.toString(),
                 QStringLiteral("YtDlpConfig{ytUrl: , startTime: 00:00:00, endTime: 00:00:00, dlVideo: true, "
                                "dlAudio: false, dlThumbnail: false, dlSubtitles: false, vSize: VideoSize.v720p, "
                                "aBitrate: AudioBitrate.a128k, vFormat: VideoFormat.mp4, aFormat: null}"));
    }

    void memberValuesAndOrder()
    {
        QStringList sizes, bitrates, videoFormats, audioFormats;
        // Each OptionEnum lists its members in declaration order, and optionValue gives the text a
        // record stores, such as 720 or 128k.
        for (const auto &member : OptionEnum<VideoSize>::members)
            sizes.append(optionValue(member.member));
        for (const auto &member : OptionEnum<AudioBitrate>::members)
            bitrates.append(optionValue(member.member));
        for (const auto &member : OptionEnum<VideoFormat>::members)
            videoFormats.append(optionValue(member.member));
        for (const auto &member : OptionEnum<AudioFormat>::members)
            audioFormats.append(optionValue(member.member));
        QCOMPARE(sizes.join(QLatin1Char(',')), QStringLiteral("144,240,360,480,720,1080,1440,2160"));
        QCOMPARE(bitrates.join(QLatin1Char(',')), QStringLiteral("64k,96k,128k,192k,256k,320k"));
        QCOMPARE(videoFormats.join(QLatin1Char(',')), QStringLiteral("mp4,webm,mkv,avi,flv"));
        QCOMPARE(audioFormats.join(QLatin1Char(',')), QStringLiteral("mp3,m4a,wav"));
        // optionIndex gives the position in declaration order: 1080 is sixth in the size list, so
        // its index is 5.
        QCOMPARE(optionIndex(VideoSize::v1080p), 5);
        QVERIFY(downloadStatusFromValue(5) == DownloadStatus::processing);
        // Converting a status value is checked: 5 maps to processing, while 6 throws rather than
        // giving an invalid enum.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, downloadStatusFromValue(6));
    }

    void formatsExcludeEachOther()
    {
        const SettingDownloadMapper defaults;
        // set returns a changed copy; C++20 designated initializers must follow the declaration
        // order of the argument's fields, and these calls write them in alphabetical order.
        const auto audio = defaults.set({.aFormat = AudioFormat::m4a});
        // Choosing an audio format alone clears the video format.
        QVERIFY(!audio.vFormat);
        QCOMPARE(audio.aFormat, AudioFormat::m4a);

        const auto sizeOnly = audio.set({.vSize = VideoSize::v2160p});
        QCOMPARE(sizeOnly.aFormat, AudioFormat::m4a);
        QVERIFY(!sizeOnly.vFormat);
        QCOMPARE(sizeOnly.vSize, VideoSize::v2160p);

        // Giving both formats in one call clears both, so neither side wins.
        const auto both = defaults.set({.aFormat = AudioFormat::mp3, .vFormat = VideoFormat::mkv});
        QVERIFY(!both.vFormat);
        QVERIFY(!both.aFormat);

        // Switching back to video with a video format clears the audio format again.
        const auto back = audio.set({.dlAudio = false, .dlVideo = true, .vFormat = VideoFormat::webm});
        QCOMPARE(back.vFormat, VideoFormat::webm);
        QVERIFY(!back.aFormat);
        QCOMPARE(defaults.vFormat, VideoFormat::mp4); // the original is untouched
    }

    // Stored text that names no known member falls back to 1080p and 128k, not the 720p default of
    // a fresh mapper, and an unknown or empty video format leaves vFormat unset.
    void restoringUnknownStoredValues_data()
    {
        QTest::addColumn<QString>("vSize");
        QTest::addColumn<QString>("aBitrate");
        QTest::addColumn<QString>("vFormat");
        QTest::addColumn<int>("expectedSize");
        QTest::addColumn<int>("expectedBitrate");
        QTest::addColumn<bool>("hasVideoFormat");
        QTest::newRow("known") << QStringLiteral("480") << QStringLiteral("320k") << QStringLiteral("webm")
                               << int(VideoSize::v480p) << int(AudioBitrate::a320k) << true;
        QTest::newRow("unknown") << QStringLiteral("999") << QStringLiteral("100k") << QStringLiteral("mov")
                                 << int(VideoSize::v1080p) << int(AudioBitrate::a128k) << false;
        QTest::newRow("empty") << QString() << QString() << QString() << int(VideoSize::v1080p)
                               << int(AudioBitrate::a128k) << false;
    }
    void restoringUnknownStoredValues()
    {
        QFETCH(QString, vSize);
        QFETCH(QString, aBitrate);
        QFETCH(QString, vFormat);
        QFETCH(int, expectedSize);
        QFETCH(int, expectedBitrate);
        QFETCH(bool, hasVideoFormat);
        SettingDownload stored;
        // Only the three texts are set; the rest of the stored record keeps its defaults.
        stored.vSize = vSize;
        stored.aBitrate = aBitrate;
        stored.vFormat = vFormat;
        const SettingDownloadMapper options = stored.toSettingMapper();
        QCOMPARE(int(options.vSize), expectedSize);
        QCOMPARE(int(options.aBitrate), expectedBitrate);
        QCOMPARE(options.vFormat.has_value(), hasVideoFormat);
        // The stored record sets no start time here, yet the mapper gets 00:00:00.
        QCOMPARE(options.startTime, QStringLiteral("00:00:00"));
    }

    void saveAndLoadRoundTrip_data()
    {
        QTest::addColumn<SettingDownloadMapper>("options");
        const SettingDownloadMapper defaults;
        QTest::newRow("defaults") << defaults;
        QTest::newRow("audio window") << defaults.set({.aBitrate = AudioBitrate::a64k,
                                                       .aFormat = AudioFormat::wav,
                                                       .dlAudio = true,
                                                       .dlVideo = false,
                                                       .endTime = QStringLiteral("00:02:00"),
                                                       .startTime = QStringLiteral("00:01:30"),
                                                       .useEndTime = false,
                                                       .useStartTime = false,
                                                       .ytUrl = QStringLiteral("https://example.org/v")});
        QTest::newRow("large video") << defaults.set({.vFormat = VideoFormat::flv, .vSize = VideoSize::v144p});
    }
    void saveAndLoadRoundTrip()
    {
        QFETCH(SettingDownloadMapper, options);
        // Each row opens a new library, so load before any save returns the plain defaults.
        auto store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        QCOMPARE(LastUsedOptions::load(*store), SettingDownloadMapper{});
        LastUsedOptions::save(*store, options);
        // save writes the record with id 1 and marks it as a yt-dlp download.
        const SettingDownload stored = *store->getSettingDownload(1);
        QCOMPARE(stored.isDownloadYdl, std::optional<bool>(true));
        SettingDownloadMapper expected = options;
        // The link is not kept as a last-used option, so the expected value drops ytUrl; the same
        // holds for the options stored with a file below.
        expected.ytUrl.clear();
        QCOMPARE(LastUsedOptions::load(*store), expected);
        // The same options kept with a download read back the same.
        YdlFile file;
        file.setDownloadOptions(options);
        QCOMPARE(file.downloadOptions(), std::optional<SettingDownloadMapper>(expected));
    }
};

LUMORA_TEST_MAIN(SettingDownloadMapperTest)
#include "SettingDownloadMapperTest.moc"
