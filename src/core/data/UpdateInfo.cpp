// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UpdateInfo.h"

namespace {
// Null and absent keys both give an empty string; any other non-string value, such as a number,
// throws instead of being converted.
QString textOf(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw UpdateAnswerError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// An absent or null inner record gives nullptr; otherwise it is parsed by fromJson itself, so its
// type errors reach the caller as UpdateAnswerError.
std::shared_ptr<const UpdateInfo> innerOf(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return std::make_shared<const UpdateInfo>(UpdateInfo::fromJson(*it));
}
} // namespace

UpdateInfo UpdateInfo::fromJson(const nlohmann::json &object)
{
    if (!object.is_object())
        throw UpdateAnswerError("the answer is not a JSON object");
    UpdateInfo info;
    auto update = object.find("update");
    // An absent or null "update" leaves needUpdate false.
    if (update != object.end() && !update->is_null()) {
        if (!update->is_boolean())
            throw UpdateAnswerError("\"update\" is not true or false");
        info.needUpdate = update->get<bool>();
    }
    // The first of these keys that is present and not null gives the version. For example, with
    // only "ytdlp_version": "1.2", the first pass sets an empty text and goes on, the second sets
    // "1.2" and stops. With none present, latestVersion stays empty. A wrongly typed value throws
    // even if a later key would do.
    for (const char *key : {"latest_version", "ytdlp_version", "ffmpeg_version"}) {
        info.latestVersion = textOf(object, key);
        if (object.contains(key) && !object[key].is_null())
            break;
    }
    info.downloadUrl = textOf(object, "download_url");
    info.releaseNotes = textOf(object, "release_notes");
    info.sha256 = textOf(object, "sha256");
    info.signature = textOf(object, "signature");
    info.ytdlp = innerOf(object, "ytdlp");
    info.ffmpeg = innerOf(object, "ffmpeg");
    return info;
}

UpdateInfo UpdateInfo::copyWith(std::optional<UpdateInfo> ffmpegInfo, std::optional<UpdateInfo> ytdlpInfo) const
{
    // Unreplaced tool records stay shared with this object through their pointers; their const
    // type keeps them read-only.
    UpdateInfo copy = *this;
    if (ffmpegInfo)
        copy.ffmpeg = std::make_shared<const UpdateInfo>(std::move(*ffmpegInfo));
    if (ytdlpInfo)
        copy.ytdlp = std::make_shared<const UpdateInfo>(std::move(*ytdlpInfo));
    return copy;
}

QString UpdateInfo::toString() const
{
    // Inner records print through their own toString, so the output nests; sha256 and signature
    // are not printed.
    const auto inner = [](const std::shared_ptr<const UpdateInfo> &info) {
        return info ? info->toString() : QStringLiteral("null");
    };
    return QStringLiteral("UpdateInfo{\n  needUpdate: ") + (needUpdate ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(",\n  latestVersion: ") + latestVersion + QStringLiteral(",\n  downloadUrl: ") + downloadUrl +
           QStringLiteral(",\n  releaseNotes: ") + releaseNotes + QStringLiteral(",\n  ytdlp: ") + inner(ytdlp) +
           QStringLiteral(",\n  ffmpeg: ") + inner(ffmpeg) + QStringLiteral("\n}");
}
