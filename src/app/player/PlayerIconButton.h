// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QToolButton>

// A flat button showing one of our SVG icons in one colour. The colour follows the palette's
// text colour unless the button is given its own (accent while a mode is on).
class PlayerIconButton final : public QToolButton
{
    Q_OBJECT
public:
    PlayerIconButton(const QString &asset, int iconSize, const QString &accessibleName, QWidget *parent = nullptr);

    // What a screen reader says and the tooltip shows.
    void setName(const QString &name);
    void setAsset(const QString &asset);
    QString asset() const { return m_asset; }
    // An invalid colour: the palette's text colour.
    void setIconColor(const QColor &color);
    QColor iconColor() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QString m_asset;
    int m_iconSize;
    QColor m_color;
};
