#pragma once

#include "data/YdlFile.h"
#include "widgets/ContentDialogErrorPath.h"
#include "widgets/Flyout.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ButtonConvertVideo;
class DownloadFlow;
class DownloadProvider;
class LinkInputField;
class MoreSettingButton;
class QLabel;
class ServiceRegistry;

// The top of the explorer: the folder's name on our banner, and below it the link field with
// its paste and format controls, the more-settings button and the download button. It keeps
// the download options (stored at every change) and turns a link into a queued download.
class DownloadBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bannerHeight = 168;

    explicit DownloadBar(ServiceRegistry &registry, QWidget *parent = nullptr);
    ~DownloadBar() override;

    DownloadFlow &flow() { return *m_flow; }
    // The shown folder's display name (empty for a folder that does not exist).
    void setFolderName(const QString &name);
    QString folderName() const { return m_folderName; }

    LinkInputField *linkInputField() const { return m_link; }
    MoreSettingButton *moreSettingButton() const { return m_moreSetting; }
    ButtonConvertVideo *convertButton() const { return m_convert; }
    QLabel *titleLabel() const { return m_title; }
    Flyout *formatFlyout() const { return m_formatFlyout; }
    Flyout *moreSettingFlyout() const { return m_moreSettingFlyout; }
    ContentDialogErrorPath *errorDialog() const { return m_errorDialog; }

    // The download button: with a link in the field, downloads it and empties the field;
    // with an empty field, puts a web link from the clipboard into it (a second press starts it).
    void onConvertPressed();
    // Starts the single-video download of a web link; other texts are ignored.
    void onDowload(const QString &link);
    void onDownloadVideo(const QString &link);
    void dowloadVideo(const YdlFile &record);
    void onShowFormatOptionFlyout();
    void onShowMoreSettingFlyout();
    // The details of a new link could not be fetched.
    void showDialogErrorPath();

Q_SIGNALS:
    // A download was queued: the explorer moves to the Download folder.
    void downloadQueued(qint64 id);
    // A playlist link was given (its flow comes later; for now the bar says so).
    void playlistRequested(const QString &link);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTitle();

    ServiceRegistry &m_registry;
    DownloadProvider &m_provider;
    DownloadFlow *m_flow;
    QString m_folderName;
    QLabel *m_title;
    LinkInputField *m_link;
    MoreSettingButton *m_moreSetting;
    ButtonConvertVideo *m_convert;
    QPointer<Flyout> m_formatFlyout;
    QPointer<Flyout> m_moreSettingFlyout;
    QPointer<ContentDialogErrorPath> m_errorDialog;
    QPixmap m_banner;
};
