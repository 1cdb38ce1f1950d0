// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CookieChoice.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class FileLock;

// One yt-dlp run's own copy of the imported cookies.txt. yt-dlp writes its cookie jar back to
// the file it was given with --cookies when it ends, creating it if it is gone: given the
// import itself, a run that ends after "forget" brings the cookies back, and one that ends
// after a new import overwrites it with the old ones. So every run reads and writes a copy in
// a folder of its own (readable by its owner only), and what the site renewed goes back into
// the import only when the run ends and only while the import is still the one it was copied
// from. A browser's cookies, and a link that gets no cookies, need no copy.
class PrivateCookieJar final
{
public:
    // Throws std::runtime_error when the copy cannot be made (the import is gone or cannot be
    // read, no private folder can be made).
    PrivateCookieJar(const CookieChoice &cookies, const QString &link);
    // Folds back what the run renewed; a copy left by a killed program is in a temporary folder.
    ~PrivateCookieJar();
    Q_DISABLE_COPY_MOVE(PrivateCookieJar)

    // The choice for the run: the same, with the copy in place of the import.
    const CookieChoice &choice() const { return m_choice; }
    // Puts what yt-dlp wrote into the copy back into the import, when the import is still the
    // same file, holds what was copied and the copy is a valid cookies.txt. Once; then the copy
    // goes.
    void foldBack();

    // Import, forget and fold back hold this lock on the import while they change it, so that
    // none of them writes over another.
    static std::unique_ptr<FileLock> lockImport(const QString &importedFile);

private:
    CookieChoice m_choice;
    QString m_import;
    QByteArray m_copied;
    std::unique_ptr<QTemporaryDir> m_folder;
};
