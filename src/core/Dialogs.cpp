/*
 * Free functions pass each dialog request to the installed TDialogs, or, when none is installed,
 * to console dialogs built on first use under the application title. Each of these calls holds a
 * TOpenDialog for as long as the dialog runs, so OpenDialogCount rises before the dialog and falls
 * when it returns, even by an exception. ShowFailure rethrows a captured exception only to pick
 * its text, then passes that text through ShowErrorDialog.
 */
#include "core/Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <new>

#include "core/ConsoleDialogs.h"

namespace {

// Not owned; null lets the console dialogs answer.
TDialogs* InstalledDialogs = nullptr;

// Without dialogs of a window nobody may be there to answer: every message is a line on
// stderr under the program's name, every question and chooser is declined.
TDialogs& DefaultDialogs()
{
    // A function-local static is built once, so the title is read at the first call and kept for
    // the rest of the run.
    static TConsoleDialogs console(ApplicationTitle());
    return console;
}

} // namespace

TDialogs& Dialogs() { return InstalledDialogs ? *InstalledDialogs : DefaultDialogs(); }

void InstallDialogs(TDialogs* dialogs) { InstalledDialogs = dialogs; }

QString ApplicationTitle()
{
    const QString path = QCoreApplication::applicationFilePath();
    // For "/opt/bin/tarvik-report" this gives "tarvik-report"; with no path known the fixed name
    // stands in.
    return path.isEmpty() ? QStringLiteral("tarvik") : QFileInfo(path).completeBaseName();
}

QString ErrorDialogText(const QString& message)
{
    if (message.isEmpty())
        return message;
    const QChar last = message.back();
    // "Disk full" becomes "Disk full.", while "Disk full!" and an empty message come back
    // unchanged.
    if (last.isPunct() || last.isSpace())
        return message;
    return message + u'.';
}

namespace {
int OpenDialogs = 0;
void (*OpeningHook)() = nullptr;

// Counts a dialog as open while it waits for its answer.
struct TOpenDialog {
    TOpenDialog()
    {
        // The hook runs before the count rises, so inside it this dialog is not yet counted.
        if (OpeningHook)
            OpeningHook();
        ++OpenDialogs;
    }
    // Runs on return and on an exception alike, which keeps the count balanced.
    ~TOpenDialog() { --OpenDialogs; }
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;
};
} // namespace

int OpenDialogCount() { return OpenDialogs; }

void SetDialogOpeningHook(void (*hook)()) { OpeningHook = hook; }

void ShowMessage(const QString& text)
{
    const TOpenDialog open;
    Dialogs().ShowMessage(text);
}

void ShowMessageBox(const QString& text, const QString& caption, TDialogIcon icon)
{
    const TOpenDialog open;
    Dialogs().ShowMessageBox(text, caption, icon);
}

bool AskYesNo(const QString& text, const QString& caption, TDialogIcon icon)
{
    const TOpenDialog open;
    return Dialogs().AskYesNo(text, caption, icon);
}

void ShowErrorDialog(const QString& message)
{
    const TOpenDialog open;
    Dialogs().ShowError(ErrorDialogText(message), ApplicationTitle());
}

bool ChooseOpenFile(TFileDialog& dialog)
{
    const TOpenDialog open;
    return Dialogs().ChooseOpenFile(dialog);
}

bool ChooseSaveFile(TFileDialog& dialog)
{
    const TOpenDialog open;
    return Dialogs().ChooseSaveFile(dialog);
}

bool ChooseColor(uint32_t& color)
{
    const TOpenDialog open;
    return Dialogs().ChooseColor(color);
}

bool ChooseFolder(QString& folder)
{
    const TOpenDialog open;
    return Dialogs().ChooseFolder(folder);
}

void ShowFailure(std::exception_ptr current)
{
    try {
        // The catch clauses are tried in order, so std::bad_alloc gets its fixed text before the
        // general std::exception branch could use what().
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        ShowErrorDialog(e.Message);
    } catch (const std::bad_alloc&) {
        ShowErrorDialog(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowErrorDialog(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorDialog(QStringLiteral("Unknown failure"));
    }
}
