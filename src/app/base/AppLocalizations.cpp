// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppLocalizations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {
// Languages that have a table in the resources, checked after canonicalLanguage; this set differs
// from AppLocale's offered rows, since my and tl are here only.
const QStringList &languages()
{
    static const QStringList codes{QStringLiteral("ar"), QStringLiteral("bn"), QStringLiteral("de"), QStringLiteral("en"),
                                   QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("hi"), QStringLiteral("id"),
                                   QStringLiteral("it"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("ms"),
                                   QStringLiteral("my"), QStringLiteral("pt"), QStringLiteral("ru"), QStringLiteral("th"),
                                   QStringLiteral("tl"), QStringLiteral("tr"), QStringLiteral("vi"), QStringLiteral("zh")};
    return codes;
}

// Deprecated codes name the same language or country as their current ones.
QString canonicalLanguage(const QString &code)
{
    // Case-insensitive: "IN" becomes "id", while "iw" and "ji" map to codes absent from the list,
    // so they stay unsupported.
    const QString lower = code.toLower();
    if (lower == QLatin1String("in"))
        return QStringLiteral("id");
    if (lower == QLatin1String("iw"))
        return QStringLiteral("he");
    if (lower == QLatin1String("ji"))
        return QStringLiteral("yi");
    return lower;
}

QString canonicalCountry(const QString &code)
{
    // Upper-cased so a stored "tw" still selects the zh_TW table.
    const QString upper = code.toUpper();
    if (upper == QLatin1String("BU"))
        return QStringLiteral("MM");
    return upper;
}
} // namespace

QString AppLocalizations::storedKey(const char *accessorName)
{
    QString key = QString::fromLatin1(accessorName);
    // Only one trailing underscore is dropped: delete_ becomes delete, other names pass unchanged.
    if (key.endsWith(QLatin1Char('_')))
        key.chop(1);
    return key;
}

QStringList AppLocalizations::keys()
{
    QStringList list;
// Expands once per key, so the list follows LUMORA_TEXT_KEYS order.
#define LUMORA_TEXT_KEY_NAME(key) list.append(storedKey(#key));
    LUMORA_TEXT_KEYS(LUMORA_TEXT_KEY_NAME)
#undef LUMORA_TEXT_KEY_NAME
    return list;
}

bool AppLocalizations::isSupported(const LocaleCode &locale)
{
    return languages().contains(canonicalLanguage(locale.languageCode));
}

std::shared_ptr<const AppLocalizations> AppLocalizations::lookup(const LocaleCode &locale)
{
    const QString language = canonicalLanguage(locale.languageCode);
    const QString country = canonicalCountry(locale.countryCode);
    QString variant;
    // Only zh_CN and zh_TW get their own variant; zh_HK falls to the next branch and uses zh.json,
    // and a language outside the list throws.
    if (language == QLatin1String("zh") && (country == QLatin1String("CN") || country == QLatin1String("TW")))
        variant = language + QLatin1Char('_') + country;
    else if (languages().contains(language))
        variant = language;
    else
        throw UnsupportedLocaleError("No interface texts for the locale \"" + locale.toString().toStdString() + "\"");

    // Tables are read once and shared: switching back and forth reads no file again.
    static QMutex mutex;
    // Keyed by variant, not locale, so "in" and "id" share one table.
    static QHash<QString, std::shared_ptr<const AppLocalizations>> cache;
    // The file is read under the lock, so concurrent first requests for one variant load it once;
    // a load that throws inserts nothing and the next call tries again.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(variant);
    if (it != cache.constEnd())
        return it.value();
    auto table = load(QStringLiteral(":/translations/") + variant + QStringLiteral(".json"), variant);
    cache.insert(variant, table);
    return table;
}

std::shared_ptr<const AppLocalizations> AppLocalizations::load(const QString &resourceName, const QString &variant)
{
    QFile file(resourceName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Missing interface texts " + resourceName.toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Both a parse failure and valid JSON that is not an object end here.
    if (!document.isObject())
        throw std::runtime_error("Broken interface texts " + resourceName.toStdString() + ": " +
                                 error.errorString().toStdString());
    auto table = std::make_shared<AppLocalizations>();
    table->m_variant = variant;
    const QJsonObject object = document.object();
    // Every entry is kept, known key or not; non-string values become empty strings, and keys
    // absent from the file read as empty through text() and the accessors.
    for (auto it = object.begin(); it != object.end(); ++it)
        table->m_texts.insert(it.key(), it.value().toString());
    return table;
}
