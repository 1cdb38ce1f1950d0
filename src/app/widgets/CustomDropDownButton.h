// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/CustomMenuItem.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <optional>

#include <QMenu>

// A bordered button with a title and a chevron that opens a menu of entries below it,
// centred, 6 pixels under its edge. Choosing an entry runs its action and closes the menu.
class CustomDropDownButton final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 5.5;
    static constexpr int menuGap = 6;

    explicit CustomDropDownButton(const QString &title, QList<CustomMenuItem> items = {}, QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title);
    const QList<CustomMenuItem> &items() const { return m_items; }
    void setItems(QList<CustomMenuItem> items);
    // Outline of the button and of the open menu; none = white at 30 % for the button and no
    // outline around the menu.
    void setBorderColor(std::optional<QColor> color);
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setMenuColor(std::optional<QColor> color);
    // Colour of the title, the chevron and the entries; none = the theme's text colour.
    void setLabelColor(std::optional<QColor> color);
    QColor effectiveLabelColor() const;

    // The open menu, if any.
    QMenu *menu() const { return m_menu; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void menuClosed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString menuStyleSheet() const;

    QList<CustomMenuItem> m_items;
    std::optional<QColor> m_borderColor;
    std::optional<QColor> m_menuColor;
    std::optional<QColor> m_labelColor;
    QPointer<QMenu> m_menu;
};
