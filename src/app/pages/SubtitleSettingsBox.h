// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SubtitleChoice.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class StorageService;
struct VisualTheme;

// The Setting page's subtitle card: none, the video's own language or listed languages,
// automatic captions, and embedded or beside. Every change is stored at once for the next
// downloads (a download keeps the choice it started with); a list of languages that cannot be
// read is told and not stored.
class SubtitleSettingsBox final : public QWidget
{
    Q_OBJECT
public:
    enum Row { noneRow, ownRow, listedRow };

    SubtitleSettingsBox(StorageService &storage, const VisualTheme &theme, QWidget *parent = nullptr);

    QComboBox *languagesBox() const { return m_languages; }
    QLineEdit *listedField() const { return m_listed; }
    QCheckBox *automaticBox() const { return m_automatic; }
    QCheckBox *embedBox() const { return m_embed; }
    QLabel *problemLabel() const { return m_problem; }

private:
    void showChoice(const SubtitleChoice &choice);
    void enableByChoice();
    void store();

    StorageService &m_storage;
    QComboBox *m_languages;
    QLineEdit *m_listed;
    QCheckBox *m_automatic;
    QCheckBox *m_embed;
    QLabel *m_problem;
};
