#pragma once
// TfrmFileInfo: the modal file information dialog of a local media tile.
#include "core/UIStructAndFunction.h"
#include "media/FileInfoFormat.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmFileInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFileInfo(QWidget* owner);
    // A media file, through the engine.
    void LoadFileInfo(const QString& strFile);
    // A stored record, without the engine (subtitle tiles).
    void LoadVideoInfo(const TAddVideoInfo& info);
    void LoadLang(const QString& strSourceFile);
    const md::FileInfoTexts& Texts() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void show(const md::FileInfoTexts& t);
    md::FileInfoTexts m_texts;
    QLabel *lblTitle, *lblFileName, *lblLocation, *lblLength, *lblSize, *lblVCode, *lblFrameSize,
        *lblFrameRate, *lblVBitRate, *lblACode, *lblChannelCount, *lblABitRate;
    QList<QPair<QLabel*, QString>> m_captions; // caption label and its language key
    QPushButton *btnOK, *btnFrmClose;
};
