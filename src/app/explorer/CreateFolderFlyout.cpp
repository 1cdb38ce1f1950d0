// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/CreateFolderFlyout.h"

#include "base/Localization.h"
#include "widgets/CustomTextButton.h"
#include "widgets/SvgIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// `playlist` picks the label and `text` prefills the field. The logo and name are centred by
// stretches on both sides. The label is the field's buddy and also its accessible name.
CreateFolderFlyout::CreateFolderFlyout(bool playlist, const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreateFolderFlyout"));
    setFixedWidth(flyoutWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->addStretch();
    auto *logo = new QLabel(this);
    logo->setPixmap(SvgIcon::image(QStringLiteral("assets/images/logo.svg"), 28, devicePixelRatioF()));
    heading->addWidget(logo);
    auto *name = new QLabel(QStringLiteral("Lumora"), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    name->setFont(bold);
    heading->addWidget(name);
    heading->addStretch();
    column->addLayout(heading);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(divider);

    m_label = new QLabel(playlist ? l10n().nameOfPlaylist() : l10n().nameOfCollection(), this);
    column->addWidget(m_label);
    m_name = new QLineEdit(text, this);
    m_name->setObjectName(QStringLiteral("FolderNameField"));
    m_name->setAccessibleName(m_label->text());
    m_label->setBuddy(m_name);
    column->addWidget(m_name);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new CustomTextButton(l10n().cancel(), this);
    auto *create = new CustomTextButton(l10n().create(), this);
    // The Create fill is read from the palette once, here, so it does not follow later palette
    // changes.
    create->setBackgroundColor(palette().color(QPalette::Highlight));
    create->setTextStyle(create->font(), Qt::white);
    m_cancel = cancel;
    m_create = create;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    // Each way out sets m_handled before it emits, so the flag is already true while listeners
    // run. Cancel also passes the text typed so far.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_handled = true;
        Q_EMIT cancelled(m_name->text());
    });
    connect(m_create, &QAbstractButton::clicked, this, [this] {
        m_handled = true;
        // false marks a click on Create, and true marks Return pressed in the field.
        Q_EMIT createRequested(m_name->text(), false);
    });
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        m_handled = true;
        Q_EMIT createRequested(m_name->text(), true);
    });
}
