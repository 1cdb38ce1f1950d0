// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

class UpdateAnswerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The update service's answer: one record for the application, with one inner record of the
// same form for each tool. A tool's record also carries its archive's SHA-256 digest and the
// maker's Ed25519 signature of that digest, checked before the archive is unpacked.
struct UpdateInfo
{
    bool needUpdate = false;
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;
    QString sha256;    // hex
    QString signature; // base64
    std::shared_ptr<const UpdateInfo> ytdlp;
    std::shared_ptr<const UpdateInfo> ffmpeg;

    // Throws UpdateAnswerError when the value is not an object or a key has the wrong type.
    static UpdateInfo fromJson(const nlohmann::json &object);
    // The four plain fields copied, the tool records replaced where given.
    UpdateInfo copyWith(std::optional<UpdateInfo> ffmpeg, std::optional<UpdateInfo> ytdlp) const;
    QString toString() const;
};
