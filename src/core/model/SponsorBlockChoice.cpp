// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SponsorBlockChoice.h"

// A new list on each call; its order is the order categoriesFromText sorts by.
QStringList SponsorBlockChoice::allCategories()
{
    // yt-dlp's names (SponsorBlockPP.CATEGORIES), as the SponsorBlock API knows them.
    return {QStringLiteral("sponsor"), QStringLiteral("selfpromo"),      QStringLiteral("interaction"),
            QStringLiteral("intro"),   QStringLiteral("outro"),          QStringLiteral("preview"),
            QStringLiteral("music_offtopic"), QStringLiteral("filler")};
}

QStringList SponsorBlockChoice::defaultCategories()
{
    // Built from allCategories, so a category added there becomes a default too unless it is also
    // removed here.
    QStringList categories = allCategories();
    categories.removeAll(QStringLiteral("filler"));
    return categories;
}

QString SponsorBlockChoice::modeValue(SponsorBlockMode mode)
{
    // Both off and a value outside the three named ones come out as "off", the text modeFromValue
    // turns back into off.
    switch (mode) {
    case SponsorBlockMode::mark:
        return QStringLiteral("mark");
    case SponsorBlockMode::remove:
        return QStringLiteral("remove");
    case SponsorBlockMode::off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<SponsorBlockMode> SponsorBlockChoice::modeFromValue(const QString &value)
{
    // Matches exactly, case and spaces included: "Mark" or " mark" gives none.
    for (const SponsorBlockMode mode : {SponsorBlockMode::off, SponsorBlockMode::mark, SponsorBlockMode::remove})
        if (modeValue(mode) == value)
            return mode;
    return std::nullopt;
}

std::optional<QStringList> SponsorBlockChoice::categoriesFromText(const QString &text)
{
    QStringList named;
    // Empty pieces are skipped and each name is trimmed, so "sponsor,, intro" reads as two names,
    // and an empty text gives an empty list rather than none.
    for (const QString &word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = word.trimmed();
        if (name == QLatin1String("all"))
            named += allCategories();
        else if (allCategories().contains(name))
            named.append(name);
        else
            return std::nullopt;
    }
    // Rebuilding in allCategories order drops duplicates and sorts. For example,
    // "filler,all,sponsor" gives all eight once, starting with sponsor and ending with filler.
    QStringList categories;
    for (const QString &category : allCategories())
        if (named.contains(category))
            categories.append(category);
    return categories;
}
