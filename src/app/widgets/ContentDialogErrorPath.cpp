// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ContentDialogErrorPath.h"

#include "base/Localization.h"
#include "util/TextUtils.h"
#include "widgets/CloseButton.h"
#include "widgets/CustomTextButton.h"
#include "widgets/SvgIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Builds on ContentDialog's body and button bar: a header row, a coloured panel with picture and
// texts, and one OK button. setTitle is never called, so the base title label stays hidden and the
// header row stands in for it.
ContentDialogErrorPath::ContentDialogErrorPath(QWidget *parent, const QString &detailText) : ContentDialog(parent)
{
    setObjectName(QStringLiteral("ContentDialogErrorPath"));
    // Capped at 600 by 400; the message and detail wrap within that width.
    setMaximumSize(maximumWidth, maximumHeight);
    // The heading is a fixed prefix followed by the localized word for error in capitals; it
    // serves as both the window title and the visible heading.
    const QString heading = QStringLiteral("Lumora Downloader - ") + l10n().error().toUpper();
    setWindowTitle(heading);
    // A window colour with lightness below 128 counts as a dark theme, which picks the panel
    // colour below.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;

    // Header: the logo and the title centred, the close icon at the right.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *logo = new QLabel(this);
    logo->setPixmap(SvgIcon::image(QStringLiteral("assets/images/logo.svg"), 40, devicePixelRatioF()));
    auto *title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("ErrorDialogHeading"));
    QFont headingFont = title->font();
    headingFont.setWeight(QFont::DemiBold);
    title->setFont(headingFont);
    m_close = new CloseButton(16, this);
    m_close->setObjectName(QStringLiteral("ErrorDialogClose"));
    // The close icon rejects while OK accepts, so a caller can tell them apart by the result.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Equal stretches on both sides keep the logo and heading centred in the space left of the
    // close button, which sits at the far right.
    header->addStretch(1);
    header->addWidget(logo);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_close);
    body()->addLayout(header);

    // Body: the picture and the two texts, centred on a grey (light) or black (dark) panel.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ErrorDialogPanel"));
    panel->setAutoFillBackground(true);
    QPalette panelColours = panel->palette();
    panelColours.setColor(QPalette::Window, dark ? QColor(Qt::black) : QColor(0xF0, 0xF0, 0xF0));
    panel->setPalette(panelColours);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(24, 20, 24, 20);
    panelColumn->setSpacing(8);
    auto *picture = new QLabel(panel);
    picture->setPixmap(SvgIcon::image(QStringLiteral("assets/images/error.svg"), 80, devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    auto *message = new QLabel(uppercaseFirst(l10n().anErrorHasOccurred()), panel);
    message->setObjectName(QStringLiteral("ErrorDialogMessage"));
    QFont messageFont = message->font();
    messageFont.setPointSize(18);
    messageFont.setBold(true);
    message->setFont(messageFont);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // An empty detail falls back to the localized default text.
    auto *detail = new QLabel(detailText.isEmpty() ? uppercaseFirst(l10n().cantResloveMediaSource()) : detailText, panel);
    detail->setObjectName(QStringLiteral("ErrorDialogDetail"));
    QFont detailFont = detail->font();
    detailFont.setPointSize(12);
    detail->setFont(detailFont);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    // A fixed grey, the same in light and dark themes.
    detail->setStyleSheet(QStringLiteral("color: #8A8A8A;"));
    panelColumn->addWidget(picture);
    panelColumn->addWidget(message);
    panelColumn->addWidget(detail);
    body()->addWidget(panel, 1);
    // The accessible name and description carry the message and detail, since the base title was
    // never set.
    setAccessibleName(message->text());
    setAccessibleDescription(detail->text());

    m_ok = addButton(l10n().ok(), true);
    connect(m_ok, &CustomTextButton::clicked, this, &QDialog::accept);
    // OK holds focus, so the keyboard lands on it when the dialog opens.
    m_ok->setFocus();
}
