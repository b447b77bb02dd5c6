/*
 * Shows a message box for a file and acts on the button clicked. Saving goes on to a file dialog,
 * opening to the desktop's default application. Both dialogs are opened without blocking and
 * delete themselves on closing, so the work happens later, in signal handlers.
 */
#include "runtime/qt/qt_share_sheet.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "engine/log.h"

namespace rehearse {

namespace {
void saveCopy(QWidget* parent, const QString& source) {
  QString name = QFileInfo(source).fileName();
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  auto* dialog = new QFileDialog(parent, "Save a copy", folder + "/" + name);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Runs after saveCopy has returned, so it holds its own copy of the path; a cancelled dialog
  // emits no fileSelected and nothing is written.
  QObject::connect(dialog, &QFileDialog::fileSelected, [source](const QString& target) {
    // The chosen place replaces what is there, as a save dialog has already asked.
    if (QFile::exists(target)) QFile::remove(target);
    // QFile::copy never overwrites: it returns false while the target still exists.
    if (!QFile::copy(source, target)) log::error("could not save a copy as " + target.toStdString());
  });
  dialog->open();
}
}  // namespace

void QtShareSheet::share(const std::filesystem::path& file, const std::string& subject, const std::string& text) {
  QString source = QString::fromStdString(file.string());
  auto* box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(subject), QString::fromStdString(text),
                              QMessageBox::Cancel, window_);
  auto* save = box->addButton("Save a copy…", QMessageBox::AcceptRole);
  auto* open = box->addButton("Open", QMessageBox::ActionRole);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Cancel matches neither pointer, so it only closes the box.
  QObject::connect(box, &QMessageBox::buttonClicked, [this, save, open, source](QAbstractButton* clicked) {
    if (clicked == save) saveCopy(window_, source);
    if (clicked == open && !QDesktopServices::openUrl(QUrl::fromLocalFile(source)))
      log::error("no application could open " + source.toStdString());
  });
  box->open();
}

}  // namespace rehearse
