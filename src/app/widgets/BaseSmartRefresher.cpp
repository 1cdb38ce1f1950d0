// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BaseSmartRefresher.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The header follows the pointer at half its speed, up to one and a half of its height.
constexpr int kMaxPull = BaseSmartRefresher::headerHeight * 3 / 2;
} // namespace

// Puts the header above the list in one column. The header starts hidden at zero height, and only
// setHeaderHeight grows it.
BaseSmartRefresher::BaseSmartRefresher(QAbstractScrollArea *list, QWidget *parent) : QWidget(parent), m_list(list)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("RefreshHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch();
    m_icon = new QLabel(m_header);
    m_text = new QLabel(m_header);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_icon);
    row->addWidget(m_text);
    row->addStretch();
    m_header->setMaximumHeight(0);
    m_header->hide();
    column->addWidget(m_header);
    // The list is re-parented under this widget, so it is deleted along with it.
    list->setParent(this);
    column->addWidget(list, 1);
    // The filter watches the viewport, not the list itself, because mouse events over the items
    // arrive at the viewport.
    list->viewport()->installEventFilter(this);

    // Single shot: completedShownMs (600 ms) after the check appears, collapse folds the header
    // and returns to idle.
    m_completedTimer.setSingleShot(true);
    m_completedTimer.setInterval(completedShownMs);
    connect(&m_completedTimer, &QTimer::timeout, this, &BaseSmartRefresher::collapse);
}

// Setting the same minimum and maximum makes the layout give the header exactly this height. Zero
// also hides it, so it takes no space at all.
void BaseSmartRefresher::setHeaderHeight(int height)
{
    m_header->setMaximumHeight(height);
    m_header->setMinimumHeight(height);
    m_header->setVisible(height > 0);
}

void BaseSmartRefresher::setStatus(Status status)
{
    // Moves that stay at one status return here, so they don't rebuild the pixmap or emit
    // statusChanged again.
    if (status == m_status)
        return;
    m_status = status;
    // Named when it shows: in the language in force then.
    m_header->setAccessibleName(l10n().pullToRefresh());
    // Grey text and icons: an arrow while pulling, a turning mark while refreshing, a check when done.
    const QColor grey = palette().color(QPalette::PlaceholderText);
    QString icon;
    switch (status) {
    case Status::pulling:
        m_text->setText(l10n().pullDownToRefresh());
        icon = QStringLiteral("assets/svg/ic_back.svg");
        break;
    case Status::armed:
        m_text->setText(l10n().releaseToRefresh());
        icon = QStringLiteral("assets/svg/ic_back.svg");
        break;
    case Status::refreshing:
        m_text->setText(l10n().refreshing());
        icon = QStringLiteral("assets/svg/ic_resume.svg");
        break;
    case Status::completed:
        m_text->setText(l10n().refreshCompleted());
        icon = QStringLiteral("assets/svg/ic_check.svg");
        break;
    case Status::idle:
        m_text->clear();
        break;
    }
    // Only idle leaves the icon path empty, so the label is cleared.
    if (icon.isEmpty()) {
        m_icon->clear();
    } else {
        QPixmap pixmap = SvgIcon::pixmap(icon, grey, 18, devicePixelRatioF());
        if (status == Status::pulling || status == Status::armed) {
            // The back arrow turned to point down (pulling) or up (release).
            QTransform turn;
            turn.rotate(status == Status::pulling ? -90 : 90);
            pixmap = pixmap.transformed(turn, Qt::SmoothTransformation);
            pixmap.setDevicePixelRatio(devicePixelRatioF());
        }
        m_icon->setPixmap(pixmap);
    }
    // The description follows the visible text and is empty when idle.
    m_header->setAccessibleDescription(m_text->text());
    Q_EMIT statusChanged(status);
}

bool BaseSmartRefresher::eventFilter(QObject *watched, QEvent *event)
{
    // Objects other than the viewport go straight to the base filter.
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    // Only looks: the list gets every event.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QScrollBar *bar = m_list->verticalScrollBar();
        // A pull can start only with the left button, with the list scrolled to its very top, and
        // with no refresh or check mark showing.
        m_pressedAtTop = mouse->button() == Qt::LeftButton && bar->value() == bar->minimum() &&
                         (m_status == Status::idle);
        m_pulling = false;
        m_pressY = int(mouse->position().y());
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressedAtTop || !(mouse->buttons() & Qt::LeftButton))
            break;
        // The distance is positive when the pointer has moved down since the press.
        const int distance = int(mouse->position().y()) - m_pressY;
        // Within dragThreshold (8 px), the press stays an ordinary click. Once past it, m_pulling
        // stays set until release, even if the pointer goes back up.
        if (!m_pulling && distance > dragThreshold) {
            m_pulling = true;
            Q_EMIT pullStarted();
        }
        if (!m_pulling)
            break;
        // The header takes half the drag, clamped to 0..kMaxPull (90). A 100 px drag gives 50,
        // still pulling; 130 px gives 65, which reaches headerHeight (60) and arms.
        const int height = qBound(0, distance / 2, kMaxPull);
        setHeaderHeight(height);
        setStatus(height >= headerHeight ? Status::armed : Status::pulling);
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A press that never became a pull only clears its flag.
        if (!m_pulling) {
            m_pressedAtTop = false;
            break;
        }
        m_pulling = false;
        m_pressedAtTop = false;
        // If armed on release, the header snaps to exactly 60 px and stays there until
        // refreshCompleted. A shorter pull folds straight back.
        if (m_status == Status::armed) {
            setHeaderHeight(headerHeight);
            setStatus(Status::refreshing);
            Q_EMIT onRefresh();
        } else {
            collapse();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// This does nothing unless a refresh is running, so a late or repeated call is ignored. Otherwise
// the check shows until the timer collapses the header.
void BaseSmartRefresher::refreshCompleted()
{
    if (m_status != Status::refreshing)
        return;
    setStatus(Status::completed);
    m_completedTimer.start();
}

// Used both when a pull is released short of armed and by the timer after the check mark.
void BaseSmartRefresher::collapse()
{
    setHeaderHeight(0);
    setStatus(Status::idle);
}
