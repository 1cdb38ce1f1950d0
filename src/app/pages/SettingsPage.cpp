#include "pages/SettingsPage.h"

#include "frame/Localization.h"
#include "pages/PageHeader.h"
#include "pages/SettingsView.h"

#include <QDebug>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsPage::SettingsPage(ServiceRegistry &registry, AppTheme &theme, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    setAccessibleName(l10n().setting());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("PageContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(l10n().setting(), content));
    m_view = new SettingsView(registry, theme, content);
    column->addWidget(m_view, 1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void SettingsPage::keyPressEvent(QKeyEvent *event)
{
    // The page may always be left; a back key says so in the log.
    if (event->key() == Qt::Key_Back)
        qDebug() << "Pop Invoked";
    QWidget::keyPressEvent(event);
}
