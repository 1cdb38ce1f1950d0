// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppTheme.h"
#include "model/SponsorBlockChoice.h"

#include <QWidget>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QRadioButton;
class StorageService;

// The SponsorBlock card of the Setting page: off, mark segments as chapters or remove them,
// and the categories to act on. Every change is the setting at once; downloads queued from
// then on keep it with their options.
class SponsorBlockCard final : public QWidget
{
    Q_OBJECT
public:
    SponsorBlockCard(StorageService &storage, const VisualTheme &theme, QWidget *parent = nullptr);

    QRadioButton *modeButton(SponsorBlockMode mode) const;
    // In the order of SponsorBlockChoice::allCategories().
    const QList<QCheckBox *> &categoryBoxes() const { return m_categories; }

private:
    void store();

    StorageService &m_storage;
    QButtonGroup *m_modes = nullptr;
    QList<QCheckBox *> m_categories;
};
