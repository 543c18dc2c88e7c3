/*
 * Runs Qt's non-native file dialog for both Open and Save through one shared run(), turning the
 * program's byte-string paths into QString and back with the file system's name encoding. Each
 * public method parents the dialog on the set window while that window still exists, otherwise on
 * the active window. Save reopens the dialog after warning about a missing folder.
 */
#include "platform/desktop/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tavo::platform {
namespace {

// decodeName and encodeName use the local file name encoding, so a path's bytes come back
// unchanged.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::optional<std::string> run(QWidget* parent, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filter.empty())
        dialog.setNameFilter(QString::fromStdString(request.filter));
    if (!request.selectedFilter.empty())
        dialog.selectNameFilter(QString::fromStdString(request.selectedFilter));
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    // The file name is preset even when its folder is missing; the dialog then stays in its
    // default directory.
    if (!request.initialPath.empty()) {
        const QFileInfo initial(fromPath(request.initialPath));
        if (initial.dir().exists())
            dialog.setDirectory(initial.dir());
        dialog.selectFile(initial.fileName());
    }
    // Cancelling, or accepting with no selection, leaves the loop and yields nullopt.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        // Qt's dialog lets a name in a missing folder through; the file could then not be written.
        if (save && !QFileInfo(chosen).dir().exists()) {
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 QStringLiteral("The folder %1 does not exist.")
                                     .arg(QDir::toNativeSeparators(QFileInfo(chosen).path())));
            // Reopens the same dialog, so the typed name and directory stay in it for correction.
            continue;
        }
        return toPath(chosen);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> QtFileDialogs::openFileName(const FileDialogRequest& request)
{
    // parent_ becomes null once its widget is destroyed, so this falls back to the active window.
    return run(parent_ ? parent_.data() : QApplication::activeWindow(), request, false);
}

std::optional<std::string> QtFileDialogs::saveFileName(const FileDialogRequest& request)
{
    return run(parent_ ? parent_.data() : QApplication::activeWindow(), request, true);
}

}  // namespace tavo::platform
