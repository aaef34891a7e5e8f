/*
 * Qt versions of the program's dialog calls: message boxes, yes/no questions, and file, folder and
 * colour choosers. Each is modal and parented on the active window. File dialogs take a
 * TFileDialog, whose pipe-separated filter is converted to Qt's form; the chosen name is written
 * back only on acceptance. Colours are kept as 0x00BBGGRR. WindowDialogs hands out one instance,
 * made on first use.
 */
#include "ui/WindowDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

QMessageBox::Icon ToQtIcon(TDialogIcon icon)
{
    // Error shows as Qt's Critical icon; None, and any value not listed, fall to NoIcon.
    switch (icon) {
    case TDialogIcon::Information: return QMessageBox::Information;
    case TDialogIcon::Warning: return QMessageBox::Warning;
    case TDialogIcon::Error: return QMessageBox::Critical;
    case TDialogIcon::Question: return QMessageBox::Question;
    case TDialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "Data files (*.dat)|*.dat" -> "Data files (*.dat)" per pair, as Qt wants its filters.
QString ToQtFilter(const QString& filter)
{
    // Parts come in pairs, description then patterns, and an odd last part is dropped. Semicolons
    // become spaces, and the patterns are appended only when the description has no "(":
    // "Text|*.txt;*.csv" gives "Text (*.txt *.csv)".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        filters << (parts[i].contains(u'(') ? parts[i] : parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

// QApplication::activeWindow() may be null, and the dialog is then unparented.
QWidget* DialogParent() { return QApplication::activeWindow(); }

bool RunFileDialog(TFileDialog& dialog, QFileDialog::AcceptMode mode)
{
    QFileDialog box(DialogParent());
    box.setAcceptMode(mode);
    // Opening requires an existing file; saving accepts any name.
    box.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    box.setNameFilter(ToQtFilter(dialog.Filter));
    if (!dialog.DefaultExt.isEmpty())
        box.setDefaultSuffix(dialog.DefaultExt);
    // Qt asks before overwriting by default; the question is dropped only when OverwritePrompt is
    // false.
    if (mode == QFileDialog::AcceptSave && !dialog.OverwritePrompt)
        box.setOption(QFileDialog::DontConfirmOverwrite);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    // On cancel or an empty selection, FileName keeps what it held.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = box.selectedFiles().first();
    return true;
}

} // namespace

void TWindowDialogs::ShowMessage(const QString& text)
{
    ShowMessageBox(text, ApplicationTitle(), TDialogIcon::None);
}

void TWindowDialogs::ShowMessageBox(const QString& text, const QString& caption, TDialogIcon icon)
{
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, DialogParent());
    box.exec();
}

bool TWindowDialogs::AskYesNo(const QString& text, const QString& caption, TDialogIcon icon)
{
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, DialogParent());
    // Yes is the default button, so Enter answers yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void TWindowDialogs::ShowError(const QString& text, const QString& caption)
{
    ShowMessageBox(text, caption, TDialogIcon::Error);
}

bool TWindowDialogs::ChooseOpenFile(TFileDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptOpen); }

bool TWindowDialogs::ChooseSaveFile(TFileDialog& dialog) { return RunFileDialog(dialog, QFileDialog::AcceptSave); }

bool TWindowDialogs::ChooseFolder(QString& folder)
{
    // Cancel returns an empty string, and folder keeps its value.
    const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), QString(), folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool TWindowDialogs::ChooseColor(uint32_t& color)
{
    // The colour is read as 0x00BBGGRR with red in the low byte: 0x0000FF is pure red. The top
    // byte is ignored on reading and written as 0.
    const QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(initial, DialogParent());
    // Cancel gives an invalid colour, and color keeps its value.
    if (!chosen.isValid())
        return false;
    color = static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8) |
            (static_cast<uint32_t>(chosen.blue()) << 16);
    return true;
}

TWindowDialogs& WindowDialogs()
{
    // A function-local static, made on the first call and shared by every later one.
    static TWindowDialogs dialogs;
    return dialogs;
}
