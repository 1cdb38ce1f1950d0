// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CustomDropDownButton.h"

#include "widgets/SvgIcon.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {
// Pixel sizes shared by sizeHint and paintEvent, so the measured and the drawn layout agree.
constexpr int chevronSize = 12;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;

// Writes alpha as the 0–255 integer that alpha() returns; for example, QColor(255, 255, 255, 77)
// becomes "rgba(255, 255, 255, 77)".
QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
} // namespace

CustomDropDownButton::CustomDropDownButton(const QString &title, QList<CustomMenuItem> items, QWidget *parent)
    : QAbstractButton(parent), m_items(std::move(items))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Every click, whether by mouse or Space, builds and opens a fresh menu.
    connect(this, &QAbstractButton::clicked, this, &CustomDropDownButton::showMenu);
}

void CustomDropDownButton::setTitle(const QString &title)
{
    setText(title);
    // A new title changes sizeHint, so the layout is told to measure again.
    updateGeometry();
}

void CustomDropDownButton::setItems(QList<CustomMenuItem> items)
{
    // Items are read only when a menu is built, so an open menu keeps its old entries.
    m_items = std::move(items);
}

void CustomDropDownButton::setBorderColor(std::optional<QColor> color)
{
    m_borderColor = color;
    update();
}

void CustomDropDownButton::setMenuColor(std::optional<QColor> color)
{
    // No repaint is needed, because the menu colour is read only when a menu is built.
    m_menuColor = color;
}

void CustomDropDownButton::setLabelColor(std::optional<QColor> color)
{
    m_labelColor = color;
    update();
}

QColor CustomDropDownButton::effectiveLabelColor() const
{
    // Without a set colour, the palette's ButtonText is used; the same colour is used for the menu
    // text.
    return m_labelColor.value_or(palette().color(QPalette::ButtonText));
}

QSize CustomDropDownButton::sizeHint() const
{
    // The width is text + chevron + 8 px gap + 12 px padding per side; the height is the taller of
    // text and chevron + 6 px per side + 2 for the border. A 60×16 text gives 104×30.
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    return {label.width() + chevronSize + 8 + 2 * horizontalPadding,
            std::max(label.height(), chevronSize) + 2 * verticalPadding + 2};
}

QString CustomDropDownButton::menuStyleSheet() const
{
    const QColor background = m_menuColor.value_or(palette().color(QPalette::Base));
    // The border is drawn only when a border colour is set; the selected item is tinted with the
    // palette's Button colour.
    QString sheet = QStringLiteral("QMenu { background: %1; padding: 4px; %2 }"
                                   "QMenu::item { color: %3; padding: 6px 24px 6px 12px; border-radius: 4px; }"
                                   "QMenu::item:selected { background: %4; }")
                        .arg(rgba(background),
                             m_borderColor ? QStringLiteral("border: 1px solid %1; border-radius: 5px;")
                                                 .arg(rgba(*m_borderColor))
                                           : QStringLiteral("border: none;"),
                             rgba(effectiveLabelColor()), rgba(palette().color(QPalette::Button)));
    return sheet;
}

void CustomDropDownButton::showMenu()
{
    // A menu still open from an earlier click is closed first, so only one shows at a time.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("CustomDropDownMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(menuStyleSheet());
    for (const CustomMenuItem &item : std::as_const(m_items)) {
        QAction *action = menu->addAction(item.text);
        // Each action captures its own copy of the callback, so later setItems calls don't alter
        // an open menu. An empty callback does nothing.
        const auto onTap = item.onTap;
        connect(action, &QAction::triggered, this, [onTap] {
            if (onTap)
                onTap();
        });
    }
    // menuClosed fires whenever the menu hides, whether or not an item was picked.
    connect(menu, &QMenu::aboutToHide, this, &CustomDropDownButton::menuClosed);
    m_menu = menu;
    // Polishing applies the style sheet before measuring, so the size used for centring matches
    // what appears.
    menu->ensurePolished();
    menu->adjustSize();
    const QSize size = menu->sizeHint();
    // The menu is centred under the button, menuGap pixels below its bottom edge.
    const QPoint below = mapToGlobal(QPoint(width() / 2 - size.width() / 2, height() + menuGap));
    menu->popup(below);
}

void CustomDropDownButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Hover and press tint the box with the label colour at 6% and 12% alpha.
    if (underMouse() || isDown()) {
        QColor hover = effectiveLabelColor();
        hover.setAlphaF(isDown() ? 0.12 : 0.06);
        QPainterPath shape;
        shape.addRoundedRect(box, cornerRadius, cornerRadius);
        painter.fillPath(shape, hover);
    }
    // The default outline is white at alpha 77 of 255. Focus swaps it for the palette's highlight
    // at 2 px.
    QColor outline = m_borderColor.value_or(QColor(255, 255, 255, 77));
    if (hasFocus())
        outline = palette().color(QPalette::Highlight);
    painter.setPen(QPen(outline, hasFocus() ? 2 : 1));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    const QColor label = effectiveLabelColor();
    const QRect content = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // The text area stops chevronSize + 8 before the right padding and is elided there, so it
    // never runs under the chevron.
    const QRect textRect = content.adjusted(0, 0, -(chevronSize + 8), 0);
    painter.setPen(label);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    const QPixmap chevron =
        SvgIcon::pixmap(QStringLiteral("assets/svg/ic_chevron_down.svg"), label, chevronSize, devicePixelRatioF());
    // The chevron's right edge meets the content's right edge, and it is centred vertically.
    painter.drawPixmap(content.right() - chevronSize + 1, (height() - chevronSize) / 2, chevron);
}

void CustomDropDownButton::keyPressEvent(QKeyEvent *event)
{
    // Enter and Alt+Down open the menu as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        // Returns without calling the base class, so these keys are not handled twice.
        showMenu();
        return;
    }
    // Space and every other key go to QAbstractButton, where Space clicks and so opens the menu
    // through clicked.
    QAbstractButton::keyPressEvent(event);
}
