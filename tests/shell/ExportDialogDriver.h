#pragma once
// Drives an export through the main window as a user does: Export, MP4 at the given frame size,
// the folder and name typed, the dialog's export button; the progress window is closed once it
// has finished, then the dialog. Runs until the dialog is gone.
#include "core/OutputGlobals.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "shell/MainFrm.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace editing {

// The exporter's result (1: written; -99 when none came). message receives the dialog's last
// message (a refusal before any export); onProgress sees the progress window at each look while
// the export runs; open opens the dialog (the Export button when not given).
inline int ExportFromWindow(TfrmMain* w, const QString& folder, const QString& name, QSize frame,
                            QString* message = nullptr,
                            std::function<void(TfrmConvert*)> onProgress = nullptr,
                            std::function<void()> open = nullptr) {
    int result = -99;
    bool clicked = false, closed = false;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* convert = qobject_cast<TfrmConvert*>(modal)) {
            if (!convert->finished() && onProgress)
                onProgress(convert);
            if (convert->finished() && result == -99) {
                result = convert->exportResult();
                QMetaObject::invokeMethod(
                    convert, [convert] { convert->btnFrmCloseClick(); }, Qt::QueuedConnection);
            }
        } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
            if (!clicked) {
                clicked = true;
                const QList<ex::FormatEntry>& list = frm->formats().videos;
                for (int i = 0; i < list.size(); ++i)
                    if (list[i].strName == QLatin1String("MP4"))
                        frm->SelectFormat(i);
                g_VideoParam.szFrame = {frame.width(), frame.height()}; // small frames keep it quick
                frm->edSaveDir->setText(folder);
                frm->edSaveName->setText(name);
                QMetaObject::invokeMethod(frm->btnExport, &QPushButton::click, Qt::QueuedConnection);
            } else if ((result != -99 || !frm->lastMessage().isEmpty()) && !closed) {
                closed = true;
                if (message)
                    *message = frm->lastMessage();
                QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    poll.start();
    if (open)
        open();
    else
        w->btnExportClick(w->btnExport);
    return result;
}

} // namespace editing
