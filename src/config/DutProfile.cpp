#include "config/DutProfile.h"

#include <QFileInfo>

#include "config/SettingsFile.h"
#include "config/SettingsForm.h"

QString ProfileFileName(const QString& chosen)
{
    // The file's own name, not a folder above it: "profiles.ini/psu1" is saved as psu1.ini.
    const QString extension = QStringLiteral(".ini");
    return QFileInfo(chosen).fileName().contains(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}

void TSettingsForm::bLoadPSUClick()
{
    if (!ChooseOpenFile(OD))
        return;
    // A file without the section, or no file at all, gives the defaults.
    ReadDutDescription(ProfileBuffer, OD.FileName);
    ShowDutFields(ProfileBuffer);
}

void TSettingsForm::bSavePSUClick()
{
    if (!ChooseSaveFile(SD))
        return;
    // Every field is taken before the file is touched: a field that fails leaves it as it was.
    TakeDutFields(ProfileBuffer);
    SD.FileName = ProfileFileName(SD.FileName);
    WriteDutDescription(ProfileBuffer, SD.FileName);
}
