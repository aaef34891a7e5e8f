// Tarvik ATE Control: the program entry. Creates the main window, whose creation prepares the
// program, and runs the event loop until the window closes. --help and --version answer
// without a display; without one, the program says how to start it instead of failing.

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AppPaths.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"
#include "core/Fonts.h"
#include "ui/MainForm.h"
#include "ui/WindowDialogs.h"

namespace {

void PrintHelp()
{
    std::printf(
        "usage: tarvik [--help] [--version] [Qt options, e.g. -platform offscreen]\n"
        "Tarvik ATE Control: drives an automatic test stand for computer power supplies over a\n"
        "serial port. The port is chosen under File / Settings, page \"Connection\": COM<n> opens\n"
        "the link dev/COM<n> in the configuration folder when it exists, otherwise /dev/ttyS<n-1>.\n"
        "\n"
        "Where the files of this run lie:\n");
    for (const QString& line : DescribeFileLocations(false))
        std::printf("  %s\n", qPrintable(line));
    const QString shipped = ShippedDataDir();
    std::printf("  Shipped limits, plans and profiles: %s\n",
                shipped.isEmpty() ? "none found" : qPrintable(shipped));
    std::printf(
        "\n"
        "  --help     this text\n"
        "  --version  the program's version\n");
}

bool HasDisplay(int argc, char** argv)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strcmp(argv[i], "-display") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        const bool version = std::strcmp(argv[i], "--version") == 0;
        if (help || version) {
            QCoreApplication app(argc, argv);  // the program's directory, no display
            if (version)
                std::printf("tarvik %s\n", qPrintable(ProgramVersionString()));
            else
                PrintHelp();
            return 0;
        }
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--platform") != 0) {
            std::fprintf(stderr, "tarvik: unknown option %s (tarvik --help lists the options)\n", argv[i]);
            return 2;
        }
    }
    if (!HasDisplay(argc, argv)) {
        std::fprintf(stderr, "tarvik: no display; start it from a desktop session (or set "
                             "QT_QPA_PLATFORM=offscreen to run without a window)\n");
        return 1;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tarvik.Tarvik"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tarvik")));
    // From here on every message and question is a dialog on the screen.
    InstallDialogs(&WindowDialogs());
    // First start in the user's folders: make them and copy the shipped defaults in.
    for (const QString& problem : PrepareUserFolders())
        std::fprintf(stderr, "tarvik: %s\n", qPrintable(problem));
    RegisterTahoma();
    TMForm form;
    form.show();
    return app.exec();
}
