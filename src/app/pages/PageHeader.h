// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

// The top of the settings and about pages: the banner, full width and 65 high, then the
// page's title (25, weight 600) with a thin line under it.
class PageHeader final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bannerHeight = 65;

    explicit PageHeader(const QString &title, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
};
