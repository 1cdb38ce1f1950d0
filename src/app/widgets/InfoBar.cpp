// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/InfoBar.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "widgets/CloseButton.h"
#include "widgets/SvgIcon.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
// The bar is at most this wide; place() narrows it on small windows but never below 200 pixels.
constexpr int maximumBarWidth = 560;
constexpr int iconSize = 18;

// Background colour, icon colour and icon resource path for one severity at one palette
// brightness; the asset path goes to SvgIcon.
struct SeverityLook
{
    QColor background;
    QColor icon;
    const char *asset;
};

// Success, warning and error have fixed colours for a light and a dark palette. Info, and any
// value the switch does not return for, falls through to a neutral background with the theme's
// accent colour as the icon colour. Warning reuses the info icon.
SeverityLook lookFor(InfoBar::Severity severity, bool dark)
{
    switch (severity) {
    case InfoBar::Severity::success:
        return {dark ? QColor(0x39, 0x3D, 0x1B) : QColor(0xDF, 0xF6, 0xDD),
                dark ? QColor(0x6C, 0xCB, 0x5F) : QColor(0x0F, 0x7B, 0x0F), "assets/svg/ic_check.svg"};
    case InfoBar::Severity::warning:
        return {dark ? QColor(0x43, 0x35, 0x19) : QColor(0xFF, 0xF4, 0xCE),
                dark ? QColor(0xFC, 0xE1, 0x00) : QColor(0x9D, 0x5D, 0x00), "assets/svg/ic_info.svg"};
    case InfoBar::Severity::error:
        return {dark ? QColor(0x44, 0x27, 0x26) : QColor(0xFD, 0xE7, 0xE9),
                dark ? QColor(0xFF, 0x99, 0xA4) : QColor(0xC4, 0x2B, 0x1C), "assets/svg/ic_cancel.svg"};
    case InfoBar::Severity::info:
        break;
    }
    return {dark ? QColor(0x2D, 0x2D, 0x2D) : QColor(0xF4, 0xF4, 0xF4), AppTheme::accentColor(),
            "assets/svg/ic_info.svg"};
}

bool isDarkPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}
} // namespace

// Only std::exception and what derives from it is caught. The localized error word becomes the
// title and what() the content, shown for the default duration.
bool InfoBar::runOrShow(QWidget *host, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        qWarning() << "Cannot do what was asked:" << error.what();
        display(host, l10n().error(), Severity::error, QString::fromUtf8(error.what()));
        return false;
    }
}

InfoBar *InfoBar::display(QWidget *host, const QString &title, Severity severity, const QString &content,
                          int durationMs)
{
    // The bar is parented to the top-level window rather than to host, so it is placed against the
    // whole window and current() finds it again.
    QWidget *window = host->window();
    // One bar per window: the visible one is closed, and WA_DeleteOnClose then deletes it.
    if (InfoBar *previous = current(host))
        previous->close();
    auto *bar = new InfoBar(window, title, severity, content);
    // Zero or a negative value starts no timer, so the bar stays until its close button or a newer
    // bar closes it.
    if (durationMs > 0) {
        bar->m_timer.setSingleShot(true);
        bar->m_timer.setInterval(durationMs);
        connect(&bar->m_timer, &QTimer::timeout, bar, &QWidget::close);
        bar->m_timer.start();
    }
    // Placed before it is shown so it appears at its final position; raise() puts it above sibling
    // widgets created later.
    bar->place();
    bar->show();
    bar->raise();
    // Sent to assistive technology as an alert, so screen readers speak it without focus moving to
    // it.
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return bar;
}

InfoBar *InfoBar::current(QWidget *host)
{
    // Only direct children of the window are searched, matching how display() parents bars; hidden
    // bars are skipped because they are closing.
    const auto bars = host->window()->findChildren<InfoBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (InfoBar *bar : bars)
        if (!bar->isHidden())
            return bar;
    return nullptr;
}

InfoBar::InfoBar(QWidget *window, const QString &title, Severity severity, const QString &content)
    : QFrame(window), m_titleText(title), m_contentText(content), m_severity(severity)
{
    setObjectName(QStringLiteral("InfoBar"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With content the name reads "title: content", otherwise just the title.
    setAccessibleName(content.isEmpty() ? title : title + QStringLiteral(": ") + content);
    // Brightness is judged from the palette inherited from the window, before setPalette below
    // replaces its Window colour.
    const bool dark = isDarkPalette(palette());
    const SeverityLook look = lookFor(severity, dark);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(SvgIcon::pixmap(QString::fromLatin1(look.asset), look.icon, iconSize, devicePixelRatioF()));
    icon->setFixedSize(iconSize, iconSize);
    row->addWidget(icon);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("InfoBarTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    row->addWidget(titleLabel);
    if (!content.isEmpty()) {
        auto *contentLabel = new QLabel(content, this);
        contentLabel->setObjectName(QStringLiteral("InfoBarContent"));
        contentLabel->setWordWrap(true);
        contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        row->addWidget(contentLabel, 1);
    } else {
        // Without content a stretch takes the spare width, so the close button stays at the right
        // edge.
        row->addStretch(1);
    }
    m_close = new CloseButton(14, this);
    m_close->setObjectName(QStringLiteral("InfoBarClose"));
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(m_close);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, look.background);
    // paintEvent fills the rounded shape with this Window colour.
    setPalette(colours);
    // Resizes of the window reach eventFilter, which keeps the bar centred at the bottom.
    window->installEventFilter(this);
}

void InfoBar::place()
{
    QWidget *window = parentWidget();
    // For example, a 400-pixel window gives 400 − 48 = 352. A 220-pixel window gives 172, which is
    // raised to 200.
    const int width = std::min(maximumBarWidth, window->width() - 2 * bottomMargin);
    setFixedWidth(std::max(width, 200));
    // With the width fixed, adjustSize finds the height that the wrapped content needs before the
    // bar is moved.
    adjustSize();
    move((window->width() - this->width()) / 2, window->height() - height() - bottomMargin);
}

bool InfoBar::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the parent window repositions the bar; the event is passed on and never
    // consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void InfoBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the one-pixel antialiased outline falls on pixel centres
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, palette().color(QPalette::Window));
    // The outline is the text colour at 12% opacity, so it shows on both light and dark palettes.
    QColor outline = palette().color(QPalette::Text);
    outline.setAlphaF(0.12);
    painter.setPen(outline);
    painter.drawPath(shape);
}

void InfoBar::closeEvent(QCloseEvent *event)
{
    // Stopping the timer keeps a pending timeout from closing the bar again. closed is emitted
    // before the base class handles the event.
    m_timer.stop();
    Q_EMIT closed();
    QFrame::closeEvent(event);
}
