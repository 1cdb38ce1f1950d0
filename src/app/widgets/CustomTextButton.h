// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <optional>

// A text button on a rounded rectangle: the label in its own font and colour, an optional
// fill (none: the theme's control colour), inner padding and corner radius (5 unless set).
// Pressing it emits clicked().
class CustomTextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal defaultBorderRadius = 5.0;

    explicit CustomTextButton(const QString &text, QWidget *parent = nullptr);

    // The label's style: its font and, when given, its colour (none: the theme's text colour).
    void setTextStyle(const QFont &font, std::optional<QColor> color = std::nullopt);
    std::optional<QColor> textColor() const { return m_textColor; }
    void setBackgroundColor(std::optional<QColor> color);
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setPadding(const QMargins &padding);
    QMargins padding() const { return m_padding; }
    void setBorderRadius(std::optional<qreal> radius);
    qreal borderRadius() const { return m_borderRadius.value_or(defaultBorderRadius); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_backgroundColor;
    QMargins m_padding{12, 6, 12, 6};
    std::optional<qreal> m_borderRadius;
};
