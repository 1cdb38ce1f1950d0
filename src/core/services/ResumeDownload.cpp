/*
 * Builds a ShellRunner for one record, with the options loaded from the library store and the file
 * service's base folder, and registers it with the record id as its tag. It then awaits the
 * runner's resume and only logs a thrown exception.
 */
#include "services/ResumeDownload.h"

#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"

#include <QDebug>

QCoro::Task<void> handleResume(ServiceRegistry &registry, YdlFile file, ShellRunner::OnUpdate onUpdate)
{
    const QString tag = QString::number(file.id);
    try {
        const SettingDownloadMapper options = SettingDownloadMapper::load(*registry.get<LibraryStore>());
        auto runner = registry.registerService(
            std::make_shared<ShellRunner>(registry, file.id, options, file.url, registry.get<FileService>()->baseDir()),
            tag);
        auto run = runner->resume(std::move(onUpdate));
        co_await run;
    } catch (const std::exception &error) {
        qDebug() << "Resume failed:" << error.what();
    }
    // This sits outside the try, so the tag is dropped even when loading the options, creating the
    // runner or running it threw.
    registry.remove<ShellRunner>(tag);
}
