// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

class StorageService;

// The switch for writing title, artist, date, cover and chapters into downloaded files. It
// follows the setting when another program (`lumora`) or window changes it.
class TagSettingBox final : public QCheckBox
{
    Q_OBJECT
public:
    explicit TagSettingBox(StorageService &storage, QWidget *parent = nullptr);

private:
    StorageService &m_storage;
};
