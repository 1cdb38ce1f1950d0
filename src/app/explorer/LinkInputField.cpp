// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/LinkInputField.h"

#include "base/DownloadProvider.h"
#include "base/Localization.h"
#include "explorer/ButtonFormatDownload.h"
#include "explorer/FilteringTextInputFormatter.h"
#include "explorer/FormattedInputValidator.h"
#include "explorer/NoSpacesFormatter.h"
#include "explorer/PasteButton.h"
#include "util/LinkBatch.h"
#include "util/LinkUtils.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {
// Whitespace is denied with the Unicode-aware pattern, so non-ASCII spaces go too, and then the
// text goes through NoSpacesFormatter. The formatters are held by unique_ptr, so each call builds
// a fresh chain for a new owner.
std::vector<std::unique_ptr<TextInputFormatter>> linkFilters()
{
    std::vector<std::unique_ptr<TextInputFormatter>> filters;
    filters.push_back(std::make_unique<FilteringTextInputFormatter>(
        FilteringTextInputFormatter::deny(QStringLiteral("\\s"))));
    filters.push_back(std::make_unique<NoSpacesFormatter>());
    return filters;
}

// This is built on the first call and kept for the program's life. cleanLink is static and has no
// field of its own, so it uses this chain instead of an edit's validator.
const FormattedInputValidator &sharedLinkFilters()
{
    static const FormattedInputValidator filters(linkFilters());
    return filters;
}
} // namespace

LinkInputField::LinkInputField(DownloadProvider &provider, QWidget *parent) : QFrame(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("LinkInputField"));
    setMinimumHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(7, 6, 4, 6);
    row->setSpacing(8);

    m_paste = new PasteButton(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("LinkInputEdit"));
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    // The validator is parented to the edit, so it is deleted along with it.
    m_edit->setValidator(new FormattedInputValidator(linkFilters(), m_edit));
    // A link dropped anywhere on the window replaces the text as a whole (see the home shell).
    m_edit->setAcceptDrops(false);
    m_edit->installEventFilter(this);
    m_format = new ButtonFormatDownload(this);
    row->addWidget(m_paste);
    row->addWidget(m_edit, 1);
    row->addWidget(m_format);
    setFocusProxy(m_edit);
    retranslate();

    // The text is taken from the provider before the textChanged connection exists, so this first
    // fill does not write back to the provider or emit linkChanged.
    m_edit->setText(m_provider.linkText());
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_provider.setLinkText(text);
        Q_EMIT linkChanged(text);
    });
    // This comparison breaks the round trip. An edit writes the provider, and a later change
    // notice carrying the same text must not set it again, because setText would emit textChanged
    // and write the provider once more.
    connect(&m_provider, &DownloadProvider::changed, this, [this] {
        if (m_provider.linkText() != m_edit->text())
            m_edit->setText(m_provider.linkText());
    });
    connect(m_paste, &PasteButton::clicked, this, &LinkInputField::onPastePressed);
}

void LinkInputField::retranslate()
{
    m_edit->setPlaceholderText(l10n().placeHolderDownload());
    m_edit->setAccessibleName(l10n().placeHolderDownload());
    m_paste->retranslate();
}

QString LinkInputField::cleanLink(const QString &text)
{
    return sharedLinkFilters().apply(text);
}

QString LinkInputField::text() const
{
    return m_edit->text();
}

void LinkInputField::setText(const QString &text)
{
    m_edit->setText(text);
}

void LinkInputField::focusLink()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void LinkInputField::onPastePressed()
{
    // The clipboard text is cleaned as the field would clean it before it is judged, so a
    // link copied with a line break after it still counts.
    if (offerSeveralLinks())
        return;
    // One link is cleaned the way the field cleans typed text and kept only if validateUrl accepts
    // it. Anything else, including an empty clipboard, empties the field.
    const QString link = cleanLink(QGuiApplication::clipboard()->text());
    setText(validateUrl(link) ? link : QString());
}

bool LinkInputField::offerSeveralLinks()
{
    const QString text = QGuiApplication::clipboard()->text();
    // The raw clipboard text is judged, not the cleaned one. Removing whitespace would join
    // separate links into a single string.
    if (!LinkBatch::parse(text).hasSeveralLinks())
        return false;
    Q_EMIT severalLinksPasted(text);
    return true;
}

bool LinkInputField::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+V (or the platform's paste keys) with several links: offered, not glued together.
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && offerSeveralLinks())
        return true;
    // The frame draws its highlighted border from the edit's focus, so it must repaint whenever
    // that focus changes.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QFrame::eventFilter(watched, event);
}

void LinkInputField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset keeps the antialiased outline inside the widget's rectangle instead of
    // being clipped at its edges.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(box, palette().color(QPalette::Base));
    if (m_edit->hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(box);
    }
}
