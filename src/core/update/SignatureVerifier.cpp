// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/SignatureVerifier.h"

#include "shell/ProcessRunner.h"
#include "shell/ProgramCall.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Each gpg and gpgv run is allowed 60 seconds.
constexpr std::chrono::seconds kGpgTimeout{60};

[[noreturn]] void refuse(const QString &what, const QString &why)
{
    throw ToolVerificationError(QString(QStringLiteral("The signature of ") + what + QStringLiteral(" does not verify: ") + why)
                                    .toStdString());
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The result is true only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString program(const QString &name, const QString &what)
{
    // The program is looked up on the PATH; when it is absent, the refusal names the Debian
    // package to install.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        refuse(what, name + QStringLiteral(" is not installed (Debian package ") + name + QStringLiteral(")"));
    return path;
}
} // namespace

QCoro::Task<void> SignatureVerifier::verifyDetached(QByteArray data, QByteArray signature, QByteArray publicKey,
                                                    QString what)
{
    // Empty inputs are refused before any temporary file is made.
    if (signature.isEmpty())
        refuse(what, QStringLiteral("the signature is empty"));
    if (publicKey.trimmed().isEmpty())
        refuse(what, QStringLiteral("no public key is given"));
    // A fresh temporary folder serves as GnuPG's home, so the user's own keyrings and settings
    // play no part. QTemporaryDir removes it when the function ends.
    QTemporaryDir home;
    if (!home.isValid())
        refuse(what, QStringLiteral("no temporary folder for the check: ") + home.errorString());
    // The folder is made owner-only before keys and data are written into it.
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString keyFile = home.filePath(QStringLiteral("key"));
    const QString keyring = home.filePath(QStringLiteral("keyring.gpg"));
    const QString dataFile = home.filePath(QStringLiteral("data"));
    const QString signatureFile = home.filePath(QStringLiteral("data.sig"));
    if (!writeAll(dataFile, data) || !writeAll(signatureFile, signature))
        refuse(what, QStringLiteral("cannot write to ") + home.path());

    // Armored text is recognised by its header line. Any other key bytes are written as they are,
    // as a binary keyring.
    if (publicKey.contains("-----BEGIN PGP PUBLIC KEY BLOCK-----")) {
        // gpgv reads binary keyrings only; gpg itself removes the armor.
        if (!writeAll(keyFile, publicKey))
            refuse(what, QStringLiteral("cannot write to ") + home.path());
        // Tasks and their arguments are named first: GCC 12 mishandles temporaries inside a co_await.
        const QStringList dearmor{QStringLiteral("--batch"), QStringLiteral("--no-options"), QStringLiteral("--homedir"),
                                  home.path(),               QStringLiteral("--yes"),        QStringLiteral("--output"),
                                  keyring,                   QStringLiteral("--dearmor"),    keyFile};
        // --dearmor writes the binary keyring beside the key, --yes lets it overwrite, and
        // --no-options ignores any options file in the home folder.
        const QString gpg = program(QStringLiteral("gpg"), what);
        try {
            auto dearmoring = callProgram(gpg, dearmor, kGpgTimeout, home.path());
            co_await dearmoring;
        } catch (const ShellError &error) {
            refuse(what, QStringLiteral("the public key cannot be read: ") + QString::fromUtf8(error.what()));
        }
    } else if (!writeAll(keyring, publicKey)) {
        refuse(what, QStringLiteral("cannot write to ") + home.path());
    }

    // --status-fd 1 sends gpgv's status lines to standard output, and the text the call returns is
    // searched for them. Both VALIDSIG and GOODSIG must appear.
    const QStringList verify{QStringLiteral("--homedir"), home.path(), QStringLiteral("--status-fd"), QStringLiteral("1"),
                             QStringLiteral("--keyring"), keyring, signatureFile, dataFile};
    const QString gpgv = program(QStringLiteral("gpgv"), what);
    QString status;
    try {
        auto verifying = callProgram(gpgv, verify, kGpgTimeout, home.path());
        status = co_await verifying;
    } catch (const ShellError &error) {
        refuse(what, QString::fromUtf8(error.what()));
    }
    // gpgv exits 0 only for a good signature; the status lines say so once more.
    if (!status.contains(QStringLiteral("[GNUPG:] VALIDSIG ")) || !status.contains(QStringLiteral("[GNUPG:] GOODSIG ")))
        refuse(what, QStringLiteral("gpgv reported no valid signature"));
}
