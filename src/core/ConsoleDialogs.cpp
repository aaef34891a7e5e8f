/*
 * Sends each console message to the sink when set, otherwise to stderr.
 */
#include "core/ConsoleDialogs.h"

#include <cstdio>

void TConsoleDialogs::Say(const QString& text) const
{
    if (Sink) {
        Sink(text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(Program), qPrintable(text));
    std::fflush(stderr);
}
