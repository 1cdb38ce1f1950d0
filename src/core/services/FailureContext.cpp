#include "services/FailureContext.h"

#include "data/StorageService.h"
#include "update/ToolCheck.h"

namespace {
bool isSet(const StorageService &storage, const char *key)
{
    const nlohmann::json value = storage.value(key);
    if (value.is_string())
        return !value.get<std::string>().empty();
    return !value.is_null();
}
} // namespace

FailureClassifier::Context FailureContext::read(const StorageService &storage, const std::optional<ToolCheck> &lastCheck)
{
    FailureClassifier::Context context;
    context.cookiesSet = isSet(storage, cookiesFromBrowserKey) || isSet(storage, cookiesFileKey);
    context.nightlyChannel = storage.text(ytdlpChannelKey, QString()) == QLatin1String("nightly");
    if (lastCheck) {
        const ToolStatus *ytDlp = lastCheck->tool(QStringLiteral("yt-dlp"));
        context.ytDlpIsNewest = ytDlp && !ytDlp->updateDue && !ytDlp->checkFailed && !ytDlp->newest.isEmpty();
    }
    return context;
}

void FailureContext::chooseNightly(StorageService &storage)
{
    storage.write(ytdlpChannelKey, "nightly");
}
