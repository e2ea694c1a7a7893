#pragma once
// TfrmFileInfo: the modal file information dialog of a local media tile.
#include "core/UIStructAndFunction.h"
#include "media/FileInfoFormat.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TfrmShadow;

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
    // After a change of the display scale: laid out again at the new factor, corners rounded
    // again, the shadow 12 px larger than the dialog.
    void ScaleChanged();
    TfrmShadow* Shadow() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void layoutControls();
    void show(const md::FileInfoTexts& t);
    md::FileInfoTexts m_texts;
    QLabel *lblTitle, *lblFileName, *lblLocation, *lblLength, *lblSize, *lblVCode, *lblFrameSize,
        *lblFrameRate, *lblVBitRate, *lblACode, *lblChannelCount, *lblABitRate;
    QList<QPair<QLabel*, QString>> m_captions; // caption label and its language key
    QList<QPair<QLabel*, QLabel*>> m_rows; // caption and value in display order (no value: a section title)
    TfrmShadow* m_shadow = nullptr;
    QPushButton *btnOK, *btnFrmClose;
};
