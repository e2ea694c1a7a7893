#pragma once
// TfrmMoveTime: the small dialog in which the user types how far the selected items
// (none of the main row) move earlier or later along the timeline. It collects the
// direction and the time; TTimelineView::popOption_TimeLineMoveClick applies them.
#include <QDialog>
#include <cstdint>

class QLabel;
class TNewDateTime;
class TRdImageButton;

class TfrmMoveTime : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoveTime(QWidget* owner);
    ~TfrmMoveTime() override;

    // Builds the two time edits: nMaxLength and nStart in milliseconds.
    void SetTimeType(int64_t nMaxLength, int64_t nStart);

    void btnOKClick() { accept(); }
    void btnCancelClick() { reject(); }
    void btnFrmCloseClick() { reject(); }
    void radioPreClick() { setDirection(true); }
    void radioNextClick() { setDirection(false); }

    int64_t m_nMaxLength = 0; // ms
    bool m_bMovePre = true;
    int64_t m_nOffsetTime = 0; // ms
    TNewDateTime* m_PreLineTime = nullptr;
    TNewDateTime* m_NextLineTime = nullptr;

    TRdImageButton* btnOK = nullptr;
    TRdImageButton* btnCancel = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    TRdImageButton* radioPre = nullptr;
    TRdImageButton* radioNext = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblPreTime = nullptr;
    QLabel* lblNextTime = nullptr;

private:
    void setDirection(bool pre);
    void editChanged(TNewDateTime* edit, int64_t value);
};
