// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The vocabulary of a download's options. Each member has a name, an index (its position)
// and a text value; the value is what records store and command lines carry.

enum class VideoFormat { mp4, webm, mkv, avi, flv };
enum class AudioFormat { mp3, m4a, wav };
// Each member name starts with a letter because a C++ identifier cannot start with a digit; the
// stored value is the bare number.
enum class VideoSize { v144p, v240p, v360p, v480p, v720p, v1080p, v1440p, v2160p };
enum class AudioBitrate { a64k, a96k, a128k, a192k, a256k, a320k };

// This links an enumerator to its identifier text (`name`) and to the text records store
// (`value`).
template <class E>
struct OptionMember
{
    E member;
    const char *name;
    const char *value;
};

// The primary template is declared but never defined, so the helpers below compile only for enums
// that have a specialization.
template <class E>
struct OptionEnum;

template <>
struct OptionEnum<VideoFormat>
{
    static constexpr const char *typeName = "VideoFormat";
    // Entries are listed in enumerator order, which is what makes optionValues' order match
    // optionIndex.
    static constexpr std::array<OptionMember<VideoFormat>, 5> members{{
        {VideoFormat::mp4, "mp4", "mp4"},
        {VideoFormat::webm, "webm", "webm"},
        {VideoFormat::mkv, "mkv", "mkv"},
        {VideoFormat::avi, "avi", "avi"},
        {VideoFormat::flv, "flv", "flv"},
    }};
};

template <>
struct OptionEnum<AudioFormat>
{
    static constexpr const char *typeName = "AudioFormat";
    static constexpr std::array<OptionMember<AudioFormat>, 3> members{{
        {AudioFormat::mp3, "mp3", "mp3"},
        {AudioFormat::m4a, "m4a", "m4a"},
        {AudioFormat::wav, "wav", "wav"},
    }};
};

template <>
struct OptionEnum<VideoSize>
{
    static constexpr const char *typeName = "VideoSize";
    // Each value is the height without "p": v720p stores "720".
    static constexpr std::array<OptionMember<VideoSize>, 8> members{{
        {VideoSize::v144p, "v144p", "144"},
        {VideoSize::v240p, "v240p", "240"},
        {VideoSize::v360p, "v360p", "360"},
        {VideoSize::v480p, "v480p", "480"},
        {VideoSize::v720p, "v720p", "720"},
        {VideoSize::v1080p, "v1080p", "1080"},
        {VideoSize::v1440p, "v1440p", "1440"},
        {VideoSize::v2160p, "v2160p", "2160"},
    }};
};

template <>
struct OptionEnum<AudioBitrate>
{
    static constexpr const char *typeName = "AudioBitrate";
    // Each value keeps the "k" suffix: a128k stores "128k".
    static constexpr std::array<OptionMember<AudioBitrate>, 6> members{{
        {AudioBitrate::a64k, "a64k", "64k"},
        {AudioBitrate::a96k, "a96k", "96k"},
        {AudioBitrate::a128k, "a128k", "128k"},
        {AudioBitrate::a192k, "a192k", "192k"},
        {AudioBitrate::a256k, "a256k", "256k"},
        {AudioBitrate::a320k, "a320k", "320k"},
    }};
};

// The member's text value ("720", "mp4", "128k").
template <class E>
QString optionValue(E member)
{
    // This is a linear search; a member missing from the table, such as an integer cast to the
    // enum, gives empty text.
    for (const auto &entry : OptionEnum<E>::members)
        if (entry.member == member)
            return QString::fromLatin1(entry.value);
    return {};
}

// Every member's value, in index order.
template <class E>
QStringList optionValues()
{
    QStringList values;
    for (const auto &entry : OptionEnum<E>::members)
        values.append(QString::fromLatin1(entry.value));
    return values;
}

// The member's name ("v720p").
template <class E>
QString optionName(E member)
{
    for (const auto &entry : OptionEnum<E>::members)
        if (entry.member == member)
            return QString::fromLatin1(entry.name);
    return {};
}

// "VideoSize.v720p"; "null" for no member.
template <class E>
QString optionText(std::optional<E> member)
{
    if (!member)
        return QStringLiteral("null");
    // For example, VideoSize::v720p gives "VideoSize." followed by "v720p".
    return QString::fromLatin1(OptionEnum<E>::typeName) + QLatin1Char('.') + optionName(*member);
}

// The first member, in index order, whose value equals `value`.
template <class E>
std::optional<E> optionFromValue(const QString &value)
{
    // The match is exact and case-sensitive, so "720" gives v720p but "720p" gives none.
    for (const auto &entry : OptionEnum<E>::members)
        if (value == QLatin1String(entry.value))
            return entry.member;
    return std::nullopt;
}

template <class E>
constexpr int optionIndex(E member)
{
    // The enumerator's integer equals its position only because the enums have no explicit values
    // and the tables list them in the same order.
    return static_cast<int>(member);
}
