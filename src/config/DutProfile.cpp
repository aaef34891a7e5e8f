#include "config/DutProfile.h"

#include <QFileInfo>

QString ProfileFileName(const QString& chosen)
{
    // The file's own name, not a folder above it: "profiles.ini/psu1" is saved as psu1.ini.
    const QString extension = QStringLiteral(".ini");
    return QFileInfo(chosen).fileName().contains(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}
