// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;

// Hours, minutes and seconds in three two-digit boxes. Each box keeps only digits and two
// of them, from 00 to 59; after any change of any box the whole time is reported as hh:mm:ss.
class TimeInputField final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int boxWidth = 50;
    static constexpr int boxHeight = 40;

    // `initialTime` is hh:mm:ss; `accessibleLabel` names the boxes for screen readers.
    explicit TimeInputField(const QString &initialTime, const QString &accessibleLabel, QWidget *parent = nullptr);

    QLineEdit *hourBox() const { return m_hour; }
    QLineEdit *minuteBox() const { return m_minute; }
    QLineEdit *secondBox() const { return m_second; }
    QString time() const;
    // Puts "00" into all three boxes; each box that changes reports the time.
    void clear();

Q_SIGNALS:
    void timeChanged(const QString &time);

private:
    QLineEdit *makeBox(const QString &text, const QString &name);

    QLineEdit *m_hour;
    QLineEdit *m_minute;
    QLineEdit *m_second;
};
