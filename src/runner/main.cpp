// The runner: makes the application object and the main window, loads the application
// library and hands the window to it. It keeps running while the window is hidden.
#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMainWindow window;

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp")));
    using Start = int (*)(QWidget *);
    const auto start = reinterpret_cast<Start>(library.resolve("lumoraStart"));
    if (!start) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumora"),
                              QStringLiteral("Cannot load the application library: ") + library.errorString());
        return 1;
    }
    if (start(&window) != 0)
        return 1;
    return app.exec();
}
