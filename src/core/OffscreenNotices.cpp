/*
 * A Qt message handler drops two fixed warnings and hands every other message to the handler it
 * replaced, or prints it formatted on stderr when there was none.
 */
#include "core/OffscreenNotices.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {

QtMessageHandler PreviousMessageHandler = nullptr;

void DropNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message == QLatin1String("This plugin does not support propagateSizeHints()") ||
         message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to "))))
        return;
    if (PreviousMessageHandler)
        PreviousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void DropOffscreenNotices()
{
    // A second install would save DropNotices as its own predecessor, and every passed-on message
    // would then recurse without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    PreviousMessageHandler = qInstallMessageHandler(DropNotices);
}
