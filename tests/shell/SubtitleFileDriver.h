#pragma once
// Subtitle files through the main window as a user moves them: the "load a subtitle file" command
// with its open dialog answered, and the export dialog's subtitle tab writing an SRT file. Every
// modal window on the way is answered by a timer; message boxes are read and confirmed.
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "shell/MainFrm.h"
#include "support/FileDialogAnswer.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace subfiles {

class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* box = qobject_cast<TfrmMessageTip*>(modal)) {
                messages << box->lblInfo->text();
                box->btnYesClick();
                return;
            }
            m_answer(modal);
        });
        m_timer.start();
    }
    QStringList messages; // the message boxes' texts, in order

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
};

// The load command at the play head, its open dialog answered with file. Returns the messages shown.
inline QStringList loadSubtitleFile(TfrmMain* w, const QString& file) {
    QPointer<QFileDialog> answered;
    ModalAnswerer answer([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog != answered) {
            answered = dialog;
            vetest::answerFileDialog(dialog, file);
        }
    });
    w->btnLoadSubtitleFileInEditClick();
    return answer.messages;
}

// The export dialog opened for subtitles writes folder/name.srt; false when no file came out.
inline bool exportSubtitleFile(TfrmMain* w, const QString& folder, const QString& name) {
    bool clicked = false, closed = false;
    ModalAnswerer answer([&](QWidget* modal) {
        if (auto* convert = qobject_cast<TfrmConvert*>(modal)) {
            if (convert->finished())
                QMetaObject::invokeMethod(
                    convert, [convert] { convert->btnFrmCloseClick(); }, Qt::QueuedConnection);
        } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
            if (!clicked) {
                clicked = true;
                QTest::mouseClick(frm->lblSubtitle, Qt::LeftButton);
                const QList<ex::FormatEntry> list = frm->formats().subtitles;
                for (int i = 0; i < list.size(); ++i)
                    if (list[i].strName.compare(QLatin1String("srt"), Qt::CaseInsensitive) == 0)
                        frm->SelectFormat(i);
                frm->edSaveDir->setText(folder);
                frm->edSaveName->setText(name);
                QMetaObject::invokeMethod(frm->btnExport, &QPushButton::click, Qt::QueuedConnection);
            } else if (!closed &&
                       (QFileInfo::exists(folder + '/' + name + ".srt") || !frm->lastMessage().isEmpty())) {
                closed = true;
                QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    w->ShowExport(true);
    return QFileInfo::exists(folder + '/' + name + ".srt");
}

} // namespace subfiles
