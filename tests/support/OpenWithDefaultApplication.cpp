// SPDX-License-Identifier: GPL-3.0-or-later
// Child program of FileOpenerTest: hands one path to the desktop's default application the
// way a row does, under a real display, and exits 0 when the desktop took it.
#include "player/FileRowActions.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    return FileRowActions::openWithDefaultApplication(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
