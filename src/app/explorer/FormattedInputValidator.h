// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>
#include <memory>
#include <vector>

class TextInputFormatter;

// Runs every edit of a line edit (typing, pasting, dropping, setText) through a chain of
// formatters, in order. The result is always accepted: the formatters decide what stays.
class FormattedInputValidator final : public QValidator
{
    Q_OBJECT
public:
    explicit FormattedInputValidator(std::vector<std::unique_ptr<TextInputFormatter>> formatters,
                                     QObject *parent = nullptr);
    ~FormattedInputValidator() override;

    State validate(QString &input, int &pos) const override;
    // The text as the chain leaves it (for text that does not come through the field).
    QString apply(const QString &text) const;

private:
    std::vector<std::unique_ptr<TextInputFormatter>> m_formatters;
};
