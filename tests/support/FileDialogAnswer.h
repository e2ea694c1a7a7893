#pragma once
// Answers an open Qt file dialog with a file, as a user types its path and presses OK.
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

namespace vetest {

// The path goes into the dialog's name field itself: selectFile leaves that field alone while it
// has the focus, which it gets once the window is active, so on a busy machine the selection could
// stay empty and the dialog refuse its OK.
inline void answerFileDialog(QFileDialog* dialog, const QString& file) {
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file);
    else
        dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
}

} // namespace vetest
