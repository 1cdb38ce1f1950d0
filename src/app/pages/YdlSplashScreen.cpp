// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/YdlSplashScreen.h"

#include "base/Localization.h"
#include "update/ToolBootstrap.h"
#include "widgets/BusyIndicator.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

YdlSplashScreen::YdlSplashScreen(std::unique_ptr<ToolBootstrap> bootstrap, QWidget *parent)
    : QWidget(parent), m_bootstrap(std::move(bootstrap))
{
    setObjectName(QStringLiteral("YdlSplashScreen"));
    // Without auto-fill, the Window colour set below would not be painted as the background.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The application's style sheet colours labels for its light theme; here they are white.
    setStyleSheet(QStringLiteral("QLabel { color: white; }"));

    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(new BusyIndicator(QColor(0xFF8522FB), this), 0, Qt::AlignHCenter);
    // The headline's text comes from refresh(), based on the bootstrap's state.
    m_headline = new QLabel(this);
    QFont bold = m_headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_headline->setFont(bold);
    m_headline->setAlignment(Qt::AlignCenter);
    column->addWidget(m_headline);

    m_progressRow = new QWidget(this);
    auto *progress = new QVBoxLayout(m_progressRow);
    m_counter = new QLabel(m_progressRow);
    m_counter->setAlignment(Qt::AlignRight);
    m_slider = new QSlider(Qt::Horizontal, m_progressRow);
    // A range of 0 to 1000 gives the bar steps of a tenth of a percent; refresh() scales the
    // bootstrap's progress to it.
    m_slider->setRange(0, 1000);
    // Shows progress only: moving it does nothing.
    m_slider->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_percent = new QLabel(m_progressRow);
    m_percent->setAlignment(Qt::AlignCenter);
    progress->addWidget(m_counter);
    progress->addWidget(m_slider);
    progress->addWidget(m_percent);
    // The fixed width keeps the bar from stretching with the window or changing size as the texts
    // change.
    m_progressRow->setFixedWidth(360);
    column->addWidget(m_progressRow, 0, Qt::AlignHCenter);
    column->addStretch();

    // Every change of the bootstrap redraws all four parts. The direct call fills them in before
    // the first signal arrives.
    connect(m_bootstrap.get(), &ToolBootstrap::changed, this, &YdlSplashScreen::refresh);
    refresh();
}

YdlSplashScreen::~YdlSplashScreen() = default;

void YdlSplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // showEvent runs at every show, and the flag starts the fetch only the first time.
    if (m_started)
        return;
    m_started = true;
    // From the event loop: a fetch that fails at once must not hand back to the shell while the
    // shell is still showing this screen.
    QMetaObject::invokeMethod(
        this, [this] { m_bootstrap->start(); }, Qt::QueuedConnection); // ends by itself; the screen owns its state
}

void YdlSplashScreen::refresh()
{
    m_headline->setText(m_bootstrap->unpacking() ? l10n().processing() : l10n().downloadingResources());
    m_counter->setText(m_bootstrap->counterText());
    // A progress of 0.25 gives 250, a quarter of the bar.
    m_slider->setValue(int(m_bootstrap->progress() * 1000));
    m_percent->setText(m_bootstrap->percentText());
    m_progressRow->setVisible(m_bootstrap->showsProgress());
}

QString YdlSplashScreen::headlineText() const
{
    return m_headline->text();
}

QString YdlSplashScreen::counterText() const
{
    return m_counter->text();
}

QString YdlSplashScreen::percentText() const
{
    return m_percent->text();
}

bool YdlSplashScreen::progressVisible() const
{
    // isHidden reports what refresh() set even while the splash itself is not shown; isVisible
    // would report false then.
    return !m_progressRow->isHidden();
}
