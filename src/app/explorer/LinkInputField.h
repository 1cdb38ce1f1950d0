// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class ButtonFormatDownload;
class DownloadProvider;
class FormattedInputValidator;
class PasteButton;
class QLineEdit;

// The link field of the download bar: the paste control at its start, the one-line text in
// the middle, the format button at its end. Every edit (typing, pasting, a text set from
// elsewhere) loses all white space and leaves the cursor at the end. Its text is the shared
// link text of DownloadProvider, so a link offered by a notification lands here too.
class LinkInputField final : public QFrame
{
    Q_OBJECT
public:
    explicit LinkInputField(DownloadProvider &provider, QWidget *parent = nullptr);
    void retranslate();

    // The text as the field's filters leave it.
    static QString cleanLink(const QString &text);

    QLineEdit *lineEdit() const { return m_edit; }
    PasteButton *pasteButton() const { return m_paste; }
    ButtonFormatDownload *formatButton() const { return m_format; }
    QString text() const;
    void setText(const QString &text);
    // Keyboard focus in the field with its text selected (Ctrl+L).
    void focusLink();

    // The paste control: a web link from the clipboard replaces the text; anything else
    // empties the field. A text holding several links is offered as a batch instead
    // (severalLinksPasted), as is one pasted with the keyboard.
    void onPastePressed();

Q_SIGNALS:
    // The filtered text changed.
    void linkChanged(const QString &text);
    // A pasted text holds several http or https links; the field is left as it was.
    void severalLinksPasted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // True when the clipboard holds several links, which are then offered.
    bool offerSeveralLinks();

    DownloadProvider &m_provider;
    PasteButton *m_paste;
    QLineEdit *m_edit;
    ButtonFormatDownload *m_format;
};
