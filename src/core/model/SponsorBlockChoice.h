// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What to do with the segments the SponsorBlock database knows for a video: nothing, make
// chapters of them, or cut them out of the file.
enum class SponsorBlockMode { off, mark, remove };

// The SponsorBlock choice of a download: the mode and the categories it acts on, named as
// yt-dlp's --sponsorblock-mark/--sponsorblock-remove take them.
struct SponsorBlockChoice
{
    SponsorBlockMode mode = SponsorBlockMode::off;
    QStringList categories = defaultCategories();

    // The categories offered, in the order they are shown.
    static QStringList allCategories();
    // Every category but "filler", which yt-dlp leaves out of its own default removal as too
    // aggressive.
    static QStringList defaultCategories();

    static QString modeValue(SponsorBlockMode mode); // "off", "mark", "remove"
    static std::optional<SponsorBlockMode> modeFromValue(const QString &value);
    // A comma-separated list of known categories, in the order of allCategories() and each
    // once; none when a name is unknown. "all" stands for every category.
    static std::optional<QStringList> categoriesFromText(const QString &text);

    // Whether yt-dlp is asked for anything: a mode other than off, with a category.
    bool isActive() const { return mode != SponsorBlockMode::off && !categories.isEmpty(); }

    bool operator==(const SponsorBlockChoice &) const = default;
};
